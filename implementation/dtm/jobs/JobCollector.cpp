/*
 * Matches device jobs with the driver's answers: AddJobW sorts a job by type, has the job handler
 * queue a driver command and files the job under the key the answer will bring back. A connect job
 * moves through two tables, from user reference to connection reference, and on the way the FDT
 * and driver references are paired; disconnects, reads and writes find their connection through
 * that pair. An answer handler takes the job out of its table, delivers the outcome and then sends
 * on work that had to wait, such as a pending read or the next scan.
 */
#include "implementation/dtm/jobs/JobCollector.h"

#include "implementation/dtm/adapter/IQvmJobHandler.h"
#include "implementation/dtm/adapter/QVMConstants.h"
#include "implementation/dtm/jobs/FdtJobTexts.h"
#include "implementation/dtm/jobs/IJobHandling.h"
#include "implementation/dtm/jobs/JobCollectorLog.h"

#include <algorithm>
#include <array>
#include <cstdio>

using collector_log::Number;
using collector_log::Trace;
using collector_log::TraceClass;
using collector_log::WithReference;

namespace {

// The scan-result names the FDT scan job queries in its phases 3 to 12.
constexpr std::array<std::u16string_view, 10> ScanResultNames = {
    qvm_constants::ScanIdentNr,           qvm_constants::ScanTag,
    qvm_constants::ScanManufacturer,      qvm_constants::ScanDeviceId,
    qvm_constants::ScanSoftwareRevision,  qvm_constants::ScanHardwareRevision,
    qvm_constants::ScanDeviceSerNr,       qvm_constants::ScanProfileRevisionPA,
    qvm_constants::ScanProfileSpecificTypePA, qvm_constants::ScanProfilePA,
};

} // namespace

CJobCollector::CJobCollector(IQvmJobHandler* jobHandler, IDTMNotification* core, IDTMStatus* container)
    : jobHandler_(jobHandler), core_(core), container_(container)
{
}

// ---------------------------------------------------------------------------------------------
// Adding jobs

void CJobCollector::AddJobW(IJobHandling* job)
{
    if (job == nullptr) {
        Trace(LOG_LEVEL_TRACE, COLLECTOR_SITE("CJobCollector::AddJobW"), JobsTexts::JobToAddWasNull);
        return;
    }
    Trace(LOG_LEVEL_TRACE, COLLECTOR_SITE("CJobCollector::AddJobW"), JobsTexts::AddingJob);
    // The job may be answered, and its reference handed back, before the chosen handler returns,
    // for example when a read names an unknown connection. Nothing after the switch may touch the
    // job, which is why the timer check below looks only at the tables.
    switch (const std::int32_t type = job->GetJobType()) {
    case JobTypeConnect:
        HandleAddConnectJob(job);
        break;
    case JobTypeDisconnect:
        HandleAddDisconnectJob(job);
        break;
    case JobTypeRead:
    case JobTypeWrite:
        CheckIfJobIsAlreadySentOutForConnectionReference(job);
        break;
    case JobTypeScan:
    case JobTypeLiveList:
        HandleAddScanJob(job, type);
        break;
    default:
        HandleAddUnknownJob(job);
        break;
    }
    StartTimerWhenTimed();
}

// Answers a job that is in no table. The answer hands back the collector's reference, so callers
// must return without filing the job or using its pointer again.
void CJobCollector::Refuse(IJobHandling* job, const CallSite& site, const char* reason, long level)
{
    Trace(level, site, reason);
    job->ExecutionNotSuccessful();
}

// Hands out the next free user reference by stepping through the 16-bit counter. With the counter
// at 65535 and both 65535 and 0 taken, it skips them and returns 1, leaving the counter at 2.
std::uint16_t CJobCollector::TakeUserReference()
{
    // A reference still waiting for its connection reference is skipped, so no two connect jobs
    // ever share one (the counter wraps after 65535).
    for (int tries = 0; tries < 0x10000; ++tries) {
        const std::uint16_t reference = NextUserReference++;
        if (!InitiatingJobs.contains(reference) && !abandonedInitiations_.contains(reference))
            return reference;
    }
    return NextUserReference++;
}

