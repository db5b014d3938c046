#pragma once
// The centre of the monitor's status engine: a table of up to 1000 device collectors, one per
// watched head station, and a thread that sweeps the table every 100 ms to fold all devices into the
// global traffic light, feed the time counters and restart polling threads that ran longer than the
// refresh interval. Every read the user interface makes of a device goes through here by device
// index, under the table lock. Remote actions are posted to the collectors and waited for, with a
// time-out, on the caller's thread.
//
// Lock order: the table lock, then a collector's thread lock, its data lock, its keeper's lock.
#include "monitor/base/BaseThread.h"
#include "monitor/base/DebugLogClass.h"
#include "monitor/base/Mutex.h"
#include "monitor/base/TimeCounter.h"
#include "monitor/core/ActionResponseItem.h"
#include "monitor/core/HandlerSettings.h"
#include "monitor/core/OleDateClock.h"
#include "monitor/core/PollingProtocol.h"
#include "monitor/core/WarningList.h"
#include "monitor/core/ZDCollector.h"
#include "monitor/core/ZanDrolixConfigStruct.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace monitor {

class ZDHandler : public BaseThread {
public:
    // settings may be null (no settings window: refresh off, ResponseTimeout 5000 ms); it and the
    // client name must outlive the handler. The clock paces the sweep and the polling threads.
    ZDHandler(HandlerSettings* settings, const char* clientName, win32::Clock& clock = win32::Clock::system());
    ~ZDHandler() override;

    // Table.
    int SlotState(int index) const; // 1 in use, 0 free, -1 above 999, -2 below 0
    int CountDevices();
    int CountFreeSlots();
    // The index of the new device, or -1 when all slots are in use.
    int AddDevice(const ZanDrolixConfigStruct& config, bool ignoreSyncs);
    int ModifyDevice(int index, const ZanDrolixConfigStruct& config);
    int RemoveDevice(int index);
    int FindDevice(const char* address, std::uint16_t port);
    void SetIgnoreSyncsAll(bool ignore);

    // Per-device reads: 0, or -1 when the index is not in use.
    int GetDeviceName(int index, char* buffer, std::size_t size);
    int GetUrlText(int index, char* buffer, std::size_t size);
    int GetUrlTextWithUpdatePort(int index, char* buffer, std::size_t size);
    int GetAddressAndPort(int index, char* buffer, std::size_t size, std::uint16_t* port);
    int GetUserAndPassword(int index, char* user, char* password, std::size_t size);
    int GetSerialNumber(int index, char* buffer, std::size_t size);
    int GetSoftwareRevision(int index, char* buffer, std::size_t size);
    int GetMacAddress(int index, char* buffer, std::size_t size);
    int GetUptime(int index, char* buffer, std::size_t size);
    std::uint16_t GetSoftwareVersion(int index);
    bool IsSoftwareVersionBelow(int index, std::uint16_t version);
    bool HasUpdatePort(int index);
    // With a list, the device's PROFIBUS warnings are appended to it.
    DeviceSnapshot GetDeviceSnapshot(int index, WarningList* list);
    int GetSystemWarnings(int index, WarningList& list);
    DeviceSnapshot GetGlobalSnapshot();
    bool IsConnected(int index);
    std::uint32_t GetConnectFailures(int index);
    std::uint32_t GetFailedSteps(int index);
    std::uint32_t GetSuccessfulSteps(int index);
    std::uint32_t GetPollStep(int index);
    std::uint32_t GetCompletedCycles(int index);
    double GetConnectTime(int index);
    double GetThreadStartTime(int index);
    bool GetIgnoreWarnings(int index);
    void SetIgnoreWarnings(int index, bool ignore);
    std::string GetRemoteActionStateText(int index);
    int GetMaintenanceState(int index);

    // Remote firmware update through the device's collector. Start: 0, -1 when not in use; Stop: 1
    // a thread was stopped, 0 none, -1 not in use; the state text: the update state (0 and "Not
    // active" without a thread; 1 and "Error: Invalid handle" when not in use); the start request:
    // 0, or -1 without a thread or when not in use.
    int StartRemoteUpdate(int index, const package::ZanDrolixPackage* package, bool writeLogFiles);
    int StopRemoteUpdate(int index);
    int GetRemoteUpdateStateText(int index, char* buffer, std::size_t size);
    int RequestRemoteUpdateStart(int index);

    // Settings and time counters.
    int GetResponseTimeout() const;
    void SetResponseTimeout(int milliseconds);
    int FormatCounterTime(std::uint32_t colour, std::string& text);
    int FormatCounterPercentage(std::uint32_t colour, std::string& text);
    int FormatTotalTime(std::string& text);
    int ResetTimeCounters();

    // Remote actions. The caller's thread blocks until every connected device answered or the
    // ResponseTimeout ran out; the results are left in the list's items.
    int AddZanDrolixToActionResponse(int index, ActionResponseList& list, DebugLogClass& log);
    int AddAllZanDrolixToActionResponse(ActionResponseList& list, DebugLogClass& log);
    void ClearProfibusWarnings(ActionResponseList& list, DebugLogClass& log);
    void ClearAllData(ActionResponseList& list, DebugLogClass& log);
    void DisableMaintenanceMode(ActionResponseList& list, DebugLogClass& log);
    void EnableMaintenanceMode(ActionResponseList& list, DebugLogClass& log);
    static std::string ActionResultText(std::uint32_t code);

    // One pass of the sweep (the thread runs it every 100 ms).
    void Sweep();

protected:
    void Execute() override;

private:
    ZDCollector* Collector(int index); // null when not in use; caller holds the table lock
    void FunctionExecuter(ActionResponseList& list, std::uint32_t command, DebugLogClass& log);
    void RunAction(const char* name, std::uint32_t command, ActionResponseList& list, DebugLogClass& log);

    HandlerSettings* settings_;
    const char* clientName_;
    OleDateClock dates_;
    Mutex tableLock_;
    TimeCounter timeCounters_;
    std::array<std::unique_ptr<ZDCollector>, DeviceTableSize> table_;
};

} // namespace monitor
