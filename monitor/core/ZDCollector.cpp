/*
 * Keeps what is known about one head station and runs the threads that poll and update it.
 * dataLock_ guards the record, counters, texts and findings, threadLock_ the poll thread and
 * updateLock_ the update thread. The configuration is stored before a ZDThread is created on it.
 * Light colour and warnings are worked out on request from the keeper's tables and a copy of the
 * counters. A remote command passes through two flag bits: ExecuteRemoteCommand requests it,
 * TakeRemoteCommand fetches it, SetRemoteResult finishes it and CheckRemoteResult reads the
 * outcome.
 */
#include "monitor/core/ZDCollector.h"

#include "monitor/base/PasswordConstants.h"
#include "monitor/base/TextTranslation.h"
#include "monitor/base/TextUtilities.h"
#include "monitor/core/PollingProtocol.h"
#include "monitor/core/TranslatedText.h"
#include "monitor/core/ZDThread.h"
#include "monitor/remoteupdate/RemoteUpdateFormat.h"
#include "monitor/remoteupdate/RemoteUpdateServiceThread.h"

#include <cstdio>
#include <cstring>
#include <strings.h>

namespace monitor {

namespace {

// Field sizes of the reported texts, terminating zero included.
constexpr std::size_t DeviceNameSize = 256;
constexpr std::size_t ShortTextSize = 32;

constexpr std::uint32_t CounterLimit = 0xFFFFFFFFu;

// Stops at the limit instead of wrapping, so a counter that has counted something never falls back
// to 0 by itself.
void countUp(std::uint32_t& counter)
{
    if (counter < CounterLimit)
        ++counter;
}

// The length of the longest start of text that has at most max bytes and ends on a character
// boundary of UTF-8 (a cut never leaves half a character behind).
std::size_t utf8Cut(const std::string& text, std::size_t max)
{
    if (text.size() <= max)
        return text.size();
    // Bytes of the form 10xxxxxx continue a character, so the cut moves back to a first byte. For
    // the bytes 61 C3 A9 and max 2, text[2] is A9, the cut goes to 1 and the two-byte character is
    // dropped whole.
    std::size_t cut = max;
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80)
        --cut;
    return cut;
}

// A null text leaves the field as it was. Otherwise the stored text has at most fieldSize - 1
// bytes, for example 31 for ShortTextSize.
void storeText(std::string& field, const char* text, std::size_t fieldSize)
{
    if (!text)
        return;
    field.assign(text);
    field.resize(utf8Cut(field, fieldSize - 1));
}

// Copies at most size - 1 bytes and zero-fills the rest of the buffer.
void copyOut(const std::string& text, char* buffer, std::size_t size)
{
    if (!buffer || size < 1)
        return;
    // The length is at most size - 1, so the fill below writes at least one zero and the buffer is
    // terminated.
    const std::size_t length = utf8Cut(text, size - 1);
    std::memcpy(buffer, text.data(), length);
    std::memset(buffer + length, 0, size - length);
}

// The collector as its update thread sees it.
class CollectorUpdateDevice final : public RemoteUpdateDevice {
public:
    // Holds a plain reference, so the collector must outlive the update thread that calls through
    // this object.
    explicit CollectorUpdateDevice(ZDCollector& collector) : collector_(collector) {}
    UpdateAddress CopyUpdateAddress() override { return collector_.CopyUpdateAddress(); }
    bool IsConnected() override { return collector_.IsConnected(); }
    std::uint32_t GetCompletedCycles() override { return collector_.GetCompletedCycles(); }
    std::uint16_t GetSoftwareVersion() override { return collector_.GetSoftwareVersion(); }
    void SetSoftwareRevision(const char* text) override { collector_.SetSoftwareRevision(text); }

private:
    ZDCollector& collector_;
};

} // namespace

