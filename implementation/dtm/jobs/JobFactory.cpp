// The job factory of the device job handler: one small job per pipe command and per driver answer.
// Commands the synchronous operations wait for go to the front of the worker queue (they run before
// everything already waiting), the long-running and scan commands to the back; the driver's answers
// for the DP-V1 traffic go through the answer lane, so they run in the order they arrived. While
// communication shuts down, the DP-V1 traffic (commands, answers and aborts) is not created at all.
#include "implementation/dtm/jobs/JobAbort.h"
#include "implementation/dtm/jobs/JobHandler.h"
#include "implementation/dtm/jobs/JobShutdown.h"
#include "implementation/dtm/jobs/JobTimeoutTick.h"
#include "implementation/dtm/jobs/JobsLog.h"
#include "implementation/dtm/jobs/JobsTexts.h"
#include "implementation/dtm/jobs/PipeJobs.h"
#include "implementation/dtmbaselibrary/CallGuard.h"

#include <string>

namespace Created = JobsTexts::Created;

namespace {

// Values for Make's stopsAtShutdown argument. KeepsRunning only means that Make does not look at
// the shutdown flag; the queue can still refuse the job.
constexpr bool StopsAtShutdown = true;
constexpr bool KeepsRunning = false;

// A job type fits Make only if its constructor takes the job environment and one target pointer.
// The job comes back with its creation reference unclaimed, so the caller must attach it.
template <class Job, class Target>
Job* NewJob(IJobEnvironment* environment, Target* target)
{
    return new Job(environment, target);
}

// Chosen when a factory method passes no values. The requires test lets job types without a
// parameterless Initialize compile too; they are simply left as constructed, so a job whose
// Initialize needs arguments must get them from its factory method.
template <class Job>
void Fill(Job& job)
{
    if constexpr (requires { job.Initialize(); })
        job.Initialize();
}

// Number, order and types of the values must fit the job's Initialize. Forwarding keeps a text
// that the factory method moved in an rvalue up to that call.
template <class Job, class... Values>
void Fill(Job& job, Values&&... values)
{
    job.Initialize(std::forward<Values>(values)...);
}

} // namespace

// Runs on the caller's thread and returns once the job is queued; the job itself runs later on the
// worker. The caller gets no result, so a job that was skipped, refused or failed to build looks
// the same to it as a queued one.
template <class Job, class Target, class... Values>
void CJobHandler::Make(const char* operation, const char* trace, Place place, bool stopsAtShutdown, Target* target,
                       Values&&... values)
{
    if (stopsAtShutdown && shutdownRequested_)
        return;
    const CallSite site = HANDLER_SITE(operation);
    RefPtr<Job> job;
    try {
        // attach takes over the creation reference without adding another. From here on an
        // exception in tracing, filling or queueing releases the job when the RefPtr goes out of
        // scope.
        job = RefPtr<Job>::attach(NewJob<Job>(this, target));
        // Null is passed by factory methods that write their own trace or want none.
        if (trace != nullptr)
            jobs_log::Log(LOG_LEVEL_TRACE, JobsTexts::HandlerComponent, site, trace);
        // Must be finished before the job is queued, because the worker may start it immediately.
        Fill(*job.get(), std::forward<Values>(values)...);
        // Queued, the job owns the reference it was created with and gives it back when it has run;
        // refused, it is released here.
        if (QueueJob(job.get(), place))
            job.detach();
    } catch (...) {
        LogCaughtException(GetTag(), site);
    }
}

// Front placement reverses jobs that are still waiting: with X in the queue, creating A and then B
// at the front gives the order B, A, X. A caller that needs A before B has to wait for A to finish
// first.
void CJobHandler::CreateJobGetQvmVersion()
{
    Make<CJobGetQvmVersion>("CJobHandler::CreateJobGetQvmVersion", Created::GetQvmVersion, Place::Front, KeepsRunning,
                            adapter_);
}

