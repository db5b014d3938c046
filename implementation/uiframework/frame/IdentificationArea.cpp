/*
 * Fills and arranges a white strip with three text lines and a picture at each side. The picture
 * setters, whether given an image, a resource id or a file path, all end in SetPicture, which
 * limits the height and lays the strip out again. The text setters change only their label;
 * positions are worked out again on a resize or when a picture is set.
 */
#include "implementation/uiframework/frame/QtText.h"
#include "implementation/uiframework/frame/IdentificationArea.h"

#include "implementation/uiframework/frame/SharedIcons.h"

#include <QImage>
#include <QLabel>
#include <QPixmap>

namespace uiframework {

CIdentificationArea::CIdentificationArea(QWidget* parent, int fullHeight)
    : QWidget(parent), left_(new QLabel(this)), right_(new QLabel(this)), title_(new QLabel(this)),
      subtitle_(new QLabel(this)), info_(new QLabel(this)), fullHeight_(fullHeight),
      maxPictureHeight_(fullHeight - 20)
{
    // Without auto-fill a child widget does not paint its Window colour, and the white set below
    // would not show.
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, Qt::white);
    setPalette(p);
    // Plain text keeps QLabel from detecting markup in a text and rendering it.
    for (QLabel* text : {title_, subtitle_, info_})
        text->setTextFormat(Qt::PlainText);
    QFont bold = title_->font();
    bold.setBold(true);
    title_->setFont(bold);
    resize(width(), fullHeight_);
    Layout();
}

void CIdentificationArea::SetTitle(const std::u16string& text) { title_->setText(ToQString(text)); }
void CIdentificationArea::SetSubtitle(const std::u16string& text) { subtitle_->setText(ToQString(text)); }
void CIdentificationArea::SetInfo(const std::u16string& text) { info_->setText(ToQString(text)); }
void CIdentificationArea::SetLeftImage(const QImage& image) { SetPicture(left_, image); }
void CIdentificationArea::SetRightImage(const QImage& image) { SetPicture(right_, image); }
void CIdentificationArea::SetLeftImageResource(int resourceId)
{
    SetPicture(left_, QImage(ModuleBitmapPath(resourceId)));
}
void CIdentificationArea::SetRightImageResource(int resourceId)
{
    SetPicture(right_, QImage(ModuleBitmapPath(resourceId)));
}
void CIdentificationArea::SetLeftImageFile(const std::u16string& path) { SetPicture(left_, QImage(ToQString(path))); }
void CIdentificationArea::SetRightImageFile(const std::u16string& path) { SetPicture(right_, QImage(ToQString(path))); }

void CIdentificationArea::SetPicture(QLabel* picture, const QImage& image)
{
    // An image that could not be loaded is null and leaves the previous picture in place.
    if (image.isNull())
        return;
    QImage shown = image;
    // With a limit of 50, a 200 x 100 image becomes 200 * 50 / 100 = 100 wide and 50 high. A limit
    // of zero or less turns scaling off.
    if (maxPictureHeight_ > 0 && image.height() > maxPictureHeight_)
        shown = image.scaled(image.width() * maxPictureHeight_ / image.height(), maxPictureHeight_,
                             Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    picture->setPixmap(QPixmap::fromImage(shown));
    picture->resize(shown.size());
    Layout();
}

void CIdentificationArea::resizeEvent(QResizeEvent*) { Layout(); }

void CIdentificationArea::Layout()
{
    const int w = width();
    // A label without a pixmap still has a width, so an empty side is counted as 0 here.
    const int wl = left_->pixmap().isNull() ? 0 : left_->width();
    const int wr = right_->pixmap().isNull() ? 0 : right_->width();
    right_->move(w - wr - 10, 10);
    left_->move(10, 10);
    const int h = title_->sizeHint().height();
    // At width 400 with pictures 50 and 30 wide, the text starts at 70, is 280 wide and ends at
    // 350, 10 pixels before the right picture.
    const int textWidth = std::max(0, w - wl - wr - 40);
    title_->setGeometry(wl + 20, 10, textWidth, h);
    subtitle_->setGeometry(wl + 20, h + 14, textWidth, h);
    info_->setGeometry(wl + 20, 2 * h + 18, textWidth, h);
}

} // namespace uiframework