// settings may be null; GetResponseTimeout and GetLogToFile then fall back to fixed values.
ZDCollector::ZDCollector(const HandlerSettings* settings, OleDateClock& dates, const ZanDrolixConfigStruct& config,
                         const char* clientName, std::uint32_t pollPause, bool ignoreSyncs)
    : settings_(settings), dates_(dates), keeper_(std::make_unique<TrafficLightDataKeeper>())
{
    {
        // This lock ends with the block, before the poll thread is created, so the constructor
        // does not hold it while the new thread starts.
        MutexLock data(dataLock_);
        StoreConfigLocked(config, clientName, pollPause);
        record_.ignoreSyncs = ignoreSyncs;
        record_.updatePort = 0;
        threadStart_ = dates_.Clock().now();
    }
    MutexLock thread(threadLock_);
    StartThreadLocked();
}

ZDCollector::~ZDCollector()
{
    {
        // Both threads work on this object, so they are ended here, before the members they use
        // are destroyed. dataLock_ is not held meanwhile, because calls they still make into the
        // collector may need it.
        MutexLock update(updateLock_);
        updateThread_.reset();
    }
    MutexLock thread(threadLock_);
    StopThreadLocked();
}

// The caller holds dataLock_. Null strings become empty ones. The serial number goes back to 0,
// while updatePort and ignoreSyncs are not touched and so survive a Reconfigure.
void ZDCollector::StoreConfigLocked(const ZanDrolixConfigStruct& config, const char* clientName,
                                    std::uint32_t pollPause)
{
    record_.clientName = clientName ? clientName : "";
    record_.address = config.address ? config.address : "";
    record_.userName = config.userName ? config.userName : "";
    record_.password = config.password ? config.password : "";
    record_.port = config.port;
    record_.ignoreSystemWarnings = config.ignoreSystemWarnings;
    record_.serialNumber = 0;
    record_.pollPause = pollPause;
}

// The caller holds threadLock_ and has stopped the old thread. The new object is made before the
// assignment releases the old one, so without that stop two poll threads would overlap.
void ZDCollector::StartThreadLocked() { thread_ = std::make_unique<ZDThread>(*this, record_, *keeper_); }

void ZDCollector::StopThreadLocked() { thread_.reset(); }

// The old thread is stopped before the record changes, so it does not poll with half of the new
// configuration. Counters, device texts and the keeper's tables are not reset here.
void ZDCollector::Reconfigure(const ZanDrolixConfigStruct& config, const char* clientName, std::uint32_t pollPause)
{
    {
        MutexLock thread(threadLock_);
        StopThreadLocked();
    }
    {
        MutexLock data(dataLock_);
        StoreConfigLocked(config, clientName, pollPause);
        threadStart_ = dates_.Clock().now();
    }
    MutexLock thread(threadLock_);
    StartThreadLocked();
}

// threadLock_ is held throughout and dataLock_ is taken inside it. Code that holds dataLock_ must
// therefore not ask for threadLock_, or the two could block each other.
void ZDCollector::RestartThread()
{
    MutexLock thread(threadLock_);
    StopThreadLocked();
    {
        MutexLock data(dataLock_);
        threadStart_ = dates_.Clock().now();
    }
    StartThreadLocked();
}

void ZDCollector::RequestStop()
{
    MutexLock thread(threadLock_);
    // thread_ is empty between the two halves of Reconfigure, hence the check. The thread object
    // itself stays until it is stopped or replaced.
    if (thread_)
        thread_->RequestStop();
}

// Unlike StoreConfigLocked, this takes dataLock_ itself. The field comes by reference so that it
// is read after the lock is held.
void ZDCollector::CopyOutLocked(const std::string& field, char* buffer, std::size_t size)
{
    MutexLock data(dataLock_);
    copyOut(field, buffer, size);
}

void ZDCollector::GetDeviceName(char* buffer, std::size_t size)
{
    MutexLock data(dataLock_);
    copyOut(deviceName_, buffer, size);
    // While there is no connection, reading the name also changes it: this call still returns the
    // stored name, and the next one gets the "connecting" text unless SetDeviceName has run in
    // between.
    if (!connected_)
        storeText(deviceName_, TranslateUiText(text::Connecting).c_str(), DeviceNameSize);
}

void ZDCollector::GetSerialNumber(char* buffer, std::size_t size)
{
    CopyOutLocked(serialText_, buffer, size);
}

void ZDCollector::GetSoftwareRevision(char* buffer, std::size_t size)
{
    CopyOutLocked(softwareRevision_, buffer, size);
}

