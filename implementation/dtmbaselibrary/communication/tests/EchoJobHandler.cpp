/*
 * A job handler for tests whose jobs answer at once with text built from the request instead of
 * using a device. Each Create function makes a job, initializes its base and hands the reference
 * to the caller; the answer is posted later, when DoExecute runs. The request text steers the job:
 * it can ask for a failure, or for a pause in which the job sets held and waits for gate.
 * EchoNotification collects scan results and errors under a mutex, so that a test thread can wait
 * for them.
 */
#include "implementation/dtmbaselibrary/communication/tests/EchoJobHandler.h"

#include "implementation/dtmbaselibrary/BaseException.h"
#include "implementation/dtmbaselibrary/FrameworkErrors.h"
#include "implementation/dtmbaselibrary/INamespaceManager.h"
#include "implementation/dtmbaselibrary/XMLLoader.h"
#include "implementation/dtmbaselibrary/communication/IConnection.h"
#include "implementation/dtmbaselibrary/communication/JobConnectBase.h"
#include "implementation/dtmbaselibrary/communication/JobDisconnectBase.h"
#include "implementation/dtmbaselibrary/communication/JobScanBase.h"
#include "implementation/dtmbaselibrary/communication/JobTransactionBase.h"
#include "platform/com/ComPtr.h"
#include "platform/fdt/IFdtCommunication.h"

#include <chrono>
#include <stdexcept>

namespace dtmtest {

// Jobs may be made and destroyed on different threads, hence the atomic. A test can compare it
// with zero to find jobs that were not released.
std::atomic<int> liveEchoJobs{0};

namespace {

// Used as a base class, so a job is counted for as long as it exists, however it ends.
struct Counted {
    Counted() { ++liveEchoJobs; }
    ~Counted() { --liveEchoJobs; }
};

// A plain text search, not XML parsing: fail='563' in single quotes or with added spaces does not
// match fail="563".
bool contains(const _bstr_t& text, const char16_t* part)
{
    return text.str().find(part) != std::u16string::npos;
}

// Failures a request can ask for: fail="563" a prepared document, fail="other" anything else.
void failAsAsked(const _bstr_t& request)
{
    if (contains(request, u"fail=\"563\""))
        throw CBaseException(_bstr_t("Echo"), FrameworkError::FdtCommunicationError, _bstr_t("<prepared/>"));
    if (contains(request, u"fail=\"other\""))
        throw std::runtime_error("echo failure");
}

// The request itself names its connection. Disconnect and transaction jobs call this while they
// are being created, so the reference is known before the job runs.
_bstr_t referenceOf(const _bstr_t& request)
{
    return CJobHandlerBase::GetRequestCommunicationReference(
        GetXMLLoader().LoadFromString(request, false, GetNullNamespaceManager()));
}

class EchoConnectJob : public CJobConnectBase, Counted {
public:
    EchoConnectJob(IJobEnvironment* environment, const _bstr_t& request, const SchemaVersion& version)
        : CJobConnectBase(environment), request_(request), version_(version)
    {
    }

protected:
    void DoExecute(SchemaVersion& parentVersion) override
    {
        // Comes first, so a failing connect has set neither the parent version nor a property and
        // has posted no result.
        failAsAsked(request_);
        parentVersion = version_;
        // Set before the result is posted, since a client may send its first transaction as soon
        // as it has the response. The transaction job reads the value back, which shows that it
        // was given the same connection.
        GetNewConnection()->SetProperty(_bstr_t("busAddress"), _bstr_t("7"));
        PostConnectResult(true, _bstr_t("<ConnectResponse communicationReference=\"") +
                                    GetNewConnection()->GetCommunicationReference() + "\"/>");
    }

private:
    _bstr_t request_;
    SchemaVersion version_;
};

class EchoTransactionJob : public CJobTransactionBase, Counted {
public:
    EchoTransactionJob(EchoJobHandler* handler, const _bstr_t& request) : CJobTransactionBase(handler), handler_(handler), request_(request) {}

protected:
    void DoExecute(IConnection* connection) override
    {
        failAsAsked(request_);
        if (contains(request_, u"hold=\"1\"")) {
            // Tells the test that the job is now running, then waits until the test opens the
            // gate. The wait is bounded, so a forgotten gate delays the job but does not block it
            // for good.
            handler_->held.set();
            handler_->gate.wait(10000);
        }
        // The request "<R/>" on a connection made by EchoConnectJob is answered with "<R/>
        // busAddress=7".
        PostTransactionResult(request_ + " busAddress=" + connection->GetProperty(_bstr_t("busAddress")));
    }

private:
    EchoJobHandler* handler_;
    _bstr_t request_;
};

class EchoDisconnectJob : public CJobDisconnectBase, Counted {
public:
    EchoDisconnectJob(IJobEnvironment* environment, const _bstr_t& request) : CJobDisconnectBase(environment), request_(request) {}

protected:
    void DoExecute(IConnection*) override
    {
        failAsAsked(request_);
        PostDisconnectSuccess(_bstr_t("<DisconnectResponse/>"));
    }

private:
    _bstr_t request_;
};

class EchoScanJob : public CJobScanBase, Counted {
public:
    // The request is examined here and only the two flags are kept. The match is looser than in
    // the other jobs: "fail" or "hold" anywhere in the text is enough.
    EchoScanJob(EchoJobHandler* handler, IDTMNotification* notification, const _bstr_t& request)
        : CJobScanBase(handler, notification), handler_(handler), fails_(contains(request, u"fail")),
          holds_(contains(request, u"hold"))
    {
    }

