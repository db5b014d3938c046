#pragma once
// The job factory of the device job handler as the pipe adapter and the job collector call it: one
// operation per pipe command and per asynchronous driver answer, each creating one small job and
// putting it on the handler's worker queue (front or back), plus the time-out timer and the closing
// of all FDT connections. Implemented by the device job handler; every operation returns at once,
// without waiting for the job to run, and reports nothing to its caller.
#include "platform/com/BstrT.h"

#include <cstdint>
#include <optional>

class IQvmJobHandler {
public:
    virtual ~IQvmJobHandler() = default;

    // Commands the synchronous adapter operations and the job collector send.
    virtual void CreateJobGetQvmVersion() = 0;
    virtual void CreateJobSetClientRole() = 0;
    virtual void CreateJobGetInterfaceList() = 0;
    virtual void CreateJobSetInterface(_bstr_t interfaceName) = 0;
    virtual void CreateJobGetPrmBusPrm(_bstr_t pathSuffix) = 0;
    virtual void CreateJobGetPrmChkBusPrm(_bstr_t pathSuffix) = 0;
    virtual void CreateJobGetPrmDefBusPrm(std::uint32_t baudRate, _bstr_t pathSuffix) = 0;
    virtual void CreateJobGetPrmScanResults(std::uint32_t stationAddress, std::uint32_t entryIndex) = 0;
    virtual void CreateJobGetPrmScanResults(std::uint32_t stationAddress, _bstr_t entryName) = 0;
    virtual void CreateJobSetPrmBusPrm(_bstr_t parameterName, _bstr_t value) = 0;
    virtual void CreateJobSetPrmChkBusPrm(_bstr_t parameterName, _bstr_t value) = 0;
    virtual void CreateJobCheckBusParams() = 0;
    virtual void CreateJobAutoDetectBusPrms() = 0;
    virtual void CreateJobAbortAutoDetectBusPrms() = 0;
    virtual void CreateJobShowForm(_bstr_t formName) = 0;
    virtual void CreateJobConnect() = 0;
    virtual void CreateJobDisconnect() = 0;

    // DP-V1 class 2 traffic; these create nothing while the handler shuts communication down.
    virtual void CreateJobC2Initiate(std::uint16_t userReference, std::uint8_t stationAddress, _bstr_t extra) = 0;
    virtual void CreateJobC2InitiateCref(bool ok, std::uint16_t userReference, std::uint16_t connectionReference) = 0;
    virtual void CreateJobC2InitiatePlus(std::uint16_t connectionReference) = 0;
    virtual void CreateJobC2InitiateMinus(std::uint16_t connectionReference) = 0;
    virtual void CreateJobC2ReadRequest(std::uint16_t connectionReference, std::uint8_t slot, std::uint8_t index,
                                        std::uint32_t length) = 0;
    virtual void CreateJobC2ReadReqPlus(std::uint16_t connectionReference, std::uint8_t slot, std::uint8_t index,
                                        std::uint32_t length, _bstr_t data) = 0;
    virtual void CreateJobC2ReadReqMinus(std::uint16_t connectionReference) = 0;
    virtual void CreateJobC2WriteRequest(std::uint16_t connectionReference, std::uint8_t slot, std::uint8_t index,
                                         std::uint32_t length, _bstr_t data) = 0;
    virtual void CreateJobC2WriteReqPlus(std::uint16_t connectionReference, std::uint8_t slot, std::uint8_t index,
                                         std::uint32_t length) = 0;
    virtual void CreateJobC2WriteReqMinus(std::uint16_t connectionReference) = 0;
    virtual void CreateJobAbort(_bstr_t communicationReference) = 0;
    virtual void CreateJobC2Abort(std::uint16_t connectionReference, std::uint8_t abortByte1, std::uint8_t abortByte2) = 0;
    virtual void CreateJobC2AbortResponse(std::uint16_t connectionReference) = 0;

    // Live list and slave scan. The answers of a slave scan and of its results carry the station
    // address the driver echoes (none when the answer holds no readable one).
    virtual void CreateJobGetLiveList() = 0;
    virtual void CreateJobGetLiveListResponse(_bstr_t answer, bool hasData) = 0;
    virtual void CreateJobScanSlave(std::uint32_t stationAddress, std::uint8_t mode) = 0;
    virtual void CreateJobScanSlaveResponse(bool hasData, std::optional<std::uint8_t> stationAddress) = 0;
    virtual void CreateJobSetSlaveAddress(std::uint32_t oldAddress, std::uint32_t newAddress, std::uint8_t lockType) = 0;
    virtual void CreateJobGetPrmScanResultsResponse(_bstr_t entry, bool hasData,
                                                    std::optional<std::uint8_t> stationAddress) = 0;

    virtual bool IsWorkerThreadRunning() = 0;
    virtual void StartTimeoutTimer() = 0;
    virtual void StopTimeoutTimer() = 0;
    // Closes every open FDT connection; with the flag set each connection's caller is told of the abort.
    virtual void CloseAllConnections(bool notifyCallers) = 0;
};
