// CJobCollector: how filed jobs leave other than by their own answer: they expire, their
// connection is aborted, or the collector shuts down.
#include "implementation/dtm/adapter/IQvmJobHandler.h"
#include "implementation/dtm/jobs/IJobHandling.h"
#include "implementation/dtm/jobs/JobCollector.h"
#include "implementation/dtm/jobs/JobCollectorLog.h"

#include <cstdio>
#include <utility>
#include <vector>

using collector_log::Number;
using collector_log::Trace;
using collector_log::TraceClass;
using collector_log::WithReference;

// Takes one tick off the jobs in six tables, table by table. PendingJobs has its own routine
// because several jobs can wait there under one connection reference, so the key alone does not
// tell which of them expired. Scan jobs still queued in waitingScanJobs_ are not counted down
// here.
void CJobCollector::HandleTimeoutTick()
{
    HandleJobTimeouts(ConnectingJobs, Timed::Connecting);
    HandleJobTimeouts(SentJobs, Timed::Sent);
    HandleJobTimeouts(DisconnectingJobs, Timed::Disconnecting);
    HandlePendingJobTimeouts();
    HandleJobTimeouts(ScanJobs, Timed::Scan);
    // A connect job whose "C2Initiate" is never answered must expire as well.
    HandleJobTimeouts(InitiatingJobs, Timed::Initiating);
}

void CJobCollector::HandleJobTimeouts(JobTable& table, Timed kind)
{
    // Count first, expire afterwards: an expiring job may file itself again (a scan's next step).
    std::vector<std::pair<std::uint16_t, IJobHandling*>> expired;
    // The tick on which the countdown returns zero or less is the last one: a result of 1 leaves
    // the job filed, a result of 0 puts it on the list.
    for (const auto& [key, job] : table) {
        if (job->CountDownTimeoutTick() <= 0)
            expired.emplace_back(key, job);
    }
    for (const auto& [key, job] : expired) {
        // An earlier expiry in this loop may have removed or replaced the entry, so it is looked
        // up again. If key 7 now holds a different job, the pointers differ and the new job stays
        // filed.
        const auto found = table.find(key);
        if (found == table.end() || found->second != job)
            continue;
        // The entry goes before the job is told, because ending the job may give back the
        // collector's reference and a filed pointer would then dangle.
        table.erase(found);
        Expire(kind, key, job);
    }
}

void CJobCollector::HandlePendingJobTimeouts()
{
    std::vector<std::pair<std::uint16_t, IJobHandling*>> expired;
    for (const auto& [key, job] : PendingJobs) {
        if (job->CountDownTimeoutTick() <= 0)
            expired.emplace_back(key, job);
    }
    for (const auto& [key, job] : expired) {
        // The range covers the jobs waiting on this connection; the walk stops at the one that
        // timed out, compared by pointer.
        auto [first, last] = PendingJobs.equal_range(key);
        while (first != last && first->second != job)
            ++first;
        if (first == last) {
            Trace(LOG_LEVEL_ERROR, COLLECTOR_SITE("CJobCollector::HandleJobTimeouts"), JobsTexts::ItemNotFound);
            continue;
        }
        // Erasing by iterator removes this one entry; erasing by key would also drop the other
        // jobs waiting on the same connection without an answer.
        PendingJobs.erase(first);
        job->TerminateDueToTimeout();
    }
}

