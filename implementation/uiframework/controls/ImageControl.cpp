/*
 * Loads a picture from a file or a numbered resource, makes a copy in which the key colour is
 * replaced by the button colour, and shows that copy in a label that can raise an action when
 * clicked. LoadControlData takes size and source from the element, then LoadBitmap builds both
 * images and ShowImage hands the copy to the label. The setters for path, resource and size just
 * record values, so LoadBitmap and ShowImage must follow before a change is seen.
 */
#include "implementation/uiframework/controls/ImageControl.h"

#include "implementation/uiframework/core/Conversions.h"
#include "implementation/uiframework/core/IUIController.h"
#include "implementation/uiframework/core/LayoutTexts.h"
#include "implementation/uiframework/core/UIEvents.h"
#include "implementation/uiframework/core/XmlHelpers.h"
#include "implementation/uiframework/core/SlotGuard.h"
#include "implementation/uiframework/frame/QtText.h"
#include "implementation/uiframework/frame/SharedIcons.h"

#include <QImage>
#include <QLabel>
#include <QMouseEvent>
#include <QPalette>
#include <QPixmap>

#include <dlfcn.h>

#include <filesystem>

namespace uiframework {

namespace {

// Built-in bitmaps by number; the framework ships none, so a number finds nothing unless a
// library adds such a resource.
QString ResourcePath(int32_t id) { return ModuleBitmapPath(id); }

class ClickMessages : public QObject {
public:
    explicit ClickMessages(CFdtImageControl& control) : control_(control) {}

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        // The click counts on release of the left button; the event is passed on in each case, so
        // the label still receives it.
        if (event->type() != QEvent::MouseButtonRelease ||
            static_cast<QMouseEvent*>(event)->button() != Qt::LeftButton)
            return false;
        RunGuarded(control_.GetController(), "image", [this] { control_.OnClicked(); });
        return false;
    }

private:
    CFdtImageControl& control_;
};

} // namespace

std::u16string LibraryFolder()
{
    Dl_info info{};
    // Looking up this function's own address finds the module that contains it, so the folder is
    // the library's even when the program was started from elsewhere.
    if (dladdr(reinterpret_cast<void*>(&LibraryFolder), &info) == 0 || info.dli_fname == nullptr)
        return u"./";
    const std::filesystem::path folder = std::filesystem::absolute(info.dli_fname).parent_path();
    // Joining an empty name adds the closing separator: /opt/app becomes /opt/app/, to which
    // SetImagePath can append a relative path directly.
    return (folder / "").u16string();
}

CFdtImageControl::CFdtImageControl(int32_t controlId, IApplicationView* view, IUIController* controller)
    : CFdtControlBase(controlId, view, controller, false)
{
}

CFdtImageControl::~CFdtImageControl()
{
    // The filter refers to this control, so it goes before the label.
    filter_.reset();
    Destroy();
}

void CFdtImageControl::SetImagePath(const std::u16string& path)
{
    if (path.empty()) {
        // An empty path switches the source to the resource number, which is what SetResourceId
        // relies on.
        fromFile_ = false;
        imagePath_ = path;
        return;
    }
    fromFile_ = true;
    // A colon anywhere marks the path as absolute. C:/a.png and /img/a.png stay as they are, while
    // img/a.png gets the library folder in front.
    const bool absolute = path.find(u':') != std::u16string::npos || path.front() == u'/';
    imagePath_ = absolute ? path : LibraryFolder() + path;
}

void CFdtImageControl::SetResourceId(int32_t id)
{
    resourceId_ = id;
    SetImagePath(u"");
}

void CFdtImageControl::SetImageSize(int width, int height)
{
    width_ = width;
    height_ = height;
    // Both sides must be nonzero to count: 100 by 0 means the picture's own size, which LoadBitmap
    // then writes over both values.
    defaultSize_ = !(width != 0 && height != 0);
}

QLabel* CFdtImageControl::GetWindow() const { return window_; }

bool CFdtImageControl::HasBitmap() const { return bitmap_ != nullptr; }

const QImage& CFdtImageControl::GetShownImage() const
{
    // One shared empty image lets the method return a reference even before a picture has loaded.
    static const QImage none;
    return shown_ != nullptr ? *shown_ : none;
}