void CJobCollector::HandleAddConnectJob(IJobHandling* job)
{
    auto* connect = dynamic_cast<IConnectJobHandling*>(job);
    if (connect == nullptr) {
        Refuse(job, COLLECTOR_SITE("CJobCollector::HandleAddConnectJob"), JobsTexts::NotAConnectJob, LOG_LEVEL_ERROR);
        return;
    }
    const std::uint16_t userReference = TakeUserReference();
    jobHandler_->CreateJobC2Initiate(userReference, connect->GetBusAddress(), _bstr_t());
    InitiatingJobs.emplace(userReference, job);
}

void CJobCollector::HandleAddDisconnectJob(IJobHandling* job)
{
    const auto found = FdtToQvmReferences.find(job->GetCommunicationReference());
    if (found == FdtToQvmReferences.end()) {
        Refuse(job, COLLECTOR_SITE("CJobCollector::HandleAddDisconnectJob"), JobsTexts::NoQvmReference,
               LOG_LEVEL_ERROR);
        return;
    }
    const std::uint16_t connectionReference = found->second;
    if (DisconnectingJobs.contains(connectionReference)) {
        Refuse(job, COLLECTOR_SITE("CJobCollector::HandleAddDisconnectJob"), JobsTexts::KeyInUse, LOG_LEVEL_ERROR);
        return;
    }
    DisconnectingJobs.emplace(connectionReference, job);
    jobHandler_->CreateJobC2Abort(connectionReference, 0, 0);
}

// Decides whether a read or write goes out now, waits or fails. Example: with a read out on
// connection reference 4, a write for 4 goes to PendingJobs, while a write for an idle connection
// 5 is sent straight away.
void CJobCollector::CheckIfJobIsAlreadySentOutForConnectionReference(IJobHandling* job)
{
    const auto found = FdtToQvmReferences.find(job->GetCommunicationReference());
    if (found == FdtToQvmReferences.end()) {
        Refuse(job, COLLECTOR_SITE("CJobCollector::CheckIfJobIsAlreadySentOutForConnectionReference"),
               JobsTexts::NoQvmReferenceInLookup, LOG_LEVEL_ERROR);
        return;
    }
    const std::uint16_t connectionReference = found->second;
    if (DisconnectingJobs.contains(connectionReference)) {
        // The connection is being closed: the job cannot be carried out any more.
        job->ExecutionNotSuccessful();
        return;
    }
    // Answers to reads and writes carry the connection reference but no job key, so a second
    // command out at the same time could not be told from the first. An expired command still
    // counts as out while its reference is in expiredSent_.
    if (SentJobs.contains(connectionReference) || expiredSent_.contains(connectionReference)) {
        PendingJobs.emplace(connectionReference, job);
        return;
    }
    if (job->GetJobType() == JobTypeRead)
        HandleAddReadJob(job);
    else
        HandleAddWriteJob(job);
}

void CJobCollector::HandleAddReadJob(IJobHandling* job)
{
    HandleAddDataExchangeJob(job, false);
}

void CJobCollector::HandleAddWriteJob(IJobHandling* job)
{
    HandleAddDataExchangeJob(job, true);
}

