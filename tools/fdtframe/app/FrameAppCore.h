#pragma once
// The frame program's work without its window: installs and registers the DTM library and its
// control modules, runs a DTM's life cycle as a frame application does (a new data set or one loaded
// from a project file, the environment, the user, the communication, its release) and saves the
// DTM's data set as the project file. Every step is reported to the step log, "<step>: ok" or
// "<step>: failed (<reason>)". Runs on the thread of the apartment that owns the frame and the DTM.
#include "platform/com/ComPtr.h"
#include "platform/fdt/IDtm.h"
#include "platform/fdt/IDtmActiveXControl.h"
#include "platform/fdt/IFdtChannel.h"
#include "platform/fdt/IFdtCommunication.h"
#include "tools/fdtframe/FakeChildDtm.h"
#include "tools/fdtframe/Frame.h"
#include "tools/fdtframe/app/FunctionList.h"

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace fdtframe::app {

struct Installation {
    std::filesystem::path folder;      // where the DTM library is installed
    std::filesystem::path library;     // libOsmarel.so as built
    std::filesystem::path satellite;   // the framework satellite server
    std::filesystem::path settings;    // the DTM's settings file
    std::vector<std::filesystem::path> controlModules;
    // The driver host: its folder (QVM.exe), the driver program and the head station it connects to.
    std::filesystem::path hostFolder;
    std::filesystem::path driverProgram;
    std::string stationAddress;        // empty: the host settings are left as they are
    int stationPort = 0;
};

class FrameAppCore {
public:
    using StepLog = std::function<void(const std::string&)>;
    FrameAppCore(std::u16string schemaPath, StepLog log);
    ~FrameAppCore();
    FrameAppCore(const FrameAppCore&) = delete;
    FrameAppCore& operator=(const FrameAppCore&) = delete;

    // Copies the library with its settings, satellite and shipped files into the folder, registers it
    // and the control modules into the user's registry store and, with a station, writes the driver's
    // configuration and the host settings. Each file is replaced whole or not at all
    // (vcl::CopyFileAtomically), with the permissions of the one it replaces; a failure is reported
    // with the system's reason and leaves the older file as it was.
    bool install(const Installation& installation);
    // Creates the DTM by its ProgID, loads the project file (or starts a new data set when the path
    // is empty), hands it the frame and, for a new one, the device type; then the user.
    bool start(const std::filesystem::path& project);
    bool setCommunication();
    // Tells the DTM that the frame lets it open dialogs of its own (its online help, the driver's
    // forms): the functions that open them are hidden from the menu until then.
    bool allowPrivateDialogs();
    // The DTM's functions document for the frame's operation phase; empty when the DTM has none.
    std::u16string functions();
    // The ProgID of a function's control (IDtmActiveXInformation, the function's FDTFunctionCall);
    // empty for a function without user interface.
    std::string controlOf(long functionId);
    // Opens the control of a function in this apartment, initialised with the function's call; null
    // when it cannot be opened.
    com::ComPtr<IDtmActiveXControl> openControl(const std::string& progId, long functionId);
    // Runs a function without user interface (IDtm::InvokeFunctionRequest).
    bool invokeFunction(long functionId, const std::string& name);
    bool closeControl(const std::string& progId, const com::ComPtr<IDtmActiveXControl>& control);
    // A bus parameter's engineering value entered as the configuration control enters it (the data
    // set must be locked by an opened control), and the edited values applied to data set and driver.
    bool setBusParameter(long id, const std::string& value);
    bool applyBusParameters();
    // The value the DTM describes for a bus parameter ("" when it has none).
    std::string busParameter(long id);
    // DP-V1 through the DTM's channel as a device DTM below it talks to its device: a connection to
    // the slave at the bus address (IFdtCommunication of the first channel, the frame's own
    // communication events), reads and writes of a record (bytes as hex text, "0A0B"), the
    // disconnection. `quiet` leaves a successful read out of the step log (a benchmark's loop).
    bool connectSlave(int busAddress);
    bool readRecord(int slot, int index, std::string& bytes, bool quiet = false);
    bool writeRecord(int slot, int index, const std::string& bytes);
    bool disconnectSlave();
    // A scan of the bus through the DTM's first channel (IFdtChannelScan, the DTM's scan range): the
    // slaves its answer lists, each reported; empty when none answered (or the scan failed, reported).
    std::vector<ScannedSlave> scanTopology();
    // The slaves as children below the DTM's channel, as a frame adds what a scan found: a child DTM
    // each in the frame's topology, accepted by the channel (ValidateAddChild), announced
    // (OnAddChild), then the scanned addresses handed to the channel (SetChildrenAddresses) and
    // checked in each child's parameter document.
    bool addChildren(const std::vector<ScannedSlave>& slaves);
    // The DTM's own topology (IOfflineAddressSetting::GetChildList): its children and their addresses
    // reported in one step.
    bool topology();

    // The DTM's data set into the file, through vcl::WriteFileAtomically: replaced only once the whole
    // data set is written, with the file's permissions, where a link to it points. A save that fails
    // is reported with the writer's reason and leaves the old file as it was.
    bool saveProject(const std::filesystem::path& project);
    // Releases the communication (when set) and the DTM, as a frame ends them.
    bool release();

    // A step of the frame's own (the window's work on a control) into the step log.
    bool step(const std::string& step, bool ok, const std::string& reason = {}) { return report(step, ok, reason); }

    // What the DTM tells the frame's user: its messages (IFdtDialog::UserDialog, the document read)
    // and its error texts (IDtmEvents::OnErrorMessage). Each is a step of the log ("DTM message
    // \"<title>: <text>\"", "DTM error \"<text>\"") and goes to the view, which shows it; those that
    // came before there was a view (while the DTM started) are handed to the next view set.
    struct MessageView {
        std::function<void(const UserMessage&)> message;
        std::function<void(const std::string&)> error;
    };
    void setMessageView(MessageView view);

    IDtm* dtm() const { return dtm_.get(); }
    Frame* frame() const { return frame_; }

private:
    // The release of a DTM that never accepted its environment: no notice of it is awaited.
    bool releaseUnannounced();
    bool report(const std::string& step, bool ok, const std::string& reason = {});
    bool report(const std::string& step, long hr, VARIANT_BOOL answer);
    void userMessage(const std::u16string& document);
    void errorMessage(const std::u16string& text);
    // Sends a request through the channel and waits for its answer; the answer's text, or empty
    // (reported) when the request is refused, fails or is not answered in time.
    std::string transact(const std::string& step, const char* answer, const std::function<HRESULT(BSTR, VARIANT_BOOL*)>& send,
                         bool quiet = false);
    // The DTM's first channel (IDtmChannel::GetChannels, item 1).
    com::ComPtr<IFdtChannel> firstChannel(HRESULT& hr);

    std::u16string schemaPath_;
    StepLog log_;
    com::ComPtr<IFdtContainer> container_;
    Frame* frame_ = nullptr;
    com::ComPtr<IDtm> dtm_;
    CallLog communicationLog_;
    com::ComPtr<IFdtCommunicationEvents> events_;
    com::ComPtr<IFdtCommunication> channel_;
    std::string reference_;
    long invokes_ = 0;
    std::vector<FakeChildDtm::Made> children_;
    bool environment_ = false;
    bool communicating_ = false;
    MessageView view_;
    std::vector<UserMessage> earlierMessages_;
    std::vector<std::string> earlierErrors_;
};

} // namespace fdtframe::app
