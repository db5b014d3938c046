/*
 * Drives a bus scan as a state machine in which one command is out at a time. DoExecute prepares
 * the tables and hands the job to the collector; each answer callback then stores what was read,
 * picks the next phase or station and hands the job on again. The phase, the current address and
 * the station flag carry the state between callbacks, and the values gather per address until the
 * range is done and the result document is built from them. The chain reference is taken once at
 * the start and given back on each path that ends the scan.
 */
#include "implementation/dtm/jobs/JobScan.h"

#include "implementation/dtm/adapter/QVMAdapter.h"
#include "implementation/dtm/jobs/FdtJobSupport.h"
#include "implementation/dtm/jobs/FdtJobTexts.h"
#include "implementation/dtm/jobs/IJobCollector.h"
#include "implementation/dtm/typelib/StationAddresses.h"
#include "implementation/dtmbaselibrary/BaseException.h"
#include "implementation/dtmbaselibrary/FrameworkErrors.h"
#include "implementation/dtmbaselibrary/IDTMNotification.h"
#include "implementation/dtmbaselibrary/StringUtilities.h"
#include "implementation/dtmbaselibrary/communication/IJobEnvironment.h"
#include "implementation/dtmbaselibrary/documents/Profibus/DPV1XMLBuilder.h"

#include <algorithm>

namespace {

// What the driver refuses for a step: the station is absent or dropped, the value stays empty, or
// the scan fails.
enum class OnRefusal { Drop, Empty, Fail };

// One identification step: the phase, the value it reads, the next phase, how the value is taken
// out of the answer, and what a refusal means.
struct Step {
    std::int32_t phase;
    CJobScan::Ident ident;
    std::int32_t next;
    bool trim;
    bool unquote;
    OnRefusal refused;
};

constexpr std::int32_t PhaseTag = 4;

// The walk starts at the first row and then follows `next`: 3, 12, 7, 8, 10, 5, 6, 11, 9, 4. A new
// row must be linked in through the `next` of its predecessor. The ident number comes first so
// that a station without one is dropped before other values are asked for.
constexpr std::array<Step, 10> Steps = {{
    {3, CJobScan::IdentNumber, 12, false, true, OnRefusal::Drop},
    {12, CJobScan::ProfilePa, 7, true, true, OnRefusal::Empty},
    {7, CJobScan::SoftwareRevision, 8, false, false, OnRefusal::Fail},
    {8, CJobScan::HardwareRevision, 10, false, false, OnRefusal::Fail},
    {10, CJobScan::ProfileRevisionPa, 5, true, true, OnRefusal::Empty},
    {5, CJobScan::Manufacturer, 6, false, true, OnRefusal::Fail},
    {6, CJobScan::DeviceId, 11, false, false, OnRefusal::Fail},
    {11, CJobScan::ProfileSpecificTypePa, 9, true, true, OnRefusal::Empty},
    {9, CJobScan::SerialNumber, PhaseTag, false, false, OnRefusal::Empty},
    {PhaseTag, CJobScan::Tag, scan_phase::SlaveScan, true, false, OnRefusal::Fail},
}};

const Step* FindStep(std::int32_t phase)
{
    for (const Step& step : Steps) {
        if (step.phase == phase)
            return &step;
    }
    return nullptr;
}

// The value of an answer "<name>,<value>"; a text without a comma is the value as a whole.
_bstr_t ValueOf(const _bstr_t& answer, const Step& step)
{
    // Only the first comma separates, so later commas stay in the value. "X,2093" gives "2093",
    // and "," gives an empty value, which Refused relies on.
    const auto named = fdt_jobs::SplitAtFirstComma(answer.view());
    _bstr_t value(named ? named->value : answer.view());
    // Trimming comes before the quotes are removed, so that padding outside the quotes does not
    // hide them.
    if (step.trim)
        value = CStringUtilities::TrimRight(CStringUtilities::TrimLeft(value));
    if (step.unquote)
        value = CQVMAdapter::RemoveQuotes(value);
    // What the result documents carry is what a user reads: without the driver's quotes and padding.
    return CQVMAdapter::PlainValue(value);
}

} // namespace

CJobScan::CJobScan(IJobEnvironment* environment, IDTMNotification* core, CQVMAdapter* adapter,
                   IJobCollector* collector, std::int32_t tickLimit)
    : CJobScanBase(environment, core), adapter_(adapter), collector_(collector), tickLimit_(tickLimit)
{
}

