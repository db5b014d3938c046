#pragma once
// Everything the monitor knows about one head station: its configuration, the texts it reported, the
// counters of its polling, the state of a remote action sent to it, its traffic-light keeper and its
// polling thread. Every accessor takes the data lock for its whole duration, so the collector is
// where the GUI thread, the handler's sweep and the polling thread meet.
//
// Lock order: the handler's table lock, then the update lock or the thread lock, then the data lock,
// then the keeper's.
#include "monitor/base/DebugLogClass.h"
#include "monitor/base/Mutex.h"
#include "monitor/core/DeviceAddressRecord.h"
#include "monitor/core/HandlerSettings.h"
#include "monitor/core/LightRules.h"
#include "monitor/core/OleDateClock.h"
#include "monitor/core/TrafficLightDataKeeper.h"
#include "monitor/core/WarningList.h"
#include "monitor/core/ZanDrolixConfigStruct.h"
#include "monitor/remoteupdate/RemoteUpdateDevice.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace package {
class ZanDrolixPackage;
}

namespace monitor {

class ZDThread;
class RemoteUpdateServiceThread;

// The status of one device, or of all of them.
struct DeviceSnapshot {
    int colour = 0;          // LightGrey..LightRed
    bool warnings = false;   // system warnings that are not ignored
    bool connected = false;
    bool maintenance = false;
};

class ZDCollector {
public:
    // settings may be null (then ResponseTimeout is 5000 ms and nothing is logged to files); the
    // dates must outlive the collector. The polling thread starts at once.
    ZDCollector(const HandlerSettings* settings, OleDateClock& dates, const ZanDrolixConfigStruct& config,
                const char* clientName, std::uint32_t pollPause, bool ignoreSyncs);
    ~ZDCollector();
    ZDCollector(const ZDCollector&) = delete;
    ZDCollector& operator=(const ZDCollector&) = delete;

    // Replaces the polling thread and the configuration; counters, reported texts, update port and
    // measurements stay, the serial number goes back to 0 (no cookie until the details come again).
    void Reconfigure(const ZanDrolixConfigStruct& config, const char* clientName, std::uint32_t pollPause);
    void RestartThread();
    // Asks the polling thread to stop without waiting; the destructor collects it.
    void RequestStop();

    // Display copies: at most size - 1 bytes, cut on a character boundary, the rest zero-filled.
    // The name read while the device is not connected is replaced by "Connecting..." afterwards.
    void GetDeviceName(char* buffer, std::size_t size);
    void GetSerialNumber(char* buffer, std::size_t size);
    void GetSoftwareRevision(char* buffer, std::size_t size);
    void GetMacAddress(char* buffer, std::size_t size);
    void GetUptime(char* buffer, std::size_t size);
    void GetAddress(char* buffer, std::size_t size);
    // The text, or the buffer filled with zeros when there is none.
    void GetUser(char* buffer, std::size_t size);
    void GetPassword(char* buffer, std::size_t size);
    std::uint16_t GetPort();
    std::uint16_t GetUpdatePort();
    std::uint16_t GetSoftwareVersion();
    void GetUrlText(char* buffer, std::size_t size);
    void GetUrlTextWithUpdatePort(char* buffer, std::size_t size);
    // 0 same address (any letter case) and port, -2 same address and another port, -1 another address.
    int MatchAddress(const char* address, std::uint16_t port);

    double GetConnectTime();
    double GetThreadStartTime();
    // The thread start on the status engine's clock (for the handler's refresh rule).
    win32::Clock::TimePoint GetThreadStartPoint();
    std::uint32_t GetConnectFailures();
    std::uint32_t GetSuccessfulSteps();
    std::uint32_t GetFailedSteps();
    std::uint32_t GetPollStep();
    std::uint32_t GetCompletedCycles();
    bool IsConnected();
    std::uint32_t GetPollPause();
    int GetResponseTimeout() const;
    bool GetLogToFile() const;
    bool GetIgnoreWarnings();
    void SetIgnoreWarnings(bool ignore);
    void SetIgnoreSyncs(bool ignore);
    int GetMaintenanceState();
    void SetMaintenanceState(int state);
    int GetLightState(WarningList* list);
    int GetSystemWarnings(WarningList* list);
    // The light (with the warnings into list, when given), the system warnings that are not ignored,
    // the connection and maintenance mode, all read under one lock.
    DeviceSnapshot GetSnapshot(WarningList* list);
    std::string GetRemoteActionStateText();

