#include "monitor/forms/TrafficLightPictures.h"

#include "monitor/forms/LightIndex.h"

#include <QColor>
#include <QCoreApplication>
#include <QIcon>
#include <QPainter>
#include <QPixmap>

#include <array>
#include <memory>

namespace monitor::forms {

namespace {

const QColor LitColours[4] = {QColor(160, 160, 160), QColor(0, 190, 0), QColor(255, 150, 0), QColor(220, 0, 0)};

QColor Dimmed(const QColor& colour)
{
    const int grey = qGray(colour.rgb());
    return QColor((colour.red() + grey * 2) / 3, (colour.green() + grey * 2) / 3, (colour.blue() + grey * 2) / 3);
}

QPixmap DrawTrafficLight(int imageIndex)
{
    const int colour = imageIndex % 4;
    const bool greyed = imageIndex >= 4;
    QPixmap picture(96, 144);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(QColor(40, 40, 40));
    painter.setPen(Qt::NoPen);
    painter.drawRoundedRect(QRectF(16, 4, 64, 136), 12, 12);
    // Top red, middle orange, bottom green; grey lights none.
    const int lamps[3] = {3, 2, 1};
    for (int i = 0; i < 3; ++i) {
        QColor lamp = lamps[i] == colour ? LitColours[colour] : QColor(70, 70, 70);
        if (greyed && lamps[i] == colour)
            lamp = Dimmed(lamp);
        painter.setBrush(lamp);
        painter.drawEllipse(QRectF(30, 12 + i * 42, 36, 36));
    }
    return picture;
}

QIcon DrawTrafficIcon(int iconIndex)
{
    QPixmap picture(16, 16);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QColor(30, 30, 30));
    if (iconIndex == 8) {
        // Maintenance: a blue disc with a white bar.
        painter.setBrush(QColor(40, 90, 200));
        painter.drawEllipse(QRectF(1, 1, 14, 14));
        painter.fillRect(QRectF(4, 7, 8, 2), Qt::white);
        return QIcon(picture);
    }
    painter.setBrush(LitColours[iconIndex % 4]);
    painter.drawEllipse(QRectF(1, 1, 14, 14));
    if (iconIndex >= 4) {
        // Warning mark: a small black exclamation mark.
        painter.fillRect(QRectF(7, 3, 2, 6), Qt::black);
        painter.fillRect(QRectF(7, 11, 2, 2), Qt::black);
    }
    return QIcon(picture);
}

struct LightPictures {
    std::array<QPixmap, TrafficLightImageCount> lights;
    std::array<QIcon, TrafficIconCount> icons;
};

std::unique_ptr<LightPictures>& LightPictureTable()
{
    static std::unique_ptr<LightPictures> table;
    return table;
}

// Called from the application object's destructor, while the toolkit still runs.
void ReleaseLightPictures() { LightPictureTable().reset(); }

const LightPictures& Pictures()
{
    std::unique_ptr<LightPictures>& table = LightPictureTable();
    if (!table) {
        table = std::make_unique<LightPictures>();
        for (int i = 0; i < TrafficLightImageCount; ++i)
            table->lights[static_cast<std::size_t>(i)] = DrawTrafficLight(i);
        for (int i = 0; i < TrafficIconCount; ++i)
            table->icons[static_cast<std::size_t>(i)] = DrawTrafficIcon(i);
        qAddPostRoutine(ReleaseLightPictures);
    }
    return *table;
}

} // namespace

QPixmap TrafficLightPicture(int imageIndex)
{
    if (imageIndex < 0 || imageIndex >= TrafficLightImageCount)
        imageIndex = 0;
    return Pictures().lights[static_cast<std::size_t>(imageIndex)];
}

QIcon TrafficIcon(int iconIndex)
{
    if (iconIndex < 0 || iconIndex >= TrafficIconCount)
        iconIndex = 0;
    return Pictures().icons[static_cast<std::size_t>(iconIndex)];
}

} // namespace monitor::forms
