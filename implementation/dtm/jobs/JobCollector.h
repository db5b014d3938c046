#pragma once
// CJobCollector: the bookkeeper between the FDT-facing device jobs and the driver pipe. A device job
// hands itself to AddJobW; the collector has the job factory queue the driver command for it and
// files the job under the key the driver's answer will carry (user reference, connection reference
// or scan sequence number). The answer jobs call the Handle* operations, which deliver the answer to
// the waiting job. The collector also keeps the two lookup tables between FDT communication
// references and the driver's connection references, sends at most one read or write per connection
// reference at a time and runs only one scan-type job at a time, counts time-outs in ticks and
// releases everything at shutdown.
//
// Every operation runs on the job handler's worker thread (inside a job), so the collector has no
// lock. Every job it files holds one reference for the collector; each job leaves the collector
// through exactly one of its IAsyncResponse operations, which hands that reference back.
#include "implementation/dtm/jobs/IJobCollector.h"
#include "platform/com/BstrT.h"

#include <cstdint>
#include <deque>
#include <map>
#include <optional>
#include <set>

class IDTMNotification;
class IDTMStatus;
class IJobHandling;
class IQvmJobHandler;
class IScanJobHandling;
struct CallSite;

class CJobCollector : public IJobCollectorTimeout, public IJobCollector {
public:
    // The core and the container are kept for the jobs' sake and not used here.
    CJobCollector(IQvmJobHandler* jobHandler, IDTMNotification* core, IDTMStatus* container);
    // Frees the tables without answering or releasing their jobs (Shutdown does that).
    ~CJobCollector() override = default;
    CJobCollector(const CJobCollector&) = delete;
    CJobCollector& operator=(const CJobCollector&) = delete;

    // IJobCollector
    void AddJobW(IJobHandling* job) override;
    bool HasPendingJobs() override;
    // IJobCollectorTimeout
    void HandleTimeoutTick() override;

    // The driver's answers, each called by its answer job.
    void HandleC2InitiateCref(std::uint8_t ok, std::uint16_t userReference, std::uint16_t connectionReference);
    void HandleC2InititatePlus(std::uint16_t connectionReference);
    void HandleC2InititateMinus(std::uint16_t connectionReference);
    void HandleC2ReadReqPlus(std::uint16_t connectionReference, std::uint8_t slot, std::uint8_t index,
                             std::uint32_t length, _bstr_t& data);
    void HandleC2ReadReqMinus(std::uint16_t connectionReference);
    void HandleC2WriteReqPlus(std::uint16_t connectionReference, std::uint8_t slot, std::uint8_t index,
                              std::uint32_t length);
    void HandleC2WriteReqMinus(std::uint16_t connectionReference);
    // The scan answers. `stationAddress` is the address the driver's answer echoes (none when the
    // answer carries no readable one): an answer goes to the oldest scan command out of its kind and
    // for that station, and one that no scan step waits for (a late answer of an expired step) is
    // logged and dropped.
    void HandleGetLiveListResponse(_bstr_t& liveList, bool success);
    void HandleGetPrmScanResultsResponse(_bstr_t& result, bool success, std::optional<std::uint8_t> stationAddress);
    void HandleScanSlaveResponse(bool success, std::optional<std::uint8_t> stationAddress);
    // An abort of the connection: the answer to the collector's own "C2Abort" of a disconnect, or the
    // driver's abort of a connection.
    void HandleC2Abort(std::uint16_t connectionReference);

    // Gives every filed job its reference back without an answer and empties the lookup tables.
    void Shutdown();

private:
    using JobTable = std::map<std::uint16_t, IJobHandling*>;
    enum class Timed { Connecting, Sent, Disconnecting, Scan, Initiating };
    // The answer a scan command out waits for: its kind and the station it asked about.
    enum class ScanAnswer { LiveList, SlaveScan, ScanResult };
    struct ScanStep {
        ScanAnswer answer;
        std::uint8_t stationAddress;
    };