void CJobCollector::HandleAddDataExchangeJob(IJobHandling* job, bool write)
{
    const CallSite site = write ? COLLECTOR_SITE("CJobCollector::HandleAddWriteJob")
                                : COLLECTOR_SITE("CJobCollector::HandleAddReadJob");
    auto* exchange = dynamic_cast<IDataExchangeJobHandling*>(job);
    if (exchange == nullptr) {
        Refuse(job, site, JobsTexts::NotADataExchangeJob, LOG_LEVEL_ERROR);
        return;
    }
    // The pair is looked up again because a job coming from PendingJobs has waited since its first
    // lookup, and the pair can be gone by now.
    const auto found = FdtToQvmReferences.find(job->GetCommunicationReference());
    if (found == FdtToQvmReferences.end()) {
        Refuse(job, site, JobsTexts::NoQvmReference, LOG_LEVEL_ERROR);
        return;
    }
    const std::uint16_t connectionReference = found->second;
    if (write) {
        // The text holds two hexadecimal digits per byte, so its length is halved for the driver:
        // 0A1B2C has 6 characters and gives a length of 3 bytes.
        const _bstr_t data = exchange->GetByteArray();
        jobHandler_->CreateJobC2WriteRequest(connectionReference, exchange->GetSlot(), exchange->GetIndex(),
                                             data.length() / 2, data);
    } else {
        jobHandler_->CreateJobC2ReadRequest(connectionReference, exchange->GetSlot(), exchange->GetIndex(),
                                            FdtJobTexts::ReadLength);
    }
    SentJobs.emplace(connectionReference, job);
    if (collector_log::Enabled(LOG_LEVEL_TRACE)) {
        TraceClass(LOG_LEVEL_TRACE, site,
                   WithReference(write ? JobsTexts::AddedSentWrite : JobsTexts::AddedSentRead, connectionReference));
        TraceClass(LOG_LEVEL_TRACE, site, _bstr_t(JobsTexts::SentJobsSize) + Number(SentJobs.size()));
    }
}

void CJobCollector::SendNextPendingJob(std::uint16_t connectionReference)
{
    const auto next = PendingJobs.find(connectionReference);
    if (next == PendingJobs.end())
        return;
    IJobHandling* job = next->second;
    // Taken out before it is sent, so the job is not in PendingJobs and SentJobs at once and
    // cannot be answered from both.
    PendingJobs.erase(next);
    switch (job->GetJobType()) {
    case JobTypeRead:
        HandleAddReadJob(job);
        break;
    case JobTypeWrite:
        HandleAddWriteJob(job);
        break;
    default:
        HandleAddUnknownJob(job);
        break;
    }
}

void CJobCollector::HandleAddScanJob(IJobHandling* job, std::int32_t type)
{
    auto* scan = dynamic_cast<IScanJobHandling*>(job);
    if (scan == nullptr) {
        HandleAddUnknownJob(job);
        return;
    }
    if (!ScanJobs.empty()) {
        Trace(LOG_LEVEL_TRACE, COLLECTOR_SITE("CJobCollector::HandleAddScanJob"), JobsTexts::ScanWaits);
        waitingScanJobs_.push_back(scan);
        return;
    }
    DispatchScanJob(scan, type);
}

// Turns the job's current phase into one driver command; it does not loop over the phases. A job
// that wants its next phase changes its own state and goes through AddJobW again. Branches that
// send no command answer or release the job and file nothing.
void CJobCollector::DispatchScanJob(IScanJobHandling* job, std::int32_t type)
{
    // Keys start at 0 in an empty table and otherwise follow the highest one, so the search in
    // HandleScanAnswer, which runs in key order, meets the oldest step first.
    const std::uint16_t sequence =
        ScanJobs.empty() ? 0 : static_cast<std::uint16_t>(ScanJobs.rbegin()->first + 1);
    const std::int32_t phase = job->GetPhase();
    const std::uint8_t address = job->GetCurrentAddress();
    const bool liveList = type == JobTypeLiveList;
    if (phase == scan_phase::LiveList) {
        FileScanJob(sequence, job, ScanAnswer::LiveList, address);
        jobHandler_->CreateJobGetLiveList();
    } else if (phase == scan_phase::SlaveScan) {
        FileScanJob(sequence, job, ScanAnswer::SlaveScan, address);
        jobHandler_->CreateJobScanSlave(address, liveList ? 1 : 0);
    } else if (phase == scan_phase::Values && liveList) {
        FileScanJob(sequence, job, ScanAnswer::ScanResult, address);
        jobHandler_->CreateJobGetPrmScanResults(address, static_cast<std::uint32_t>(job->GetParameterIndex()));
    } else if (!liveList && phase >= scan_phase::Values &&
               phase < scan_phase::Values + static_cast<std::int32_t>(ScanResultNames.size())) {
        FileScanJob(sequence, job, ScanAnswer::ScanResult, address);
        // Phase 3 takes index 0 and phase 12 index 9; phase 5, for example, asks for
        // ScanManufacturer at index 2. The range test above keeps the index inside the array, so a
        // phase of 13 falls through to a failure.
        jobHandler_->CreateJobGetPrmScanResults(address, _bstr_t(ScanResultNames[phase - scan_phase::Values]));
    } else if (!liveList && phase == scan_phase::Finished) {
        job->ExecutionSuccessful();
    } else if (liveList) {
        // No step to take: the collector's reference goes back without an answer.
        job->ReleaseJob();
    } else {
        job->ExecutionNotSuccessful();
    }
}