void ZDCollector::GetMacAddress(char* buffer, std::size_t size)
{
    CopyOutLocked(macAddress_, buffer, size);
}

void ZDCollector::GetUptime(char* buffer, std::size_t size)
{
    CopyOutLocked(uptime_, buffer, size);
}

void ZDCollector::GetAddress(char* buffer, std::size_t size)
{
    CopyOutLocked(record_.address, buffer, size);
}

void ZDCollector::GetUser(char* buffer, std::size_t size)
{
    CopyOutLocked(record_.userName, buffer, size);
}

void ZDCollector::GetPassword(char* buffer, std::size_t size)
{
    CopyOutLocked(record_.password, buffer, size);
}

std::uint16_t ZDCollector::GetPort()
{
    return ReadLocked(record_.port);
}

std::uint16_t ZDCollector::GetUpdatePort()
{
    MutexLock data(dataLock_);
    return record_.updatePort;
}

std::uint16_t ZDCollector::GetSoftwareVersion()
{
    return ReadLocked(softwareVersion_);
}

void ZDCollector::GetUrlText(char* buffer, std::size_t size)
{
    // Address and port are read under one lock, so the URL cannot mix an old address with a new
    // port.
    MutexLock data(dataLock_);
    copyOut(FormatTranslated(text::UrlFormat, record_.address.c_str(), static_cast<unsigned>(record_.port)), buffer,
            size);
}

void ZDCollector::GetUrlTextWithUpdatePort(char* buffer, std::size_t size)
{
    MutexLock data(dataLock_);
    const std::uint16_t updatePort = record_.updatePort;
    // Port 0 stands for a port not known yet, as the constructor sets it. The port is passed as
    // text so that the translated placeholder can take its place.
    const std::string port = updatePort != 0 ? std::to_string(updatePort) : TranslateUiText(text::UnknownPort);
    copyOut(FormatTranslated(text::UrlWithUpdatePortFormat, record_.address.c_str(),
                             static_cast<unsigned>(record_.port), port.c_str()),
            buffer, size);
}

// Returns 0 when both match, -2 when only the port differs and -1 when the address differs or is
// null. Upper and lower case in the address count as equal.
int ZDCollector::MatchAddress(const char* address, std::uint16_t port)
{
    MutexLock data(dataLock_);
    if (!address || strcasecmp(address, record_.address.c_str()) != 0)
        return -1;
    return port == record_.port ? 0 : -2;
}

double ZDCollector::GetConnectTime()
{
    MutexLock data(dataLock_);
    // 0.0 means no connect time has been set so far. SetConnected(false) does not clear it, so
    // after a loss the time of the last connect remains.
    return hasConnectTime_ ? dates_.At(connectTime_) : 0.0;
}

double ZDCollector::GetThreadStartTime()
{
    MutexLock data(dataLock_);
    return dates_.At(threadStart_);
}

win32::Clock::TimePoint ZDCollector::GetThreadStartPoint()
{
    return ReadLocked(threadStart_);
}

std::uint32_t ZDCollector::GetConnectFailures()
{
    return ReadLocked(connectFailures_);
}

std::uint32_t ZDCollector::GetSuccessfulSteps()
{
    return ReadLocked(successfulSteps_);
}

std::uint32_t ZDCollector::GetFailedSteps()
{
    return ReadLocked(failedSteps_);
}

std::uint32_t ZDCollector::GetPollStep()
{
    return ReadLocked(pollStep_);
}

std::uint32_t ZDCollector::GetCompletedCycles()
{
    return ReadLocked(completedCycles_);
}

bool ZDCollector::IsConnected()
{
    return ReadLocked(connected_);
}

std::uint32_t ZDCollector::GetPollPause()
{
    return ReadLocked(record_.pollPause);
}

int ZDCollector::GetResponseTimeout() const
{
    // The setting is loaded anew on each call and without dataLock_, since it belongs to the
    // shared settings and not to this device.
    return settings_ ? static_cast<int>(settings_->responseTimeoutMs.load()) : DefaultResponseTimeoutMs;
}

bool ZDCollector::GetLogToFile() const { return settings_ && settings_->logToFile.load(); }

bool ZDCollector::GetIgnoreWarnings()
{
    return ReadLocked(record_.ignoreSystemWarnings);
}

