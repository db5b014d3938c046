#pragma once
// CJobScan: the FDT scan of the channel (FDT 1.2 topology scan, FDT 1.2.1 channel scan). It walks
// the configured range of station addresses through the driver: a slave scan in mode "Topo" per
// address and, for each station found, ten identification values from the driver's scan results,
// each command sent by the job collector. When the last address is done it answers the caller with
// the scan result document of the request's FDT version; a refused essential value or a step
// without answer ends the scan with the empty document. Progress goes to the frame application.
#include "implementation/dtm/jobs/FdtJobSupport.h"
#include "implementation/dtm/jobs/IJobHandling.h"
#include "implementation/dtmbaselibrary/communication/JobScanBase.h"

#include <array>
#include <map>
#include <vector>

class CQVMAdapter;
class IJobCollector;

class CJobScan : public CJobScanBase, public IScanJobHandling {
public:
    // The identification values of a station, in the order of the job's table.
    enum Ident {
        IdentNumber, ProfilePa, SoftwareRevision, HardwareRevision, ProfileRevisionPa,
        Manufacturer, DeviceId, ProfileSpecificTypePa, SerialNumber, Tag, IdentCount
    };
    using IdentTable = std::array<std::map<std::uint8_t, _bstr_t>, IdentCount>;

    // None of the pointers is owned; `core` receives progress and, through the base, the result.
    CJobScan(IJobEnvironment* environment, IDTMNotification* core, CQVMAdapter* adapter, IJobCollector* collector,
             std::int32_t tickLimit);

    // The range comes from the configuration model; a range end above 127 raises CBaseException 551
    // (the station table has 128 entries). Raises for an empty invoke id or a request that does not
    // load.
    void Initialize(const _bstr_t& invokeId, const _bstr_t& scanRequest, std::uint32_t rangeBegin,
                    std::uint32_t rangeEnd);

    // IScanJobHandling
    std::int32_t GetPhase() override { return phase_; }
    std::uint8_t GetCurrentAddress() override { return currentAddress_; }
    std::uint8_t GetParameterIndex() override { return 0; }
    // IAsyncResponse
    void ExecutionSuccessful(_bstr_t& data) override;
    void ExecutionSuccessful() override;
    void ExecutionNotSuccessful() override;
    std::int32_t CountDownTimeoutTick() override { return tickLimit_ - elapsedTicks_++; }
    void TerminateDueToTimeout() override;
    void ReleaseJob() override;
    // IJobDataAccess
    _bstr_t GetCommunicationReference() override { return _bstr_t(); }
    std::int32_t GetJobType() override { return JobTypeScan; }

    // ---- The result document (kept in the result text).
    // The empty answer of the request's FDT version.
    void CreateEmptyScanResult();
    // One entry per identified station, in ascending address (ident numbers above 65535 raise).
    void ExecuteFdt12Scanning();
    void ExecuteFdt121Scanning();
    _bstr_t GetResultText() const { return resultText_; }
    // For the document builders' tests: the values read.
    IdentTable& GetIdentTable() { return ident_; }

protected:
    void DoExecute() override;

private:
    void SucceedWithoutData();
    void SucceedWithData(_bstr_t& data);
    void Refused();
    // The next station (after one found absent or fully read); finishes after the last.
    void NextStation();
    void BuildResult();
    void Finish();
    // Ends the scan with the empty document after a CommunicationError trace.
    void Fail(long communicationError, std::uint32_t errorCode, const char* method);
    // Runs an answer operation; whatever it raises ends the scan as failed.
    template <class Work>
    void Answering(const char* method, Work&& work);
    void ReportProgress(const char* title, std::int32_t percent, bool show);
    void ReportScanning(std::int32_t steps);
    void HandOn();
    void ReleaseChain();
    void Trace(const char* method, const _bstr_t& message);

    CQVMAdapter* adapter_;
    IJobCollector* collector_;
    std::int32_t phase_ = 0;
    _bstr_t resultText_;
    std::array<std::uint8_t, 128> stationFlags_{};
    std::uint16_t addressCount_ = 0;
    std::uint16_t currentIndex_ = 0;
    std::uint8_t currentAddress_ = 0xFF;
    std::int32_t tickLimit_;
    std::int32_t elapsedTicks_ = 0;
    std::vector<std::uint8_t> addresses_;
    IdentTable ident_;
    std::uint16_t progressSteps_ = 2;
    // The last progress reported while scanning; 100 is reported once.
    std::int32_t reportedPercent_ = -1;
    std::uint32_t rangeBegin_ = 0;
    std::uint32_t rangeEnd_ = 0;
    fdt_jobs::CollectorReference chainReference_;
};