void CJobHandler::CreateJobSetClientRole()
{
    Make<CJobSetClientRole>("CJobHandler::CreateJobSetClientRole", Created::SetClientRole, Place::Front, KeepsRunning,
                            adapter_);
}

void CJobHandler::CreateJobGetInterfaceList()
{
    Make<CJobGetInterfaceList>("CJobHandler::CreateJobGetInterfaceList", Created::GetInterfaceList, Place::Front,
                               KeepsRunning, adapter_);
}

void CJobHandler::CreateJobSetInterface(_bstr_t interfaceName)
{
    Make<CJobSetInterface>("CJobHandler::CreateJobSetInterface", Created::SetInterface, Place::Front, KeepsRunning,
                           adapter_, std::move(interfaceName));
}

void CJobHandler::CreateJobGetPrmBusPrm(_bstr_t pathSuffix)
{
    Make<CJobGetPrmBusPrm>("CJobHandler::CreateJobGetPrmBusPrm", Created::GetPrmBusPrm, Place::Front, KeepsRunning,
                           adapter_, std::move(pathSuffix));
}

void CJobHandler::CreateJobGetPrmChkBusPrm(_bstr_t pathSuffix)
{
    Make<CJobGetPrmChkBusPrm>("CJobHandler::CreateJobGetPrmChkBusPrm", Created::GetPrmChkBusPrm, Place::Front,
                              KeepsRunning, adapter_, std::move(pathSuffix));
}

void CJobHandler::CreateJobGetPrmDefBusPrm(std::uint32_t baudRate, _bstr_t pathSuffix)
{
    Make<CJobGetPrmDefBusPrm>("CJobHandler::CreateJobGetPrmDefBusPrm", Created::GetPrmDefBusPrm, Place::Front,
                              KeepsRunning, adapter_, baudRate, std::move(pathSuffix));
}

// Both overloads fill the same job type with three values. This one passes the index and an empty
// name, so station 5 with index 2 becomes (5, 2, empty); the other passes index 0 and the name.
void CJobHandler::CreateJobGetPrmScanResults(std::uint32_t stationAddress, std::uint32_t entryIndex)
{
    Make<CJobGetPrmScanResults>("CJobHandler::CreateJobGetPrmScanResults", Created::GetPrmScanResults, Place::Front,
                                KeepsRunning, adapter_, stationAddress, entryIndex, _bstr_t());
}

void CJobHandler::CreateJobGetPrmScanResults(std::uint32_t stationAddress, _bstr_t entryName)
{
    Make<CJobGetPrmScanResults>("CJobHandler::CreateJobGetPrmScanResults", Created::GetPrmScanResults, Place::Front,
                                KeepsRunning, adapter_, stationAddress, std::uint32_t{0}, std::move(entryName));
}

void CJobHandler::CreateJobSetPrmBusPrm(_bstr_t parameterName, _bstr_t value)
{
    Make<CJobSetPrmBusPrm>("CJobHandler::CreateJobSetPrmBusPrm", Created::SetPrmBusPrm, Place::Front, KeepsRunning,
                           adapter_, std::move(parameterName), std::move(value));
}

void CJobHandler::CreateJobSetPrmChkBusPrm(_bstr_t parameterName, _bstr_t value)
{
    Make<CJobSetPrmChkBusPrm>("CJobHandler::CreateJobSetPrmChkBusPrm", Created::SetPrmChkBusPrm, Place::Front,
                              KeepsRunning, adapter_, std::move(parameterName), std::move(value));
}

// Placed at the back, it lets the commands already waiting go first, and front commands created
// while it waits overtake it as well.
void CJobHandler::CreateJobCheckBusParams()
{
    Make<CJobCheckBusParams>("CJobHandler::CreateJobCheckBusParams", Created::CheckBusParams, Place::Back,
                             KeepsRunning, adapter_);
}

void CJobHandler::CreateJobAutoDetectBusPrms()
{
    Make<CJobAutoDetectBusPrms>("CJobHandler::CreateJobAutoDetectBusPrms", Created::AutoDetectBusPrms, Place::Back,
                                KeepsRunning, adapter_);
}

