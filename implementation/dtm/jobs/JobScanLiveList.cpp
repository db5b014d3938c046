/*
 * Runs the scan as a chain of single steps: DoExecute lists the addresses and files the job with
 * the collector, then each answer or refusal picks the next step and files the job again until the
 * addresses run out. The phase decides what an answer means: during the slave scan a plain success
 * is a station found, during the values phase data is one more value and a refusal ends the
 * station. Phase, current address and parameter index describe the step, so they are set before
 * HandOn. Each ending gives back the chain reference taken at the start as its last act.
 */
#include "implementation/dtm/jobs/JobScanLiveList.h"

#include "implementation/dtm/adapter/QVMAdapter.h"
#include "implementation/dtm/adapter/UIConstants.h"
#include "implementation/dtm/device/DeviceServices.h"
#include "implementation/dtm/jobs/FdtJobSupport.h"
#include "implementation/dtm/jobs/FdtJobTexts.h"
#include "implementation/dtm/jobs/IJobCollector.h"
#include "implementation/dtm/jobs/JobHandler.h"
#include "implementation/dtm/typelib/DeviceNotifications.h"
#include "implementation/dtm/typelib/StationAddresses.h"
#include "implementation/dtmbaselibrary/BaseException.h"
#include "implementation/dtmbaselibrary/Conversions.h"
#include "implementation/dtmbaselibrary/FrameworkErrors.h"
#include "implementation/dtmbaselibrary/LanguageSupport.h"
#include "implementation/dtmbaselibrary/StringUtilities.h"
#include "implementation/dtmbaselibrary/XmlBuilder.h"

#include <algorithm>
#include <cstdio>

namespace {

_bstr_t Decimal(std::int32_t value)
{
    return CConversions::to_string(static_cast<int>(value));
}

// The "IdentNr" cell as the grid shows it: "0x" and four upper-case hexadecimal digits of the
// decimal number the driver gave (in quotes); raises for a text that is no number below 65536.
_bstr_t IdentCell(const _bstr_t& cell)
{
    // The number is at most 65535, so six characters and the terminator fit: a quoted 2748 becomes
    // 0x0ABC.
    char text[8];
    std::snprintf(text, sizeof text, "0x%04X",
                  static_cast<unsigned>(CConversions::to_unsigned_short(CQVMAdapter::RemoveQuotes(cell), 10)));
    return _bstr_t(text);
}

} // namespace

// A null uiManager or handler is tested for where it is used; the collector is not, so it has to
// be there before the job runs.
CJobScanLiveList::CJobScanLiveList(IJobEnvironment* environment, IDTMNotification* core,
                                   IUserControlNotifier* uiManager, CQVMAdapter* adapter, IJobCollector* collector,
                                   std::int32_t tickLimit, CJobHandler* handler, const _bstr_t& scanId)
    : CJobScanBase(environment, core),
      uiManager_(uiManager),
      adapter_(adapter),
      collector_(collector),
      tickLimit_(tickLimit),
      handler_(handler),
      scanId_(scanId)
{
}

CJobScanLiveList::~CJobScanLiveList()
{
    // The id goes back with the object, not with the end of the scan, so it stays taken while
    // anything still holds the job.
    if (handler_ != nullptr)
        handler_->ClearLiveListScanId(scanId_);
}

void CJobScanLiveList::Initialize(std::uint32_t firstAddress, std::uint32_t lastAddress)
{
    constexpr auto ScanAddressLimit = static_cast<std::uint32_t>(osmarel::g_highestScanAddress);
    // A range of 5 to 200 raises, and so does 130 to 10: the first address is checked even when
    // the range is empty. The bound also lets DoExecute narrow each address to one byte without
    // loss.
    if (firstAddress > ScanAddressLimit ||
        (lastAddress > ScanAddressLimit && firstAddress <= lastAddress)) {
        throw CBaseException(DTM_LOCATION_IN("CJobScanLiveList::Initialize", FdtJobTexts::LiveListFile),
                             FrameworkError::InvalidFunctionArgument, _bstr_t(FdtJobTexts::ScanRangeRefused));
    }
    firstAddress_ = firstAddress;
    lastAddress_ = lastAddress;
    InitializeBase(scanId_, _bstr_t(), true);
}