// Records a step in two tables under one key: ScanJobs holds the job, scanSteps_ what its answer
// must look like. Both entries must be made and removed together, since an entry in ScanJobs
// without a step matches no answer.
void CJobCollector::FileScanJob(std::uint16_t sequence, IScanJobHandling* job, ScanAnswer answer,
                                std::uint8_t stationAddress)
{
    ScanJobs.emplace(sequence, job);
    scanSteps_.insert_or_assign(sequence, ScanStep{answer, stationAddress});
}

void CJobCollector::StartWaitingScanJobs()
{
    // A dispatched job can end without a driver command, such as a scan in phase Finished, and
    // then ScanJobs is still empty; the loop goes on to the next waiting job so that the queue
    // does not stall.
    while (ScanJobs.empty() && !waitingScanJobs_.empty()) {
        IScanJobHandling* next = waitingScanJobs_.front();
        waitingScanJobs_.pop_front();
        DispatchScanJob(next, next->GetJobType());
    }
    // A step sent from here need not have come through AddJobW, so the timer has to be started
    // here for its time-out to count.
    StartTimerWhenTimed();
}

void CJobCollector::HandleAddUnknownJob(IJobHandling* job)
{
    job->ExecutionNotSuccessful();
    Trace(LOG_LEVEL_ERROR, COLLECTOR_SITE("CJobCollector::HandleAddUnknownJob"), JobsTexts::UnknownJob);
}

// ---------------------------------------------------------------------------------------------
// Answers. Each handler removes the entry before it delivers the answer: a job that continues
// hands itself to AddJobW again from inside the delivery.

void CJobCollector::HandleC2InitiateCref(std::uint8_t ok, std::uint16_t userReference,
                                         std::uint16_t connectionReference)
{
    const CallSite site = COLLECTOR_SITE("CJobCollector::HandleC2InitiateCref");
    Trace(LOG_LEVEL_TRACE, site, _bstr_t());
    // Second stage of a connect: the driver answers the user reference with a connection
    // reference. Example: for a job filed under 7 and a positive answer naming connection 3, entry
    // 7 leaves InitiatingJobs, the job enters ConnectingJobs under 3 and the pair is stored. The
    // job is not answered yet; that is left to HandleC2InititatePlus or HandleC2InititateMinus.
    const auto found = InitiatingJobs.find(userReference);
    if (found == InitiatingJobs.end()) {
        if (abandonedInitiations_.erase(userReference) != 0) {
            // The connect job expired meanwhile: nobody will use this connection.
            if (ok != 0)
                AbandonConnection(connectionReference);
        } else {
            Trace(LOG_LEVEL_ERROR, site, JobsTexts::InvalidReference, Number(connectionReference));
        }
        StopTimerWhenIdle();
        return;
    }
    IJobHandling* job = found->second;
    InitiatingJobs.erase(found);
    if (ok == 0) {
        job->ExecutionNotSuccessful();
    } else if (ConnectingJobs.contains(connectionReference)) {
        Refuse(job, site, JobsTexts::KeyInUse, LOG_LEVEL_ERROR);
    } else {
        ConnectingJobs.emplace(connectionReference, job);
        AddPair(job->GetCommunicationReference(), connectionReference);
    }
    StopTimerWhenIdle();
}

