#pragma once
// What the adapter's tests share: recording stand-ins for the DTM core (notifications, status), the
// job factory and the logger, and a scripted fake driver that serves the DTM's pipe for real.
#include "implementation/dtm/adapter/IQvmJobHandler.h"
#include "implementation/dtm/adapter/QVMAdapter.h"
#include "implementation/dtmbaselibrary/IDTMNotification.h"
#include "implementation/dtmbaselibrary/IDTMStatus.h"
#include "implementation/dtmbaselibrary/Logger.h"
#include "implementation/dtmbaselibrary/tests/RecordingLogger.h"
#include "platform/win32/Clock.h"
#include "platform/win32/MessagePipe.h"
#include "platform/win32/PipeServer.h"
#include "platform/win32/Thread.h"
#include "tools/testsupport/WaitUntil.h"

#include <chrono>
#include <condition_variable>
#include <deque>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

namespace adaptertest {

// The end-to-end setup of the host program and the driver: writes "Driver.cfg" for a head station on
// 127.0.0.1:`port` into `folder`, registers the host's folder, the driver program, that file and the
// server name in the registry store, and puts the driver's state folder below `folder`. False (with
// the failed step reported to the test) when a step fails.
bool RegisterHostAndDriver(const std::filesystem::path& folder, int port, const std::string& serverName,
                           const std::string& hostFolder, const std::string& driverProgram);

// True while some process serves the named pipe (the host program's, the driver's).
bool PipeServed(const char* name);

// The DTM core's notifications.
class RecordingNotification : public IDTMNotification {
public:
    void SignalScanResponse(const _bstr_t&, const _bstr_t&) override {}
    void SignalError(const _bstr_t& errorText) override;
    void SignalFunctionChanged() override;
    void SignalOnlineStateChanged(bool online) override;
    void SignalProgress(const _bstr_t&, std::uint16_t, bool) override {}

    std::vector<std::string> errors() const;
    int functionChanges() const;
    std::vector<bool> onlineStates() const;

private:
    mutable std::mutex lock_;
    std::vector<std::string> errors_;
    int functionChanges_ = 0;
    std::vector<bool> onlineStates_;
};

class RecordingStatus : public IDTMStatus {
public:
    explicit RecordingStatus(long state) : state_(state) {}
    long GetState() override { return state_; }
    void SetState(long state, bool forced, const _bstr_t&) override
    {
        if (state != state_)
            transitions.push_back({state, forced});
        state_ = state;
    }
    bool VerifyCondition(int) override { return true; }
    std::vector<std::pair<long, bool>> transitions;

private:
    long state_;
};

// Records every factory call as text ("C2ReadReqPlus(3,1,47,2,0A0B)"). With an adapter attached, the
// request operations call that adapter's sender at once, as the request job would on the worker
// thread.
class RecordingJobFactory : public IQvmJobHandler {
public:
    void Attach(CQVMAdapter* adapter) { adapter_ = adapter; }
    std::vector<std::string> calls() const;
    void clear();

    void CreateJobGetQvmVersion() override;
    void CreateJobSetClientRole() override;
    void CreateJobGetInterfaceList() override;
    void CreateJobSetInterface(_bstr_t interfaceName) override;
    void CreateJobGetPrmBusPrm(_bstr_t pathSuffix) override;
    void CreateJobGetPrmChkBusPrm(_bstr_t pathSuffix) override;
    void CreateJobGetPrmDefBusPrm(std::uint32_t baudRate, _bstr_t pathSuffix) override;
    void CreateJobGetPrmScanResults(std::uint32_t stationAddress, std::uint32_t entryIndex) override;
    void CreateJobGetPrmScanResults(std::uint32_t stationAddress, _bstr_t entryName) override;
    void CreateJobSetPrmBusPrm(_bstr_t parameterName, _bstr_t value) override;
    void CreateJobSetPrmChkBusPrm(_bstr_t parameterName, _bstr_t value) override;
    void CreateJobCheckBusParams() override;
    void CreateJobAutoDetectBusPrms() override;
    void CreateJobAbortAutoDetectBusPrms() override;
    void CreateJobShowForm(_bstr_t formName) override;
    void CreateJobConnect() override;
    void CreateJobDisconnect() override;
    void CreateJobC2Initiate(std::uint16_t userReference, std::uint8_t stationAddress, _bstr_t extra) override;
    void CreateJobC2InitiateCref(bool ok, std::uint16_t userReference, std::uint16_t connectionReference) override;
    void CreateJobC2InitiatePlus(std::uint16_t connectionReference) override;
    void CreateJobC2InitiateMinus(std::uint16_t connectionReference) override;
    void CreateJobC2ReadRequest(std::uint16_t connectionReference, std::uint8_t slot, std::uint8_t index,
                                std::uint32_t length) override;
    void CreateJobC2ReadReqPlus(std::uint16_t connectionReference, std::uint8_t slot, std::uint8_t index,
                                std::uint32_t length, _bstr_t data) override;
    void CreateJobC2ReadReqMinus(std::uint16_t connectionReference) override;
    void CreateJobC2WriteRequest(std::uint16_t connectionReference, std::uint8_t slot, std::uint8_t index,
                                 std::uint32_t length, _bstr_t data) override;
    void CreateJobC2WriteReqPlus(std::uint16_t connectionReference, std::uint8_t slot, std::uint8_t index,
                                 std::uint32_t length) override;
    void CreateJobC2WriteReqMinus(std::uint16_t connectionReference) override;
    void CreateJobAbort(_bstr_t communicationReference) override;
    void CreateJobC2Abort(std::uint16_t connectionReference, std::uint8_t abortByte1, std::uint8_t abortByte2) override;
    void CreateJobC2AbortResponse(std::uint16_t connectionReference) override;
    void CreateJobGetLiveList() override;
    void CreateJobGetLiveListResponse(_bstr_t answer, bool hasData) override;
    void CreateJobScanSlave(std::uint32_t stationAddress, std::uint8_t mode) override;
    void CreateJobScanSlaveResponse(bool hasData, std::optional<std::uint8_t> stationAddress) override;
    void CreateJobSetSlaveAddress(std::uint32_t oldAddress, std::uint32_t newAddress, std::uint8_t lockType) override;
    void CreateJobGetPrmScanResultsResponse(_bstr_t entry, bool hasData,
                                            std::optional<std::uint8_t> stationAddress) override;
    bool IsWorkerThreadRunning() override { return true; }
    void StartTimeoutTimer() override { record("StartTimeoutTimer()"); }
    void StopTimeoutTimer() override { record("StopTimeoutTimer()"); }
    void CloseAllConnections(bool notifyCallers) override;

private:
    void record(std::string call);
    // Runs the sender as the job's execute step would: a failure is the job's, not the caller's.
    void send(const std::function<void(CQVMAdapter&)>& sender);