void CJobScanLiveList::Notify(std::int32_t id, const _bstr_t& text)
{
    // Without a user-interface manager the notices are dropped and the scan runs on.
    if (uiManager_ != nullptr)
        uiManager_->NotifyUserControl(_bstr_t(ui_constants::ProgIdCorvisel), static_cast<std::uint32_t>(id), text);
}

void CJobScanLiveList::NotifyProgress(std::int32_t steps)
{
    // The integer division rounds down: step 1 of 130 reports 0. The divisor is at least 2,
    // because DoExecute adds 2 to the address count.
    Notify(osmarel::g_notifyScanProgress, Decimal(steps * 100 / progressSteps_));
}

void CJobScanLiveList::HandOn()
{
    // Filing the job is the last statement on each path that continues the scan, after the fields
    // describing the next step have been set.
    collector_->AddJobW(this);
}

void CJobScanLiveList::End()
{
    Notify(FdtJobTexts::NotifyStatus, _bstr_t(FdtJobTexts::NotCommunicating));
    // The chain's reference may be the one that keeps the job alive, so the status goes out first
    // and no member is used afterwards.
    chainReference_.GiveBack(*this);
}

void CJobScanLiveList::DoExecute()
{
    Notify(FdtJobTexts::NotifyStatus, _bstr_t(FdtJobTexts::Communicating));
    elapsedTicks_ = 0;
    gridText_ = _bstr_t(FdtJobTexts::EmptyGrid);
    // Taken ahead of the empty-range exit and the first step, since both ways out give it back.
    // Answering also reads it to tell whether the scan still runs.
    chainReference_.Take(*this);
    phase_ = scan_phase::SlaveScan;
    stationsFound_ = 0;
    currentIndex_ = 0;
    addresses_.clear();
    // A range of 3 to 5 gives 3, 4 and 5; a first address above the last gives no entry at all.
    for (std::uint32_t address = firstAddress_; address <= lastAddress_; ++address)
        addresses_.push_back(static_cast<std::uint8_t>(address));
    addressCount_ = static_cast<std::uint16_t>(addresses_.size());
    // One step counts for the start and one stays open at the end: three addresses make five
    // steps, so the start reports 20 and the addresses 40, 60 and 80.
    progressSteps_ = static_cast<std::uint16_t>(addressCount_ + 2);
    NotifyProgress(1);
    Notify(osmarel::g_notifyStationsFound, Decimal(0));
    if (addresses_.empty()) {
        Notify(FdtJobTexts::NotifyStatus, _bstr_t(FdtJobTexts::NotCommunicating));
        Notify(osmarel::g_notifyScanEnded, gridText_);
        ClearActiveScan();
        // The worker queue still holds the job: the chain's reference may go last.
        chainReference_.GiveBack(*this);
        return;
    }
    currentAddress_ = addresses_.front();
    HandOn();
}

void CJobScanLiveList::StartReadingParameters()
{
    // The station's address stays current while its values are read, and the position starts again
    // at 0 for each station.
    phase_ = scan_phase::Values;
    parameterIndex_ = 0;
    HandOn();
}

template <class Work>
void CJobScanLiveList::Answering(Work&& work)
{
    try {
        work();
    } catch (...) {
        // Once the reference has gone back the scan has already reported its end, so a later
        // exception is dropped instead of sending the end notices twice.
        if (chainReference_.IsHeld())
            EndUnexpectedly();
    }
}

void CJobScanLiveList::EndUnexpectedly()
{
    phase_ = scan_phase::Finished;
    Notify(osmarel::g_notifyScanUnexpectedAnswer, _bstr_t());
    // This is the grid as last built; values of a station that was still being read are not in it.
    Notify(osmarel::g_notifyScanEnded, gridText_);
    ClearActiveScan();
    End();
}

void CJobScanLiveList::SetCell(const _bstr_t& name, const _bstr_t& value)
{
    // Columns keep the order in which their names first turn up and are shared by all stations.
    if (std::find(columns_.begin(), columns_.end(), name) == columns_.end())
        columns_.push_back(name);
    // The cell is filed under the current address, so this has to run before the scan moves on. A
    // name that comes twice for one station keeps the later value.
    cells_[{currentAddress_, name}] = value;
}