// Keeps the two lookup tables mirror images of each other. Example: 5 is paired with A, and a new
// connection B also gets 5; the entry from A to 5 goes first, then B and 5 are stored both ways.
// If instead A comes back with 9, the old entry from 5 to A is erased.
void CJobCollector::AddPair(const _bstr_t& communicationReference, std::uint16_t connectionReference)
{
    // A stale pair on either side (a connection the driver gave up without telling) is replaced, so
    // an abort of the new connection never names the old FDT reference.
    if (const auto old = QvmToFdtReferences.find(connectionReference); old != QvmToFdtReferences.end()) {
        const auto back = FdtToQvmReferences.find(old->second);
        if (back != FdtToQvmReferences.end() && back->second == connectionReference)
            FdtToQvmReferences.erase(back);
    }
    if (const auto old = FdtToQvmReferences.find(communicationReference); old != FdtToQvmReferences.end())
        QvmToFdtReferences.erase(old->second);
    FdtToQvmReferences.insert_or_assign(communicationReference, connectionReference);
    QvmToFdtReferences.insert_or_assign(connectionReference, communicationReference);
}

IJobHandling* CJobCollector::TakeConnectingJob(std::uint16_t connectionReference, const CallSite& site)
{
    Trace(LOG_LEVEL_TRACE, site, _bstr_t());
    const auto found = ConnectingJobs.find(connectionReference);
    if (found == ConnectingJobs.end()) {
        Trace(LOG_LEVEL_ERROR, site, JobsTexts::InvalidReference, Number(connectionReference));
        return nullptr;
    }
    IJobHandling* job = found->second;
    ConnectingJobs.erase(found);
    return job;
}

// The pair stays after a positive answer, since later reads, writes and the disconnect find the
// connection through it.
void CJobCollector::HandleC2InititatePlus(std::uint16_t connectionReference)
{
    if (IJobHandling* job =
            TakeConnectingJob(connectionReference, COLLECTOR_SITE("CJobCollector::HandleC2InititatePlus")))
        job->ExecutionSuccessful();
    StopTimerWhenIdle();
}

// Fails the connect job and drops the pair stored by HandleC2InitiateCref. When no job waits, the
// pair is left alone, because the reference may belong to a connection that is already open.
void CJobCollector::HandleC2InititateMinus(std::uint16_t connectionReference)
{
    if (IJobHandling* job =
            TakeConnectingJob(connectionReference, COLLECTOR_SITE("CJobCollector::HandleC2InititateMinus"))) {
        job->ExecutionNotSuccessful();
        RemovePair(connectionReference, "HandleC2InititateMinus");
    }
    StopTimerWhenIdle();
}

void CJobCollector::RemovePair(std::uint16_t connectionReference, const char* method)
{
    const auto found = QvmToFdtReferences.find(connectionReference);
    if (found == QvmToFdtReferences.end())
        return;
    if (collector_log::Enabled(LOG_LEVEL_TRACE))
        Trace(LOG_LEVEL_TRACE, COLLECTOR_SITE("CJobCollector::RemovePair"),
              collector_log::RemovingReference(connectionReference, method));
    // The order matters: the FDT key is read from the entry that found points to, so that entry
    // must be erased last.
    FdtToQvmReferences.erase(found->second);
    QvmToFdtReferences.erase(found);
}

