#pragma once
// The remote firmware update of one head station. The device collector owns one thread per head
// station selected in the remote update form. Each run waits for the user's start request, connects
// to the head station's XWKIP update port, logs in as administrator, checks the serial number,
// uploads the application and the file package in scrambled 1024-byte blocks whose running CRC-32
// the head station echoes, has the package applied, and then watches the monitor's status
// connection go down and come back with the package's version.
#include "monitor/remoteupdate/BaseUpdateService.h"
#include "monitor/remoteupdate/RemoteUpdateDevice.h"
#include "monitor/remoteupdate/XwkIpClient.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace monitor {

class DebugLogClass;

class RemoteUpdateServiceThread : public BaseUpdateService {
public:
    // The device (the collector) and the package must outlive the thread. State 2, error 0; the
    // thread starts at once and waits for RequestStart.
    RemoteUpdateServiceThread(RemoteUpdateDevice& device, const package::ZanDrolixPackage* package,
                              bool writeLogFiles, win32::Clock& clock = win32::Clock::system());
    // Stops a run at its next check (between blocks, response polls and restart-wait steps) and
    // joins the thread; a connect in progress ends within its time-out.
    ~RemoteUpdateServiceThread() override;

    // The translated state text (cut to size - 1 bytes and terminated) in buffer; returns the state.
    // Without a buffer only the state.
    int GetStateText(char* buffer, std::size_t size);
    std::string GetStateText();
    int GetState();
    int GetError();
    // Sets both and Progress 0.
    void SetState(int state, int error);
    // Told every state change (on the update thread), for a form that logs them or a test.
    void SetStateObserver(std::function<void(int state, int error)> observer);

    // The trace lines of the last run that ended (for the form's details and for tests).
    std::vector<std::string> LastRunLog();
    // The connect time-out of the thread's client (10 s unless set).
    void SetConnectTimeout(std::chrono::milliseconds timeout) { Client.SetConnectTimeout(timeout); }

protected:
    void Execute() override;

private:
    void ExecuteUpdateSequenceOnce();
    void Disconnect(DebugLogClass& log, const char* reason);
    bool Connect(DebugLogClass& log);
    int DoTransaction(DebugLogClass& log, std::uint16_t command, const std::uint8_t* request, std::uint16_t length,
                      std::uint8_t* response, std::uint32_t* responseLength);
    bool LoginAsAdmin(DebugLogClass& log);
    bool VerifyZanDrolixSerial(DebugLogClass& log);
    int UploadData(DebugLogClass& log, const std::uint8_t* data, std::uint32_t length, std::uint16_t command);
    bool UploadPart(DebugLogClass& log, const char* tag, const std::uint8_t* data, std::uint32_t length,
                    std::uint16_t command);
    bool UploadApplication(DebugLogClass& log);
    bool UploadPackage(DebugLogClass& log);
    bool ApplyPackage(DebugLogClass& log);
    int WaitForRemoteUpdate(DebugLogClass& log);
    int WaitIndefiniteForRemoteUpdate(DebugLogClass& log);
    int VerifyRemoteUpdate(DebugLogClass& log);
    void FinishRun(DebugLogClass& log);

    RemoteUpdateDevice& Device;
    UpdateAddress DeviceInfo; // this run's copy of the collector's address record
    int State = 2;
    int Error = 0;
    std::vector<std::string> LastLog;
    std::function<void(int, int)> StateObserver;
    XwkIpClient Client;
};

} // namespace monitor