    void HandleAddConnectJob(IJobHandling* job);
    void HandleAddDisconnectJob(IJobHandling* job);
    void CheckIfJobIsAlreadySentOutForConnectionReference(IJobHandling* job);
    void HandleAddReadJob(IJobHandling* job);
    void HandleAddWriteJob(IJobHandling* job);
    void HandleAddDataExchangeJob(IJobHandling* job, bool write);
    void HandleAddScanJob(IJobHandling* job, std::int32_t type);
    void DispatchScanJob(IScanJobHandling* job, std::int32_t type);
    void FileScanJob(std::uint16_t sequence, IScanJobHandling* job, ScanAnswer answer, std::uint8_t stationAddress);
    void StartWaitingScanJobs();
    void HandleAddUnknownJob(IJobHandling* job);
    // The connect job waiting for "C2Initiate+/-" of the reference, out of its table (after the
    // entry trace); null, with the invalid-reference trace, when none waits.
    IJobHandling* TakeConnectingJob(std::uint16_t connectionReference, const CallSite& site);
    void SendNextPendingJob(std::uint16_t connectionReference);
    void HandleDataExchangeAnswer(std::uint16_t connectionReference, const CallSite& site, const char* erasedText,
                                  void (*deliver)(IJobHandling&, _bstr_t*), _bstr_t* data);
    void HandleScanAnswer(ScanAnswer answer, std::optional<std::uint8_t> stationAddress, const CallSite& site,
                          bool success, _bstr_t* data);
    // A job that cannot be filed is answered as refused, so its caller is never left waiting.
    void Refuse(IJobHandling* job, const CallSite& site, const char* reason, long level);

    // Time-outs, abort and shutdown.
    void HandleJobTimeouts(JobTable& table, Timed kind);
    void HandlePendingJobTimeouts();
    void Expire(Timed kind, std::uint16_t key, IJobHandling* job);
    void InformPendingOrSentJobsOfAbort(std::uint16_t connectionReference);
    void HandleAbortFromQvm(std::uint16_t connectionReference);
    void TerminateWaitingJobs();
    // Sends "C2Abort <cref>,0,0" for a connection no FDT job owns any more and absorbs its answer.
    void AbandonConnection(std::uint16_t connectionReference);
    void RemovePair(std::uint16_t connectionReference, const char* method);
    void AddPair(const _bstr_t& communicationReference, std::uint16_t connectionReference);
    std::uint16_t TakeUserReference();

    bool AnyTimedTableHoldsEntry() const;
    void StartTimerWhenTimed();
    void StopTimerWhenIdle();

    IQvmJobHandler* jobHandler_;
    IDTMNotification* core_;
    IDTMStatus* container_;

    std::multimap<std::uint16_t, IJobHandling*> PendingJobs;
    JobTable ConnectingJobs;
    JobTable SentJobs;
    JobTable DisconnectingJobs;
    JobTable InitiatingJobs;
    JobTable ScanJobs;
    std::map<std::uint16_t, _bstr_t> QvmToFdtReferences;
    std::map<_bstr_t, std::uint16_t> FdtToQvmReferences;
    std::uint16_t NextUserReference = 0;

    // Scan-type jobs waiting for the one running scan to finish (scan answers carry no key, only the
    // station they are about, so two scans at a time would take each other's answers).
    std::deque<IScanJobHandling*> waitingScanJobs_;
    // What each entry of ScanJobs (same key) waits for. An expired step's entry goes with it, so its
    // late answer finds no step of its kind and station and is dropped, never taken by the next step.
    std::map<std::uint16_t, ScanStep> scanSteps_;
    // Connection references whose sent read or write expired: they take no new command until the
    // late answer (discarded) or an abort arrives, so the late answer never reaches the next job.
    std::set<std::uint16_t> expiredSent_;
    // User references of connect jobs that expired before the driver named the connection.
    std::set<std::uint16_t> abandonedInitiations_;
    // Connections the collector aborted on its own; their abort answer is expected.
    std::set<std::uint16_t> ownAborts_;
};
