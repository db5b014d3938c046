#pragma once
// The frame program's window: a "Functions" menu with the DTM's functions and the controls it opens,
// a "Project" menu (save, quit), the opened controls as tabs named by their functions' labels (a tab
// can be closed), a status bar that shows the last step that failed or the DTM's last error text,
// and the DTM's messages to the user in message boxes.
#include "platform/com/ComPtr.h"
#include "platform/fdt/IDtmActiveXControl.h"
#include "tools/fdtframe/app/FunctionList.h"

#include <QMainWindow>
#include <QStringList>

#include <deque>
#include <filesystem>
#include <string>
#include <vector>

class QMenu;
class QTabWidget;

namespace fdtframe::app {

class FrameAppCore;

class FrameWindow : public QMainWindow {
    Q_OBJECT
public:
    // The window shows the DTM's messages and error texts the core reports (those of the DTM's start
    // too) for as long as it exists; `messageBoxes` false leaves the messages to the step log (a run
    // that no user answers).
    FrameWindow(FrameAppCore& core, std::filesystem::path project, bool messageBoxes = true);
    ~FrameWindow() override;

    // Fills the menu from the DTM's functions document: every function not hidden, disabled as the
    // document says; a function with a control opens it, one without is invoked.
    void setFunctions(const std::vector<FunctionEntry>& functions);
    // Opens a function's control (its ProgID from the DTM) as a tab of the window, once; false when
    // the function has no control or it cannot be opened. `progId` gets the control's ProgID.
    bool openFunction(long functionId, std::string* progId = nullptr);
    // Saves the control's window as a PNG file, which is replaced whole or not at all
    // (vcl::WriteFileAtomically: an older picture keeps its permissions, a new one follows the
    // umask); false with the reason when it cannot.
    bool screenshot(const std::string& progId, const std::filesystem::path& file, std::string* reason = nullptr);
    // The live list as a user runs it in the opened live-list control: the first and last address
    // chosen, the scan started and waited for (bounded), then each station the list shows printed.
    bool liveList(int first, int last);
    // Closes every opened control (PrepareToRelease), as the frame does before it releases the DTM.
    void closeControls();
    // A step of the program ("<step>: ok" or "<step>: failed (<reason>)"); a failed one is shown in
    // the status bar until the next one fails.
    void showStep(const std::string& line);
    // A message of the DTM in a box with an OK button, the icon by its type. The box opens once the
    // DTM's call has returned, never inside it: the DTM gets its answer at once and is not called
    // again from the box's event loop while it waits. Messages that come meanwhile wait their turn.
    void showMessage(const UserMessage& message);
    // An error text of the DTM in the status bar, until the next error or failed step.
    void showError(const std::string& text);
    // The text the status bar shows.
    QString statusText() const;
    // The titles of the open tabs, in order.
    QStringList tabTitles() const;
    // Closes the control of the tab at `index`, as the user's close button on the tab does.
    void closeTab(int index);

private slots:
    void OnSaveProject();

private:
    struct Opened {
        std::string progId;
        com::ComPtr<IDtmActiveXControl> control;
        QWidget* window = nullptr;
    };
    Opened* find(const std::string& progId);
    bool openControl(const std::string& progId, long functionId, const std::string& title);
    void releaseControl(Opened& opened);
    void showWaitingMessages();
    void showInStatusBar(const QString& text);

    FrameAppCore& core_;
    std::filesystem::path project_;
    QMenu* functions_ = nullptr;
    QTabWidget* tabs_ = nullptr;
    std::vector<Opened> opened_;
    std::vector<FunctionEntry> functionEntries_;
    bool messageBoxes_ = true;
    std::deque<UserMessage> waitingMessages_;
    bool showingMessages_ = false;
};

} // namespace fdtframe::app
