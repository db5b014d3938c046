#pragma once
// The one form in which a device job travels to and lives in the job collector. A device job
// derives first from its framework job base, then from IJobHandling (or from one of the job-kind
// interfaces below, which add what the collector reads to build the job's driver command).
#include "implementation/dtm/jobs/IAsyncResponse.h"
#include "implementation/dtm/jobs/IJobDataAccess.h"

#include <cstdint>

class IJobHandling : public IAsyncResponse, public IJobDataAccess {};

// A connect job (type 1): the station its "C2Initiate" goes to.
class IConnectJobHandling : public IJobHandling {
public:
    virtual std::uint8_t GetBusAddress() = 0;
};

// A read (type 3) or write (type 4) job: what its "C2ReadReq" or "C2WriteReq" carries.
class IDataExchangeJobHandling : public IJobHandling {
public:
    virtual std::uint8_t GetSlot() = 0;
    virtual std::uint8_t GetIndex() = 0;
    // The write request's data as hexadecimal text (two digits per byte); empty for a read.
    virtual _bstr_t GetByteArray() = 0;
};

// The phases of a scan (type 5) or live-list (type 6) job. The scan job asks for one scan-result
// name in each phase from Values on (3 to 12); the live-list job in Values for the found station's
// values by position (the parameter index).
namespace scan_phase {
inline constexpr std::int32_t Finished = 0;
inline constexpr std::int32_t LiveList = 1;
inline constexpr std::int32_t SlaveScan = 2;
inline constexpr std::int32_t Values = 3;
} // namespace scan_phase

// A scan or live-list job: the step it asks for (its phase, scan_phase).
class IScanJobHandling : public IJobHandling {
public:
    virtual std::int32_t GetPhase() = 0;
    virtual std::uint8_t GetCurrentAddress() = 0;
    virtual std::uint8_t GetParameterIndex() = 0;
};