void ZDCollector::SetIgnoreWarnings(bool ignore)
{
    MutexLock data(dataLock_);
    record_.ignoreSystemWarnings = ignore;
}

void ZDCollector::SetIgnoreSyncs(bool ignore)
{
    MutexLock data(dataLock_);
    record_.ignoreSyncs = ignore;
}

int ZDCollector::GetMaintenanceState()
{
    MutexLock data(dataLock_);
    return keeper_->GetMaintenanceState();
}

void ZDCollector::SetMaintenanceState(int state)
{
    MutexLock data(dataLock_);
    keeper_->SetMaintenanceState(state);
}

// The caller holds dataLock_, so the values belong to one moment. A password of exactly
// kMaxCookiePassword bytes still counts as fitting.
PollingCounters ZDCollector::CountersLocked() const
{
    PollingCounters counters;
    counters.connectFailures = connectFailures_;
    counters.successfulSteps = successfulSteps_;
    counters.failedSteps = failedSteps_;
    counters.completedCycles = completedCycles_;
    counters.cyclesSinceClear = cyclesSinceClear_;
    counters.connected = connected_;
    counters.passwordTooLong = record_.password.size() > kMaxCookiePassword;
    return counters;
}

// Judges the keeper's tables again only when their version or the ignoreSyncs setting has changed.
// The caller holds dataLock_ and must finish with the returned reference before releasing it, as a
// later call may overwrite the findings.
const KeeperFindings& ZDCollector::FindingsLocked()
{
    // The version is read before the rules: a change while they run leaves a newer version behind,
    // so findings of a mix of old and new tables are judged again on the next call.
    const std::uint64_t version = keeper_->Version();
    if (!judged_.valid || judged_.version != version || judged_.ignoreSyncs != record_.ignoreSyncs) {
        judged_.findings = JudgeKeeper(*keeper_, record_.ignoreSyncs);
        // Example: version 7 is read and the tables move on to 8 during the judging. The findings
        // are kept under 7, and the next call sees 8 and judges again.
        judged_.version = version;
        judged_.ignoreSyncs = record_.ignoreSyncs;
        judged_.valid = true;
    }
    return judged_.findings;
}

int ZDCollector::GetLightState(WarningList* list)
{
    MutexLock data(dataLock_);
    // Without a list the colour comes from the cached findings; with one the rules run in full,
    // because the warning texts have to be produced.
    if (!list)
        return LightColour(FindingsLocked(), CountersLocked());
    return monitor::GetLightState(*keeper_, CountersLocked(), record_.ignoreSyncs, list);
}

int ZDCollector::GetSystemWarnings(WarningList* list)
{
    MutexLock data(dataLock_);
    // This count does not look at ignoreSystemWarnings, so ignored warnings are included. With a
    // list the setting is handed on to the rules.
    if (!list)
        return CountSystemWarnings(FindingsLocked(), CountersLocked());
    return monitor::GetSystemWarnings(*keeper_, CountersLocked(), record_.ignoreSystemWarnings, list);
}

// One lock covers the whole snapshot, so colour, warnings, connection and maintenance state fit
// together.
DeviceSnapshot ZDCollector::GetSnapshot(WarningList* list)
{
    MutexLock data(dataLock_);
    const PollingCounters counters = CountersLocked();
    DeviceSnapshot snapshot;
    snapshot.colour = list ? monitor::GetLightState(*keeper_, counters, record_.ignoreSyncs, list)
                           : LightColour(FindingsLocked(), counters);
    // Three system warnings on a device whose system warnings are ignored give false here.
    snapshot.warnings = CountSystemWarnings(FindingsLocked(), counters) >= 1 && !record_.ignoreSystemWarnings;
    snapshot.connected = connected_;
    snapshot.maintenance = keeper_->GetMaintenanceState() == 1;
    return snapshot;
}

