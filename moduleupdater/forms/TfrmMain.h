#pragma once
// The module updater's main form: connect to a head station (with its login when the station's
// version requires one), list the modules of its first ten slots, and update the firmware of the
// selected module from a module package. Everything runs on the GUI thread; the status dialog and
// the progress dialog keep the user informed while the protocol steps block.
#include "moduleupdater/core/AT45Layer.h"
#include "moduleupdater/core/LogSink.h"
#include "moduleupdater/core/M25PLayer.h"
#include "moduleupdater/core/ModuleInfo.h"
#include "moduleupdater/core/ModulePackage.h"
#include "moduleupdater/core/UpdaterUi.h"
#include "moduleupdater/core/ZDmain_IF.h"
#include "platform/win32/Clock.h"

#include <QStringList>
#include <QWidget>

#include <array>
#include <cstdint>
#include <memory>

class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;
class QTextEdit;

namespace moduleupdater {

class TFormDebug;
class TMainForm_Discovery;
class TWaitdlg;
class TfrmPassWd;
class TfrmProgress;

// The other windows the main form works with; all are created at start-up and live as long as it.
struct UpdaterWindows {
    TfrmProgress* progress = nullptr;
    TMainForm_Discovery* discovery = nullptr;
    TWaitdlg* wait = nullptr;
    TfrmPassWd* password = nullptr;
    TFormDebug* debug = nullptr;
};

class TfrmMain : public QWidget {
    Q_OBJECT
public:
    explicit TfrmMain(win32::Clock& clock = win32::Clock::system());
    ~TfrmMain() override;

    // The windows are created after the main form; they are handed over before it is shown.
    void SetWindows(const UpdaterWindows& windows) { windows_ = windows; }
    // The program's arguments without the program name; applied when the form is first shown.
    void SetCommandLine(const QStringList& arguments) { arguments_ = arguments; }
    ZDmain_IF& Client() { return *client_; }

    void PrintLog(const char* format, ...) __attribute__((format(printf, 2, 3)));
    void ResetModuleGrid();
    int BuildModuleList();
    int SelectedModule() const { return selected_; }
    const ModuleInfo& Module(int slot) const { return modules_.at(static_cast<std::size_t>(slot)); }
    bool LoginRequired() const { return loginRequired_; }

    QPushButton* btnConnect;
    QLabel* Label2;
    QLineEdit* edZdIpAddr;
    QPushButton* ZDDiscoverButton;
    QPushButton* btnDisconnect;
    QPushButton* btnUpdateModule;
    QPushButton* RefreshListButton;
    QLabel* Label3;
    QLabel* VendorImage;
    QLabel* edHeadVer;
    QTableWidget* sgModInf;
    QWidget* Panel2;
    QTextEdit* reLog;
    QPushButton* btnClearLog;
    QPushButton* btnGetHeadVer;
    QPushButton* btnGetModInf;

public slots:
    void FormShow();
    void btnConnectClick();
    void btnDisconnectClick();
    void btnGetHeadVerClick();
    void btnGetModInfClick();
    void RefreshListButtonClick();
    void btnClearLogClick();
    // row as the grid counts it: 0 is the header row, row r shows slot r - 1.
    void sgModInfSelectCell(int row);
    void sgModInfDblClick();
    void btnUpdateModuleClick();
    void ZDDiscoverButtonClick();

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Log lines and status texts of the core go to the windows once they exist.
    class LogRelay final : public LogSink {
    public:
        void AddLog(const std::string& line) override;
        LogSink* target = nullptr;
    };
    class UiRelay final : public UiHooks {
    public:
        void ProcessMessages() override;
        void SetWaitText(const char* detail, const char* message, int flags) override;
        UiHooks* target = nullptr;
    };

    void ApplyCommandLine();
    void Message(std::string_view text, std::string_view caption, int icon);
    void ShowWaitText(std::string_view text);
    void CloseWait();
    // The connect sequence after the connection is made; false when it failed (connection closed).
    bool LoginAndPrepare();
    // A failed login: its log line, the connection closed, and the line's text in a message box (the
    // log panel is hidden unless "TestComplete" showed it).
    void ReportLoginFailure(const std::string& logLine);
    void ReportModuleList(int found);
    int SelectAndReadPackage(std::uint16_t vendorId, std::uint16_t moduleId);
    void AppendLogLine(const std::string& text);
    void SetGridRows(int rows);

    win32::Clock& clock_;
    UpdaterWindows windows_;
    LogRelay log_;
    UiRelay ui_;
    std::unique_ptr<ZDmain_IF> client_;
    M25PLayer m25p_;
    AT45Layer at45_;
    std::array<ModuleInfo, 32> modules_ {};
    int selected_ = -1;
    bool loginRequired_ = false;
    PackageBuffer package_;
    QStringList arguments_;
    bool shownOnce_ = false;
};

} // namespace moduleupdater
