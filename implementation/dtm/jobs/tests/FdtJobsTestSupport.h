#pragma once
// The FDT jobs' tests: the device job handler with its real queues, the real pipe adapter and the
// scripted fake driver on the real pipe; the test thread is the frame's apartment with a recording
// caller; the device core's progress and scan answers and the live-list control's notifications
// are recorded.
#include "implementation/dtm/adapter/QVMAdapter.h"
#include "implementation/dtm/adapter/tests/AdapterTestSupport.h"
#include "implementation/dtm/device/DeviceServices.h"
#include "implementation/dtm/jobs/JobHandler.h"
#include "implementation/dtmbaselibrary/communication/tests/AttributeOf.h"
#include "tools/fdtframe/CommunicationEvents.h"
#include "platform/com/Apartment.h"
#include "tools/testsupport/FakeClock.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace fdtjobstest {

std::string Utf8(const _bstr_t& text);

// The device core: progress reports ("title|percent|show") and scan answers ("invokeId|result").
class RecordingCore : public IDTMNotification {
public:
    void SignalScanResponse(const _bstr_t& invokeId, const _bstr_t& scanResult) override;
    void SignalError(const _bstr_t&) override {}
    void SignalFunctionChanged() override {}
    void SignalOnlineStateChanged(bool) override {}
    void SignalProgress(const _bstr_t& title, std::uint16_t percent, bool show) override;
    std::vector<std::string> progress() const;
    std::vector<std::string> scans() const;
    // The last progress report recorded when each scan answer arrived (empty when none was).
    std::vector<std::string> progressAtScans() const;
    // With hold, a report that is not shown (a scan's last) is recorded only once a scan answer
    // has arrived, or after half a second without one: an answer sent after that report cannot
    // come first, one sent before it does.
    void holdHiddenProgress(bool hold);
    void clear();

private:
    mutable std::mutex lock_;
    std::condition_variable scanArrived_;
    bool hold_ = false;
    std::vector<std::string> progress_;
    std::vector<std::string> scans_;
    std::vector<std::string> progressAtScans_;
};

// The user-interface manager: "<progId> <id in hex>|<text>" per notification.
class RecordingUiManager : public IUserControlNotifier {
public:
    void NotifyUserControl(const _bstr_t& progId, std::uint32_t notificationId, const _bstr_t& text) override;
    std::vector<std::string> notifications() const;

private:
    mutable std::mutex lock_;
    std::vector<std::string> notifications_;
};

class ExposedJobHandler : public CJobHandler {
public:
    using CJobHandler::CJobHandler;
    using CJobHandler::CreateJobScanLiveList;
    using CJobHandler::EnqueueJob;
};

class FdtJobsTest : public testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // The requests as the channel makes them; VARIANT_TRUE when the request was taken.
    VARIANT_BOOL Connect(const std::string& invokeId, const std::string& request,
                         const char* protocol = "036D1499-387B-11D4-86E1-00E0987270B9");
    VARIANT_BOOL Transaction(const std::string& invokeId, const std::string& request);
    VARIANT_BOOL Disconnect(const std::string& invokeId, const std::string& request);
    // Connects station `address` with the driver's reference `cref`; the communication reference.
    std::string ConnectStation(int address, int cref);
    // The `count`-th answer of the method (serving the apartment until it arrives); empty when none.
    std::string AnswerOf(const char* method, std::size_t count);
    // Runs the collector's time-out tick `count` times on the worker thread.
    void Tick(int count);
    // Waits until every job queued before now has run.
    void Drain();

    com::ApartmentScope apartment{COINIT_APARTMENTTHREADED};
    adaptertest::AdapterLanguage language;
    adaptertest::LockedLogger logger;
    RecordingCore core;
    RecordingUiManager ui;
    adaptertest::RecordingStatus status{7};
    adaptertest::FakeDriverPeer driver;
    testsupport::FakeClock timerClock;
    std::unique_ptr<CQVMAdapter> adapter;
    std::unique_ptr<ExposedJobHandler> handler;
    fdtframe::CallLog log;
    com::ComPtr<IFdtCommunicationEvents> caller;
    int userReference = 0;
};

inline constexpr const char* Connected = "IFdtCommunicationEvents::OnConnectResponse";
inline constexpr const char* Answered = "IFdtCommunicationEvents::OnTransactionResponse";
inline constexpr const char* Disconnected = "IFdtCommunicationEvents::OnDisconnectResponse";

// DP-V1 request documents.
std::string ConnectRequest(int busAddress);
std::string ReadRequest(const std::string& reference, int slot, int index);
std::string WriteRequest(const std::string& reference, int slot, int index, const std::string& bytes);
std::string DisconnectRequest(const std::string& reference);

} // namespace fdtjobstest