void CJobScan::Initialize(const _bstr_t& invokeId, const _bstr_t& scanRequest, std::uint32_t rangeBegin,
                          std::uint32_t rangeEnd)
{
    constexpr auto ScanAddressLimit = static_cast<std::uint32_t>(osmarel::g_highestScanAddress);
    // Both ends are checked because they index the station flags and are narrowed to one byte. A
    // begin above the end, such as 10 to 5, passes and makes an empty range.
    if (rangeEnd > ScanAddressLimit || rangeBegin > ScanAddressLimit) {
        throw CBaseException(DTM_LOCATION_IN("CJobScan::Initialize", FdtJobTexts::ScanFile),
                             FrameworkError::InvalidFunctionArgument, _bstr_t(FdtJobTexts::ScanRangeRefused));
    }
    rangeBegin_ = rangeBegin;
    rangeEnd_ = rangeEnd;
    InitializeBase(invokeId, scanRequest, true);
}

void CJobScan::Trace(const char* method, const _bstr_t& message)
{
    fdt_jobs::Trace(LOG_KIND_DEFAULT, LOG_LEVEL_TRACE, FdtJobTexts::ScanCategory, FdtJobTexts::ScanFile, method,
                    message);
}

void CJobScan::ReportProgress(const char* title, std::int32_t percent, bool show)
{
    if (IDTMNotification* core = GetNotification())
        core->SignalProgress(_bstr_t(title), static_cast<std::uint16_t>(percent), show);
}

void CJobScan::ReportScanning(std::int32_t steps)
{
    // Never above 100, and 100 only once.
    const std::int32_t percent = std::min<std::int32_t>(100, steps * 100 / progressSteps_);
    if (percent == 100 && reportedPercent_ == 100)
        return;
    // Left out while a connection's job waits: only the final report is sure to arrive.
    if (!collector_->HasPendingJobs()) {
        ReportProgress(FdtJobTexts::ScanningDevices, percent, true);
        // Set only when the report really went out, so a 100 that was held back does not block a
        // later one.
        reportedPercent_ = percent;
    }
}

// Phase and current address must be set before this call, as they are what GetPhase and
// GetCurrentAddress report for the command.
void CJobScan::HandOn()
{
    collector_->AddJobW(this);
}

void CJobScan::ReleaseChain()
{
    chainReference_.GiveBack(*this);
}

void CJobScan::DoExecute()
{
    elapsedTicks_ = 0;
    CreateEmptyScanResult();
    // A walk starts only from the Finished phase; in any other, the station tables, the index and
    // the chain reference stay untouched.
    if (phase_ != scan_phase::Finished)
        return;
    phase_ = scan_phase::SlaveScan;
    addresses_.clear();
    for (std::uint32_t address = rangeBegin_; address <= rangeEnd_; ++address) {
        // Each station counts as present until Refused clears its flag. The blank values give
        // every address an entry, and the document builders skip those whose ident number stayed
        // empty.
        stationFlags_[address] = 1;
        for (auto& values : ident_)
            values[static_cast<std::uint8_t>(address)] = _bstr_t();
        addresses_.push_back(static_cast<std::uint8_t>(address));
    }
    currentIndex_ = 0;
    addressCount_ = static_cast<std::uint16_t>(addresses_.size());
    progressSteps_ = static_cast<std::uint16_t>(addressCount_ + 2);
    reportedPercent_ = -1;
    // An empty range has nothing to scan: its one report is the 100 at its end.
    if (!addresses_.empty())
        ReportScanning(1);
    // Taken before the first step, since Answering ends a failed scan only while this reference is
    // held.
    chainReference_.Take(*this);
    if (addresses_.empty()) {
        // An empty range: nothing to ask the driver, the empty result is the answer.
        Answering("CJobScan::ExecutionSuccessful", [&] { NextStation(); });
        return;
    }
    currentAddress_ = addresses_.front();
    HandOn();
}

template <class Work>
void CJobScan::Answering(const char* method, Work&& work)
{
    try {
        work();
    } catch (...) {
        Trace(method, _bstr_t(FdtJobTexts::ScanAnswerFailed));
        // Without the reference the scan has already ended, and a second result must not go out.
        if (chainReference_.IsHeld())
            Fail(FdtJobTexts::CommunicationUnknownError, FdtJobTexts::CommunicationUnknownError, method);
    }
}

void CJobScan::ExecutionSuccessful()
{
    Answering("CJobScan::ExecutionSuccessful", [&] { SucceedWithoutData(); });
}

void CJobScan::SucceedWithoutData()
{
    // Each answer restarts the count, so the tick limit applies to a single step and not to the
    // whole scan.
    elapsedTicks_ = 0;
    // Cancelling takes effect when an answer arrives, and the caller is posted no result.
    if (IsCancelled()) {
        Trace("CJobScan::ExecutionSuccessful", _bstr_t(FdtJobTexts::ScanningCanceled));
        ReportProgress(FdtJobTexts::ScanCanceled, 100, false);
        ReleaseChain();
        return;
    }
    if (phase_ == scan_phase::SlaveScan) {
        // A flag of 0 means that Refused came through here for an absent station, which is passed
        // over.
        if (stationFlags_[currentAddress_] == 1) {
            phase_ = Steps.front().phase;
            HandOn();
        } else {
            NextStation();
        }
    } else if (phase_ == scan_phase::Finished) {
        Finish();
    } else {
        ReleaseChain();
    }
}