    // Used by the polling thread.
    void CountConnectFailure();
    void SetConnected(bool connected);
    void SetConnectTime(win32::Clock::TimePoint point);
    void CountSuccessfulStep();
    void CountFailedStep();
    void ClearFailedSteps();
    void ClearCompletedCycles();
    void NextPollStep();
    void ClearPollStep();
    void CountCompletedCycle();
    void SetDeviceName(const char* text);
    void SetSerialNumber(const char* text);
    void SetSoftwareRevision(const char* text);
    void SetMacAddress(const char* text);
    void SetUptime(const char* text);
    void SetDeviceTime(const char* text);
    std::uint32_t TakeRemoteCommand();
    // Stores the result of a remote action; -1 (drop the connection) for 0 or less and 1000 or more.
    int SetRemoteResult(std::uint32_t command, std::uint32_t result);

    // Remote actions, from the handler.
    void ExecuteRemoteCommand(std::uint32_t command, DebugLogClass& log);
    std::uint32_t CheckRemoteResult(DebugLogClass& log);

    // Remote firmware update, under the update lock: one update thread while the device is selected
    // in the remote update form. Start replaces a thread that exists (0); Stop gives 1 when it
    // destroyed one, else 0; the state text is "Not active" (0) without a thread; a start request
    // without a thread gives -1.
    int StartRemoteUpdate(const package::ZanDrolixPackage* package, bool writeLogFiles);
    int StopRemoteUpdate();
    int GetRemoteUpdateStateText(char* buffer, std::size_t size);
    int RequestRemoteUpdateStart();
    // What an update run needs of the address record, copied under the data lock.
    UpdateAddress CopyUpdateAddress();

    DeviceAddressRecord& AddressRecord() { return record_; }
    TrafficLightDataKeeper& Keeper() { return *keeper_; }
    OleDateClock& Dates() { return dates_; }

private:
    // A copy of the field, taken under the data lock.
    template <class T>
    T ReadLocked(const T& field)
    {
        MutexLock data(dataLock_);
        return field;
    }
    // Copies the text field into the caller's buffer (cut to whole characters, zero-filled), under the
    // data lock.
    void CopyOutLocked(const std::string& field, char* buffer, std::size_t size);
    PollingCounters CountersLocked() const;
    // What the keeper's rules find, judged again only when the keeper's tables or ignoreSyncs changed.
    const KeeperFindings& FindingsLocked();
    void StoreConfigLocked(const ZanDrolixConfigStruct& config, const char* clientName, std::uint32_t pollPause);
    void StartThreadLocked();
    void StopThreadLocked();

    const HandlerSettings* settings_;
    OleDateClock& dates_;
    Mutex dataLock_;
    DeviceAddressRecord record_;
    std::string deviceName_;
    std::string serialText_;
    std::string softwareRevision_;
    std::uint16_t softwareVersion_ = 0;
    std::string macAddress_;
    std::string uptime_;
    std::string deviceTime_;
    bool hasConnectTime_ = false;
    win32::Clock::TimePoint connectTime_{};
    win32::Clock::TimePoint threadStart_{};
    std::uint32_t connectFailures_ = 0;
    std::uint32_t successfulSteps_ = 0;
    std::uint32_t failedSteps_ = 0;
    std::uint32_t pollStep_ = 0;
    std::uint32_t completedCycles_ = 0;
    std::uint8_t cyclesSinceClear_ = 0;
    bool connected_ = false;
    std::uint8_t remoteFlags_ = 0;
    std::uint32_t remoteResult_ = 0;
    std::uint32_t remoteCommand_ = 0;
    std::unique_ptr<TrafficLightDataKeeper> keeper_;
    // The last findings, the keeper's version and the ignoreSyncs they were judged for.
    struct JudgedFindings {
        bool valid = false;
        std::uint64_t version = 0;
        bool ignoreSyncs = false;
        KeeperFindings findings;
    } judged_;
    Mutex threadLock_;
    std::unique_ptr<ZDThread> thread_;
    Mutex updateLock_; // guards the update thread pointer; taken before the data lock
    std::unique_ptr<RemoteUpdateDevice> updateDevice_;
    std::unique_ptr<RemoteUpdateServiceThread> updateThread_;
};

} // namespace monitor