std::string ZDCollector::GetRemoteActionStateText()
{
    MutexLock data(dataLock_);
    // The longest text, "Finished: " with two ten-digit numbers and the slash, needs 31 characters
    // and the zero, so 64 bytes are enough.
    char text[64];
    // The finish bit is looked at first, so a finished command is never shown as busy.
    if (remoteFlags_ & RemoteFinishBit)
        std::snprintf(text, sizeof text, "Finished: %u/%u", remoteCommand_, remoteResult_);
    else if (remoteFlags_ & RemoteRequestBit)
        std::snprintf(text, sizeof text, "Busy: %u/%u", remoteCommand_, remoteResult_);
    else
        return text::NotActive;
    return text;
}

void ZDCollector::CountConnectFailure()
{
    MutexLock data(dataLock_);
    countUp(connectFailures_);
}

void ZDCollector::SetConnected(bool connected)
{
    MutexLock data(dataLock_);
    connected_ = connected;
}

void ZDCollector::SetConnectTime(win32::Clock::TimePoint point)
{
    MutexLock data(dataLock_);
    connectTime_ = point;
    hasConnectTime_ = true;
}

void ZDCollector::CountSuccessfulStep()
{
    MutexLock data(dataLock_);
    countUp(successfulSteps_);
}

void ZDCollector::CountFailedStep()
{
    MutexLock data(dataLock_);
    countUp(failedSteps_);
}

void ZDCollector::ClearFailedSteps()
{
    MutexLock data(dataLock_);
    failedSteps_ = 0;
}

void ZDCollector::ClearCompletedCycles()
{
    MutexLock data(dataLock_);
    completedCycles_ = 0;
}

void ZDCollector::NextPollStep()
{
    MutexLock data(dataLock_);
    // A position in the polling sequence, not a statistic, so it does not stop at a limit;
    // ClearPollStep and a successful maintenance command set it back to 0.
    ++pollStep_;
}

void ZDCollector::ClearPollStep()
{
    MutexLock data(dataLock_);
    pollStep_ = 0;
}

void ZDCollector::CountCompletedCycle()
{
    MutexLock data(dataLock_);
    countUp(completedCycles_);
    // Counts 0, 1, 2 and then stays at 2, which is enough to tell none, one and several cycles
    // since a clear command apart.
    if (cyclesSinceClear_ < 2)
        ++cyclesSinceClear_;
}

void ZDCollector::SetDeviceName(const char* text)
{
    MutexLock data(dataLock_);
    storeText(deviceName_, text, DeviceNameSize);
}

void ZDCollector::SetSerialNumber(const char* text)
{
    MutexLock data(dataLock_);
    storeText(serialText_, text, ShortTextSize);
}

void ZDCollector::SetSoftwareRevision(const char* text)
{
    MutexLock data(dataLock_);
    if (!text)
        return;
    storeText(softwareRevision_, text, ShortTextSize);
    // The version is parsed from the stored, possibly shortened text, so number and text agree. A
    // null text has returned above and leaves both unchanged.
    softwareVersion_ = ParseVersionText(softwareRevision_.c_str());
}

void ZDCollector::SetMacAddress(const char* text)
{
    MutexLock data(dataLock_);
    storeText(macAddress_, text, ShortTextSize);
}

void ZDCollector::SetUptime(const char* text)
{
    MutexLock data(dataLock_);
    storeText(uptime_, text, ShortTextSize);
}

void ZDCollector::SetDeviceTime(const char* text)
{
    MutexLock data(dataLock_);
    storeText(deviceTime_, text, ShortTextSize);
}

// Hands out a request once: the bit is cleared here, so a second call returns 0, meaning nothing
// to do. The command number stays stored for the state text.
std::uint32_t ZDCollector::TakeRemoteCommand()
{
    MutexLock data(dataLock_);
    if (!(remoteFlags_ & RemoteRequestBit))
        return 0;
    remoteFlags_ &= static_cast<std::uint8_t>(~RemoteRequestBit);
    return remoteCommand_;
}

// Stores the outcome and sets the finish bit for failures too. Returns -1 for a result of 0 or
// from ResultTransactionError upwards, otherwise 0.
int ZDCollector::SetRemoteResult(std::uint32_t command, std::uint32_t result)
{
    MutexLock data(dataLock_);
    if (result == ResultOk) {
        // The local tables are cleared only after the device has reported success, so a failed
        // clear command keeps the collected data.
        if (command == CommandClearProfibusWarnings || command == CommandClearAllData)
            keeper_->ClearAll();
        else if (command == CommandDisableMaintenanceMode || command == CommandEnableMaintenanceMode)
            pollStep_ = 0; // the next poll reads the details, with the maintenance state, first
    }
    remoteFlags_ |= RemoteFinishBit;
    remoteResult_ = result;
    return (result >= ResultTransactionError || result == 0) ? -1 : 0;
}