bool CFdtImageControl::LoadBitmap()
{
    QImage image(fromFile_ ? ToQString(imagePath_) : ResourcePath(resourceId_));
    // Leaves before a member changes, so the earlier picture and size survive a failed load.
    if (image.isNull())
        return false;
    // Stretches to exactly the given width and height, without keeping the proportions.
    if (!defaultSize_)
        image = image.scaled(width_, height_);
    bitmap_ = std::make_unique<QImage>(image);
    if (defaultSize_) {
        width_ = image.width();
        height_ = image.height();
    }
    // The top left pixel sets the key colour; the mask drops its alpha byte so that just red,
    // green and blue are compared.
    const QColor key = image.pixelColor(0, 0);
    keyColour_ = key.rgb() & 0xFFFFFFu;
    const QColor face = window_ != nullptr ? window_->palette().color(QPalette::Button)
                                           : QPalette().color(QPalette::Button);
    // Works on a copy, so bitmap_ keeps the original colours. Pixels of the key colour are
    // replaced throughout the picture, not just at its edge, and with the button colour as it is
    // at this load.
    QImage shown = image.convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < shown.height(); ++y)
        for (int x = 0; x < shown.width(); ++x)
            if ((shown.pixel(x, y) & 0xFFFFFFu) == keyColour_)
                shown.setPixel(x, y, face.rgb());
    shown_ = std::make_unique<QImage>(std::move(shown));
    return true;
}

void CFdtImageControl::ShowImage()
{
    if (window_ == nullptr || shown_ == nullptr)
        return;
    window_->setPixmap(QPixmap::fromImage(*shown_));
    window_->resize(shown_->size());
}

void CFdtImageControl::Create()
{
    if (attached_)
        return;
    auto* window = new QLabel(ViewWindow());
    window->setAttribute(Qt::WA_TranslucentBackground);
    window_ = window;
    filter_ = std::make_unique<ClickMessages>(*this);
    window->installEventFilter(filter_.get());
    // The result can be ignored: without a picture ShowImage does nothing and the label stays
    // empty.
    LoadBitmap();
    ShowImage();
    window->show();
}

void CFdtImageControl::Destroy()
{
    if (!attached_)
        delete window_.data();
}

void CFdtImageControl::SetLabel(const std::u16string& label)
{
    if (window_ != nullptr)
        window_->setAccessibleName(ToQString(label));
}

std::u16string CFdtImageControl::GetTypeName() { return std::u16string(layout::kImageControl); }

std::vector<QWidget*> CFdtImageControl::GetWindows() { return {window_.data()}; }

void CFdtImageControl::Refresh()
{
    if (window_ != nullptr)
        window_->setEnabled(IsEnabled());
}



void CFdtImageControl::LoadControlData(const msxml::XmlNode& element)
{
    try {
        refreshing_ = false;
        ReadAvailable(element);
        ReadSemanticError(element);
        ReadRefreshing(element);
        ReadEnabled(element);
        Refresh();
        ReadModified(element);
        // A missing width or height reads as 0 and so selects the picture's own size.
        SetImageSize(CConversions::to_long(ReadXPathValue(element, "./@width", u"0"), 10),
                     CConversions::to_long(ReadXPathValue(element, "./@height", u"0"), 10));
        if (element.selectSingleNode("./@imagePath")) {
            const std::u16string path = ReadXPathValue(element, "./@imagePath", u"");
            // The stored path is the resolved one, so an absolute path that equals it ends the
            // load without reading the file again.
            if (path == imagePath_)
                return;
            SetImagePath(path);
        } else {
            // With neither a path nor a number in the element, the present picture stays.
            if (!element.selectSingleNode("./@resourceId"))
                return;
            SetResourceId(CConversions::to_long(ReadXPathValue(element, "./@resourceId", u""), 10));
        }
        if (LoadBitmap())
            ShowImage();
    } catch (...) {
        // The load ends here; what was shown stays.
    }
}

void CFdtImageControl::OnClicked()
{
    // An action id of -1 means that none was set, so the click has no effect.
    if (controller_ == nullptr || actionId_ == -1)
        return;
    CActionEvent event(actionId_);
    controller_->FireEvent(event);
}

} // namespace uiframework