void CJobScan::NextStation()
{
    ++currentIndex_;
    ReportScanning(currentIndex_ + 1);
    if (currentIndex_ >= addressCount_) {
        phase_ = scan_phase::Finished;
        BuildResult();
        ReportScanning(currentIndex_ + 2);
        // Going through the common path checks for cancelling once more before Finish posts the
        // result.
        SucceedWithoutData();
        return;
    }
    phase_ = scan_phase::SlaveScan;
    currentAddress_ = addresses_[currentIndex_];
    HandOn();
}

void CJobScan::BuildResult()
{
    // Must be the same test as in CreateEmptyScanResult, because each builder looks for its node
    // in the empty document made there. The result text is replaced only after the whole loop, so
    // an ident number such as 70000, which raises, leaves the empty document for Fail.
    if (GetScanMode() == ScanModeNone)
        ExecuteFdt12Scanning();
    else
        ExecuteFdt121Scanning();
}

void CJobScan::Finish()
{
    addresses_.clear();
    for (auto& values : ident_)
        values.clear();
    Trace("CJobScan::ExecutionSuccessful", resultText_);
    // The final progress before the result: the result goes out on the send queue's thread, and a
    // frame that has the result must already have the progress that ends the scan.
    ReportProgress(FdtJobTexts::ScanFinished, 100, false);
    PostScanResult(resultText_);
    ReleaseChain();
}

void CJobScan::ExecutionSuccessful(_bstr_t& data)
{
    Answering("CJobScan::ExecutionSuccessful", [&] { SucceedWithData(data); });
}

void CJobScan::SucceedWithData(_bstr_t& data)
{
    elapsedTicks_ = 0;
    if (IsCancelled()) {
        ReportProgress(FdtJobTexts::ScanCanceled, 100, false);
        ReleaseChain();
        return;
    }
    const Step* step = FindStep(phase_);
    if (step == nullptr) {
        ReleaseChain();
        return;
    }
    ident_[step->ident][currentAddress_] = ValueOf(data, *step);
    if (step->phase == PhaseTag) {
        NextStation();
        return;
    }
    phase_ = step->next;
    HandOn();
}

void CJobScan::ExecutionNotSuccessful()
{
    Answering("CJobScan::ExecutionNotSuccessful", [&] { Refused(); });
}

void CJobScan::Refused()
{
    elapsedTicks_ = 0;
    const Step* step = FindStep(phase_);
    // A refused slave scan means no station. In the identification phases the table decides: a
    // refusal in phase 12 leaves the value empty and goes on with 7, while one in phase 7 fails
    // the whole scan.
    const bool dropped = phase_ == scan_phase::SlaveScan || (step != nullptr && step->refused == OnRefusal::Drop);
    if (currentIndex_ < addressCount_ && dropped) {
        // The station is absent, or it gives no ident number: it is left out.
        phase_ = scan_phase::SlaveScan;
        stationFlags_[currentAddress_] = 0;
        SucceedWithoutData();
    } else if (currentIndex_ < addressCount_ && step != nullptr && step->refused == OnRefusal::Empty) {
        // Stands for an answer with an empty value, so the step is stored and advanced like an
        // answered one.
        _bstr_t empty = _bstr_t(",");
        SucceedWithData(empty);
    } else {
        Fail(FdtJobTexts::CommunicationUnknownError, FdtJobTexts::CommunicationUnknownError,
             "CJobScan::ExecutionNotSuccessful");
    }
}

void CJobScan::TerminateDueToTimeout()
{
    // A timeout ends the scan in every phase; the table's refusal rules do not apply to it.
    Answering("CJobScan::TerminateDueToTimeout", [&] {
        Fail(FdtJobTexts::CommunicationTimeout, FdtJobTexts::CommunicationTimeout, "CJobScan::TerminateDueToTimeout");
    });
}

void CJobScan::Fail(long communicationError, std::uint32_t errorCode, const char* method)
{
    elapsedTicks_ = 0;
    _bstr_t error;
    // The error document is only traced, so failing to build it must not keep the result from the
    // caller.
    try {
        error = CDPV1XMLBuilder().CommunicationError(communicationError, GetEnvironment()->GetTag(),
                                                     fdt_jobs::ErrorCodeText(errorCode), _bstr_t());
    } catch (...) {
    }
    Trace(method, error);
    ReportProgress(FdtJobTexts::ScanningFailed, 100, false);
    PostScanResult(resultText_);
    ReleaseChain();
}

// Gives the reference back without a result or a progress report.
void CJobScan::ReleaseJob()
{
    ReleaseChain();
}
