#pragma once
// The frame program's window: a "Functions" menu with the DTM's functions and the controls it opens,
// a "Project" menu (save, quit), and the opened controls as tabs.
#include "platform/com/ComPtr.h"
#include "platform/fdt/IDtmActiveXControl.h"
#include "tools/fdtframe/app/FunctionList.h"

#include <QMainWindow>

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
    FrameWindow(FrameAppCore& core, std::filesystem::path project);
    ~FrameWindow() override;

    // Fills the menu from the DTM's functions document: every function not hidden, disabled as the
    // document says; a function with a control opens it, one without is invoked.
    void setFunctions(const std::vector<FunctionEntry>& functions);
    // Opens a function's control (its ProgID from the DTM) as a tab of the window, once; false when
    // the function has no control or it cannot be opened. `progId` gets the control's ProgID.
    bool openFunction(long functionId, std::string* progId = nullptr);
    // Saves the control's window as a PNG file.
    bool screenshot(const std::string& progId, const std::filesystem::path& file);
    // The live list as a user runs it in the opened live-list control: the first and last address
    // chosen, the scan started and waited for (bounded), then each station the list shows printed.
    bool liveList(int first, int last);
    // Closes every opened control (PrepareToRelease), as the frame does before it releases the DTM.
    void closeControls();

private slots:
    void OnSaveProject();

private:
    struct Opened {
        std::string progId;
        com::ComPtr<IDtmActiveXControl> control;
        QWidget* window = nullptr;
    };
    Opened* find(const std::string& progId);
    bool openControl(const std::string& progId, long functionId);

    FrameAppCore& core_;
    std::filesystem::path project_;
    QMenu* functions_ = nullptr;
    QTabWidget* tabs_ = nullptr;
    std::vector<Opened> opened_;
};

} // namespace fdtframe::app