namespace {

// The three Deliver functions share one signature so that HandleDataExchangeAnswer can take the
// outcome as a function pointer; only this one reads data, which must therefore not be null here.
void DeliverWithData(IJobHandling& job, _bstr_t* data)
{
    job.ExecutionSuccessful(*data);
}

void DeliverSuccess(IJobHandling& job, _bstr_t*)
{
    job.ExecutionSuccessful();
}

void DeliverFailure(IJobHandling& job, _bstr_t*)
{
    job.ExecutionNotSuccessful();
}

} // namespace

// Common path for the four read and write answers. A reference in SentJobs gets its job answered,
// one in expiredSent_ is only freed for new commands, and one in neither is logged. In each case a
// waiting job may go out next.
void CJobCollector::HandleDataExchangeAnswer(std::uint16_t connectionReference, const CallSite& site,
                                             const char* erasedText, void (*deliver)(IJobHandling&, _bstr_t*),
                                             _bstr_t* data)
{
    const bool tracing = collector_log::Enabled(LOG_LEVEL_TRACE);
    if (tracing) {
        Trace(LOG_LEVEL_TRACE, site, _bstr_t());
        TraceClass(LOG_LEVEL_TRACE, site, WithReference(JobsTexts::TryFindingSent, connectionReference));
    }
    const auto found = SentJobs.find(connectionReference);
    if (found != SentJobs.end()) {
        IJobHandling* job = found->second;
        SentJobs.erase(found);
        deliver(*job, data);
        if (tracing)
            TraceClass(LOG_LEVEL_TRACE, site, WithReference(erasedText, connectionReference));
    } else if (expiredSent_.erase(connectionReference) != 0) {
        // The answer of a job that expired: it belongs to nobody waiting now.
        Trace(LOG_LEVEL_WARNING, site, JobsTexts::LateAnswerDiscarded, Number(connectionReference));
    } else {
        Trace(LOG_LEVEL_ERROR, site, JobsTexts::InvalidReference, Number(connectionReference));
        TraceClass(LOG_LEVEL_TRACE, site, _bstr_t(JobsTexts::SentJobsSize) + Number(SentJobs.size()));
    }
    SendNextPendingJob(connectionReference);
    StopTimerWhenIdle();
}

void CJobCollector::HandleC2ReadReqPlus(std::uint16_t connectionReference, std::uint8_t, std::uint8_t,
                                        std::uint32_t, _bstr_t& data)
{
    HandleDataExchangeAnswer(connectionReference, COLLECTOR_SITE("CJobCollector::HandleC2ReadReqPlus"),
                             JobsTexts::ErasedSentRead, DeliverWithData, &data);
}

void CJobCollector::HandleC2ReadReqMinus(std::uint16_t connectionReference)
{
    HandleDataExchangeAnswer(connectionReference, COLLECTOR_SITE("CJobCollector::HandleC2ReadReqMinus"),
                             JobsTexts::ErasedSentRead, DeliverFailure, nullptr);
}

void CJobCollector::HandleC2WriteReqPlus(std::uint16_t connectionReference, std::uint8_t, std::uint8_t,
                                         std::uint32_t)
{
    HandleDataExchangeAnswer(connectionReference, COLLECTOR_SITE("CJobCollector::HandleC2WriteReqPlus"),
                             JobsTexts::ErasedSentWrite, DeliverSuccess, nullptr);
}

void CJobCollector::HandleC2WriteReqMinus(std::uint16_t connectionReference)
{
    HandleDataExchangeAnswer(connectionReference, COLLECTOR_SITE("CJobCollector::HandleC2WriteReqMinus"),
                             JobsTexts::ErasedSentWrite, DeliverFailure, nullptr);
}

