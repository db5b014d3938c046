/*
 * Keeps a row of push buttons beside an optional logo and passes each click to the controller as
 * an action event. Adding or removing a single button, changing the logo or resizing the area ends
 * in Layout, which computes the positions anew from the order in buttons_. Clicked,
 * SetButtonEnabled and FocusChanged share acting_ and focusOwed_ to decide whether a button gets
 * the focus back.
 */
#include "implementation/uiframework/frame/QtText.h"
#include "implementation/uiframework/frame/ActionArea.h"

#include "implementation/uiframework/core/IUIController.h"
#include "implementation/uiframework/core/SlotGuard.h"
#include "implementation/uiframework/core/UIEvents.h"

#include <QApplication>
#include <QFontMetrics>
#include <QPainter>
#include <QPushButton>

#include <utility>

namespace uiframework {

// The logo stands at y 10, so taking 20 off the height leaves 10 pixels above and below it: 26 for
// the default height of 46.
CActionArea::CActionArea(QWidget* parent, int height)
    : QWidget(parent), windowHeight_(height), logoHeightLimit_(height - 20)
{
    resize(width(), height);
    if (auto* application = qobject_cast<QApplication*>(QCoreApplication::instance()))
        connect(application, &QApplication::focusChanged, this, &CActionArea::FocusChanged);
}

QPushButton* CActionArea::FindButton(int id) const
{
    for (const auto& b : buttons_)
        if (b.id == id)
            return b.window;
    return nullptr;
}

void CActionArea::EnableButton(int id, bool enable)
{
    for (const auto& b : buttons_)
        if (b.id == id) {
            SetButtonEnabled(b, enable);
            return;
        }
}

void CActionArea::EnableAllButtons(bool enable)
{
    for (const auto& b : buttons_)
        SetButtonEnabled(b, enable);
}

bool CActionArea::HoldsFocus(const QWidget* widget) const
{
    // The window's focusWidget() also names its widget while another window is active, so the test
    // does not depend on this window being the active one.
    return widget != nullptr && window()->focusWidget() == widget;
}

void CActionArea::SetButtonEnabled(const Button& button, bool enable)
{
    QPushButton* window = button.window;
    if (!enable) {
        // Must be asked before setEnabled(false): disabling makes Qt move the focus on, and the
        // button would no longer be found holding it.
        if (button.id == acting_ && window->isEnabled() && HoldsFocus(window))
            focusOwed_ = window;
        window->setEnabled(false);
        return;
    }
    window->setEnabled(true);
    if (focusOwed_ != window)
        return;
    // Cleared before setFocus, so that a FocusChanged call set off by it finds nothing owed.
    focusOwed_ = nullptr;
    window->setFocus(Qt::OtherFocusReason);
}

void CActionArea::FocusChanged(QWidget* old, QWidget* now)
{
    // Greying a widget moves the focus off it (the widget is disabled by then); a move away from an
    // enabled widget of this window is the user's, and the focus stays where they put it.
    if (focusOwed_ != nullptr && old != nullptr && now != nullptr && old->isEnabled() && old->window() == window())
        focusOwed_ = nullptr;
}

bool CActionArea::AddButtonWithRect(int id, const std::u16string& text, bool leftAligned, const QRect* rect)
{
    // Ids are unique in the row, since the look-ups by id stop at the first match.
    if (FindButton(id) != nullptr)
        return false;
    auto* button = new QPushButton(ToQString(text), this);
    button->setAutoDefault(false);
    if (rect != nullptr)
        button->setGeometry(*rect);
    // A child added to a parent that is already shown stays hidden until it is shown itself.
    button->show();
    connect(button, &QPushButton::clicked, this, [this, id] { Clicked(id); });
    buttons_.push_back({button, id, leftAligned});
    Layout();
    return true;
}

bool CActionArea::AddButton(int id, const std::u16string& text, bool leftAligned)
{
    const QRect rect(0, 0, kButtonWidth, kButtonHeight);
    return AddButtonWithRect(id, text, leftAligned, &rect);
}

bool CActionArea::RemoveButton(int id)
{
    for (auto it = buttons_.begin(); it != buttons_.end(); ++it)
        if (it->id == id) {
            // focusOwed_ is a QPointer and turns null by itself if it pointed to this button.
            delete it->window;
            buttons_.erase(it);
            Layout();
            return true;
        }
    return false;
}

void CActionArea::RemoveAllButtons()
{
    for (const auto& b : buttons_)
        delete b.window;
    buttons_.clear();
}

bool CActionArea::SetButtonText(int id, const std::u16string& text)
{
    QPushButton* b = FindButton(id);
    if (b == nullptr)
        return false;
    b->setText(ToQString(text));
    return true;
}

bool CActionArea::SetLogoBitmap(const std::u16string& path)
{
    QImage image(ToQString(path));
    if (image.isNull() || image.width() == 0 || image.height() == 0)
        return false;
    int w = image.width();
    int h = image.height();
    // Only shrinks: with a limit of 26, an image of 200 x 52 gives the factor 2 and is shown at
    // 100 x 26. The image itself keeps its full size and is scaled when painted.
    if (logoHeightLimit_ > 0 && h > logoHeightLimit_) {
        const double factor = static_cast<double>(h) / logoHeightLimit_;
        w = static_cast<int>(w / factor);
        h = static_cast<int>(h / factor);
    }
    transparent_ = image.pixelColor(0, 0);
    logoBitmap_ = std::move(image);
    logoRect_ = QRect(logoRect_.topLeft(), QSize(w, h));
    logoMode_ = kBitmapLogo;
    Layout();
    update();
    return true;
}

bool CActionArea::SetLogoText(const std::u16string& text, const QFont& font, const QColor& colour)
{
    logoText_ = ToQString(text);
    logoFont_ = font;
    textColour_ = colour;
    logoMode_ = kTextLogo;
    // The zero width tells Layout to measure the text. Layout does so once there is a button, and
    // paintEvent draws nothing while the rectangle is empty.
    logoRect_ = QRect(logoRect_.topLeft(), QSize(0, 0));
    Layout();
    update();
    return true;
}

void CActionArea::resizeEvent(QResizeEvent*) { Layout(); }

void CActionArea::Layout()
{
    if (buttons_.empty())
        return;
    if (logoMode_ == kTextLogo && logoRect_.width() <= 0) {
        int logoWidth = 0;
        if (!logoText_.isEmpty()) {
            // Qt accepts only pixel sizes above 0, hence the lower bound. The size set in the
            // caller's font is replaced by the height limit.
            logoFont_.setPixelSize(std::max(1, logoHeightLimit_));
            logoWidth = QFontMetrics(logoFont_).horizontalAdvance(logoText_) + 3;
        }
        logoRect_.setSize(QSize(logoWidth, logoHeightLimit_));
    }
    // With a logo 100 wide, x starts at 113 and the first button stands at 123, 13 pixels after
    // the logo's end at 110. Without a logo it stands at 10.
    int x = logoRect_.width() > 0 ? logoRect_.width() + 13 : 0;
    logoRect_.moveTopLeft(QPoint(10, 10));
    // 14 is half of kButtonHeight, so a standard button is centred: y is 9 in an area 46 high. The
    // position in a caller's rectangle is overwritten; only its size counts.
    const int y = height() / 2 - 14;
    for (const auto& b : buttons_)
        if (b.leftAligned) {
            x += 10;
            b.window->move(x, y);
            x += b.window->width();
        }
    x = width();
    // Goes backwards from the right edge, so the buttons keep the order in which they were added:
    // at width 400, two buttons of 100 land at 180 and 290.
    for (auto it = buttons_.rbegin(); it != buttons_.rend(); ++it)
        if (!it->leftAligned) {
            x = x - it->window->width() - 10;
            it->window->move(x, y);
        }
}

void CActionArea::paintEvent(QPaintEvent*)
{
    if (logoMode_ == kNoLogo || logoRect_.isEmpty())
        return;
    QPainter painter(this);
    if (logoMode_ == kBitmapLogo) {
        // The colour of the top-left pixel is left out, as the logo's background.
        QImage shown = logoBitmap_.convertToFormat(QImage::Format_ARGB32);
        const QRgb key = transparent_.rgb();
        for (int row = 0; row < shown.height(); ++row) {
            auto* line = reinterpret_cast<QRgb*>(shown.scanLine(row));
            // Alpha is left out of the comparison, and pixels of that colour inside the logo
            // become transparent as well.
            for (int col = 0; col < shown.width(); ++col)
                if ((line[col] & 0xFFFFFF) == (key & 0xFFFFFF))
                    line[col] = 0;
        }
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(logoRect_, shown);
    } else {
        painter.setFont(logoFont_);
        painter.setPen(textColour_);
        painter.drawText(logoRect_, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, logoText_);
    }
}

void CActionArea::Clicked(int id)
{
    if (controller_ == nullptr)
        return;
    // The former id is put back afterwards, so acting_ stays right when an action runs a nested
    // event loop in which another button is clicked.
    const int outer = std::exchange(acting_, id);
    RunGuarded(controller_, "action button", [&] {
        CActionEvent event(id);
        controller_->FireEvent(event);
    });
    acting_ = outer;
}

} // namespace uiframework
