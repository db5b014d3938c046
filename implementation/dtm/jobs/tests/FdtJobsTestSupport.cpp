/*
 * Backs the job tests with recorders, a fixture and builders of request documents. The recorders
 * append lines of text under a mutex, because reports may come from other threads than the test's,
 * and their getters hand out copies. The fixture wires adapter, handler and pipe in a fixed order
 * and takes them down in another. Its request helpers call the handler directly, while Drain and
 * Tick queue work behind the jobs already waiting, which brings the test thread into step with the
 * handler's worker.
 */
#include "implementation/dtm/jobs/tests/FdtJobsTestSupport.h"

#include "implementation/dtm/jobs/tests/FakeDeviceJobs.h"
#include "platform/com/ComObject.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <functional>

namespace fdtjobstest {

namespace {

_bstr_t u(const std::string& text)
{
    return _bstr_t::fromUtf8(text);
}

} // namespace

std::string Utf8(const _bstr_t& text)
{
    return text.toUtf8();
}

void RecordingCore::SignalScanResponse(const _bstr_t& invokeId, const _bstr_t& scanResult)
{
    {
        std::lock_guard lock(lock_);
        scans_.push_back(Utf8(invokeId) + "|" + Utf8(scanResult));
        // Taken under the same lock as the answer, so entry n here belongs to entry n of scans_.
        // An answer that arrives before any report gets an empty string, which keeps the two lists
        // equally long.
        progressAtScans_.push_back(progress_.empty() ? std::string() : progress_.back());
    }
    scanArrived_.notify_all();
}

void RecordingCore::SignalProgress(const _bstr_t& title, std::uint16_t percent, bool show)
{
    std::unique_lock lock(lock_);
    if (hold_ && !show) {
        const std::size_t answers = scans_.size();
        // The wait gives up the lock, without which SignalScanResponse could not record the answer
        // waited for. Answers already counted in `answers` do not end it; only a change in their
        // number does.
        scanArrived_.wait_for(lock, std::chrono::milliseconds(500), [&] { return scans_.size() != answers; });
    }
    progress_.push_back(Utf8(title) + "|" + std::to_string(percent) + "|" + (show ? "1" : "0"));
}

std::vector<std::string> RecordingCore::progress() const
{
    std::lock_guard lock(lock_);
    return progress_;
}

std::vector<std::string> RecordingCore::progressAtScans() const
{
    std::lock_guard lock(lock_);
    return progressAtScans_;
}

void RecordingCore::holdHiddenProgress(bool hold)
{
    std::lock_guard lock(lock_);
    hold_ = hold;
}

// The hold setting stays as it is, so a test can switch it on once and clear between its scans.
void RecordingCore::clear()
{
    std::lock_guard lock(lock_);
    progress_.clear();
    scans_.clear();
    progressAtScans_.clear();
}

std::vector<std::string> RecordingCore::scans() const
{
    std::lock_guard lock(lock_);
    return scans_;
}

void RecordingUiManager::NotifyUserControl(const _bstr_t& progId, std::uint32_t notificationId, const _bstr_t& text)
{
    // A 32-bit number has at most eight hex digits, so 16 characters hold it with its terminator:
    // 0xFF0000F7 becomes "FF0000F7" and 1 becomes "1", without leading zeros.
    char id[16];
    std::snprintf(id, sizeof id, "%X", static_cast<unsigned>(notificationId));
    std::lock_guard lock(lock_);
    notifications_.push_back(Utf8(progId) + " " + id + "|" + Utf8(text));
}

std::vector<std::string> RecordingUiManager::notifications() const
{
    std::lock_guard lock(lock_);
    return notifications_;
}

void FdtJobsTest::SetUp()
{
    caller = com::makeObject<fdtframe::CommunicationEvents>(log);
    adapter = std::make_unique<CQVMAdapter>(&core, 5000, 5000, 5000, 5000);
    handler = std::make_unique<ExposedJobHandler>(&status, &core, adapter.get(), nullptr, CJobHandler::TickCounts{},
                                                  timerClock);
    // The queues run before the adapter is given the handler as its callback, so an answer from
    // the pipe meets a handler that can already work on it.
    handler->StartQueues();
    adapter->SetCallbacks(handler.get(), &status);
    adapter->OpenPipe(1, 250);
    ASSERT_TRUE(adapter->IsPipeOpen());
    // Commands sent while the pipe opened are dropped, so tests can compare the driver's whole
    // command list with what their own jobs asked.
    driver.clearCommands();
}

void FdtJobsTest::TearDown()
{
    // Listening ends first because the adapter calls back into the handler. The handler then goes
    // before the adapter, whose raw pointer it was given.
    adapter->StopListening();
    handler.reset();
    adapter.reset();
}

VARIANT_BOOL FdtJobsTest::Connect(const std::string& invokeId, const std::string& request, const char* protocol)
{
    VARIANT_BOOL result = VARIANT_FALSE;
    EXPECT_EQ(handler->ConnectRequest(caller.get(), u(invokeId), u(protocol), u(request), &result, 0), S_OK);
    return result;
}

VARIANT_BOOL FdtJobsTest::Transaction(const std::string& invokeId, const std::string& request)
{
    VARIANT_BOOL result = VARIANT_FALSE;
    EXPECT_EQ(handler->TransactionRequest(u(invokeId), u(request), &result, 0), S_OK);
    return result;
}

VARIANT_BOOL FdtJobsTest::Disconnect(const std::string& invokeId, const std::string& request)
{
    VARIANT_BOOL result = VARIANT_FALSE;
    EXPECT_EQ(handler->DisconnectRequest(u(invokeId), u(request), &result, 0), S_OK);
    return result;
}

std::string FdtJobsTest::ConnectStation(int address, int cref)
{
    // The script matches only if userReference equals the number the next command carries. The
    // first call, for station 3 with cref 7, scripts "C2Initiate 0,3", answered by
    // "#C2InitiateCref ok,0,7" and "#C2Initiate+ 7,1"; the next call uses 1.
    const std::string initiate = "C2Initiate " + std::to_string(userReference) + "," + std::to_string(address);
    driver.setScript(initiate, {"#C2InitiateCref ok," + std::to_string(userReference) + "," + std::to_string(cref),
                                "#C2Initiate+ " + std::to_string(cref) + ",1"});
    ++userReference;
    const std::size_t before = log.callsOf(Connected).size();
    EXPECT_EQ(Connect("c" + std::to_string(address), ConnectRequest(address)), VARIANT_TRUE);
    const std::string response = AnswerOf(Connected, before + 1);
    return dtmtest::AttributeOf(response, "communicationReference");
}

std::string FdtJobsTest::AnswerOf(const char* method, std::size_t count)
{
    if (!log.serveUntil(method, count))
        return {};
    // `count` starts at 1, hence the index one lower. The response document is the last argument
    // of the recorded call.
    return log.callsOf(method).at(count - 1).arguments.back();
}

void FdtJobsTest::Drain()
{
    std::atomic<bool> ran{false};
    auto job = RefPtr<jobstest::CallJob>::attach(new jobstest::CallJob(handler.get(), [&] { ran = true; }));
    handler->PushJobToBack(job.get());
    // Gives up the reference without releasing it, since the queue has taken it over.
    job.detach();
    ASSERT_TRUE(testsupport::waitUntil([&] { return ran.load(); }));
}

void FdtJobsTest::Tick(int count)
{
    for (int i = 0; i < count; ++i) {
        // Draining before each tick lets the work of the previous one finish, so ticks cannot pile
        // up in the queue; the last Drain does the same for the final tick.
        Drain();
        handler->CreateJobTimeoutTick();
    }
    Drain();
}

std::string ConnectRequest(int busAddress)
{
    return "<FDT xmlns=\"x-schema:FDTProfibusDPV1CommunicationSchema.xml\"><ConnectRequest busAddress=\"" +
           std::to_string(busAddress) + "\" api=\"0\"/></FDT>";
}

std::string ReadRequest(const std::string& reference, int slot, int index)
{
    return "<FDT xmlns=\"x-schema:FDTProfibusDPV1CommunicationSchema.xml\"><ReadRequest communicationReference=\"" +
           reference + "\" slot=\"" + std::to_string(slot) + "\" index=\"" + std::to_string(index) + "\"/></FDT>";
}

// The values are joined in without XML escaping, so callers pass text that needs none.
std::string WriteRequest(const std::string& reference, int slot, int index, const std::string& bytes)
{
    return "<FDT xmlns=\"x-schema:FDTProfibusDPV1CommunicationSchema.xml\" "
           "xmlns:fdt=\"x-schema:FDTDataTypesSchema.xml\"><WriteRequest communicationReference=\"" +
           reference + "\" slot=\"" + std::to_string(slot) + "\" index=\"" + std::to_string(index) +
           "\"><fdt:CommunicationData byteArray=\"" + bytes + "\"/></WriteRequest></FDT>";
}

std::string DisconnectRequest(const std::string& reference)
{
    return "<FDT xmlns=\"x-schema:FDTProfibusDPV1CommunicationSchema.xml\"><DisconnectRequest "
           "communicationReference=\"" +
           reference + "\"/></FDT>";
}

} // namespace fdtjobstest