// Finds the scan step an answer belongs to, delivers it and lets the next scan start. Example: the
// step out asks about station 6 and a late answer for station 5 arrives; the address differs, so
// the answer is dropped and the step keeps waiting.
void CJobCollector::HandleScanAnswer(ScanAnswer answer, std::optional<std::uint8_t> stationAddress,
                                     const CallSite& site, bool success, _bstr_t* data)
{
    // The driver's scan answers carry no request key, but their word and the station address they
    // echo tell which command they answer: the oldest one out of that kind for that station gets it.
    // An answer that echoes no readable address is matched by its kind alone.
    const auto waiting = [&](const auto& entry) {
        const auto step = scanSteps_.find(entry.first);
        return step != scanSteps_.end() && step->second.answer == answer &&
               (answer == ScanAnswer::LiveList || !stationAddress || *stationAddress == step->second.stationAddress);
    };
    const auto found = std::find_if(ScanJobs.begin(), ScanJobs.end(), waiting);
    if (found == ScanJobs.end()) {
        // The late answer of a step that expired (its job has moved on), or of no step at all.
        Trace(LOG_LEVEL_WARNING, site, JobsTexts::ScanAnswerDiscarded,
              stationAddress ? Number(*stationAddress) : _bstr_t());
        return;
    }
    IJobHandling* job = found->second;
    scanSteps_.erase(found->first);
    ScanJobs.erase(found);
    if (!success) {
        job->ExecutionNotSuccessful();
    } else if (data != nullptr) {
        _bstr_t copy = *data;
        job->ExecutionSuccessful(copy);
    } else {
        job->ExecutionSuccessful();
    }
    // A scan with more phases has already added its next step during the delivery, so ScanJobs is
    // filled again and this call dispatches nothing; a waiting job gets its turn when the running
    // one adds no further step.
    StartWaitingScanJobs();
}

void CJobCollector::HandleGetLiveListResponse(_bstr_t& liveList, bool success)
{
    HandleScanAnswer(ScanAnswer::LiveList, std::nullopt, COLLECTOR_SITE("CJobCollector::HandleGetLiveListResponse"),
                     success, &liveList);
}

void CJobCollector::HandleGetPrmScanResultsResponse(_bstr_t& result, bool success,
                                                    std::optional<std::uint8_t> stationAddress)
{
    HandleScanAnswer(ScanAnswer::ScanResult, stationAddress,
                     COLLECTOR_SITE("CJobCollector::HandleGetPrmScanResultsResponse"), success, &result);
}

void CJobCollector::HandleScanSlaveResponse(bool success, std::optional<std::uint8_t> stationAddress)
{
    HandleScanAnswer(ScanAnswer::SlaveScan, stationAddress, COLLECTOR_SITE("CJobCollector::HandleScanSlaveResponse"),
                     success, nullptr);
}

// ---------------------------------------------------------------------------------------------
// The timer

bool CJobCollector::AnyTimedTableHoldsEntry() const
{
    // Jobs in waitingScanJobs_ have no check of their own: they are put there only while ScanJobs
    // holds an entry. References in expiredSent_ have no job left to time and do not keep the
    // timer running.
    return !PendingJobs.empty() || !ConnectingJobs.empty() || !SentJobs.empty() || !DisconnectingJobs.empty() ||
           !ScanJobs.empty() || !InitiatingJobs.empty();
}

bool CJobCollector::HasPendingJobs()
{
    // ScanJobs is left out here, so AnyTimedTableHoldsEntry cannot stand in for this test: a
    // running scan would then count as pending.
    return !PendingJobs.empty() || !ConnectingJobs.empty() || !SentJobs.empty() || !DisconnectingJobs.empty() ||
           !InitiatingJobs.empty();
}

void CJobCollector::StartTimerWhenTimed()
{
    if (!AnyTimedTableHoldsEntry())
        return;
    jobHandler_->StartTimeoutTimer();
    Trace(LOG_LEVEL_TRACE, COLLECTOR_SITE("CJobCollector::AddJobW"), JobsTexts::TriggerTimer);
}

// Handlers call this last, after waiting jobs were sent on, so that the timer does not stop
// between two commands.
void CJobCollector::StopTimerWhenIdle()
{
    if (!AnyTimedTableHoldsEntry())
        jobHandler_->StopTimeoutTimer();
}
