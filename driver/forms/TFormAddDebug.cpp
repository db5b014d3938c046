/*
 * Passes traffic lines to a tracker and shows the tracker's connections and requests in two lists.
 * A line changes the tracker at once but only queues the refresh, which then rebuilds both lists
 * from the tracker. The clear buttons empty one half of the tracker and refresh directly. The
 * lists hold no state of their own.
 */
#include "driver/forms/TFormAddDebug.h"

#include "driver/forms/FormTexts.h"
#include "platform/ui/NamedWidgets.h"

#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace quandrix {

using ui::Q;

namespace {

// A number the log line did not carry (or not yet) stays blank.
QString Number(std::int64_t value) { return value < 0 ? QString() : QString::number(value); }

// N is deduced from the column array, so the header count follows the texts. The parent owns the
// new list.
template <std::size_t N>
QTreeWidget* NewList(QWidget* parent, const char* name, const std::array<std::string_view, N>& columns)
{
    auto* list = new QTreeWidget(parent);
    list->setObjectName(QString::fromLatin1(name));
    list->setRootIsDecorated(false);
    // Lets Qt measure one row and take its height for all of them.
    list->setUniformRowHeights(true);
    QStringList headers;
    for (std::string_view column : columns)
        headers << Q(column);
    list->setHeaderLabels(headers);
    return list;
}

} // namespace

TFormAddDebug::TFormAddDebug(std::function<std::string()> now, QWidget* parent)
    : QWidget(parent, Qt::Window)
    , tracker_(std::move(now))
{
    using namespace forms::adddebug;
    setObjectName(QStringLiteral("FormAddDebug"));
    setWindowTitle(Q(Caption));
    ListViewCref = NewList(this, "ListViewCref", ConnectionColumns);
    ListViewRequest = NewList(this, "ListViewRequest", RequestColumns);
    Button1 = new QPushButton(Q(ClearButton), this);
    Button2 = new QPushButton(Q(ClearButton), this);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(Q(ConnectionsLabel), this));
    layout->addWidget(ListViewCref);
    layout->addWidget(Button1, 0, Qt::AlignLeft);
    layout->addWidget(new QLabel(Q(RequestsLabel), this));
    layout->addWidget(ListViewRequest);
    layout->addWidget(Button2, 0, Qt::AlignLeft);
    resize(760, 520);
    connect(Button1, &QPushButton::clicked, this, &TFormAddDebug::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &TFormAddDebug::Button2Click);
}

void TFormAddDebug::TrackLine(const std::string& line)
{
    tracker_.TrackLine(line);
    // The queued call runs only after control is back in the event loop, so 500 lines fed in one
    // timer tick cost one refresh and not 500.
    if (!refreshQueued_) {
        refreshQueued_ = true;
        QMetaObject::invokeMethod(this, &TFormAddDebug::RefreshLists, Qt::QueuedConnection);
    }
}

void TFormAddDebug::Button1Click()
{
    tracker_.ClearConnections();
    RefreshLists();
}

void TFormAddDebug::Button2Click()
{
    tracker_.ClearRequests();
    RefreshLists();
}

void TFormAddDebug::RefreshLists()
{
    // Reset first, so that the next line queues a refresh again.
    refreshQueued_ = false;
    // Deletes the old items, and with them the selection.
    ListViewCref->clear();
    // An item made with the list as parent adds itself to it and is owned by it. The read and
    // write counts skip Number because they are counts, and a zero is shown as 0.
    for (const TrafficTracker::Connection& row : tracker_.Connections())
        new QTreeWidgetItem(ListViewCref, {Number(row.cref), Number(row.userref), Number(row.address),
                                           Number(row.maxSize), QString::number(row.reads),
                                           QString::number(row.writes), QString::fromStdString(row.timeInitiated),
                                           QString::fromStdString(row.timeLastRequest)});
    ListViewRequest->clear();
    // Here every number goes through Number, so a slot or index of -1 gives an empty cell while 0
    // is shown.
    for (const TrafficTracker::Request& row : tracker_.Requests())
        new QTreeWidgetItem(ListViewRequest, {QString::fromStdString(row.job), Number(row.cref), Number(row.address),
                                              Number(row.slot), Number(row.index), Number(row.length),
                                              QString::fromStdString(row.time)});
}

} // namespace quandrix