// Uses the back like CreateJobAutoDetectBusPrms, so the two keep the order of their calls. From
// the front this job would overtake a detection that is still waiting and run before it.
void CJobHandler::CreateJobAbortAutoDetectBusPrms()
{
    Make<CJobAbortAutoDetectBusPrms>("CJobHandler::CreateJobAbortAutoDetectBusPrms", Created::AbortAutoDetectBusPrms,
                                     Place::Back, KeepsRunning, adapter_);
}

void CJobHandler::CreateJobShowForm(_bstr_t formName)
{
    Make<CJobShowForm>("CJobHandler::CreateJobShowForm", Created::ShowForm, Place::Front, KeepsRunning, adapter_,
                       std::move(formName));
}

void CJobHandler::CreateJobConnect()
{
    Make<CJobQvmConnect>("CJobHandler::CreateJobConnect", Created::Connect, Place::Front, KeepsRunning, adapter_);
}

// Goes to the back, unlike CreateJobConnect, so commands already waiting run before the
// disconnect. It is also accepted after a shutdown request and then stands behind a shutdown job
// that is still queued.
void CJobHandler::CreateJobDisconnect()
{
    Make<CJobQvmDisconnect>("CJobHandler::CreateJobDisconnect", Created::Disconnect, Place::Back, KeepsRunning,
                            adapter_);
}

// Commands are built on the adapter and the driver's answers on the collector. This command goes
// out from the front of the queue; its outcome comes back separately through the Cref, Plus and
// Minus methods below.
void CJobHandler::CreateJobC2Initiate(std::uint16_t userReference, std::uint8_t stationAddress, _bstr_t extra)
{
    Make<CJobC2Initiate>("CJobHandler::CreateJobC2Initiate", Created::C2Initiate, Place::Front, StopsAtShutdown,
                         adapter_, userReference, stationAddress, std::move(extra));
}

// This answer brings the user reference and the connection reference together; Plus and Minus
// carry the connection reference alone. After Cref(true, 7, 3) a Plus(3) can be traced back to
// user reference 7, which is why the lane must keep the order of arrival.
void CJobHandler::CreateJobC2InitiateCref(bool ok, std::uint16_t userReference, std::uint16_t connectionReference)
{
    Make<CJobC2InitiateCref>("CJobHandler::CreateJobC2InitiateCref", Created::C2InitiateCref, Place::AnswerLane,
                             StopsAtShutdown, &collector_, static_cast<std::uint8_t>(ok ? 1 : 0), userReference,
                             connectionReference);
}

void CJobHandler::CreateJobC2InitiatePlus(std::uint16_t connectionReference)
{
    Make<CJobC2InitiatePlus>("CJobHandler::CreateJobC2InitiatePlus", Created::C2InitiatePlus, Place::AnswerLane,
                             StopsAtShutdown, &collector_, connectionReference);
}

void CJobHandler::CreateJobC2InitiateMinus(std::uint16_t connectionReference)
{
    Make<CJobC2InitiateMinus>("CJobHandler::CreateJobC2InitiateMinus", Created::C2InitiateMinus, Place::AnswerLane,
                              StopsAtShutdown, &collector_, connectionReference);
}

// Returns without a result: the data or the refusal arrives later through CreateJobC2ReadReqPlus
// or CreateJobC2ReadReqMinus.
void CJobHandler::CreateJobC2ReadRequest(std::uint16_t connectionReference, std::uint8_t slot, std::uint8_t index,
                                         std::uint32_t length)
{
    Make<CJobC2ReadReq>("CJobHandler::CreateJobC2ReadRequest", Created::C2ReadRequest, Place::Front, StopsAtShutdown,
                        adapter_, connectionReference, slot, index, length);
}

void CJobHandler::CreateJobC2ReadReqPlus(std::uint16_t connectionReference, std::uint8_t slot, std::uint8_t index,
                                         std::uint32_t length, _bstr_t data)
{
    Make<CJobC2ReadReqPlus>("CJobHandler::CreateJobC2ReadReqPlus", Created::C2ReadReqPlus, Place::AnswerLane,
                            StopsAtShutdown, &collector_, connectionReference, slot, index, length, std::move(data));
}