    mutable std::mutex lock_;
    std::vector<std::string> calls_;
    CQVMAdapter* adapter_ = nullptr;
};

// The logger, safe for the reader thread and the test thread at once.
class LockedLogger : public CLogger {
public:
    LockedLogger() { previous_ = ReplaceLogger(this); }
    ~LockedLogger() override { ReplaceLogger(previous_); }
    bool Trace(const _bstr_t&) override { return true; }
    bool Write(long kind, long level, const _bstr_t& component, const _bstr_t& location, const _bstr_t& text,
               const _bstr_t& details) override;
    bool Log(long level, const _bstr_t& component, const _bstr_t& location, const _bstr_t& text,
             const _bstr_t& details) override
    {
        return Write(LOG_KIND_DEFAULT, level, component, location, text, details);
    }
    bool Configure(const _bstr_t&) override { return true; }
    // Texts of the entries (with their details after " | " when they have some).
    std::vector<std::string> texts() const;
    // Whether an entry's text (or text and details) is `text`.
    bool has(const std::string& text) const;
    // Called with each entry as it is written (under the logger's lock).
    std::function<void(const std::string&)> onEntry;

private:
    CLogger* previous_ = nullptr;
    mutable std::mutex lock_;
    std::vector<std::string> texts_;
};

// Language texts with the adapter's keys ("text of QVM_BROKEN_PIPE" for QVM_BROKEN_PIPE).
class AdapterLanguage : public dtmtest::MemoryLanguageTable {
public:
    AdapterLanguage();
};

// A driver that serves the DTM's pipe for real: it records every command and answers the commands of
// its script (each reply sent as one message with its NUL).
class FakeDriverPeer {
public:
    using Script = std::map<std::string, std::vector<std::string>>;
    explicit FakeDriverPeer(Script script = DefaultScript());
    ~FakeDriverPeer();

    // "SetClientRole" answered as the driver does.
    static Script DefaultScript();
    bool serving() const { return served_; }
    std::vector<std::string> commands() const;
    bool waitForCommands(std::size_t count) const;
    // Sends a message (the NUL is added).
    void send(const std::string& text);
    void sendRaw(const std::string& bytes);
    // Closes the DTM's pipe end from the driver's side.
    void closeClient();
    // Closes it instead of answering when `command` comes (the command is still recorded).
    void closeOn(const std::string& command);
    void setScript(const std::string& command, std::vector<std::string> replies);
    // Answers the commands the script does not name (called on the driver's thread, under its lock).
    void setFallback(std::function<std::vector<std::string>(const std::string&)> fallback);
    void clearCommands();

private:
    void serve();

    win32::PipeServer server_;
    win32::WakeUp stop_;
    bool served_ = false;
    mutable std::mutex lock_;
    std::vector<std::string> commands_;
    Script script_;
    std::function<std::vector<std::string>(const std::string&)> fallback_;
    std::deque<std::string> outbox_;
    bool closeRequested_ = false;
    std::set<std::string> closeOn_;
    std::unique_ptr<win32::Thread> thread_;
};

} // namespace adaptertest
