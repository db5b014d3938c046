#include "implementation/uiframework/frame/SharedIcons.h"

#include <QPainter>
#include <QPixmap>

#include <map>

namespace uiframework {

namespace {

struct IconTable {
    int users = 0;
    int loads = 0;
    std::map<int, QIcon> icons;
};

IconTable& iconTable()
{
    static IconTable t;
    return t;
}

// Each icon is a 16 x 16 sign: a coloured disc, square or bar and a letter, enough to tell the
// states of the status bar and navigation tree apart.
struct Sign {
    QColor colour;
    char shape;  // 'o' disc, 's' square, 'b' bar
    char letter;
};

Sign signOf(int id)
{
    switch (id) {
    case 1: return {Qt::darkRed, 'o', 'A'};        // aborted
    case 2: return {Qt::gray, 'o', ' '};           // disconnected
    case 3: return {QColor(255, 140, 0), 'o', '<'}; // going offline
    case 4: return {QColor(255, 200, 0), 'o', '>'}; // going online
    case 5: return {Qt::darkGreen, 'o', ' '};      // connected
    case 6: return {Qt::darkBlue, 's', 'D'};       // data set
    case 7: return {Qt::darkBlue, 's', 'L'};       // data set locked
    case 8: return {Qt::darkCyan, 's', 'V'};       // device
    case 9: return {Qt::darkCyan, 's', 'L'};       // device locked
    case 11: return {QColor(0, 120, 255), 'o', 'M'};  // maintenance required
    case 12: return {Qt::red, 'o', 'F'};           // failure
    case 13: return {QColor(255, 140, 0), 'o', 'C'}; // functional check
    case 15: return {Qt::darkMagenta, 's', 'D'};   // direct mode
    case 16: return {Qt::darkGreen, 'b', ' '};     // communicating
    case 29: return {Qt::blue, 's', 'R'};          // refreshing
    case 30: return {Qt::red, 's', '!'};           // invalid modified
    case 31: return {QColor(255, 200, 0), 's', '*'}; // valid modified
    case 34: return {Qt::lightGray, 's', ' '};     // valid / nothing to report
    case 35: return {QColor(255, 200, 0), 'o', 'S'}; // off specification
    case 36: return {Qt::darkGreen, 'o', 'K'};     // OK
    case 37: return {Qt::darkYellow, 's', 'M'};    // modified in device
    default: return {QColor::fromHsv((id * 37) % 360, 160, 200), 's', static_cast<char>('0' + id % 10)};
    }
}

QIcon draw(int id)
{
    const Sign sign = signOf(id);
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::black);
    painter.setBrush(sign.colour);
    if (sign.shape == 'o')
        painter.drawEllipse(1, 1, 13, 13);
    else if (sign.shape == 'b')
        painter.drawRect(1, 5, 13, 5);
    else
        painter.drawRect(1, 1, 13, 13);
    if (sign.letter != ' ') {
        QFont font = painter.font();
        font.setPixelSize(10);
        font.setBold(true);
        painter.setFont(font);
        painter.setPen(Qt::white);
        painter.drawText(QRect(0, 0, 16, 16), Qt::AlignCenter, QString(QChar(sign.letter)));
    }
    return QIcon(pixmap);
}

} // namespace

void LoadSharedIcons()
{
    auto& t = iconTable();
    if (t.users++ > 0)
        return;
    ++t.loads;
    for (int id = 1; id <= kSharedIconCount; ++id)
        t.icons.emplace(id, draw(id));
}

void ReleaseSharedIcons()
{
    auto& t = iconTable();
    if (t.users > 1) {
        --t.users;
        return;
    }
    t.users = 0;
    t.icons.clear();
}

QString ModuleBitmapPath(int resourceId)
{
    return QStringLiteral(":/uiframework/bitmaps/%1").arg(resourceId & 0xFFFF);
}

QIcon LookupResourceIcon(int id)
{
    const auto& icons = iconTable().icons;
    const auto it = icons.find(id);
    return it != icons.end() ? it->second : QIcon();
}

int SharedIconLoadCount() { return iconTable().loads; }

} // namespace uiframework
