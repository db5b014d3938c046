#pragma once
// The USB update of the monitor: a thread that counts the head stations in firmware-update mode
// every 100 ms and, after the user's start request with exactly one attached, downloads the
// package's application and file package to it in 64-byte records and has it apply them.
#include "monitor/remoteupdate/BaseUpdateService.h"
#include "monitor/usbupdate/UsbDevice.h"
#include "monitor/usbupdate/UsbInterface.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace monitor {

class DebugLogClass;

class UsbUpdateService : public BaseUpdateService {
public:
    // The package must outlive the service; the thread starts at once.
    UsbUpdateService(const package::ZanDrolixPackage* package, bool writeLogFiles,
                     win32::Clock& clock = win32::Clock::system());
    ~UsbUpdateService() override;

    // The translated state text (cut to size - 1 bytes) in buffer; returns the state.
    int GetStateText(char* buffer, std::size_t size);
    std::string GetStateText();
    int GetState();
    int GetError();
    // True once after each finished download.
    bool TakeRestartPending();
    // Told every state change (on the service thread), for tests.
    void SetStateObserver(std::function<void(int state, int error)> observer);
    // The trace lines of the last download that ended.
    std::vector<std::string> LastRunLog();

protected:
    void Execute() override;

private:
    void SetState(int state, int error);
    void ExecuteUpdateSequenceOnce();
    int CountDevices();
    int CheckResponse(UsbDevice& device, DebugLogClass& log);
    int Transfer(UsbDevice& device, DebugLogClass& log, std::uint8_t command, const std::uint8_t* data,
                 std::uint32_t length, const char* blockFailure, const char* endFailure, const char* replyFailure);
    int UploadApplication(UsbDevice& device, DebugLogClass& log);
    int UploadPackage(UsbDevice& device, DebugLogClass& log);
    int ApplyPackage(UsbDevice& device, DebugLogClass& log);
    void EndRun(DebugLogClass& log, bool failed);

    int State = 0;
    int Error = 0;
    int DeviceCount = 0;
    bool RestartPending = false;
    std::unique_ptr<UsbInterface> Library;
    std::function<void(int, int)> StateObserver;
    std::vector<std::string> LastLog;
};

} // namespace monitor
