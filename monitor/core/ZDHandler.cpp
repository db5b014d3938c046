/*
 * Keeps the table of device collectors, sweeps it from a thread of its own and runs remote actions
 * on the caller's thread. A device is named by its slot index; a call looks the collector up and
 * uses it under the table lock, so a collector cannot be destroyed while it is being read. The
 * sweep takes the same lock to fold the device states into one colour, add time to that colour's
 * counter and restart polling threads that have run too long. A remote action first needs a
 * response list filled from the table; the command is then posted to the listed collectors and
 * their results are polled into the list, with the lock released between passes.
 */
#include "monitor/core/ZDHandler.h"

#include "monitor/base/TextTranslation.h"
#include "monitor/core/TrafficLightTexts.h"

#include <algorithm>
#include <chrono>
#include <cstring>

namespace monitor {

namespace {

// Texts of the remote-action results (through the translator).
struct ResultText {
    std::uint32_t code;
    const char* text;
};

// The texts are stored untranslated; ActionResultText passes the matching one through the
// translator at the time of the call.
constexpr ResultText ResultTexts[] = {
    {ResultNoResponse, "No response"},
    {ResultOk, "OK"},
    {ResultForbidden, "Configured password is incorrect"},
    {ResultTransactionError, "Error in transaction with ZanDrolix"},
    {ResultDecodeError1, "Error decoding the response (0x01)"},
    {ResultDecodeError2, "Error decoding the response (0x02)"},
    {ResultDecodeError3, "Error decoding the response (0x03)"},
    {ResultDecodeError4, "Error decoding the response (0x04)"},
    {ResultInvalidHandle, "Invalid ZanDrolix handle"},
    {ResultUnknownFunction, "Unknown function"},
    {ResultNoRequestUrl, "No request url"},
    {ResultNoRequestHandler, "No request handler"},
    {ResultNoResponseHandler, "No response handler"},
    {ResultInconsistent, "Received data is inconsistent"},
    {ResultNotSupported, "Requested function is not supported"},
};

constexpr std::size_t ActionTextSize = 1024;

// Stops at the first zero byte or after ActionTextSize bytes, so the buffer passed in must be that
// large or hold a terminator earlier.
std::string bufferText(const char* buffer) { return std::string(buffer, strnlen(buffer, ActionTextSize)); }

} // namespace

// Resume comes last because Execute works on the table and the counters, which must be complete
// before the first sweep. Grey gets no counter here, which is why Sweep leaves it out.
ZDHandler::ZDHandler(HandlerSettings* settings, const char* clientName, win32::Clock& clock)
    : BaseThread(true), settings_(settings), clientName_(clientName), dates_(clock)
{
    {
        MutexLock table(tableLock_);
        for (std::uint32_t colour : {1u, 2u, 3u})
            timeCounters_.AddCounter(colour);
    }
    Resume();
}

ZDHandler::~ZDHandler()
{
    // The sweep sleeps at most 100 ms at a time and does no I/O, so it ends within the bound.
    StopAndWait();
    // The thread has to be gone before the table lock is taken below. Sweep needs that lock, so
    // waiting for the thread while holding it could block both sides for good.
    Join();
    MutexLock table(tableLock_);
    // All polling threads are told first, so they stop side by side rather than one after another.
    for (auto& slot : table_) {
        if (slot)
            slot->RequestStop();
    }
    for (auto& slot : table_)
        slot.reset();
}

void ZDHandler::Execute()
{
    while (!Terminated) {
        dates_.Clock().sleepFor(std::chrono::milliseconds(SweepIntervalMs));
        // The stop request may have come during the sleep; without this second check one more
        // sweep would run.
        if (Terminated)
            break;
        Sweep();
    }
    Finished = true;
}

// The lock is held for the whole pass, and GetGlobalSnapshot takes it again on the same thread, so
// tableLock_ has to be a lock its owner may enter repeatedly.
void ZDHandler::Sweep()
{
    MutexLock table(tableLock_);
    const DeviceSnapshot global = GetGlobalSnapshot();
    // Adds the nominal interval, not a measured one: at 100 ms per sweep, ten sweeps in the same
    // colour add 1000 ms. Grey, for example with an empty table, has no counter and adds nothing.
    if (global.colour != LightGrey)
        timeCounters_.AddTime(static_cast<std::uint32_t>(global.colour), SweepIntervalMs);

    const bool refresh = settings_ && settings_->refreshEnabled.load();
    // Read once per pass, so all collectors are judged by the same interval even if the setting
    // changes meanwhile. Zero minutes counts as off; otherwise the test below would restart each
    // thread as soon as it was a full second old.
    const std::uint32_t minutes = settings_ ? settings_->refreshIntervalMinutes.load() : 0;
    if (!refresh || minutes == 0)
        return;
    const auto now = dates_.Clock().now();
    for (auto& collector : table_) {
        if (!collector)
            continue;
        const auto seconds =
            std::chrono::duration_cast<std::chrono::seconds>(now - collector->GetThreadStartPoint()).count();
        // Whole seconds are compared and the limit itself does not trigger: with 10 minutes a
        // thread is left alone at 600 s and restarted at 601 s. The cast makes the product 64 bits
        // wide; in 32 bits, 71582789 minutes times 60 would wrap round to 44.
        if (seconds > static_cast<long long>(minutes) * 60)
            collector->RestartThread();
    }
}

// An index out of range and a free slot both give null, so callers need one check only. The
// pointer is good only while the caller keeps the table lock, since RemoveDevice may destroy the
// collector afterwards.
ZDCollector* ZDHandler::Collector(int index)
{
    if (index < 0 || index >= DeviceTableSize)
        return nullptr;
    return table_[static_cast<std::size_t>(index)].get();
}

int ZDHandler::SlotState(int index) const
{
    if (index > DeviceTableSize - 1)
        return -1;
    if (index < 0)
        return -2;
    return table_[static_cast<std::size_t>(index)] ? 1 : 0;
}

int ZDHandler::CountDevices()
{
    MutexLock table(tableLock_);
    return static_cast<int>(std::count_if(table_.begin(), table_.end(), [](const auto& c) { return c != nullptr; }));
}

// CountDevices locks the table a second time on this thread; like Sweep, this relies on a lock
// that can be re-entered.
int ZDHandler::CountFreeSlots()
{
    MutexLock table(tableLock_);
    return DeviceTableSize - CountDevices();
}

// Takes the lowest free slot, so the other devices keep their indices and a freed index is used
// again: with 0, 1 and 2 in use and 1 removed, the next device becomes 1. An address that is
// already in the table is not refused here; FindDevice can tell beforehand.
int ZDHandler::AddDevice(const ZanDrolixConfigStruct& config, bool ignoreSyncs)
{
    MutexLock table(tableLock_);
    for (int index = 0; index < DeviceTableSize; ++index) {
        auto& slot = table_[static_cast<std::size_t>(index)];
        if (!slot) {
            // The collector keeps a reference to dates_, which is declared before table_ and
            // therefore outlives the collectors.
            slot = std::make_unique<ZDCollector>(settings_, dates_, config, clientName_, DefaultPollPauseMs, ignoreSyncs);
            return index;
        }
    }
    return -1;
}

// The collector object and its index stay; only its configuration and polling thread are replaced.
// Success returns the index, not 0.
int ZDHandler::ModifyDevice(int index, const ZanDrolixConfigStruct& config)
{
    MutexLock table(tableLock_);
    ZDCollector* collector = Collector(index);
    if (!collector)
        return -1;
    collector->Reconfigure(config, clientName_, DefaultPollPauseMs);
    return index;
}

int ZDHandler::RemoveDevice(int index)
{
    MutexLock table(tableLock_);
    if (!Collector(index))
        return -1;
    // The collector is destroyed under the table lock, so the sweep and other locked calls wait
    // until its polling thread has been collected. An index a caller still remembers may later
    // belong to a different device.
    table_[static_cast<std::size_t>(index)].reset();
    return index;
}

// Only a result of 0 from MatchAddress counts, so the same address with another port (-2) is no
// match. If several devices match, the lowest index wins.
int ZDHandler::FindDevice(const char* address, std::uint16_t port)
{
    MutexLock table(tableLock_);
    for (int index = 0; index < DeviceTableSize; ++index) {
        ZDCollector* collector = Collector(index);
        if (collector && collector->MatchAddress(address, port) == 0)
            return index;
    }
    return -1;
}

// Reaches only the devices in the table now; one added later gets its flag from AddDevice.
void ZDHandler::SetIgnoreSyncsAll(bool ignore)
{
    MutexLock table(tableLock_);
    for (auto& collector : table_) {
        if (collector)
            collector->SetIgnoreSyncs(ignore);
    }
}

// Name is both the handler's method and the collector's method it forwards to, so the two must be
// spelled alike. When the index is not in use the buffer is left untouched.
#define ZD_TEXT_GETTER(Name)                                                                                 \
    int ZDHandler::Name(int index, char* buffer, std::size_t size)                                          \
    {                                                                                                        \
        MutexLock table(tableLock_);                                                                         \
        ZDCollector* collector = Collector(index);                                                           \
        if (!collector)                                                                                      \
            return -1;                                                                                       \
        collector->Name(buffer, size);                                                                       \
        return 0;                                                                                            \
    }

// In the value getters that follow these, a failure value of 0 or false looks the same as a
// genuine reading; a caller that must tell them apart has to ask SlotState.
ZD_TEXT_GETTER(GetDeviceName)
ZD_TEXT_GETTER(GetUrlText)
ZD_TEXT_GETTER(GetUrlTextWithUpdatePort)
ZD_TEXT_GETTER(GetSerialNumber)
ZD_TEXT_GETTER(GetSoftwareRevision)
ZD_TEXT_GETTER(GetMacAddress)
ZD_TEXT_GETTER(GetUptime)
#undef ZD_TEXT_GETTER

#define ZD_VALUE_GETTER(Type, Name, Failure)                                                                 \
    Type ZDHandler::Name(int index)                                                                         \
    {                                                                                                        \
        MutexLock table(tableLock_);                                                                         \
        ZDCollector* collector = Collector(index);                                                           \
        return collector ? collector->Name() : (Failure);                                                    \
    }

ZD_VALUE_GETTER(std::uint16_t, GetSoftwareVersion, 0)
ZD_VALUE_GETTER(bool, IsConnected, false)
ZD_VALUE_GETTER(std::uint32_t, GetConnectFailures, 0)
ZD_VALUE_GETTER(std::uint32_t, GetFailedSteps, 0)
ZD_VALUE_GETTER(std::uint32_t, GetSuccessfulSteps, 0)
ZD_VALUE_GETTER(std::uint32_t, GetPollStep, 0)
ZD_VALUE_GETTER(std::uint32_t, GetCompletedCycles, 0)
ZD_VALUE_GETTER(double, GetConnectTime, 0.0)
ZD_VALUE_GETTER(double, GetThreadStartTime, 0.0)
ZD_VALUE_GETTER(bool, GetIgnoreWarnings, false)
ZD_VALUE_GETTER(std::string, GetRemoteActionStateText, text::InvalidHandle)
ZD_VALUE_GETTER(int, GetMaintenanceState, -1)
#undef ZD_VALUE_GETTER

int ZDHandler::GetAddressAndPort(int index, char* buffer, std::size_t size, std::uint16_t* port)
{
    // Address and port are two separate reads of the collector. Holding the table lock across both
    // keeps ModifyDevice from changing the configuration in between, so the pair belongs together.
    MutexLock table(tableLock_);
    ZDCollector* collector = Collector(index);
    if (!collector)
        return -1;
    collector->GetAddress(buffer, size);
    if (port)
        *port = collector->GetPort();
    return 0;
}

// One size applies to both buffers, so each must hold at least that many bytes.
int ZDHandler::GetUserAndPassword(int index, char* user, char* password, std::size_t size)
{
    MutexLock table(tableLock_);
    ZDCollector* collector = Collector(index);
    if (!collector)
        return -1;
    collector->GetUser(user, size);
    collector->GetPassword(password, size);
    return 0;
}

// False also comes back for an index not in use. The collector's version starts at 0, so a device
// that has not reported one yet counts as below any version greater than 0.
bool ZDHandler::IsSoftwareVersionBelow(int index, std::uint16_t version)
{
    MutexLock table(tableLock_);
    ZDCollector* collector = Collector(index);
    return collector && collector->GetSoftwareVersion() < version;
}

bool ZDHandler::HasUpdatePort(int index)
{
    MutexLock table(tableLock_);
    ZDCollector* collector = Collector(index);
    return collector && collector->GetUpdatePort() != 0;
}

DeviceSnapshot ZDHandler::GetDeviceSnapshot(int index, WarningList* list)
{
    MutexLock table(tableLock_);
    ZDCollector* collector = Collector(index);
    return collector ? collector->GetSnapshot(list) : DeviceSnapshot{};
}

int ZDHandler::GetSystemWarnings(int index, WarningList& list)
{
    MutexLock table(tableLock_);
    ZDCollector* collector = Collector(index);
    return collector ? collector->GetSystemWarnings(&list) : 0;
}

// The connected devices decide the colour, by the highest value among those not in maintenance
// mode. With connected devices at 1 and at 3, the second in maintenance, and an unconnected one at
// 2, the result is 1. If all connected devices are in maintenance the colour stays grey.
DeviceSnapshot ZDHandler::GetGlobalSnapshot()
{
    MutexLock table(tableLock_);
    int connected = 0;
    int warnings = 0;
    int maintenance = 0;
    int connectedColour = LightGrey;
    int unconnectedColour = LightGrey;
    for (auto& collector : table_) {
        if (!collector)
            continue; // a free slot's snapshot is all zero
        const DeviceSnapshot device = collector->GetSnapshot(nullptr);
        if (device.connected) {
            ++connected;
            if (!device.maintenance)
                connectedColour = std::max(connectedColour, device.colour);
        } else {
            // Has an effect only when no device at all is connected.
            unconnectedColour = std::max(unconnectedColour, device.colour);
        }
        warnings += device.warnings ? 1 : 0;
        maintenance += device.maintenance ? 1 : 0;
    }
    DeviceSnapshot global;
    global.colour = connected > 0 ? connectedColour : unconnectedColour;
    // One device with warnings is enough, connected or not.
    global.warnings = warnings > 0;
    global.connected = connected > 0;
    global.maintenance = maintenance == connected;
    return global;
}

void ZDHandler::SetIgnoreWarnings(int index, bool ignore)
{
    MutexLock table(tableLock_);
    if (ZDCollector* collector = Collector(index))
        collector->SetIgnoreWarnings(ignore);
}

int ZDHandler::GetResponseTimeout() const
{
    return settings_ ? static_cast<int>(settings_->responseTimeoutMs.load()) : DefaultResponseTimeoutMs;
}

void ZDHandler::SetResponseTimeout(int milliseconds)
{
    // Negative values are raised to 0 before the cast; -1 would otherwise turn into 4294967295 ms.
    // Without settings the call changes nothing and the default timeout stays in force.
    if (settings_)
        settings_->responseTimeoutMs = static_cast<std::uint32_t>(std::max(0, milliseconds));
}

// The sweep adds to the counters under the table lock, so reading and resetting them takes it too.
int ZDHandler::FormatCounterTime(std::uint32_t colour, std::string& text)
{
    MutexLock table(tableLock_);
    return timeCounters_.FormatTime(colour, text);
}

int ZDHandler::FormatCounterPercentage(std::uint32_t colour, std::string& text)
{
    MutexLock table(tableLock_);
    return timeCounters_.FormatPercentage(colour, text);
}

int ZDHandler::FormatTotalTime(std::string& text)
{
    MutexLock table(tableLock_);
    return timeCounters_.FormatTotal(text);
}

int ZDHandler::ResetTimeCounters()
{
    MutexLock table(tableLock_);
    return timeCounters_.ResetAll();
}

// Returns the number of items added, 0 or 1, which AddAllZanDrolixToActionResponse sums up. The
// texts are copied into the item, so the list stays readable after the device is removed; only
// deviceIndex leads back to the table.
int ZDHandler::AddZanDrolixToActionResponse(int index, ActionResponseList& list, DebugLogClass& log)
{
    MutexLock table(tableLock_);
    log.AddText("<AddZanDrolixToActionResponse>");
    ZDCollector* collector = Collector(index);
    if (!collector) {
        log.Add("Handle %u is not active", static_cast<unsigned>(index));
        log.AddText("</AddZanDrolixToActionResponse>");
        return 0;
    }
    char text[ActionTextSize];
    ActionResponseItem item;
    item.deviceIndex = static_cast<std::uint32_t>(index);
    collector->GetDeviceName(text, sizeof text);
    item.deviceName = bufferText(text);
    collector->GetSerialNumber(text, sizeof text);
    item.serialNumber = bufferText(text);
    collector->GetUrlText(text, sizeof text);
    item.url = bufferText(text);
    // Must stay ahead of the push_back, which moves the item's strings away.
    log.Add("Handle %u is at %s.", static_cast<unsigned>(index), item.url.c_str());
    list.push_back(std::move(item));
    log.AddText("</AddZanDrolixToActionResponse>");
    return 1;
}

// The lock is taken anew for each index, so devices may come or go during the walk. Free slots are
// logged too: with 3 devices in a table of 1000, the log gets 997 "not active" entries.
int ZDHandler::AddAllZanDrolixToActionResponse(ActionResponseList& list, DebugLogClass& log)
{
    int added = 0;
    for (int index = 0; index < DeviceTableSize; ++index)
        added += AddZanDrolixToActionResponse(index, list, log);
    return added;
}

void ZDHandler::RunAction(const char* name, std::uint32_t command, ActionResponseList& list, DebugLogClass& log)
{
    log.Add("<ZDHandler::%s>", name);
    FunctionExecuter(list, command, log);
    log.Add("</ZDHandler::%s>", name);
}

void ZDHandler::ClearProfibusWarnings(ActionResponseList& list, DebugLogClass& log)
{
    RunAction("ClearProfibusWarnings", CommandClearProfibusWarnings, list, log);
}

void ZDHandler::ClearAllData(ActionResponseList& list, DebugLogClass& log)
{
    RunAction("ClearAllData", CommandClearAllData, list, log);
}

void ZDHandler::DisableMaintenanceMode(ActionResponseList& list, DebugLogClass& log)
{
    RunAction("DisableMaintenanceMode", CommandDisableMaintenanceMode, list, log);
}

void ZDHandler::EnableMaintenanceMode(ActionResponseList& list, DebugLogClass& log)
{
    RunAction("EnableMaintenanceMode", CommandEnableMaintenanceMode, list, log);
}

// Works in two phases: post the command to all listed devices, then poll for the results, so the
// devices work side by side and the timeout covers them together rather than one by one.
void ZDHandler::FunctionExecuter(ActionResponseList& list, std::uint32_t command, DebugLogClass& log)
{
    log.AddText("<ZDHandler::FunctionExecuter>");
    {
        MutexLock table(tableLock_);
        for (ActionResponseItem& item : list) {
            // 0 marks an item as still waiting. A result left from an earlier action would make
            // the loop below skip the item.
            item.result = 0;
            if (ZDCollector* collector = Collector(static_cast<int>(item.deviceIndex)))
                collector->ExecuteRemoteCommand(command, log);
        }
    }
    const int timeout = GetResponseTimeout();
    // The division rounds down, so a timeout shorter than one pass gives no passes: the commands
    // are posted, but the results stay 0.
    const int passes = timeout / ResponseWaitPassMs;
    log.Add("Wating for responses: %u ms, at %u ms interval.", static_cast<unsigned>(timeout),
            static_cast<unsigned>(ResponseWaitPassMs));
    bool allDone = true;
    for (int pass = 0; pass < passes; ++pass) {
        allDone = true;
        {
            MutexLock table(tableLock_);
            for (ActionResponseItem& item : list) {
                // Looked up again in each pass, because the device may have been removed while the
                // lock was released.
                ZDCollector* collector = Collector(static_cast<int>(item.deviceIndex));
                // Removed and unconnected devices are passed over without clearing allDone, so
                // they do not hold up the wait and their result stays 0. With three items and one
                // unconnected, the loop ends once the other two have answered.
                if (!collector || !collector->IsConnected() || item.result != 0)
                    continue;
                item.result = collector->CheckRemoteResult(log);
                if (item.result != 0)
                    log.Add("Response from %u: %u.", item.deviceIndex, item.result);
                else
                    allDone = false;
            }
        }
        if (allDone)
            break;
        // Sleeps with the table lock released, so that the sweep and the user interface's reads go
        // on during the wait.
        dates_.Clock().sleepFor(std::chrono::milliseconds(ResponseWaitPassMs));
    }
    if (passes > 0 && !allDone)
        log.AddText("ERR: Not all Zandrolixes have responded within the timeout period.");
    log.AddText("</ZDHandler::FunctionExecuter>");
}

std::string ZDHandler::ActionResultText(std::uint32_t code)
{
    for (const ResultText& entry : ResultTexts) {
        if (entry.code == code)
            return TranslateUiText(entry.text);
    }
    return text::UnknownError;
}

int ZDHandler::StartRemoteUpdate(int index, const package::ZanDrolixPackage* package, bool writeLogFiles)
{
    MutexLock table(tableLock_);
    ZDCollector* collector = Collector(index);
    return collector ? collector->StartRemoteUpdate(package, writeLogFiles) : -1;
}

int ZDHandler::StopRemoteUpdate(int index)
{
    MutexLock table(tableLock_);
    ZDCollector* collector = Collector(index);
    return collector ? collector->StopRemoteUpdate() : -1;
}

int ZDHandler::GetRemoteUpdateStateText(int index, char* buffer, std::size_t size)
{
    MutexLock table(tableLock_);
    if (ZDCollector* collector = Collector(index))
        return collector->GetRemoteUpdateStateText(buffer, size);
    // The check keeps size - 1 from wrapping round at size 0; the return value is 1 even if
    // nothing could be written. With a size of 8, up to 7 bytes of text are copied, followed by
    // the terminator.
    if (buffer && size > 0) {
        const std::string text = TranslateUiText(text::InvalidHandle);
        const std::size_t length = std::min(text.size(), size - 1);
        std::memcpy(buffer, text.data(), length);
        buffer[length] = '\0';
    }
    return 1;
}

int ZDHandler::RequestRemoteUpdateStart(int index)
{
    MutexLock table(tableLock_);
    ZDCollector* collector = Collector(index);
    return collector ? collector->RequestRemoteUpdateStart() : -1;
}

} // namespace monitor
