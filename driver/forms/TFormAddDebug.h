#pragma once
// The additional debug form: the DP-V1 class 2 connections and the requests still open, as the
// traffic log viewer feeds it the traffic log line by line.
#include "driver/forms/TrafficTracker.h"

#include <QWidget>

class QPushButton;
class QTreeWidget;

namespace quandrix {

class TFormAddDebug : public QWidget {
    Q_OBJECT
public:
    explicit TFormAddDebug(std::function<std::string()> now = {}, QWidget* parent = nullptr);

    // Follows one traffic-log line; the lists are refreshed once the current batch of lines is done.
    void TrackLine(const std::string& line);
    std::vector<std::string> ConnectionLines() const { return tracker_.ConnectionLines(); }
    const TrafficTracker& Tracker() const { return tracker_; }

    QTreeWidget* ListViewCref;
    QTreeWidget* ListViewRequest;
    QPushButton* Button1;
    QPushButton* Button2;

public slots:
    void Button1Click();
    void Button2Click();
    // Shows the tracker's rows in the two lists.
    void RefreshLists();

private:
    TrafficTracker tracker_;
    bool refreshQueued_ = false;
};

} // namespace quandrix
