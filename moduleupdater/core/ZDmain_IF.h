#pragma once
// The protocol layer of the service protocol: frames requests, waits for and checks replies, and
// offers one operation per command (head-station version, login, module information, acyclic reads,
// writes and transactions inside a module). Every operation is synchronous and reports through its
// integer result (negative = failure) and the log; nothing is shown to the user here.
//
// Reply time-outs are waits on the socket and run in real time; retry pauses go through the clock,
// so tests can run them in simulated time.
#include "moduleupdater/core/DivuzezaProtocol.h"
#include "moduleupdater/core/LogSink.h"
#include "moduleupdater/core/ModuleInfo.h"
#include "moduleupdater/core/UpdaterUi.h"
#include "moduleupdater/core/ZD_Socket.h"
#include "platform/win32/Clock.h"

#include <array>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace moduleupdater {

class ZDmain_IF {
public:
    ZDmain_IF(LogSink& log, UiHooks& ui, win32::Clock& clock = win32::Clock::system());
    ~ZDmain_IF();
    ZDmain_IF(const ZDmain_IF&) = delete;
    ZDmain_IF& operator=(const ZDmain_IF&) = delete;

    // The head station's service port; 38889 unless set otherwise.
    void SetPort(std::uint16_t port) { port_ = port; }
    std::uint16_t Port() const { return port_; }
    // The unit of the reply time-outs (10 ms); tests shorten it to make silent replies cheap.
    void SetReplyTimeUnit(std::chrono::milliseconds unit) { replyUnit_ = unit; }

    // 0 connected, -100 otherwise. timeoutSeconds 0: the socket's bounded default.
    int Connect(const std::string& host, int timeoutSeconds = 0);
    // 0, or -100 when the socket reported anything but 0.
    int Disconnect();
    bool IsConnected() const;

    // A request that opens an exchange first drops what is left in the ring: the rest of a reply that
    // came after its time-out must never be taken for this request's. Writes whose acknowledgements a
    // later write collects keep the exchange open until then.
    int SendFrame(std::uint8_t command, const std::uint8_t* payload, std::size_t length);
    // timeout in units of 10 ms. The number of bytes received (expected length + 5) or a failure.
    // Closes the exchange, whatever the outcome.
    int ReceiveFrame(std::uint8_t* destination, std::size_t expectedLength, unsigned timeout, std::uint8_t expectedCommand);

    int GetHeadVer(std::uint8_t* major, std::uint16_t* minor);
    int AcyclicRead(std::uint8_t slot, std::uint8_t index, std::uint32_t offset, std::uint8_t attribute,
        std::size_t length, std::uint8_t* destination);
    // acknowledgements: how many write frames this call collects the answers of (0: none, the next
    // write collects them with its own).
    int AcyclicWrite(std::uint8_t slot, std::uint8_t index, std::uint32_t offset, std::uint8_t attribute,
        std::uint8_t option, std::size_t length, const std::uint8_t* data, unsigned acknowledgements);
    int AcyclicTransaction(std::uint8_t slot, std::uint8_t index, std::uint32_t offset, std::uint8_t attribute,
        std::size_t length, std::uint8_t* reply, const std::uint8_t* data);
    // password may be null. The payload carries the password and is never logged.
    int Login(const char* password, std::uint8_t* result);
    // Examines slots 0 to count - 1 of a cleared array. The number of slots or a failure.
    int GetModInf(ModuleInfo* modules, int count);
    // 1 found (info's SecProcIndex, SecProcData and SecProcDataLength set), 0 none published, -100 fewer
    // than 5 descriptors readable.
    int GetSecProcInfo(std::uint8_t slot, ModuleInfo& info);
    // 1 read into destination (received: data length + 2); negative per step.
    int ReadSecProcDescriptor(std::uint8_t slot, std::uint8_t index, std::uint8_t type, std::uint8_t* destination,
        std::size_t size, std::size_t* received);
    // version: major in bits 31-24, minor 23-16, patch 15-8.
    int SetModuleVer(std::uint8_t slot, std::uint32_t version, unsigned processor, const ModuleInfo& info);

    ZD_Socket& Socket() { return *socket_; }
    LogSink& Log() { return log_; }
    UiHooks& Ui() { return ui_; }
    win32::Clock& Clock() { return clock_; }

    // The counter the next frame will carry; one for the whole program.
    static std::uint8_t NextFrameCounter();

private:
    std::size_t BuildAcyclic(std::uint8_t slot, std::uint8_t index, std::uint32_t offset, std::uint8_t attribute,
        std::uint8_t option, std::size_t length, const std::uint8_t* data);
    void Pause();
    void DropLateBytes();

    LogSink& log_;
    UiHooks& ui_;
    win32::Clock& clock_;
    std::uint16_t port_ = kServicePort;
    std::chrono::milliseconds replyUnit_ {10};
    std::unique_ptr<ZD_Socket> socket_;
    bool exchangeOpen_ = false; // a frame went out whose answer no receive has taken yet
    std::array<std::uint8_t, kReceiveAreaBytes> receiveArea_ {};
    std::array<std::uint8_t, kMaxSendPayload> requestArea_ {};
};

} // namespace moduleupdater
