/*
 * Takes a scan from its request text to an answer through the notification interface, and lets
 * another thread cancel it on the way. Execute puts the job into the process-wide slot and calls
 * the derived DoExecute; PostScanResult empties the slot and queues the job, and Complete signals
 * the result. A failing DoExecute is answered along the same path with a fallback result. The slot
 * holds no reference, so a scan has to leave it before it is destroyed.
 */
#include "implementation/dtmbaselibrary/communication/JobScanBase.h"

#include "implementation/dtmbaselibrary/CallGuard.h"
#include "implementation/dtmbaselibrary/FdtEnumerationTexts.h"
#include "implementation/dtmbaselibrary/FrameworkErrors.h"
#include "implementation/dtmbaselibrary/IDTMNotification.h"
#include "implementation/dtmbaselibrary/INamespaceManager.h"
#include "implementation/dtmbaselibrary/Logger.h"
#include "implementation/dtmbaselibrary/XMLLoader.h"
#include "implementation/dtmbaselibrary/XMLUtilities.h"
#include "implementation/dtmbaselibrary/communication/IJobEnvironment.h"
#include "implementation/dtmbaselibrary/communication/JobTexts.h"

#include <mutex>

namespace {

// The active scan (no reference held) and the cancelled flags, under one process-wide lock. It is
// recursive: the active scan's Cancel, which may be a scan's own, runs under it.
std::recursive_mutex& scanLock()
{
    static std::recursive_mutex lock;
    return lock;
}
CJobScanBase* activeScan = nullptr;

} // namespace

CJobScanBase::CJobScanBase(IJobEnvironment* environment, IDTMNotification* notification)
    : CCommonJobBase(environment), notification_(notification)
{
}

CJobScanBase::~CJobScanBase()
{
    std::lock_guard<std::recursive_mutex> guard(scanLock());
    if (activeScan == this)
        activeScan = nullptr;
}

void CJobScanBase::LastReferenceGone()
{
    ClearActiveScan();
}

void CJobScanBase::InitializeBase(const _bstr_t& invokeId, const _bstr_t& scanRequest, bool cancellable)
{
    if (invokeId.length() == 0) {
        throw CBaseException(DTM_LOCATION_IN("CJobScanBase::InitializeBase", JobTexts::ScanFile),
                             FrameworkError::InvalidFunctionArgument, _bstr_t());
    }
    invokeId_ = invokeId;
    cancellable_ = cancellable;
    parseScanRequest(scanRequest);
    initialized_ = true;
}

void CJobScanBase::parseScanRequest(const _bstr_t& scanRequest)
{
    // The old values are cleared first, so an empty request leaves no ranges, no bus category and
    // ScanModeNone, even on a second initialisation.
    ranges_.clear();
    scanMode_ = ScanModeNone;
    busCategory_ = _bstr_t();
    if (scanRequest.length() == 0)
        return;
    const msxml::XmlDocument document = GetXMLLoader().LoadFromString(scanRequest, true, GetNullNamespaceManager());
    const msxml::XmlNode root = document.asNode();
    busCategory_ = CXMLUtilities::GetNodeValue(root, JobTexts::BusCategoryQuery, false);
    LONG mode = ScanModeNone;
    StringToAddressScope(CXMLUtilities::GetNodeValue(root, JobTexts::ScanModeQuery, false), mode);
    scanMode_ = mode;
    for (const msxml::XmlNode& node : document.selectNodes(JobTexts::AddressRangeQuery)) {
        auto range = std::make_unique<AddressRange>();
        range->begin = CXMLUtilities::GetNodeValue(node, JobTexts::AddressBeginQuery, false);
        range->end = CXMLUtilities::GetNodeValue(node, JobTexts::AddressEndQuery, false);
        ranges_.push_back(std::move(range));
    }
}

void CJobScanBase::Execute()
{
    {
        std::lock_guard<std::recursive_mutex> guard(scanLock());
        // A scan that starts while another is active takes over the slot, and a cancel then
        // reaches only the newer one. This is why the slot is emptied only where it still names
        // this scan.
        activeScan = this;
    }
    // The exception is kept instead of passed on, so that a failed scan can still be answered
    // below.
    const CBaseException kept = GuardKeeping(DTM_CALL_SITE_IN("CJobScanBase::Execute", JobTexts::ScanFile), [&] {
        if (notification_ == nullptr) {
            throw CBaseException(DTM_LOCATION_IN("CJobScanBase::Execute", JobTexts::ScanFile),
                                 FrameworkError::ClassNotInitialized, _bstr_t());
        }
        DoExecute();
    });
    // A cancelled scan reports no error either. Without an exception the answer is left to
    // DoExecute, which may post it later from another thread.
    if (IsCancelled() || !kept.IsSet())
        return;
    const CBaseException failed(DTM_LOCATION_IN("CJobScanBase::Execute", JobTexts::ScanFile),
                                FrameworkError::ChannelScanFailed, _bstr_t());
    const _bstr_t description = failed.GetDescription();
    if (notification_ != nullptr)
        notification_->SignalError(description);
    GetLogger().Log(LOG_LEVEL_ERROR, _bstr_t(), failed.GetLocation(), description, _bstr_t());
    // Modes 1 and 2 are answered with an empty text. Mode 0, which a request without a scan text
    // has, gets the empty topology document instead.
    PostScanResult(scanMode_ == ScanModeAllAddresses || scanMode_ == ScanModeOpenGui
                       ? _bstr_t()
                       : _bstr_t(JobTexts::EmptyTopologyScan));
}

void CJobScanBase::PostScanResult(const _bstr_t& result)
{
    {
        std::lock_guard<std::recursive_mutex> guard(scanLock());
        if (activeScan == this)
            activeScan = nullptr;
        // The flag is read under the lock CancelActiveScan holds. A cancel that comes first
        // suppresses the answer; one that comes later finds the slot empty and returns false.
        if (cancelled_)
            return;
    }
    // The result is stored before posting, because the send thread may run Complete at once.
    result_ = result;
    GetEnvironment()->PostToSendQueue(this);
}

void CJobScanBase::ClearActiveScan()
{
    std::lock_guard<std::recursive_mutex> guard(scanLock());
    if (activeScan == this)
        activeScan = nullptr;
}

void CJobScanBase::Complete()
{
    // The flag is checked again because a direct call of Cancel can still set it while the job
    // waits in the send queue.
    if (IsCancelled() || notification_ == nullptr)
        return;
    notification_->SignalScanResponse(invokeId_, result_);
}

void CJobScanBase::BelongsToConnection(const _bstr_t&, bool& belongs)
{
    // Scans use no connection, so closing one, or all of them with an empty reference, leaves
    // queued scans in place.
    belongs = false;
}

bool CJobScanBase::IsCancellable()
{
    return cancellable_;
}

bool CJobScanBase::IsCancelled()
{
    std::lock_guard<std::recursive_mutex> guard(scanLock());
    return cancelled_;
}

void CJobScanBase::Cancel()
{
    std::lock_guard<std::recursive_mutex> guard(scanLock());
    cancelled_ = true;
}

bool CJobScanBase::CancelActiveScan(const _bstr_t& invokeId)
{
    std::lock_guard<std::recursive_mutex> guard(scanLock());
    // The invoke id must match, so a late cancel meant for a finished scan does not hit the one
    // now running.
    if (activeScan == nullptr || !activeScan->cancellable_ || activeScan->invokeId_ != invokeId)
        return false;
    // Through the scan's own Cancel, under the lock: the scan cannot go meanwhile.
    activeScan->Cancel();
    return true;
}
