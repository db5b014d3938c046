#pragma once
// Stand-ins for the framework services of the device core (container with its user messages, UI
// manager, documentation), and a driver for the bus-parameter set: the real pipe adapter against a
// fake driver on the real pipe that answers from a table of bus parameters.
#include "implementation/dtm/adapter/QVMAdapter.h"
#include "implementation/dtm/adapter/tests/AdapterTestSupport.h"
#include "implementation/dtm/device/DeviceServices.h"
#include "implementation/dtmbaselibrary/tests/RecordingLogger.h"

#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

namespace devicetest {

std::string Utf8(const _bstr_t& text);

// Records (progId, id) of every notification as "OsmarelArdelune.UICtrl FF0000D2" (with " <text>"
// when it has one). Workers may notify while the test reads `snapshot`.
class RecordingNotifier : public IUserControlNotifier {
public:
    void NotifyUserControl(const _bstr_t& progId, std::uint32_t notificationId, const _bstr_t& text) override;
    std::vector<std::string> snapshot() const;
    std::vector<std::string> notifications;

private:
    mutable std::mutex lock_;
};

class RecordingDocumentation : public IDeviceDocumentation {
public:
    void PushVariableList(const _bstr_t& name) override { lines.push_back("push " + Utf8(name)); }
    void AddDocumentVariable(const _bstr_t& name, const _bstr_t& value) override
    {
        lines.push_back(Utf8(name) + " = " + Utf8(value));
    }
    void AddRange(const _bstr_t& minimum, const _bstr_t& maximum) override
    {
        lines.push_back("range " + Utf8(minimum) + ".." + Utf8(maximum));
    }
    void PopVariableList() override { lines.push_back("pop"); }
    std::vector<std::string> lines;
};

// A child DTM held by the fake container: its parameter document, and whether it refuses a new one.
struct StubChild {
    std::string document;
    bool refuseWrite = false;
    int reads = 0;
    int writes = 0;
};

class FakeContainer : public IDeviceContainer {
public:
    void ShowDialog(long messageType, const _bstr_t& title, const _bstr_t& text) override;
    void GetChildren(const _bstr_t& channelId, std::vector<_bstr_t>& systemTags) override;
    std::unique_ptr<IChildDtmProxy> CreateProxy(const _bstr_t& systemTag) override;

    // "<type> <title>: <text>" per message.
    std::vector<std::string> dialogs;
    std::map<std::string, StubChild> children;
    // The frame's list below the channel, in its order.
    std::vector<std::string> frameChildren;
    std::vector<std::string> channelsAsked;
};

// A parameter document of a child as the frame's DTMs give it.
std::string ChildDocument(const std::string& tag, const std::string& name, const std::string& address);

// A driver on the real pipe (the DTM's "QVM_PB_DRV") that answers the bus-parameter commands from a
// table: `values` ("HSA.Val" -> "126"), `defaults` ("1500000.TSlot" -> "300") and `interfaces` (the
// interface list as the driver sends it); a SetPrm of a name in `refused` is refused, CheckBusPrms
// answers `checkOk`. Connect and Disconnect are answered "ok". Any command may be given fixed replies
// with Script (no replies: the driver keeps silent). Serves from construction on.
class ScriptedDriver {
public:
    ScriptedDriver();
    virtual ~ScriptedDriver() = default;
    bool serving() const { return driver.serving(); }
    // Commands since the last clear.
    std::vector<std::string> commands() const;
    void clear() { driver.clearCommands(); }

    void SetValue(const std::string& name, const std::string& value);
    void SetDefault(const std::string& name, const std::string& value);
    void SetInterfaces(const std::string& list);
    void Refuse(const std::string& name);
    void SetCheckOk(bool ok);
    // The pipe closes from the driver's side when `command` comes.
    void CloseOn(const std::string& command) { driver.closeOn(command); }
    // Fixed replies to one command, before the table is asked.
    void Script(const std::string& command, std::vector<std::string> replies)
    {
        driver.setScript(command, std::move(replies));
    }

protected:
    adaptertest::FakeDriverPeer driver;

private:
    std::vector<std::string> Answer(const std::string& command);

    mutable std::mutex lock_;
    std::map<std::string, std::string> values_;
    std::map<std::string, std::string> defaults_;
    std::string interfaces_;
    std::set<std::string> refused_;
    bool checkOk_ = true;
};

// The real adapter on an open pipe to the scripted driver, for the bus-parameter set alone.
class DriverRig : public ScriptedDriver {
public:
    ~DriverRig() override;
    // Opens the pipe (the driver serves it); false when it could not. The adapter waits answerMs for
    // each answer.
    bool Open(std::uint32_t answerMs = 5000);
    CQVMAdapter& adapter() { return *adapter_; }

    dtmtest::MemoryLanguageTable language;
    adaptertest::LockedLogger logger;

private:
    adaptertest::RecordingNotification owner_;
    adaptertest::RecordingJobFactory factory_;
    std::unique_ptr<CQVMAdapter> adapter_;
};

} // namespace devicetest