// Does not run the command itself; it leaves a request for TakeRemoteCommand to pick up. A new
// call overwrites the command and result of the one before.
void ZDCollector::ExecuteRemoteCommand(std::uint32_t command, DebugLogClass& log)
{
    MutexLock data(dataLock_);
    log.AddText("<ZDCollector::ExecuteRemoteCommand>");
    if (IsConnected()) {
        log.Add("Request bit set to execute command %u.", command);
        // Dropping the old finish bit together with setting the request keeps CheckRemoteResult
        // from reporting the previous command's end as this one's.
        remoteFlags_ = static_cast<std::uint8_t>((remoteFlags_ & ~RemoteFinishBit) | RemoteRequestBit);
        if (command == CommandClearProfibusWarnings || command == CommandClearAllData)
            cyclesSinceClear_ = 0;
    } else {
        log.Add("Request bit not set to execute command %u: device is not connected.", command);
        // Without a connection nothing is requested and the action counts as finished at once; for
        // command 5 the state text reads "Finished: 5/0".
        remoteFlags_ = static_cast<std::uint8_t>((remoteFlags_ | RemoteFinishBit) & ~RemoteRequestBit);
    }
    remoteResult_ = 0;
    remoteCommand_ = command;
    log.AddText("</ZDCollector::ExecuteRemoteCommand>");
}

std::uint32_t ZDCollector::CheckRemoteResult(DebugLogClass& log)
{
    MutexLock data(dataLock_);
    // 0 means not finished yet. Reading does not clear the finish bit, so further calls return the
    // same result until the next ExecuteRemoteCommand.
    if (!(remoteFlags_ & RemoteFinishBit))
        return 0;
    log.AddText("<ZDCollector::CheckRemoteResult>");
    log.AddText("Finish bit set for remote action. See separate log file for transaction details.");
    log.AddText("</ZDCollector::CheckRemoteResult>");
    return remoteResult_;
}

int ZDCollector::StartRemoteUpdate(const package::ZanDrolixPackage* package, bool writeLogFiles)
{
    MutexLock update(updateLock_);
    // StopRemoteUpdate takes updateLock_ again on the same thread, so this lock has to be
    // recursive. An update still present is ended before its successor is created.
    StopRemoteUpdate();
    // The adapter is made once and reused by later updates; the update thread gets a reference to
    // it, so it must not be replaced while one exists.
    if (!updateDevice_)
        updateDevice_ = std::make_unique<CollectorUpdateDevice>(*this);
    updateThread_ = std::make_unique<RemoteUpdateServiceThread>(*updateDevice_, package, writeLogFiles, dates_.Clock());
    return 0;
}

// Returns 1 when there was an update thread to end and 0 when there was none.
int ZDCollector::StopRemoteUpdate()
{
    MutexLock update(updateLock_);
    if (!updateThread_)
        return 0;
    updateThread_.reset();
    return 1;
}

int ZDCollector::GetRemoteUpdateStateText(char* buffer, std::size_t size)
{
    MutexLock update(updateLock_);
    if (updateThread_)
        return updateThread_->GetStateText(buffer, size);
    copyOut(TranslateUiText(remoteupdate::text::NotActive), buffer, size);
    return 0;
}

int ZDCollector::RequestRemoteUpdateStart()
{
    MutexLock update(updateLock_);
    // StartRemoteUpdate must have created the thread first; without it there is nothing to signal
    // and the call returns -1.
    if (!updateThread_)
        return -1;
    updateThread_->RequestStart();
    return 0;
}

UpdateAddress ZDCollector::CopyUpdateAddress()
{
    MutexLock data(dataLock_);
    // The values are taken under one lock, so the address and the login belong to the same
    // configuration even if Reconfigure is called meanwhile.
    return {record_.address, record_.userName, record_.password, record_.updatePort, record_.serialNumber};
}

} // namespace monitor