void CJobScanLiveList::ExecutionSuccessful()
{
    Answering([&] { SucceedWithoutData(); });
}

void CJobScanLiveList::SucceedWithoutData()
{
    elapsedTicks_ = 0;
    if (IsCancelled()) {
        FinishCancelled();
        return;
    }
    if (phase_ != scan_phase::SlaveScan) {
        // Refused takes its unexpected-answer branch only for a phase that is neither slave scan
        // nor values, hence the change before the call.
        phase_ = scan_phase::Finished;
        Refused();
        return;
    }
    ++stationsFound_;
    Notify(osmarel::g_notifyStationsFound, Decimal(stationsFound_));
    SetCell(GetLanguageText(_bstr_t(FdtJobTexts::AddressLabelKey)), CConversions::to_string(currentAddress_));
    // The index moves to the next address here while currentAddress_ stays on the station just
    // found. Refused therefore does not count again when the station's values end.
    ++currentIndex_;
    StartReadingParameters();
}

void CJobScanLiveList::ExecutionSuccessful(_bstr_t& data)
{
    Answering([&] { SucceedWithData(data); });
}

void CJobScanLiveList::SucceedWithData(const _bstr_t& data)
{
    elapsedTicks_ = 0;
    if (IsCancelled()) {
        FinishCancelled();
        return;
    }
    const auto named = fdt_jobs::SplitAtFirstComma(data.view());
    if (phase_ != scan_phase::Values || !named) {
        // A value without its name and value parts counts as the end of the station's values.
        if (phase_ != scan_phase::Values)
            phase_ = scan_phase::Finished;
        Refused();
        return;
    }
    // The grid shows the value as a user reads it, without the driver's quotes and padding.
    SetCell(_bstr_t(named->name), CQVMAdapter::PlainValue(_bstr_t(named->value)));
    // No count of values is known beforehand: the next position is asked for until the driver
    // refuses.
    ++parameterIndex_;
    HandOn();
}

void CJobScanLiveList::ExecutionNotSuccessful()
{
    // Expired steps arrive here too, so a silent address is passed over just like a refused one.
    Answering([&] { Refused(); });
}

void CJobScanLiveList::Refused()
{
    elapsedTicks_ = 0;
    // A cancel takes effect when the current step is answered, refused or expired, not at the
    // moment it is requested.
    if (IsCancelled()) {
        FinishCancelled();
        return;
    }
    if (phase_ == scan_phase::SlaveScan) {
        ++currentIndex_;
        NotifyProgress(currentIndex_ + 1);
        if (currentIndex_ < addressCount_) {
            currentAddress_ = addresses_[currentIndex_];
            HandOn();
            return;
        }
        phase_ = scan_phase::Finished;
    } else if (phase_ == scan_phase::Values) {
        NotifyProgress(currentIndex_ + 1);
        // The grid is rebuilt from all cells so far, so the control receives the complete table
        // after each station and not an addition to it.
        CreateResult();
        Notify(osmarel::g_notifyScanGrid, gridText_);
        if (currentIndex_ < addressCount_) {
            phase_ = scan_phase::SlaveScan;
            currentAddress_ = addresses_[currentIndex_];
            HandOn();
            return;
        }
        phase_ = scan_phase::Finished;
    } else {
        Notify(osmarel::g_notifyScanUnexpectedAnswer, _bstr_t());
    }
    if (phase_ == scan_phase::Finished) {
        Notify(osmarel::g_notifyScanEnded, gridText_);
        ClearActiveScan();
    }
    End();
}

void CJobScanLiveList::FinishCancelled()
{
    phase_ = scan_phase::Finished;
    // The result has to be built before the lists are emptied, because it reads the addresses,
    // columns and cells.
    CreateResult();
    Notify(osmarel::g_notifyScanProgress, Decimal(100));
    addresses_.clear();
    cells_.clear();
    columns_.clear();
    Notify(osmarel::g_notifyScanEnded, gridText_);
    End();
}