    void Cancel() override
    {
        // Counts the call and leaves the actual cancelling to the base, so a test sees that Cancel
        // arrived without changing what it does.
        ++handler_->scanCancels;
        CJobScanBase::Cancel();
    }

protected:
    void DoExecute() override
    {
        // The pause comes before the failure, so a request with both words can be held first and
        // then fail.
        if (holds_) {
            handler_->held.set();
            handler_->gate.wait(10000);
        }
        if (fails_)
            throw std::runtime_error("scan failed");
        PostScanResult(_bstr_t("<TopologyScan/>"));
    }

private:
    EchoJobHandler* handler_;
    bool fails_;
    bool holds_;
};

} // namespace

CCommonJobBase* EchoJobHandler::CreateConnectJob(IFdtCommunicationEvents* events, const _bstr_t& invokeId,
                                                 const _bstr_t& request, const _bstr_t&, long)
{
    // Takes over the caller's reference and releases it on every way out, also when a later line
    // throws. The local name hides the handler's own held event in this function.
    auto held = com::ComPtr<IFdtCommunicationEvents>::attach(events);
    // attach adopts the reference that the new job starts with. If InitializeBase throws, the
    // RefPtr destroys the job; otherwise detach passes the reference to the caller, who has to
    // release it.
    auto job = RefPtr<EchoConnectJob>::attach(new EchoConnectJob(this, request, parentVersion));
    job->InitializeBase(invokeId, events);
    return job.detach();
}

CCommonJobBase* EchoJobHandler::CreateDisconnectJob(const _bstr_t& invokeId, const _bstr_t& request, long)
{
    auto job = RefPtr<EchoDisconnectJob>::attach(new EchoDisconnectJob(this, request));
    // The request is parsed with the job already in the RefPtr, so an error here does not leak it.
    job->InitializeBase(invokeId, referenceOf(request));
    return job.detach();
}

CCommonJobBase* EchoJobHandler::CreateTransactionJob(const _bstr_t& invokeId, const _bstr_t& request, long)
{
    auto job = RefPtr<EchoTransactionJob>::attach(new EchoTransactionJob(this, request));
    job->InitializeBase(invokeId, referenceOf(request));
    return job.detach();
}

CCommonJobBase* EchoJobHandler::CreateScanJob(const _bstr_t& invokeId, const _bstr_t& scanRequest, long)
{
    auto job = RefPtr<EchoScanJob>::attach(new EchoScanJob(this, notification_, scanRequest));
    // No communication reference is looked up, as a scan is not tied to a connection; the request
    // text is passed on as it is.
    job->InitializeBase(invokeId, scanRequest, true);
    return job.detach();
}

void EchoNotification::SignalScanResponse(const _bstr_t& invokeId, const _bstr_t& scanResult)
{
    std::lock_guard<std::mutex> guard(mutex_);
    // A scan with id "s1" is stored as "scan:s1:<TopologyScan/>". Errors carry no id and have only
    // the "error:" prefix.
    signals_.push_back("scan:" + com::utf16ToUtf8(invokeId.str()) + ":" + com::utf16ToUtf8(scanResult.str()));
    // Set after the entry is stored, so a waiter that wakes up finds it once the mutex is free.
    changed_.set();
}

void EchoNotification::SignalError(const _bstr_t& errorText)
{
    std::lock_guard<std::mutex> guard(mutex_);
    signals_.push_back("error:" + com::utf16ToUtf8(errorText.str()));
    changed_.set();
}

// Returns a copy made under the mutex, so the caller can read it while other threads add entries.
std::vector<std::string> EchoNotification::Signals()
{
    std::lock_guard<std::mutex> guard(mutex_);
    return signals_;
}

// Returns true once at least count signals have arrived, and false after about ten seconds without
// them. The count is looked at before the clock, so signals that are already there succeed without
// waiting, and a count of 0 succeeds at once.
bool EchoNotification::WaitForSignals(std::size_t count)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    for (;;) {
        if (Signals().size() >= count)
            return true;
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        // The wait is short and the loop counts again after it, so a wake-up that was missed costs
        // one interval at most.
        changed_.wait(50);
    }
}

} // namespace dtmtest
