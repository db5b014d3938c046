/*
 * Runs a head station's firmware update on its own thread: it waits for a start request, then
 * connects, logs in, checks the serial number, uploads the two parts of the package, asks for them
 * to be applied and waits for the station to return with the package's version. The steps run in a
 * fixed order and the first failure ends the run, after which the thread waits for the next
 * request. Requests to the station pass through DoTransaction, which pairs one sent frame with one
 * answer. State, error, progress, address record and last log are shared with the forms under
 * ServiceMutex, while the client is used by the update thread alone once it runs. Methods signal
 * failure by false, a negative number or an Error value, and the reason goes into the run's log.
 */
#include "monitor/remoteupdate/RemoteUpdateServiceThread.h"

#include "monitor/base/Checksum.h"
#include "monitor/base/DebugLogClass.h"
#include "monitor/base/TextTranslation.h"
#include "monitor/base/TextUtilities.h"
#include "monitor/package/ZanDrolixPackage.h"
#include "monitor/remoteupdate/RemoteUpdateFormat.h"
#include "platform/win32/ByteReader.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <string.h>

namespace monitor {

using namespace remoteupdate;

namespace {

// Writes "<Class::Method>" on entry and "</Class::Method>" on every way out.
class LogTag {
public:
    // Only the pointer to the name is kept, so the text must outlive the object; the callers pass
    // string literals.
    LogTag(DebugLogClass& log, const char* name) : log_(log), name_(name) { log_.Add("<%s>", name_); }
    ~LogTag() { log_.Add("</%s>", name_); }
    LogTag(const LogTag&) = delete;
    LogTag& operator=(const LogTag&) = delete;

private:
    DebugLogClass& log_;
    const char* name_;
};

// The sequence writes this tag pair by hand instead of through LogTag: FinishRun copies the lines
// before the function returns, and a destructor would add the closing tag too late for that copy.
constexpr const char* SequenceTag = "RemoteUpdateServiceThread::ExecuteUpdateSequenceOnce";

std::string Translated(const char* text) { return TranslateUiText(text); }

std::string PackageErrorText(const package::ZanDrolixPackage* package)
{
    // Stays empty when there is no package, so the error text can be built in that case too.
    std::string text;
    if (package)
        package->GetErrorText(&text);
    return text;
}

} // namespace

RemoteUpdateServiceThread::RemoteUpdateServiceThread(RemoteUpdateDevice& device,
                                                     const package::ZanDrolixPackage* package, bool writeLogFiles,
                                                     win32::Clock& clock)
    : BaseUpdateService(package, writeLogFiles, clock), Device(device), Client(ResponseRingSize, IndicationRingSize)
{
    // Set before Resume, since the thread may start connecting as soon as it runs.
    Client.SetConnectTimeout(ConnectTimeout);
    Resume();
}

RemoteUpdateServiceThread::~RemoteUpdateServiceThread()
{
    // The thread has to end here, while Client, Device and the state fields still exist; by the
    // time the base destructor runs, the members of this class are gone.
    StopAndWait();
    Join();
}

void RemoteUpdateServiceThread::SetState(int state, int error)
{
    // The observer is copied under the lock but called after its release, so it can call GetState,
    // GetStateText or GetProgress, which take the same mutex. It runs on the thread that changed
    // the state, here the update thread, and holds up the update until it returns.
    std::function<void(int, int)> observer;
    {
        MutexLock lock(ServiceMutex);
        State = state;
        Error = error;
        // Percentages and remaining milliseconds share this field, so a new state must not start
        // with the figure of the previous one.
        Progress = 0;
        observer = StateObserver;
    }
    if (observer)
        observer(state, error);
}

void RemoteUpdateServiceThread::SetStateObserver(std::function<void(int state, int error)> observer)
{
    // Affects later state changes only; the current state is not reported to the new observer. A
    // SetState that has already copied the old observer may still call it after this returns.
    MutexLock lock(ServiceMutex);
    StateObserver = std::move(observer);
}

int RemoteUpdateServiceThread::GetState()
{
    MutexLock lock(ServiceMutex);
    return State;
}

int RemoteUpdateServiceThread::GetError()
{
    MutexLock lock(ServiceMutex);
    return Error;
}

std::string RemoteUpdateServiceThread::GetStateText()
{
    int state;
    int error;
    std::uint32_t progress;
    std::string host;
    std::uint16_t port;
    {
        // One lock for all the values, so that state, error, progress and host belong together.
        // The text is built from the copies after the lock is released, which keeps translation
        // and formatting from holding up the update thread.
        MutexLock lock(ServiceMutex);
        state = State;
        error = Error;
        progress = Progress;
        host = DeviceInfo.address;
        port = DeviceInfo.updatePort;
    }
    switch (state) {
    case StateNotActive: return Translated(text::NotActive);
    case StateNotSupported: return Translated(text::NotSupported);
    case StateWaitingForStart: return Translated(text::WaitingForStart);
    case StateConnecting: return Translated(text::Connecting);
    case StateLoggingIn: return Translated(text::LoggingIn);
    case StateVerifying: return Translated(text::Verifying);
    case StateUploadingApplication: return FormatText(TranslateUiFormat(text::UploadingApplication).c_str(), progress);
    case StateUploadingPackage: return FormatText(TranslateUiFormat(text::UploadingPackage).c_str(), progress);
    case StateApplying: return Translated(text::Applying);
    // Progress holds remaining milliseconds in this state, not a percentage: 125000 gives 125
    // seconds, shown as 2:05.
    case StateWaitingForRestart:
        return FormatText(TranslateUiFormat(text::WaitingForRestart).c_str(), progress / 1000 / 60,
                          progress / 1000 % 60);
    case StateFinished: return Translated(text::Finished);
    case StateCancelled: return Translated(text::Cancelled);
    // Leaves the first switch, because the text of this state depends on the error code handled by
    // the second one.
    case StateError: break;
    default: return FormatText(TranslateUiFormat(text::UnknownState).c_str(), state);
    }
    switch (error) {
    case ErrorNone: return Translated(text::NoError);
    case ErrorCancelled: return Translated(text::CancelledError);
    case ErrorInvalidHost:
        return FormatText(TranslateUiFormat(text::InvalidHost).c_str(), host.c_str());
    case ErrorInvalidPort:
        return FormatText(TranslateUiFormat(text::InvalidPort).c_str(), static_cast<unsigned>(port));
    case ErrorPackage:
        return FormatText(TranslateUiFormat(text::PackageError).c_str(), PackageErrorText(Package).c_str());
    case ErrorConnect:
        return FormatText(TranslateUiFormat(text::ConnectError).c_str(), host.c_str(), static_cast<unsigned>(port));
    case ErrorLogin: return Translated(text::LoginError);
    case ErrorSerial: return Translated(text::SerialError);
    case ErrorUploadApplication: return Translated(text::UploadApplicationError);
    case ErrorUploadPackage: return Translated(text::UploadPackageError);
    case ErrorApply: return Translated(text::ApplyError);
    case ErrorTimeout: return Translated(text::TimeoutError);
    case ErrorVerification: return Translated(text::VerificationError);
    default: return FormatText(TranslateUiFormat(text::UnknownError).c_str(), static_cast<unsigned>(error));
    }
}

int RemoteUpdateServiceThread::GetStateText(char* buffer, std::size_t size)
{
    // Without a usable buffer the call is a plain state query. Otherwise the text is cut to size -
    // 1 bytes and always terminated; with a size of 1 the result is the empty string.
    if (!buffer || size == 0)
        return GetState();
    // The state is read once more after the text; a change in between shows at the next refresh.
    const std::string text = GetStateText();
    const std::size_t length = std::min(text.size(), size - 1);
    std::memcpy(buffer, text.data(), length);
    buffer[length] = '\0';
    return GetState();
}

std::vector<std::string> RemoteUpdateServiceThread::LastRunLog()
{
    MutexLock lock(ServiceMutex);
    return LastLog;
}

void RemoteUpdateServiceThread::Execute()
{
    // The address record is written by the polling thread; this run works on a copy taken under the
    // collector's lock. The host and port read here are the ones the error texts show.
    {
        UpdateAddress address = Device.CopyUpdateAddress();
        MutexLock lock(ServiceMutex);
        DeviceInfo = std::move(address);
    }
    // DeviceInfo is written by this thread only, so it may read the record here and in the steps
    // without the lock; the lock is for GetStateText on other threads. A failed check ends the
    // thread: no start request is waited for, and the error state stays. The later steps rely on
    // the package test, as they use Package without checking it for null.
    if (DeviceInfo.address.empty())
        SetState(StateError, ErrorInvalidHost);
    else if (DeviceInfo.updatePort == 0)
        SetState(StateError, ErrorInvalidPort);
    else if (!Package || Package->GetErrorText(nullptr) != 0)
        SetState(StateError, ErrorPackage);
    else {
        while (!Terminated)
            ExecuteUpdateSequenceOnce();
    }
    Finished = true;
}

void RemoteUpdateServiceThread::FinishRun(DebugLogClass& log)
{
    MutexLock lock(ServiceMutex);
    LastLog = log.Lines();
}

void RemoteUpdateServiceThread::ExecuteUpdateSequenceOnce()
{
    // A connection left over from an earlier run is closed first, so that Connect starts from an
    // unconnected client.
    if (Client.GetStatus() != 0)
        Client.Disconnect(text::NewConnectionRequired, false, 0);
    // Taking the request clears it. One made while a run is in progress stays set and starts
    // another run as soon as this loop is reached again. Terminate is looked at only while there
    // is no request.
    while (!TakeStartRequest()) {
        if (Terminated) {
            SetState(StateCancelled, ErrorCancelled);
            return;
        }
        Clock.sleepFor(StartPollInterval);
    }

    DebugLogClass log;
    log.Add("<%s>", SequenceTag);
    // Each run starts from the collector's record as it is now (the update port or serial number may
    // have been reported since the last run).
    {
        UpdateAddress address = Device.CopyUpdateAddress();
        MutexLock lock(ServiceMutex);
        DeviceInfo = std::move(address);
    }

    // One row per step: the state shown while it runs, the method, the error stored if it returns
    // false, and the reason passed to Disconnect.
    struct Step {
        int state;
        bool (RemoteUpdateServiceThread::*run)(DebugLogClass&);
        int error;
        const char* reason;
    };
    // The order matters: the login comes before the commands that follow it, and the serial number
    // is checked before any data is uploaded, so a package does not go to a different head station
    // than the one selected. The apply request describes both uploads and therefore comes last.
    static constexpr Step Steps[] = {
        {StateConnecting, &RemoteUpdateServiceThread::Connect, ErrorConnect, text::UnableToConnect},
        {StateLoggingIn, &RemoteUpdateServiceThread::LoginAsAdmin, ErrorLogin, text::UnableToLogin},
        {StateVerifying, &RemoteUpdateServiceThread::VerifyZanDrolixSerial, ErrorSerial, text::UnableToVerifySerial},
        {StateUploadingApplication, &RemoteUpdateServiceThread::UploadApplication, ErrorUploadApplication,
         text::UnableToUploadApplication},
        {StateUploadingPackage, &RemoteUpdateServiceThread::UploadPackage, ErrorUploadPackage,
         text::UnableToUploadPackage},
        {StateApplying, &RemoteUpdateServiceThread::ApplyPackage, ErrorApply, text::UnableToApply},
    };
    for (const Step& step : Steps) {
        SetState(step.state, ErrorNone);
        if (!(this->*step.run)(log)) {
            // The error is published before the connection is closed, so the forms do not have to
            // wait for the disconnect to see it.
            SetState(StateError, step.error);
            Disconnect(log, step.reason);
            log.Add("</%s>", SequenceTag);
            log.SetWriteToFile(WriteLogFiles);
            FinishRun(log);
            return;
        }
    }

    // The client's own connection has to be closed here, because WaitForRemoteUpdate counts the
    // station as down only when both this client and the monitor's status connection are down.
    Disconnect(log, text::WaitingForRemoteUpdate);
    SetState(StateWaitingForRestart, ErrorNone);
    int result = WaitForRemoteUpdate(log);
    // A time-out is shown as an error but does not end the run. The thread goes on waiting, and a
    // station that comes back late with the right version still turns the state into
    // StateFinished.
    if (result == ErrorTimeout) {
        SetState(StateError, ErrorTimeout);
        result = WaitIndefiniteForRemoteUpdate(log);
    }
    // A wait ended by terminate or by a new start request arrives here as ErrorCancelled, so it is
    // shown as StateError with that error and not as StateCancelled.
    if (result != 0) {
        SetState(StateError, result);
        log.Add("</%s>", SequenceTag);
        log.SetWriteToFile(WriteLogFiles);
    } else {
        SetState(StateFinished, ErrorNone);
        log.Add("</%s>", SequenceTag);
    }
    FinishRun(log);
}

void RemoteUpdateServiceThread::Disconnect(DebugLogClass& log, const char* reason)
{
    LogTag tag(log, "RemoteUpdateServiceThread::Disconnect");
    if (reason)
        log.Add("Reason: %s", reason);
    else
        log.AddText("No reason");
    // A failure to disconnect is only logged; the result of the run has been decided by the caller
    // and does not change.
    const int result = Client.Disconnect(reason, false, 0);
    if (result < 0)
        log.Add("Unable to disconnect, result is %d (%s)", result, Client.StatusText().c_str());
}

bool RemoteUpdateServiceThread::Connect(DebugLogClass& log)
{
    LogTag tag(log, "RemoteUpdateServiceThread::Connect");
    const int result = Client.Connect(DeviceInfo.address.c_str(), DeviceInfo.updatePort, KeepAliveTimeMs,
                                      KeepAliveIntervalMs, SocketBufferSize, SocketBufferSize);
    if (result < 0) {
        log.Add("Unable to connect to %s:%u, result is %d (%s)", DeviceInfo.address.c_str(),
                static_cast<unsigned>(DeviceInfo.updatePort), result, Client.StatusText().c_str());
        return false;
    }
    // A result that is not negative is not enough: the status must also show a live connection,
    // otherwise the step fails.
    if (Client.GetStatus() != 0)
        return true;
    log.Add("Connected, but connection status is zero (%s)", Client.StatusText().c_str());
    return false;
}

// Sends one request and waits for its answer. Returns 0 on success, otherwise -1 for a failed
// send, -2 for terminate, -3 for a time-out, -4 for a receive error, -5 for an error flagged by
// the head station and -6 for an answer to another command. *responseLength holds the buffer's
// capacity on entry and the bytes copied on return; the answer is copied only if both pointers are
// given.
int RemoteUpdateServiceThread::DoTransaction(DebugLogClass& log, std::uint16_t command, const std::uint8_t* request,
                                             std::uint16_t length, std::uint8_t* response,
                                             std::uint32_t* responseLength)
{
    LogTag tag(log, "RemoteUpdateServiceThread::DoTransaction");
    const int sent = Client.SendFrame(command, 0, request, length);
    if (sent < 0) {
        log.Add("Sending the XWKIP request (%u bytes) failed, result is %d (%s)", static_cast<unsigned>(length), sent,
                Client.StatusText().c_str());
        return -1;
    }
    auto frame = std::make_unique<ReceivedFrame>();
    // The time-out runs on the update clock and starts after the send, so the time spent sending
    // does not count against it.
    const win32::Clock::TimePoint deadline = Clock.now() + ResponseTimeout;
    for (;;) {
        if (Terminated) {
            log.AddText("Thread terminate request is true");
            return -2;
        }
        // The ring is read before the deadline is tested, so an answer that came in during the
        // last sleep is still accepted. Zero means that nothing has arrived yet.
        const int read = Client.ReadResponse(frame.get());
        if (read < 0) {
            log.Add("Error on receiving a packet, result is %d (%s)", read, Client.StatusText().c_str());
            return -4;
        }
        if (read > 0)
            break;
        if (Clock.now() >= deadline) {
            log.Add("Timeout on receiving a packet (%s)", Client.StatusText().c_str());
            return -3;
        }
        // When an answer arrives within the slice, the loop goes straight back to read it and the
        // longer sleep is skipped.
        if (!Client.WaitForResponse(ResponseArrivalSlice))
            Clock.sleepFor(ResponsePollInterval);
    }
    if (frame->resultCode() != 0) {
        log.Add("XWKIP flags report an error: %04X", static_cast<unsigned>(frame->resultCode()));
        return -5;
    }
    if (frame->command != command) {
        log.Add("XWKIP command (%04X) differs from expected (%04X)", static_cast<unsigned>(frame->command),
                static_cast<unsigned>(command));
        return -6;
    }
    if (response && responseLength) {
        // An answer longer than the buffer is cut without an error: a 40-byte answer to a 32-byte
        // buffer reports 32. Callers therefore cannot tell a full buffer from a cut one.
        const std::uint32_t count = std::min(*responseLength, frame->payloadLength);
        std::memcpy(response, frame->payload.data(), count);
        *responseLength = count;
    }
    return 0;
}

bool RemoteUpdateServiceThread::LoginAsAdmin(DebugLogClass& log)
{
    LogTag tag(log, "RemoteUpdateServiceThread::LoginAsAdmin");
    std::array<char, LoginPayloadSize> payload {};
    // A negative result means that nothing usable was built; no request is then sent and result
    // keeps its -1, which makes the step fail.
    const int built = XwkIpClient::BuildLoginPayload(DeviceInfo.userName.c_str(), DeviceInfo.password.c_str(),
                                                     payload.data(), payload.size());
    // The payload carries the password; it never reaches the log and is wiped after use.
    int result = -1;
    if (built < 0)
        log.Add("Login data does not fit, result is %d", built);
    else
        result = DoTransaction(log, XWKIP_CMD_LOGIN, reinterpret_cast<const std::uint8_t*>(payload.data()),
                               static_cast<std::uint16_t>(std::strlen(payload.data()) + 1), nullptr, nullptr);
    // Unlike a plain memset, explicit_bzero is not dropped by the optimiser although the buffer is
    // not read again. It comes after the transaction and runs on the failure paths as well.
    explicit_bzero(payload.data(), payload.size());
    if (built >= 0 && result < 0)
        log.AddText("Login transaction failed");
    return result >= 0;
}

bool RemoteUpdateServiceThread::VerifyZanDrolixSerial(DebugLogClass& log)
{
    LogTag tag(log, "RemoteUpdateServiceThread::VerifyZanDrolixSerial");
    constexpr std::uint16_t requestLength = sizeof SerialRequest; // with its terminating zero
    log.Add("Dataserver request is: %s (%u bytes)", SerialRequest, static_cast<unsigned>(requestLength));
    std::array<std::uint8_t, SerialAnswerSize> answer {};
    std::uint32_t answerLength = answer.size();
    if (DoTransaction(log, XWKIP_CMD_DATASERVER, reinterpret_cast<const std::uint8_t*>(SerialRequest), requestLength,
                      answer.data(), &answerLength)
        < 0) {
        log.AddText("Dataserver transaction failed");
        return false;
    }
    if (answerLength == 0) {
        log.AddText("Response contains zero bytes of data");
        return false;
    }
    // A full answer has no terminating zero within the kept bytes: read it as a bounded text.
    std::string serialText(reinterpret_cast<const char*>(answer.data()), answerLength);
    // Cuts the text at its first zero byte, so whatever follows the terminator is ignored:
    // "12345", a zero and more bytes leave 5 characters. Without a zero the length stays as it is.
    serialText.resize(std::strlen(serialText.c_str()));
    const unsigned long long received = std::strtoull(serialText.c_str(), nullptr, 10);
    // The received number is compared in 64 bits, so one too large for the 32-bit serial number
    // does not match by wrapping: 4294967297 is not taken for 1.
    if (received != DeviceInfo.serialNumber) {
        log.Add("Expected serial (%u) and received serial (%u) do not match", DeviceInfo.serialNumber,
                static_cast<unsigned>(received));
        return false;
    }
    return true;
}

// Sends the data in blocks, each confirmed by its echo before the next goes out. 2500 bytes travel
// as blocks of 1024, 1024 and 452 at offsets 0, 1024 and 2048, with the progress at 40, 81 and
// 100. Returns 0, or a negative number that differs for each cause; nothing is resent, so the
// first bad echo ends the upload.
int RemoteUpdateServiceThread::UploadData(DebugLogClass& log, const std::uint8_t* data, std::uint32_t length,
                                          std::uint16_t command)
{
    LogTag tag(log, "RemoteUpdateServiceThread::UploadData");
    if (!data) {
        log.AddText("Invalid parameter 'DataPointer' is NULL");
        return -1;
    }
    if (length == 0) {
        log.AddText("Invalid parameter 'DataSize' is zero");
        return -2;
    }
    const std::uint32_t expected = Crc32(data, length, 0);
    SetProgress(0, length);
    std::uint32_t runningCrc = 0;
    std::uint32_t offset = 0;
    std::array<std::uint8_t, UploadBlockSize> block;
    while (offset < length) {
        if (Terminated) {
            log.AddText("Thread terminate request is true");
            return -3;
        }
        const std::uint32_t blockLength = std::min<std::uint32_t>(UploadDataSize, length - offset);
        // The request always has its full size, so the buffer is cleared each time; otherwise a
        // short last block would carry bytes of the block before it in its tail.
        block.fill(0);
        win32::writeU32le(block, 0, offset);
        win32::writeU32le(block, 4, blockLength);
        std::memcpy(block.data() + UploadHeaderSize, data + offset, blockLength);
        // Chained over the plain bytes, so it must be taken from the source data and not from the
        // block, which is scrambled below. After each block it covers everything from offset 0 on,
        // which is what the echo reports.
        runningCrc = Crc32(data + offset, blockLength, runningCrc);
        // The echo names the start of the block, while offset moves on to the next one before the
        // answer is there.
        const std::uint32_t blockOffset = offset;
        offset += blockLength;
        SetProgress(offset, length);
        // Only the copy in the block is changed, not the package's data. The index starts at 0 in
        // each block and the sum is cut to 8 bits: byte 300 takes table entry 0, and its index
        // counts as 44. The header and the zero padding go out unscrambled.
        for (std::uint32_t i = 0; i < blockLength; ++i)
            block[UploadHeaderSize + i] ^=
                static_cast<std::uint8_t>(i + UploadScrambleTable[i % UploadScrambleTable.size()]);

        std::array<std::uint8_t, UploadEchoSize> echo {};
        std::uint32_t echoLength = echo.size();
        const int result = DoTransaction(log, command, block.data(), static_cast<std::uint16_t>(block.size()),
                                         echo.data(), &echoLength);
        if (result < 0) {
            log.Add("Doing the XWKIP transaction (%u bytes) failed, result is %d (%s)",
                    static_cast<unsigned>(block.size()), result, Client.StatusText().c_str());
            return -4;
        }
        // Rejects a short echo before it is decoded; without this test the zeros the array starts
        // with could be read as an echoed offset or CRC.
        if (echoLength != UploadEchoSize) {
            log.Add("Response data size (%u) does not match the expected size (%u)", echoLength,
                    static_cast<unsigned>(UploadEchoSize));
            return -5;
        }
        const std::uint32_t echoedOffset = win32::readU32le(echo, 0).value_or(0);
        const std::uint32_t echoedCrc = win32::readU32le(echo, 4).value_or(0);
        if (echoedOffset != blockOffset) {
            log.Add("Verification offset (%u) does not match the received offset (%u)", blockOffset, echoedOffset);
            return -6;
        }
        // As the CRC is cumulative, a match confirms all the blocks so far and not just this one.
        if (echoedCrc != runningCrc) {
            log.Add("Verification CRC32 (%08X) does not match the received CRC32 (%08X)", runningCrc, echoedCrc);
            return -7;
        }
    }
    // Compares the sum built block by block with the one taken over the whole buffer at the start;
    // they differ if the data changed during the upload.
    if (expected != runningCrc) {
        log.Add("Expected CRC32 (%08X) and calculated CRC32 (%08X) do not match", expected, runningCrc);
        return -8;
    }
    return 0;
}

bool RemoteUpdateServiceThread::UploadPart(DebugLogClass& log, const char* tag, const std::uint8_t* data,
                                           std::uint32_t length, std::uint16_t command)
{
    // The tag carries the name of the calling step, so the log shows which of the two uploads the
    // entries belong to.
    LogTag scope(log, tag);
    if (UploadData(log, data, length, command) < 0) {
        log.AddText("Uploading failed");
        return false;
    }
    return true;
}

bool RemoteUpdateServiceThread::UploadApplication(DebugLogClass& log)
{
    return UploadPart(log, "RemoteUpdateServiceThread::UploadApplication", Package->GetApplication(),
                      Package->GetApplicationLength(), XWKIP_CMD_UPLOAD_APPLICATION);
}

bool RemoteUpdateServiceThread::UploadPackage(DebugLogClass& log)
{
    return UploadPart(log, "RemoteUpdateServiceThread::UploadPackage", Package->GetFilePackage(),
                      Package->GetFilePackageLength(), XWKIP_CMD_UPLOAD_PACKAGE);
}

bool RemoteUpdateServiceThread::ApplyPackage(DebugLogClass& log)
{
    LogTag tag(log, "RemoteUpdateServiceThread::ApplyPackage");
    // Gives the length and CRC of both parts but no data; these come from the package itself, not
    // from the uploads.
    std::array<std::uint8_t, ApplyRequestSize> request {};
    win32::writeU32le(request, 0, Package->GetApplicationLength());
    win32::writeU32le(request, 4, Package->GetApplicationCrc());
    win32::writeU32le(request, 8, Package->GetFilePackageLength());
    win32::writeU32le(request, 12, Package->GetFilePackageCrc());
    // Success means only that the head station answered without an error. Whether the new firmware
    // runs is settled later by VerifyRemoteUpdate.
    if (DoTransaction(log, XWKIP_CMD_APPLY_PACKAGE, request.data(), static_cast<std::uint16_t>(request.size()), nullptr,
                      nullptr)
        < 0) {
        log.AddText("Applying the update failed");
        return false;
    }
    return true;
}

// Waits first for the station to go down and then for it to come back, both from one budget: if it
// goes down after 1500 ms, 298500 ms are left for its return. Returns 0 or an Error value; only
// ErrorTimeout makes the caller go on waiting.
int RemoteUpdateServiceThread::WaitForRemoteUpdate(DebugLogClass& log)
{
    LogTag tag(log, "RemoteUpdateServiceThread::WaitForRemoteUpdate");
    const int step = static_cast<int>(RestartWaitStep.count());
    int remaining = static_cast<int>(RestartWaitBudget.count());
    // The head station restarts: first the monitor's status connection has to go down.
    do {
        if (Terminated) {
            log.AddText("Thread terminate request is true");
            return ErrorCancelled;
        }
        // A total of 0 stores the milliseconds unchanged, as GetStateText expects them for the
        // countdown.
        SetProgress(static_cast<std::uint32_t>(remaining), 0);
        Clock.sleepFor(RestartWaitStep);
        remaining -= step;
    } while ((Client.GetStatus() != 0 || Device.IsConnected()) && remaining > 0);
    log.Add("Disconnect wait finished after %d milliseconds", static_cast<int>(RestartWaitBudget.count()) - remaining);
    if (remaining <= 0) {
        log.AddText("Timeout expired while checking disconnect");
        return ErrorTimeout;
    }
    // The connections are read again because the loop's condition was evaluated earlier; a status
    // connection that has come up since then fails the wait.
    if (Client.GetStatus() != 0) {
        log.AddText("Update service not disconnected after timeout");
        return ErrorVerification;
    }
    if (Device.IsConnected()) {
        log.AddText("Monitor service not disconnected after timeout");
        return ErrorVerification;
    }
    // Until the polling thread reads the new revision, the version reads 0.
    Device.SetSoftwareRevision("?");
    // Runs only after the version has been reset, so the version from before the restart cannot
    // pass for the new one.
    while (remaining > 0) {
        if (Terminated) {
            log.AddText("Thread terminate request is true");
            return ErrorCancelled;
        }
        SetProgress(static_cast<std::uint32_t>(remaining), 0);
        Clock.sleepFor(RestartWaitStep);
        remaining -= step;
        // A connection alone is not enough, because the version is still 0 until polling has read
        // it; one completed poll cycle is required as well.
        if (Device.IsConnected() && Device.GetCompletedCycles() > 0)
            break;
    }
    log.Add("Reconnect wait finished after %d milliseconds", static_cast<int>(RestartWaitBudget.count()) - remaining);
    // A station that is found on the very last step also counts as a time-out, since remaining is
    // then 0. The unlimited wait that follows finds it in its first pass.
    if (remaining <= 0) {
        log.AddText("Timeout expired while checking reconnect");
        return ErrorTimeout;
    }
    if (!Device.IsConnected()) {
        log.AddText("Monitor service not connected after timeout");
        return ErrorVerification;
    }
    return VerifyRemoteUpdate(log);
}

// Has no time limit and ends on terminate, on a new start request or when the station is connected
// and polled. StateError with ErrorTimeout stays visible meanwhile, and no progress is set. If the
// time-out came from a station that did not go down, its connection may still be up, and the
// version is then compared without waiting.
int RemoteUpdateServiceThread::WaitIndefiniteForRemoteUpdate(DebugLogClass& log)
{
    LogTag tag(log, "RemoteUpdateServiceThread::WaitIndefiniteForRemoteUpdate");
    const int step = static_cast<int>(RestartWaitStep.count());
    for (int waited = 0;; waited += step) {
        if (Terminated) {
            log.Add("Thread terminate request is true after %d milliseconds", waited);
            return ErrorCancelled;
        }
        // The request stays set, so the next run starts at once.
        if (PeekStartRequest()) {
            log.Add("Start request detected after %d milliseconds", waited);
            return ErrorCancelled;
        }
        if (Device.IsConnected() && Device.GetCompletedCycles() > 0) {
            log.Add("Indefinite wait finished after %d milliseconds", waited);
            return VerifyRemoteUpdate(log);
        }
        Clock.sleepFor(RestartWaitStep);
    }
}

int RemoteUpdateServiceThread::VerifyRemoteUpdate(DebugLogClass& log)
{
    LogTag tag(log, "RemoteUpdateServiceThread::VerifyRemoteUpdate");
    // Both words hold the major version in the top four bits and the minor below, so V1.310 is
    // 0x1136. They must be equal: a newer version on the station fails just as an older one does.
    const std::uint16_t remote = Device.GetSoftwareVersion();
    const std::uint16_t expected = Package->GetVersion();
    if (remote == expected)
        return 0;
    log.Add("Package version (%04X) does not match the remote version (%04X)", static_cast<unsigned>(expected),
            static_cast<unsigned>(remote));
    return ErrorVerification;
}

} // namespace monitor