// Expects the job to be out of its table already. It first records what a late driver answer for
// the key will need, depending on the kind of wait, and only then ends the job.
void CJobCollector::Expire(Timed kind, std::uint16_t key, IJobHandling* job)
{
    switch (kind) {
    case Timed::Initiating:
        // The driver may still name the connection; it is aborted when it does.
        abandonedInitiations_.insert(key);
        break;
    case Timed::Connecting:
    case Timed::Disconnecting:
        // The driver holds the connection and nobody will use or close it: abort it.
        if (QvmToFdtReferences.contains(key)) {
            // Both kinds leave the key in ownAborts_, so a later HandleC2Abort takes the abort as
            // expected and does not report it to the FDT side. Only the connect case orders an
            // abort here, through AbandonConnection; the disconnect case just leaves the mark.
            RemovePair(key, kind == Timed::Connecting ? "HandleJobTimeouts connect" : "HandleJobTimeouts disconnect");
            if (kind == Timed::Connecting)
                AbandonConnection(key);
            else
                ownAborts_.insert(key);
        }
        break;
    case Timed::Sent:
        // The mark is taken away again by HandleC2Abort, so it does not outlast the connection.
        expiredSent_.insert(key);
        break;
    case Timed::Scan:
        // Its answer may still come: with the step gone it finds nobody waiting and is dropped.
        scanSteps_.erase(key);
        break;
    }
    // The job may be destroyed by this call, so nothing below touches it. Waiting scans start only
    // afterwards, when the expired one has left both ScanJobs and scanSteps_ and has been ended.
    job->TerminateDueToTimeout();
    if (kind == Timed::Scan)
        StartWaitingScanJobs();
}

void CJobCollector::AbandonConnection(std::uint16_t connectionReference)
{
    Trace(LOG_LEVEL_WARNING, COLLECTOR_SITE("CJobCollector::AbandonConnection"), JobsTexts::AbandonedConnection,
          Number(connectionReference));
    // Marked before the abort is ordered, so that the answer is recognised however early it
    // arrives.
    ownAborts_.insert(connectionReference);
    jobHandler_->CreateJobC2Abort(connectionReference, 0, 0);
}

// Sorts an abort into one of three cases once the connection's pending and sent jobs have failed.
// With a disconnect job filed, the abort is that job's success; with a mark in ownAborts_, it is
// the expected end of an abandoned connection; otherwise the driver's side closed the connection
// and the FDT side must be told.
void CJobCollector::HandleC2Abort(std::uint16_t connectionReference)
{
    const CallSite site = COLLECTOR_SITE("CJobCollector::HandleC2Abort");
    Trace(LOG_LEVEL_TRACE, site, _bstr_t());
    InformPendingOrSentJobsOfAbort(connectionReference);
    expiredSent_.erase(connectionReference);
    const auto disconnecting = DisconnectingJobs.find(connectionReference);
    if (disconnecting == DisconnectingJobs.end()) {
        // Erasing tests and uses up the mark in one step. A second abort for the same reference
        // therefore falls through to HandleAbortFromQvm, which logs an error if the pair is gone
        // as well.
        if (ownAborts_.erase(connectionReference) != 0)
            Trace(LOG_LEVEL_TRACE, site, JobsTexts::OwnAbortAnswered, Number(connectionReference));
        else
            HandleAbortFromQvm(connectionReference);
    } else {
        // The pointer is copied out because the iterator is invalid once the entry is erased,
        // while the job is still needed for its answer.
        IJobHandling* job = disconnecting->second;
        // The pair is removed in both directions before the job reports success, so the tables no
        // longer list the connection when the caller hears of the disconnect. A missing half is
        // logged and does not stop the disconnect from succeeding.
        if (FdtToQvmReferences.erase(job->GetCommunicationReference()) == 0)
            Trace(LOG_LEVEL_ERROR, site, JobsTexts::NotInFdtToQvm, Number(connectionReference));
        if (QvmToFdtReferences.contains(connectionReference)) {
            Trace(LOG_LEVEL_TRACE, site, collector_log::RemovingReference(connectionReference, "HandleC2Abort"));
            QvmToFdtReferences.erase(connectionReference);
        } else {
            Trace(LOG_LEVEL_ERROR, site, JobsTexts::NotInQvmToFdt, Number(connectionReference));
        }
        DisconnectingJobs.erase(disconnecting);
        job->ExecutionSuccessful();
        // A second pass catches jobs filed under this reference while the disconnect job was
        // reporting.
        InformPendingOrSentJobsOfAbort(connectionReference);
    }
    StopTimerWhenIdle();
}

