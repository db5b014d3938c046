// Draws the DTM's images into a folder at build time: the device icon (Osmarel.ico), the company
// logo (Veldquarn.bmp) and the device picture (Osmarel.bmp) that the DTM settings name.
//     osmarel_images <folder>
#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFont>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include <cstdio>

namespace {

// Colours shared by the device drawing and the logo; the stations' violet line and pale fills are
// given where they are used.
const QColor kBlue(0x1f, 0x4e, 0x8c);
const QColor kLightBlue(0x5b, 0x8f, 0xd0);
const QColor kGreen(0x2e, 0x9e, 0x5b);
const QColor kGrey(0x5a, 0x60, 0x68);

// A head station seen from the front: a housing with a status LED and two bus connectors, and a
// bus line leaving it with three stations.
void DrawDevice(QPainter& painter, const QRectF& area)
{
    // Every coordinate below is a fraction of the area, so one routine serves the 16-pixel icon as
    // well as the 96-pixel picture. At 96 by 96 the housing starts at (9.6, 7.68) and measures
    // 43.2 by 59.52.
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal w = area.width();
    const qreal h = area.height();
    const QRectF housing(area.left() + w * 0.10, area.top() + h * 0.08, w * 0.45, h * 0.62);
    QLinearGradient shade(housing.topLeft(), housing.bottomRight());
    shade.setColorAt(0, kLightBlue);
    shade.setColorAt(1, kBlue);
    // The lower bound keeps the outline visible in small icons: at width 16, w / 64 would be 0.25
    // and is raised to 1, while at 96 it gives 1.5.
    painter.setPen(QPen(kBlue.darker(130), qMax<qreal>(1, w / 64)));
    painter.setBrush(shade);
    painter.drawRoundedRect(housing, w * 0.04, w * 0.04);
    painter.setPen(Qt::NoPen);
    painter.setBrush(kGreen);
    const qreal led = w * 0.06;
    painter.drawEllipse(QRectF(housing.left() + w * 0.05, housing.top() + h * 0.06, led, led));
    painter.setBrush(QColor(0xee, 0xee, 0xee));
    // The connectors start at 0.24 and 0.41 of the height below the housing's top, each 0.10 high,
    // so both end within the housing's 0.62.
    for (int i = 0; i < 2; ++i)
        painter.drawRoundedRect(QRectF(housing.left() + w * 0.06, housing.top() + h * (0.24 + 0.17 * i),
                                       housing.width() - w * 0.12, h * 0.10),
                                w * 0.015, w * 0.015);
    // The bus line and its stations.
    const qreal busY = area.top() + h * 0.86;
    painter.setPen(QPen(QColor(0x8e, 0x3b, 0x8e), qMax<qreal>(2, w / 28), Qt::SolidLine, Qt::RoundCap));
    painter.drawLine(QPointF(housing.center().x(), housing.bottom()), QPointF(housing.center().x(), busY));
    painter.drawLine(QPointF(area.left() + w * 0.08, busY), QPointF(area.right() - w * 0.06, busY));
    painter.setPen(QPen(kGrey, qMax<qreal>(1, w / 64)));
    painter.setBrush(QColor(0xdd, 0xe3, 0xea));
    // The boxes start at 0.64, 0.75 and 0.86 of the width and are 0.08 wide, so the last one ends
    // at 0.94, exactly where the bus line ends. Changing the step or the count needs the line
    // adjusted too.
    for (int i = 0; i < 3; ++i) {
        const qreal x = area.left() + w * (0.64 + 0.11 * i);
        // The stub rises from the bus to 0.62 of the height, the lower edge of the box (0.42 +
        // 0.20), at the middle of its width.
        painter.drawLine(QPointF(x + w * 0.04, busY), QPointF(x + w * 0.04, area.top() + h * 0.62));
        painter.drawRect(QRectF(x, area.top() + h * 0.42, w * 0.08, h * 0.20));
    }
}

QImage Canvas(int width, int height, bool transparent)
{
    QImage image(width, height, transparent ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    // A QImage built from a size has uninitialised pixels, so it must be filled before anything is
    // painted over it.
    image.fill(transparent ? Qt::transparent : Qt::white);
    return image;
}

// An icon file holding PNG pictures of the sizes given (the layout every current reader accepts).
bool SaveIcon(const QString& path, const QList<int>& sizes)
{
    QList<QByteArray> pictures;
    for (int size : sizes) {
        QImage image = Canvas(size, size, true);
        QPainter painter(&image);
        DrawDevice(painter, QRectF(0, 0, size, size));
        // Painting is finished before the image is encoded.
        painter.end();
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
        pictures.append(bytes);
    }
    QByteArray file;
    // Icon files are little-endian, so the bytes are written low first whatever the host's order;
    // u32 builds on u16 in the same way, and 54 becomes 36 00 00 00 in hexadecimal.
    auto u16 = [&](quint16 v) { file.append(char(v & 0xff)).append(char(v >> 8)); };
    auto u32 = [&](quint32 v) { u16(quint16(v & 0xffff)); u16(quint16(v >> 16)); };
    // The icon header: a reserved 0, type 1 for an icon, and the number of pictures.
    u16(0);
    u16(1);
    u16(quint16(sizes.size()));
    // Picture data starts after the 6-byte header and one 16-byte directory entry per size; with
    // three sizes the first picture lies at 54.
    quint32 offset = 6 + 16 * quint32(sizes.size());
    for (qsizetype i = 0; i < sizes.size(); ++i) {
        // Width and height have one byte each in the directory, and the format writes 256 as 0.
        file.append(char(sizes[i] >= 256 ? 0 : sizes[i])).append(char(sizes[i] >= 256 ? 0 : sizes[i]));
        file.append(char(0)).append(char(0));
        // One colour plane and 32 bits per pixel, matching the ARGB canvas.
        u16(1);
        u16(32);
        u32(quint32(pictures[i].size()));
        u32(offset);
        // Each entry's offset is the sum of the sizes before it, which holds only because the
        // pictures are appended below in the same order.
        offset += quint32(pictures[i].size());
    }
    for (const QByteArray& picture : pictures)
        file.append(picture);
    QFile out(path);
    // A short write counts as failure, not only a file that cannot be opened.
    return out.open(QIODevice::WriteOnly) && out.write(file) == file.size();
}

bool SaveLogo(const QString& path)
{
    QFont font(QStringLiteral("Sans Serif"));
    font.setPixelSize(17);
    font.setBold(true);
    font.setLetterSpacing(QFont::AbsoluteSpacing, 1);
    const QString name = QStringLiteral("VELDQUARN");
    // The canvas width follows the measured text, because the font actually found differs between
    // machines: 50 pixels for the mark, then the name, then 8 to spare. Measuring needs the
    // QGuiApplication that main creates first.
    const int nameWidth = QFontMetrics(font).horizontalAdvance(name);
    QImage image = Canvas(50 + nameWidth + 8, 48, false);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    // A stylised "V" of two bars.
    painter.setPen(Qt::NoPen);
    painter.setBrush(kBlue);
    // The outline runs from x 6 to 42, the same span as the green bar drawn beneath it.
    QPainterPath mark;
    mark.moveTo(6, 8);
    mark.lineTo(16, 8);
    mark.lineTo(24, 30);
    mark.lineTo(32, 8);
    mark.lineTo(42, 8);
    mark.lineTo(29, 40);
    mark.lineTo(19, 40);
    mark.closeSubpath();
    painter.drawPath(mark);
    painter.setBrush(kGreen);
    painter.drawRect(QRectF(6, 42, 36, 3));
    painter.setFont(font);
    painter.setPen(kGrey);
    painter.drawText(QRectF(50, 0, nameWidth + 8, 48), Qt::AlignVCenter | Qt::AlignLeft, name);
    painter.end();
    return image.save(path, "BMP");
}

bool SavePicture(const QString& path)
{
    QImage image = Canvas(96, 96, false);
    QPainter painter(&image);
    DrawDevice(painter, QRectF(0, 0, 96, 96));
    painter.end();
    return image.save(path, "BMP");
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: osmarel_images <folder>\n");
        return 2;
    }
    // Set before the application object is constructed, since that is when Qt picks its platform
    // plugin; the offscreen one lets a build machine without a display run this.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication application(argc, argv);
    const QDir folder(QString::fromLocal8Bit(argv[1]));
    // mkpath also succeeds when the folder already exists, so repeated builds pass.
    if (!QDir().mkpath(folder.path())) {
        std::fprintf(stderr, "osmarel_images: cannot create %s\n", argv[1]);
        return 1;
    }
    // The chain stops at the first image that fails; those written before it stay in the folder.
    const bool ok = SaveIcon(folder.filePath(QStringLiteral("Osmarel.ico")), {16, 32, 48}) &&
                    SaveLogo(folder.filePath(QStringLiteral("Veldquarn.bmp"))) &&
                    SavePicture(folder.filePath(QStringLiteral("Osmarel.bmp")));
    if (!ok)
        std::fprintf(stderr, "osmarel_images: cannot write the images into %s\n", argv[1]);
    return ok ? 0 : 1;
}