// Carries no slot or index, so the connection reference is all the collector gets for finding the
// request that failed.
void CJobHandler::CreateJobC2ReadReqMinus(std::uint16_t connectionReference)
{
    Make<CJobC2ReadReqMinus>("CJobHandler::CreateJobC2ReadReqMinus", Created::C2ReadReqMinus, Place::AnswerLane,
                             StopsAtShutdown, &collector_, connectionReference);
}

// Length and data are passed on as separate values and unchanged, so the caller must supply a pair
// that fits together.
void CJobHandler::CreateJobC2WriteRequest(std::uint16_t connectionReference, std::uint8_t slot, std::uint8_t index,
                                          std::uint32_t length, _bstr_t data)
{
    Make<CJobC2WriteReq>("CJobHandler::CreateJobC2WriteRequest", Created::C2WriteRequest, Place::Front,
                         StopsAtShutdown, adapter_, connectionReference, slot, index, length, std::move(data));
}

void CJobHandler::CreateJobC2WriteReqPlus(std::uint16_t connectionReference, std::uint8_t slot, std::uint8_t index,
                                          std::uint32_t length)
{
    Make<CJobC2WriteReqPlus>("CJobHandler::CreateJobC2WriteReqPlus", Created::C2WriteReqPlus, Place::AnswerLane,
                             StopsAtShutdown, &collector_, connectionReference, slot, index, length);
}

void CJobHandler::CreateJobC2WriteReqMinus(std::uint16_t connectionReference)
{
    Make<CJobC2WriteReqMinus>("CJobHandler::CreateJobC2WriteReqMinus", Created::C2WriteReqMinus, Place::AnswerLane,
                              StopsAtShutdown, &collector_, connectionReference);
}

// Repeats Make's steps by hand, because CJobAbort has no target and receives its reference through
// SetCommunicationReference instead of Initialize. A change to the shutdown check or the reference
// handling in Make has to be carried over here.
void CJobHandler::CreateJobAbort(_bstr_t communicationReference)
{
    if (shutdownRequested_)
        return;
    const CallSite site = HANDLER_SITE("CJobHandler::CreateJobAbort");
    RefPtr<CJobAbort> job;
    try {
        job = RefPtr<CJobAbort>::attach(new CJobAbort(this));
        jobs_log::Log(LOG_LEVEL_TRACE, JobsTexts::HandlerComponent, site, Created::Abort);
        job->SetCommunicationReference(communicationReference);
        // On acceptance the creation reference passes to the queued job; without detach the RefPtr
        // would release it a second time. A refused job stays attached and is released on return.
        if (QueueJob(job.get(), Place::Front))
            job.detach();
    } catch (...) {
        LogCaughtException(GetTag(), site);
    }
}

// Takes the numeric connection reference, where CreateJobAbort takes a communication reference as
// text. From the front it overtakes reads and writes still waiting, so a queued read on connection
// 3 runs after an abort of 3.
void CJobHandler::CreateJobC2Abort(std::uint16_t connectionReference, std::uint8_t abortByte1, std::uint8_t abortByte2)
{
    Make<CJobC2Abort>("CJobHandler::CreateJobC2Abort", Created::C2Abort, Place::Front, StopsAtShutdown, adapter_,
                      connectionReference, abortByte1, abortByte2);
}

void CJobHandler::CreateJobC2AbortResponse(std::uint16_t connectionReference)
{
    // Checked here as well as in Make, because the trace below is written first and would
    // otherwise report a job that is then not created.
    if (shutdownRequested_)
        return;
    jobs_log::Log(LOG_LEVEL_TRACE, JobsTexts::HandlerComponent,
                  HANDLER_SITE("CJobHandler::CreateJobC2AbortResponse"),
                  _bstr_t(JobsTexts::AbortResponseCreated) + std::to_string(connectionReference).c_str() + ".");
    // The null trace keeps Make from adding a second creation message to the one above, which
    // already names the connection reference.
    Make<CJobC2AbortResponse>("CJobHandler::CreateJobC2AbortResponse", nullptr, Place::AnswerLane, StopsAtShutdown,
                              &collector_, connectionReference);
}

