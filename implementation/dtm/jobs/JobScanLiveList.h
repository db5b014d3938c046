#pragma once
// CJobScanLiveList: the scan behind the live-list user interface. It walks a range of station
// addresses through the driver (a slave scan in mode "Advanced" per address, then every value the
// driver found for a station, read by position until it refuses) and reports as it goes, through
// the user-interface manager to the live-list control: progress, stations found and a grid XML with
// one row per station and one column per value name. It answers no FDT caller.
#include "implementation/dtm/jobs/FdtJobSupport.h"
#include "implementation/dtm/jobs/IJobHandling.h"
#include "implementation/dtmbaselibrary/communication/JobScanBase.h"

#include <map>
#include <utility>
#include <vector>

class CJobHandler;
class CQVMAdapter;
class IJobCollector;
class IUserControlNotifier;

class CJobScanLiveList : public CJobScanBase, public IScanJobHandling {
public:
    // None of the pointers is owned. `handler` issued `scanId`; the job gives the id back to it when
    // the job goes, so a new live list may start.
    CJobScanLiveList(IJobEnvironment* environment, IDTMNotification* core, IUserControlNotifier* uiManager,
                     CQVMAdapter* adapter, IJobCollector* collector, std::int32_t tickLimit, CJobHandler* handler,
                     const _bstr_t& scanId);
    ~CJobScanLiveList() override;

    // A first address above the last is an empty range; an address above 127 raises
    // CBaseException 551, and so does an empty scan id.
    void Initialize(std::uint32_t firstAddress, std::uint32_t lastAddress);

    // IScanJobHandling
    std::int32_t GetPhase() override { return phase_; }
    std::uint8_t GetCurrentAddress() override { return currentAddress_; }
    std::uint8_t GetParameterIndex() override { return parameterIndex_; }
    void StartReadingParameters();
    // IAsyncResponse
    void ExecutionSuccessful(_bstr_t& data) override;
    void ExecutionSuccessful() override;
    void ExecutionNotSuccessful() override;
    std::int32_t CountDownTimeoutTick() override { return tickLimit_ - elapsedTicks_++; }
    // An expired step counts as a refused one.
    void TerminateDueToTimeout() override { ExecutionNotSuccessful(); }
    void ReleaseJob() override;
    // IJobDataAccess
    _bstr_t GetCommunicationReference() override { return _bstr_t(); }
    std::int32_t GetJobType() override { return JobTypeLiveList; }

    // Writes the grid XML of the cells found so far into the grid text.
    void CreateResult();
    _bstr_t GetGridText() const { return gridText_; }

protected:
    void DoExecute() override;

private:
    void SucceedWithoutData();
    void SucceedWithData(const _bstr_t& data);
    void Refused();
    void FinishCancelled();
    // Runs an answer operation; whatever it raises ends the scan as an unexpected answer does.
    template <class Work>
    void Answering(Work&& work);
    void EndUnexpectedly();
    void Notify(std::int32_t id, const _bstr_t& text);
    void NotifyProgress(std::int32_t steps);
    void SetCell(const _bstr_t& name, const _bstr_t& value);
    void HandOn();
    void End();

    IUserControlNotifier* uiManager_;
    CQVMAdapter* adapter_;
    IJobCollector* collector_;
    std::int32_t phase_ = 0;
    _bstr_t gridText_;
    std::uint16_t stationsFound_ = 0;
    std::uint16_t addressCount_ = 0;
    std::uint16_t currentIndex_ = 0;
    std::uint8_t currentAddress_ = 0xFF;
    std::uint8_t parameterIndex_ = 0xFF;
    std::int32_t tickLimit_;
    std::int32_t elapsedTicks_ = 0;
    std::vector<std::uint8_t> addresses_;
    std::vector<_bstr_t> columns_;
    std::map<std::pair<std::uint8_t, _bstr_t>, _bstr_t> cells_;
    std::uint16_t progressSteps_ = 2;
    std::uint32_t firstAddress_ = 0;
    std::uint32_t lastAddress_ = 0;
    CJobHandler* handler_;
    _bstr_t scanId_;
    fdt_jobs::CollectorReference chainReference_;
};
