/*
 * Keeps the wording of the device jobs' log and error messages apart from the code that uses it,
 * as narrow compile-time arrays beside one UTF-16 protocol id. Being inline, each array is a
 * single object however many sources include the header. Many texts are complete messages; others
 * end in a space or an open quote and leave room for a value, and one is a printf-style format.
 * Those endings and placeholders are part of the contract with the callers, so they have to
 * survive a change of wording.
 */
#pragma once
// Texts of the device job processing: component names, source-file names of the locations, trace
// and error messages, and the protocol id of the connections this DTM serves.
namespace JobsTexts {

// The PROFIBUS DP-V1 protocol; compared exactly, letter case included.
inline constexpr char16_t ProfibusDpV1ProtocolId[] = u"036D1499-387B-11D4-86E1-00E0987270B9";

// ---- Job handler (component "JobHandler", file JobHandler).
inline constexpr char HandlerComponent[] = "JobHandler";
// HANDLER_SITE puts this name into the locations it makes. It stands for the source file, although
// the component text above reads the same.
inline constexpr char HandlerFile[] = "JobHandler";
// Begin and End texts come in pairs for EnqueueJob, ExecuteJob and CompleteJob. The method name is
// written out, so renaming a method means editing both.
inline constexpr char EnqueueBegin[] = "CJobHandler::EnqueueJob - Begin";
inline constexpr char EnqueueEnd[] = "CJobHandler::EnqueueJob - End";
// This text and the next exclude each other: here both queues run, there at least one is
// suspended, without saying which.
inline constexpr char QueuesRunning[] = "Neither worker queue nor send queue are suspended.";
inline constexpr char QueuesSuspended[] = "Either worker queue or send queue is suspended.";
inline constexpr char ExecuteBegin[] = "CJobHandler::ExecuteJob - Begin";
inline constexpr char ExecuteEnd[] = "CJobHandler::ExecuteJob - End";
inline constexpr char CompleteBegin[] = "CJobHandler::CompleteJob - Begin";
inline constexpr char CompleteEnd[] = "CJobHandler::CompleteJob - End";
// No method is named here, unlike in the Begin and End texts, so the location logged beside it has
// to tell where the null job turned up.
inline constexpr char JobIsNull[] = "Job is NULL";
inline constexpr char InvalidRequest[] = "Error_Invalid_Request";
inline constexpr char WrongProtocol[] = "Error_Detail_Ext_WrongProtocol";
// The class name stands without its leading C, while the two data exchange texts keep theirs; a
// trace search for "CJob" misses this line.
inline constexpr char LiveListCreated[] = "JobScanLiveList is created.";
inline constexpr char DataExchangeCreated[] = "CJobDataExchange is created.";
inline constexpr char DataExchangeInitialized[] = "CJobDataExchange is initialized.";
inline constexpr char TimeoutTickCreated[] = "JobTimeoutTick is created.";
// Ends in a space because the connection reference follows: with reference 12 the line closes with
// "connection reference 12".
inline constexpr char AbortResponseCreated[] = "JobC2AbortResponse is created for connection reference ";


// ---- The factory's traces, one per operation (the connect and initiate jobs keep their old names).
namespace Created {
// These texts give the job's name without the leading C, so CJobGetQvmVersion appears as
// JobGetQvmVersion.
inline constexpr char GetQvmVersion[] = "JobGetQvmVersion is created.";
inline constexpr char SetClientRole[] = "JobSetClientRole is created.";
inline constexpr char GetInterfaceList[] = "JobGetInterfaceList is created.";
inline constexpr char SetInterface[] = "JobSetInterface is created.";
inline constexpr char GetPrmBusPrm[] = "JobGetPrmBusPrm is created.";
inline constexpr char GetPrmChkBusPrm[] = "JobGetPrmChkBusPrm is created.";
inline constexpr char GetPrmDefBusPrm[] = "JobGetPrmDefBusPrm is created.";
inline constexpr char GetPrmScanResults[] = "JobGetPrmScanResults is created.";
inline constexpr char SetPrmBusPrm[] = "JobSetPrmBusPrm is created.";
inline constexpr char SetPrmChkBusPrm[] = "JobSetPrmChkBusPrm is created.";
inline constexpr char CheckBusParams[] = "JobCheckBusParams is created.";
inline constexpr char AutoDetectBusPrms[] = "JobAutoDetectBusPrms is created.";
inline constexpr char AbortAutoDetectBusPrms[] = "JobAbortAutoDetectBusPrms is created.";
inline constexpr char ShowForm[] = "JobShowForm is created.";
// The pipe job's class is CJobQvmConnect. Without the "Qvm" the line is easily taken for the
// device job CJobConnect, which the collector files.
inline constexpr char Connect[] = "JobConnect is created.";
inline constexpr char Disconnect[] = "JobDisconnect is created.";
// The command job is CJobC2Initiate, yet the text says JobInitialize; searching a trace for
// JobC2Initiate finds only the three answer jobs below.
inline constexpr char C2Initiate[] = "JobInitialize is created.";
// The Cref answer carries three numbers to the collector, the Plus and Minus answers one each.
inline constexpr char C2InitiateCref[] = "JobC2InitiateCref is created.";
inline constexpr char C2InitiatePlus[] = "JobC2InitiatePlus is created.";
inline constexpr char C2InitiateMinus[] = "JobC2InitiateMinus is created.";
// "Request" marks the command, "ReqPlus" and "ReqMinus" its two answers. The read and write
// command jobs also log a creation line of their own, from their constructors.
inline constexpr char C2ReadRequest[] = "JobC2ReadRequest is created.";
inline constexpr char C2ReadReqPlus[] = "JobC2ReadReqPlus is created.";
inline constexpr char C2ReadReqMinus[] = "JobC2ReadReqMinus is created.";
inline constexpr char C2WriteRequest[] = "JobC2WriteRequest is created.";
inline constexpr char C2WriteReqPlus[] = "JobC2WriteReqPlus is created.";
inline constexpr char C2WriteReqMinus[] = "JobC2WriteReqMinus is created.";
// Not the same job as the next one: CJobAbort has its own creation and deletion texts further
// down, while CJobC2Abort is the pipe command.
inline constexpr char Abort[] = "JobAbort is created.";
inline constexpr char C2Abort[] = "JobC2Abort is created.";
inline constexpr char GetLiveList[] = "JobGetLiveList is created.";
inline constexpr char GetLiveListResponse[] = "JobGetLiveListResponse is created.";
inline constexpr char ScanSlave[] = "JobScanSlave is created.";
inline constexpr char ScanSlaveResponse[] = "JobScanSlaveResponse is created.";
inline constexpr char SetSlaveAddress[] = "JobSetSlaveAddress is created.";
inline constexpr char GetPrmScanResultsResponse[] = "JobGetPrmScanResultsResponse is created.";
} // namespace Created

// ---- Time-out tick timer (component "CTimeoutTickTimer", file TimeoutTickTimer).
inline constexpr char TimerComponent[] = "CTimeoutTickTimer";
// The file name lacks the leading C that the component name has, so the two cannot stand in for
// each other.
inline constexpr char TimerFile[] = "TimeoutTickTimer";
inline constexpr char TimerStartBegin[] = "CTimeoutTickTimer::Start - Begin";
inline constexpr char TimerStartEnd[] = "CTimeoutTickTimer::Start - End";
inline constexpr char TimerStopBegin[] = "CTimeoutTickTimer::Stop - Begin";
inline constexpr char TimerStopEnd[] = "CTimeoutTickTimer::Stop - End";
// IsRunning has one text per result, so the trace line itself shows the value.
inline constexpr char TimerIsRunningTrue[] = "CTimeoutTickTimer::IsRunning - True";
inline constexpr char TimerIsRunningFalse[] = "CTimeoutTickTimer::IsRunning - False";
// The loop says Enter and Leave where Start and Stop say Begin and End; a trace filter on "Begin"
// passes it over.
inline constexpr char TimerLoopEnter[] = "CTimeoutTickTimer::ReadLoop - Enter";
inline constexpr char TimerLoopLeave[] = "CTimeoutTickTimer::ReadLoop - Leave";

// ---- Abort, shutdown and time-out tick jobs.
inline constexpr char CollectorWasNull[] = "Job collector was NULL!";
// CJobTimeoutTick::Run logs this at trace level for each tick, ahead of the collector call.
inline constexpr char TickCallingCollector[] = "Calling Jobcollector to handle timeout ticks.";
// Handed to the guard around the tick, as the next text is to the guard around the shutdown.
inline constexpr char TickFailed[] = "An exception happened when delivering the timer tick to the JobCollector!";
inline constexpr char ShutdownFailed[] = "An exception happened when shutting down the JobCollector!";
inline constexpr char AbortJobCreated[] = "--> Created CJobAbort";
inline constexpr char AbortJobDeleted[] = "--> Deleted CJobAbort";

// ---- Pipe command jobs that log.
inline constexpr char ReadReqCreated[] = "Created CJobC2ReadReq";
// Reaches the log through ReadReqTexts, before the job stores its values. The write job's
// counterpart has no "- Begin".
inline constexpr char ReadReqInitialize[] = "Initialize - Begin";
// Not one of the texts in ReadReqTexts: SendC2ReadReq logs it directly when the worker runs the
// job.
inline constexpr char ReadReqExecute[] = "Execute - Begin";
inline constexpr char ReadReqDeleted[] = "Deleted CJobC2ReadReq";
inline constexpr char WriteReqCreated[] = "Created CJobC2WriteReq";
inline constexpr char WriteReqInitialize[] = "Initialize";
inline constexpr char WriteReqExecute[] = "Execute";
inline constexpr char WriteReqDeleted[] = "Deleted CJobC2WriteReq";

// ---- Job collector (communication channel; category "JobCollector" unless "CJobCollector").
inline constexpr char CollectorFile[] = "JobCollector";
// Same wording as the file name above but a different role: this one is a log category. The class
// category below differs from it only by the leading C.
inline constexpr char CollectorCategory[] = "JobCollector";
inline constexpr char CollectorClassCategory[] = "CJobCollector";
inline constexpr char JobToAddWasNull[] = "Job to add was NULL.";
inline constexpr char AddingJob[] = "Adding job to queue.";
inline constexpr char TriggerTimer[] = "Trigger timeout timer to start.";
inline constexpr char UnknownJob[] = "Unknown job was added.";
inline constexpr char NotAConnectJob[] = "Added job should have been a CJobConnect, but it was not castable to it!";
inline constexpr char NotADisconnectJob[] =
    "Added job should have been a CJobDisconnect, but it was not castable to it!";
// Spelled "cast-able" here and "castable" in the two texts above, so a log search for one spelling
// misses the other.
inline constexpr char NotADataExchangeJob[] =
    "Added job should have been a CJobDataExchange, but it was not cast-able to it!";
inline constexpr char NoQvmReference[] =
    "No QVM connection reference found for handed over FDT communication reference.";
inline constexpr char NoQvmReferenceInLookup[] =
    "Connection reference for given job cannot be detected in QVM's lookup table!";
inline constexpr char InvalidReference[] = "Invalid connection reference received!";
// Opens a quote that ReferenceClose ends: reference 12 gives "Added sent read job with connection
// reference '12'...". The same holds for the other texts down to TryFindingSent.
inline constexpr char AddedSentRead[] = "Added sent read job with connection reference '";
inline constexpr char AddedSentWrite[] = "Added sent write job with connection reference '";
inline constexpr char ErasedSentRead[] = "Erased sent read job with connection reference '";
inline constexpr char ErasedSentWrite[] = "Erased sent write job with connection reference '";
inline constexpr char ErasedSent[] = "Erased sent job with connection reference '";
inline constexpr char TryFindingSent[] = "Try finding sent job with connection reference '";
inline constexpr char ReferenceClose[] = "'...";
inline constexpr char SentJobsSize[] = "Size of list with sent jobs: ";
// The placeholders ask for an int and then a narrow string; changing their order or number
// requires the same change in the arguments.
inline constexpr char RemovingReference[] = "==> Removing connection reference for ID: %d (%s)";
inline constexpr char ItemNotFound[] = "Item to erase not found within the map, even though it previously existed!";
// There is one lookup table per direction, and this text and the next tell which of them lacked
// the entry.
inline constexpr char NotInFdtToQvm[] = "Connection reference not found within FDT to QVM lookup table!";
inline constexpr char NotInQvmToFdt[] = "Connection reference not found within QVM to FDT lookup table!";
inline constexpr char AbortForInvalid[] = "Abort for an invalid connection reference received!";
inline constexpr char ShutdownCollector[] = "Shutdown JobCollector.";
inline constexpr char TerminatingJobs[] = "Terminating waiting jobs.";
// Our own: the answers no waiting job may receive, the refusals of jobs that could not be filed.
inline constexpr char LateAnswerDiscarded[] =
    "Late answer for an expired job discarded; the connection reference takes commands again.";
// An expired scan step has already been treated as refused and the scan has moved on, so its
// answer must not be taken for that of the current step.
inline constexpr char ScanAnswerDiscarded[] =
    "Scan answer discarded: no scan step waits for it (the late answer of an expired step).";
// Goes with AbandonedConnection below, which reports the abort that this answer belongs to.
inline constexpr char OwnAbortAnswered[] = "Answer to an abort of an abandoned connection received.";
inline constexpr char AbandonedConnection[] = "Connection of an expired connect job is aborted.";
inline constexpr char KeyInUse[] = "A job is already filed under this key; the new job is refused.";
// A second scan is held back until the first is done, whereas a job whose key is in use is
// refused.
inline constexpr char ScanWaits[] = "Another scan runs; the scan job waits for its turn.";

} // namespace JobsTexts