void CJobHandler::CreateJobGetLiveList()
{
    Make<CJobGetLiveList>("CJobHandler::CreateJobGetLiveList", Created::GetLiveList, Place::Back, KeepsRunning,
                          adapter_);
}

// Scan answers use the back, not the answer lane: they stay in order among themselves but wait
// behind everything queued, and a DP-V1 answer arriving later still runs before them.
void CJobHandler::CreateJobGetLiveListResponse(_bstr_t answer, bool hasData)
{
    Make<CJobGetLiveListResponse>("CJobHandler::CreateJobGetLiveListResponse", Created::GetLiveListResponse,
                                  Place::Back, KeepsRunning, &collector_, std::move(answer), hasData);
}

void CJobHandler::CreateJobScanSlave(std::uint32_t stationAddress, std::uint8_t mode)
{
    Make<CJobScanSlave>("CJobHandler::CreateJobScanSlave", Created::ScanSlave, Place::Back, KeepsRunning, adapter_,
                        stationAddress, mode);
}

// An absent station address is passed on as it is, so the job has to cope with an answer that
// names no station.
void CJobHandler::CreateJobScanSlaveResponse(bool hasData, std::optional<std::uint8_t> stationAddress)
{
    Make<CJobScanSlaveResponse>("CJobHandler::CreateJobScanSlaveResponse", Created::ScanSlaveResponse, Place::Back,
                                KeepsRunning, &collector_, hasData, stationAddress);
}

void CJobHandler::CreateJobSetSlaveAddress(std::uint32_t oldAddress, std::uint32_t newAddress, std::uint8_t lockType)
{
    // The lock type is widened to 32 bits like the two addresses; the braces would reject a
    // narrowing conversion at compile time.
    Make<CJobSetSlaveAddress>("CJobHandler::CreateJobSetSlaveAddress", Created::SetSlaveAddress, Place::Back,
                              KeepsRunning, adapter_, oldAddress, newAddress, std::uint32_t{lockType});
}

void CJobHandler::CreateJobGetPrmScanResultsResponse(_bstr_t entry, bool hasData,
                                                     std::optional<std::uint8_t> stationAddress)
{
    Make<CJobGetPrmScanResultsResponse>("CJobHandler::CreateJobGetPrmScanResultsResponse",
                                        Created::GetPrmScanResultsResponse, Place::Back, KeepsRunning, &collector_,
                                        std::move(entry), hasData, stationAddress);
}

void CJobHandler::CreateJobTimeoutTick()
{
    // A tick may still arrive while the timer is being stopped. Without a running worker nothing
    // would drain the queue, and at one tick per 100 ms ten jobs would pile up each second.
    if (!timer_.IsRunning() || !IsWorkerThreadRunning())
        return;
    // From the back, a tick lets driver answers that are already queued run first, so a job whose
    // answer has arrived in the meantime is not timed out ahead of it. The cast gives the job only
    // the collector's time-out interface.
    Make<CJobTimeoutTick>("CJobHandler::CreateJobTimeoutTick", JobsTexts::TimeoutTickCreated, Place::Back,
                          KeepsRunning, static_cast<IJobCollectorTimeout*>(&collector_));
}

// Does not set the flag itself. Shutdown calls this first and sets the flag afterwards; in the
// opposite order the check would return and no shutdown job would be queued. ResetShutdownFlag
// makes a new one possible.
void CJobHandler::CreateShutdownJob()
{
    if (shutdownRequested_)
        return;
    // The back lets jobs queued earlier finish first, but front commands marked KeepsRunning that
    // are created later can still overtake the shutdown job.
    Make<CJobShutdown>("CJobHandler::CreateShutdownJob", nullptr, Place::Back, KeepsRunning, &collector_);
}
