/*
 * Runs the USB update on a service thread: it counts devices until a start request meets exactly
 * one, then uploads the application, uploads the file package and has the device apply them. Each
 * step sends records through a UsbDevice and checks the replies; the first failure ends the run
 * with that step's error. State, error, count, log and restart flag are shared with the calling
 * threads under ServiceMutex. After each run a pause keeps the result visible, then counting
 * starts again.
 */
#include "monitor/usbupdate/UsbUpdateService.h"

#include "hid/download/DownloadRecord.h"
#include "monitor/base/DebugLogClass.h"
#include "monitor/base/TextTranslation.h"
#include "monitor/base/TextUtilities.h"
#include "monitor/package/ZanDrolixPackage.h"
#include "monitor/usbupdate/UsbUpdateFormat.h"

#include <algorithm>
#include <cstring>
#include <span>

namespace monitor {

using namespace usbupdate;
using usbdownload::DownloadRecord;

namespace {

// The tags frame the trace as <name> and </name> lines, nested as the calls are. The tests compare
// the sequence tag literally.
constexpr const char* SequenceTag = "UsbUpdateService::ExecuteUpdateSequenceOnce";
constexpr const char* ResponseTag = "UsbUpdateService::CheckResponse";
constexpr const char* ApplicationTag = "UsbUpdateService::UploadApplication";
constexpr const char* PackageTag = "UsbUpdateService::UploadPackage";
constexpr const char* ApplyTag = "UsbUpdateService::ApplyPackage";

UsbRecord ToRecord(const DownloadRecord& record)
{
    // Left uninitialised, so the copy relies on bytes() covering the whole record.
    UsbRecord bytes;
    std::copy(record.bytes().begin(), record.bytes().end(), bytes.begin());
    return bytes;
}

} // namespace

UsbUpdateService::UsbUpdateService(const package::ZanDrolixPackage* package, bool writeLogFiles, win32::Clock& clock)
    : BaseUpdateService(package, writeLogFiles, clock), Library(std::make_unique<UsbInterface>())
{
    // Comes last because the thread runs this class's Execute, which uses Library.
    Resume();
}

UsbUpdateService::~UsbUpdateService()
{
    // The thread must have ended before Library goes: it counts through it and opens devices on
    // its handle.
    StopAndWait();
    Join();
    Library.reset();
}

void UsbUpdateService::SetStateObserver(std::function<void(int, int)> observer)
{
    // The thread is already running when an observer can first be set, so earlier state changes
    // are not told to it.
    MutexLock lock(ServiceMutex);
    StateObserver = std::move(observer);
}

void UsbUpdateService::SetState(int state, int error)
{
    std::function<void(int, int)> observer;
    {
        // The change is decided under the lock, but the observer is called from a copy after the
        // lock is released. So it may call the getters, which take the same mutex. Counting sets
        // the same state on every pass, and only a real change of state or error is passed on.
        MutexLock lock(ServiceMutex);
        const bool changed = State != state || Error != error;
        State = state;
        Error = error;
        // Each step therefore starts at 0 percent, without the value the step before it reached.
        Progress = 0;
        if (changed)
            observer = StateObserver;
    }
    if (observer)
        observer(state, error);
}

int UsbUpdateService::GetState()
{
    MutexLock lock(ServiceMutex);
    return State;
}

int UsbUpdateService::GetError()
{
    MutexLock lock(ServiceMutex);
    return Error;
}

bool UsbUpdateService::TakeRestartPending()
{
    // Reading and clearing share one lock, so two callers cannot both get true for the same
    // download.
    MutexLock lock(ServiceMutex);
    const bool pending = RestartPending;
    RestartPending = false;
    return pending;
}

std::vector<std::string> UsbUpdateService::LastRunLog()
{
    MutexLock lock(ServiceMutex);
    return LastLog;
}

std::string UsbUpdateService::GetStateText()
{
    // The values are copied under the lock and the text is built afterwards, so translating does
    // not hold up the service thread.
    int state, error, count;
    std::uint32_t progress;
    {
        MutexLock lock(ServiceMutex);
        state = State;
        error = Error;
        count = DeviceCount;
        progress = Progress;
    }
    switch (state) {
    case StateNoDevice: return TranslateUiText(text::NoDevice);
    case StateTooManyDevices: return TranslatedFormat(text::TooManyDevices, static_cast<unsigned>(count));
    case StateReady: return TranslateUiText(text::Ready);
    case StateConnecting: return TranslateUiText(text::Connecting);
    case StateUploadingApplication: return TranslatedFormat(text::UploadingApplication, progress);
    case StateUploadingPackage: return TranslatedFormat(text::UploadingPackage, progress);
    case StateApplying: return TranslateUiText(text::Applying);
    case StateFinished: return TranslateUiText(text::Finished);
    case StateCancelled: return TranslateUiText(text::Cancelled);
    // Only this state goes on to the error texts below; in the other states the error number plays
    // no part in the text.
    case StateError: break;
    default: return TranslatedFormat(text::UnknownState, state);
    }
    switch (error) {
    case ErrorNone: return TranslateUiText(text::NoError);
    case ErrorCancelled: return TranslateUiText(text::CancelledError);
    case ErrorPackage: {
        std::string reason;
        if (Package)
            Package->GetErrorText(&reason);
        return TranslatedFormat(text::PackageError, reason.c_str());
    }
    case ErrorNoDevices: return TranslateUiText(text::NoDevicesError);
    case ErrorTooManyDevices: return TranslateUiText(text::TooManyDevicesError);
    case ErrorOpen: return TranslateUiText(text::OpenError);
    case ErrorUploadApplication: return TranslateUiText(text::UploadApplicationError);
    case ErrorUploadPackage: return TranslateUiText(text::UploadPackageError);
    case ErrorApply: return TranslateUiText(text::ApplyError);
    default: return TranslatedFormat(text::UnknownError, static_cast<unsigned>(error));
    }
}

int UsbUpdateService::GetStateText(char* buffer, std::size_t size)
{
    if (!buffer || size == 0)
        return GetState();
    const std::string text = GetStateText();
    // One byte is kept for the terminator: with size 10, "Finished successfully" becomes "Finished
    // " and a zero byte. A null buffer or size 0 just returns the state.
    const std::size_t length = std::min(text.size(), size - 1);
    std::memcpy(buffer, text.data(), length);
    buffer[length] = '\0';
    return GetState();
}

void UsbUpdateService::Execute()
{
    // The package is checked once. With an unusable one the thread ends without counting, so the
    // package error stays for the life of the service and a start request has no effect.
    if (!Package || Package->GetErrorText(nullptr) != 0)
        SetState(StateError, ErrorPackage);
    else
        while (!Terminated)
            ExecuteUpdateSequenceOnce();
    Finished = true;
}

int UsbUpdateService::CountDevices()
{
    // The library is asked outside the lock, so the getters need not wait for the device search.
    // The stored count is the number shown in the "too many" text.
    const int count = Library->CountHeadStations();
    MutexLock lock(ServiceMutex);
    DeviceCount = count;
    return count;
}

void UsbUpdateService::EndRun(DebugLogClass& log, bool failed)
{
    log.Add("</%s>", SequenceTag);
    // Only a failed run passes the log-file setting on. The lines are kept in LastLog either way,
    // replacing those of the run before.
    if (failed)
        log.SetWriteToFile(WriteLogFiles);
    MutexLock lock(ServiceMutex);
    LastLog = log.Lines();
}

void UsbUpdateService::ExecuteUpdateSequenceOnce()
{
    for (;;) {
        const int count = CountDevices();
        SetState(count == 0 ? StateNoDevice : count == 1 ? StateReady : StateTooManyDevices, ErrorNone);
        // TakeStartRequest stands left of the && so that it is called on every pass, whatever the
        // count. With the operands swapped it would be skipped while no device or two are
        // attached.
        if (TakeStartRequest() && count == 1)
            break;
        if (Terminated) {
            // The last state of a service that is stopped while waiting.
            SetState(StateCancelled, ErrorCancelled);
            return;
        }
        Clock.sleepFor(CountInterval);
    }

    DebugLogClass log;
    log.Add("<%s>", SequenceTag);
    SetState(StateConnecting, ErrorNone);
    // Counted again because a device may have been pulled or added since the loop's count. The
    // opening goes by vendor and product id, which cannot tell two head stations apart.
    const int count = CountDevices();
    if (count != 1) {
        if (count == 0) {
            SetState(StateError, ErrorNoDevices);
            log.AddText("No devices connected");
        } else {
            SetState(StateError, ErrorTooManyDevices);
            log.Add("Too many devices connected: %u", static_cast<unsigned>(count));
        }
        EndRun(log, true);
        // The next counting pass replaces the error state, so this pause is what lets the user
        // read it.
        Clock.sleepFor(AfterErrorPause);
        return;
    }

    int failure = ErrorNone;
    {
        // The inner block closes the device before the pause and before the next count.
        UsbDevice device(Library->Handle());
        if (!device.IsOpen()) {
            log.AddText("Unable to open USB connection to device");
            failure = ErrorOpen;
        } else {
            struct Step {
                int state;
                int (UsbUpdateService::*run)(UsbDevice&, DebugLogClass&);
                int error;
            };
            // The order matters: the device is told to apply only after both uploads were
            // acknowledged. Whatever non-zero code a step returns, the state shows the step's
            // single error; the exact code is found in the log.
            static constexpr Step Steps[] = {
                {StateUploadingApplication, &UsbUpdateService::UploadApplication, ErrorUploadApplication},
                {StateUploadingPackage, &UsbUpdateService::UploadPackage, ErrorUploadPackage},
                {StateApplying, &UsbUpdateService::ApplyPackage, ErrorApply},
            };
            for (const Step& step : Steps) {
                SetState(step.state, ErrorNone);
                if ((this->*step.run)(device, log) != 0) {
                    failure = step.error;
                    break;
                }
            }
        }
    }
    if (failure != ErrorNone) {
        SetState(StateError, failure);
        EndRun(log, true);
        Clock.sleepFor(AfterErrorPause);
        return;
    }
    SetState(StateFinished, ErrorNone);
    EndRun(log, false);
    {
        MutexLock lock(ServiceMutex);
        // Set last, so whoever takes the flag finds the finished state reported and this run's log
        // stored.
        RestartPending = true;
    }
    Clock.sleepFor(AfterFinishPause);
}

int UsbUpdateService::CheckResponse(UsbDevice& device, DebugLogClass& log)
{
    log.Add("<%s>", ResponseTag);
    // Zeroed because a failed receive leaves it untouched and the sum is computed before the
    // result is looked at.
    UsbRecord reply{};
    int result = 0;
    const int received = device.ReceiveFromDevice(reply);
    const std::uint8_t sum = UsbDevice::RecordCheckSum(reply);
    // The checks go from outside in: no report gives -1, a command other than the acknowledgement
    // -2, a wrong sum -3. A refusing reply is thus logged with its command even if its sum is
    // wrong too.
    if (received != 0) {
        log.Add("Response failed, ReceiveFromDevice result: %d", received);
        result = -1;
    } else if (reply[usbdownload::kCommandOffset] != usbdownload::kAcknowledge) {
        log.Add("Response failed, ReceiveFromDevice returned command: %u", reply[usbdownload::kCommandOffset]);
        result = -2;
    } else if (reply[usbdownload::kCheckSumOffset] != sum) {
        log.Add("Response failed, FCS is different: %u != %u", sum, reply[usbdownload::kCheckSumOffset]);
        result = -3;
    }
    log.Add("</%s>", ResponseTag);
    return result;
}

// Sends data in numbered blocks, then an end record with the block count, and waits for one reply
// to the whole. With 48-byte blocks, 100 bytes go out as offsets 0, 48 and 96 with sizes 48, 48
// and 4, and the end record says 3. Length 0 sends just the end record with count 0. The
// blockFailure format must take an int and the offset; the other two take one int.
int UsbUpdateService::Transfer(UsbDevice& device, DebugLogClass& log, std::uint8_t command, const std::uint8_t* data,
                               std::uint32_t length, const char* blockFailure, const char* endFailure,
                               const char* replyFailure)
{
    std::uint16_t blocks = 0;
    for (std::uint32_t offset = 0; offset < length; offset += usbdownload::kBlockLength, ++blocks) {
        const std::uint32_t size = std::min<std::uint32_t>(usbdownload::kBlockLength, length - offset);
        const DownloadRecord record =
            DownloadRecord::block(command, blocks, offset, std::span<const std::uint8_t>(data + offset, size));
        if (const int result = device.SendToDevice(ToRecord(record)); result != 0) {
            log.Add(blockFailure, result, offset);
            return -1;
        }
        SetProgress(offset + size, length);
        // Looked at after each block, so a stop takes effect before the next one is sent.
        if (Terminated)
            return -1;
    }
    if (const int result = device.SendToDevice(ToRecord(DownloadRecord::end(command, blocks))); result != 0) {
        log.Add(endFailure, result);
        return -2;
    }
    if (const int result = CheckResponse(device, log); result != 0) {
        log.Add(replyFailure, result);
        return -3;
    }
    return 0;
}

int UsbUpdateService::UploadApplication(UsbDevice& device, DebugLogClass& log)
{
    log.Add("<%s>", ApplicationTag);
    int result = Transfer(device, log, usbdownload::CMD_COPY_APP_TO_RAM, Package->GetApplication(),
                          Package->GetApplicationLength(),
                          "Uploading application failed, CMD_COPY_APP_TO_RAM returned %d on address %08X",
                          "Uploading application failed, last CMD_COPY_APP_TO_RAM result: %d",
                          "Uploading application failed, CheckResponse of CMD_COPY_APP_TO_RAM result: %d");
    // The program command goes out only after the copy to RAM was acknowledged. Its codes -4 and
    // -5 follow on from Transfer's -1 to -3, so a logged number names one place.
    if (result == 0) {
        if (const int sent = device.SendToDevice(ToRecord(DownloadRecord::command(usbdownload::CMD_APP_PROG)));
            sent != 0) {
            log.Add("Uploading application failed, CMD_APP_PROG result: %d", sent);
            result = -4;
        } else if (const int reply = CheckResponse(device, log); reply != 0) {
            log.Add("Uploading application failed, CheckResponse of CMD_APP_PROG result: %d", reply);
            result = -5;
        }
    }
    log.Add("</%s>", ApplicationTag);
    return result;
}

int UsbUpdateService::UploadPackage(UsbDevice& device, DebugLogClass& log)
{
    log.Add("<%s>", PackageTag);
    int result = 0;
    // No reply is awaited here, unlike after the other commands: the simulated station
    // acknowledges the end records, the program and the go command, but not this one.
    if (const int sent = device.SendToDevice(ToRecord(DownloadRecord::setImageAddress())); sent != 0) {
        log.Add("Uploading package failed, CMD_SET_IMG_ADDR returned %d", sent);
        result = -1;
    } else {
        result = Transfer(device, log, usbdownload::CMD_COPY_FILE_TO_FLASH, Package->GetFilePackage(),
                          Package->GetFilePackageLength(),
                          "Uploading package failed, CMD_COPY_FILE_TO_FLASH returned %d on address %08X",
                          "Uploading package failed, last CMD_COPY_FILE_TO_FLASH result: %d",
                          "Uploading package failed, CheckResponse of CMD_COPY_FILE_TO_FLASH result: %d");
        if (result != 0)
            result -= 1; // -2, -3, -4 after the image address's -1
    }
    log.Add("</%s>", PackageTag);
    return result;
}

int UsbUpdateService::ApplyPackage(UsbDevice& device, DebugLogClass& log)
{
    log.Add("<%s>", ApplyTag);
    int result = 0;
    // The go command ends the download. Its acknowledgement is the last thing read before the
    // device is closed.
    if (const int sent = device.SendToDevice(ToRecord(DownloadRecord::command(usbdownload::CMD_APP_GO))); sent != 0) {
        log.Add("Restart application failed, CMD_APP_GO result: %d", sent);
        result = -1;
    } else if (const int reply = CheckResponse(device, log); reply != 0) {
        log.Add("Restart application failed, CheckResponse of CMD_APP_GO result: %d", reply);
        result = -2;
    }
    log.Add("</%s>", ApplyTag);
    return result;
}

} // namespace monitor