void CJobScanLiveList::ReleaseJob()
{
    // The job is given back without an answer: only the status changes, and neither a grid nor an
    // end notice is sent.
    End();
}

void CJobScanLiveList::CreateResult()
{
    // From the row limit on, the grid has its header but no rows, and column widths come from the
    // names alone. The count is that of the scanned addresses, not of the stations found.
    const bool rows = addresses_.size() < FdtJobTexts::GridRowLimit;
    const auto shown = [&](std::uint8_t address, const _bstr_t& column) -> std::pair<bool, _bstr_t> {
        const auto cell = cells_.find({address, column});
        if (cell == cells_.end())
            return {false, _bstr_t()};
        // Only the shown text is converted; the stored cell keeps the driver's decimal number. A
        // number that IdentCell refuses raises out of here.
        return {true, column == _bstr_t(FdtJobTexts::IdentNrColumn) ? IdentCell(cell->second) : cell->second};
    };
    CXmlBuilder builder;
    builder.AddElement(_bstr_t("GridLayout"));
    builder.AddElement(_bstr_t("Header"));
    builder.SetAttribute(_bstr_t("rows"), _variant_t(1L));
    builder.SetAttribute(_bstr_t("cols"), _variant_t(static_cast<long>(columns_.size())));
    builder.SetAttribute(_bstr_t("fixedRows"), _variant_t(1L));
    builder.SetAttribute(_bstr_t("fixedCols"), _variant_t(0L));
    for (std::size_t index = 0; index < columns_.size(); ++index) {
        std::size_t longest = 0;
        if (rows) {
            for (const std::uint8_t address : addresses_) {
                const auto [present, text] = shown(address, columns_[index]);
                if (present)
                    longest = std::max<std::size_t>(longest, text.length());
            }
        }
        // The wider of title and longest cell wins: for "IdentNr" with cells like 0x0ABC, seven
        // name widths are compared with six cell widths.
        const std::size_t width = std::max(columns_[index].length() * FdtJobTexts::NameCharacterWidth,
                                           longest * FdtJobTexts::CellCharacterWidth);
        builder.AddElement(_bstr_t("Column"));
        builder.SetAttribute(_bstr_t("index"), _variant_t(static_cast<long>(index)));
        builder.SetAttribute(_bstr_t("label"), _variant_t(columns_[index]));
        builder.SetAttribute(_bstr_t("tooltip"), _variant_t(_bstr_t()));
        builder.SetAttribute(_bstr_t("width"), _variant_t(static_cast<long>(width)));
        builder.MoveToParent();
    }
    builder.MoveToParent();
    builder.AddElement(_bstr_t("Parameters"));
    for (const std::uint8_t address : rows ? addresses_ : std::vector<std::uint8_t>()) {
        bool any = false;
        for (const _bstr_t& column : columns_)
            any = any || shown(address, column).first;
        // Addresses where no station answered have no cells and so get no row.
        if (!any)
            continue;
        builder.AddElement(_bstr_t("GridData"));
        for (const _bstr_t& column : columns_) {
            const auto [present, text] = shown(address, column);
            // A value that this station lacks is left out of its row, not written as an empty one.
            if (!present)
                continue;
            builder.AddElement(_bstr_t("ControlData"));
            // Address and column name together tell the cells apart, as the same column occurs for
            // many stations.
            builder.SetAttribute(_bstr_t("tag"), _variant_t(CStringUtilities::JoinWithSeparator(
                                                     CConversions::to_string(address), column,
                                                     _bstr_t(FdtJobTexts::TagSeparator))));
            builder.SetAttribute(_bstr_t("value"), _variant_t(text));
            builder.SetAttribute(_bstr_t("enabled"), _variant_t(0L));
            builder.SetAttribute(_bstr_t("modified"), _variant_t(0L));
            for (const char* empty : {"name", "label", "unit", "valueType"})
                builder.SetAttribute(_bstr_t(empty), _variant_t(_bstr_t()));
            builder.MoveToParent();
        }
        builder.MoveToParent();
    }
    gridText_ = builder.GetXML();
}