void CJobCollector::InformPendingOrSentJobsOfAbort(std::uint16_t connectionReference)
{
    const CallSite site = COLLECTOR_SITE("CJobCollector::InformPendingOrSentJobsOfAbort");
    // The search starts afresh after each job, since a failing job may change PendingJobs and make
    // a kept iterator invalid.
    for (auto pending = PendingJobs.find(connectionReference); pending != PendingJobs.end();
         pending = PendingJobs.find(connectionReference)) {
        IJobHandling* job = pending->second;
        PendingJobs.erase(pending);
        job->ExecutionNotSuccessful();
    }
    // One lookup is enough here, as SentJobs is treated as holding at most one job per connection.
    if (const auto sent = SentJobs.find(connectionReference); sent != SentJobs.end()) {
        IJobHandling* job = sent->second;
        SentJobs.erase(sent);
        job->ExecutionNotSuccessful();
        TraceClass(LOG_LEVEL_TRACE, site, WithReference(JobsTexts::ErasedSent, connectionReference));
    }
    TraceClass(LOG_LEVEL_TRACE, site, _bstr_t(JobsTexts::SentJobsSize) + Number(SentJobs.size()));
}

void CJobCollector::HandleAbortFromQvm(std::uint16_t connectionReference)
{
    const CallSite site = COLLECTOR_SITE("CJobCollector::HandleAbortFromQvm");
    const auto found = QvmToFdtReferences.find(connectionReference);
    if (found == QvmToFdtReferences.end()) {
        // Without a pair there is no communication reference to report, so the abort ends in the
        // log.
        Trace(LOG_LEVEL_ERROR, site, JobsTexts::AbortForInvalid, Number(connectionReference));
        return;
    }
    // Copied, because the entry it comes from is erased before the abort job is created with it.
    const _bstr_t communicationReference = found->second;
    FdtToQvmReferences.erase(communicationReference);
    Trace(LOG_LEVEL_TRACE, site, collector_log::RemovingReference(connectionReference, "HandleAbortFromQvm") + "\n");
    QvmToFdtReferences.erase(found);
    jobHandler_->CreateJobAbort(communicationReference);
}

void CJobCollector::Shutdown()
{
    Trace(LOG_LEVEL_TRACE, COLLECTOR_SITE("CJobCollector::Shutdown"), JobsTexts::ShutdownCollector);
    TerminateWaitingJobs();
}

// Jobs are released here without success, failure or timeout being reported to them. Moving each
// table out with std::exchange leaves the member empty while the releases run on the local copy.
void CJobCollector::TerminateWaitingJobs()
{
    Trace(LOG_LEVEL_TRACE, COLLECTOR_SITE("CJobCollector::TerminateWaitingJobs"), JobsTexts::TerminatingJobs);
    // Each table is emptied before its jobs are released: a job's release must not find itself filed.
    const auto releaseAll = [](auto table) {
        for (const auto& entry : table)
            entry.second->ReleaseJob();
    };
    releaseAll(std::exchange(ConnectingJobs, {}));
    releaseAll(std::exchange(PendingJobs, {}));
    releaseAll(std::exchange(SentJobs, {}));
    releaseAll(std::exchange(DisconnectingJobs, {}));
    // Cleared before the scan jobs are released, so that no step still refers to one of them.
    scanSteps_.clear();
    releaseAll(std::exchange(ScanJobs, {}));
    releaseAll(std::exchange(InitiatingJobs, {}));
    for (IScanJobHandling* waiting : std::exchange(waitingScanJobs_, {}))
        waiting->ReleaseJob();
    // From here on a late abort finds neither a mark nor a pair and ends as an error trace in
    // HandleAbortFromQvm.
    FdtToQvmReferences.clear();
    QvmToFdtReferences.clear();
    expiredSent_.clear();
    abandonedInitiations_.clear();
    ownAborts_.clear();
}
