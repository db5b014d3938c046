#pragma once
// The updater's log window: the driver's log viewer in the updater's variant. Every protocol step
// adds its line here from program start, whether the window was ever shown or not; lines are never
// dropped, the filter compares the trimmed lines with exact case, and saved logs are proposed as
// "ZD-Module-updater_<date>_<time>_<kind>". Alt+F11 shows it.
#include "driver/forms/TFormDebug.h"
#include "moduleupdater/core/LogSink.h"

namespace moduleupdater {

class TFormDebug : public quandrix::TFormDebug, public LogSink {
    Q_OBJECT
public:
    explicit TFormDebug(QWidget* parent = nullptr);

    // Appends the line; a line from another thread is handed to the GUI thread first.
    void AddLog(const std::string& line) override;
    void ShowForm();

public slots:
    void ButtonLoadClick();
};

} // namespace moduleupdater
