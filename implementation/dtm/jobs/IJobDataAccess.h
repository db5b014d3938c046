#pragma once
// What the job collector asks of a device job: the FDT connection it works for and its kind.
#include "platform/com/BstrT.h"

#include <cstdint>

// The kinds of device job the collector knows; any other value is an unknown job.
enum DeviceJobType : std::int32_t {
    JobTypeUnknown = 0,
    JobTypeConnect = 1,
    JobTypeDisconnect = 2,
    JobTypeRead = 3,
    JobTypeWrite = 4,
    JobTypeScan = 5,
    JobTypeLiveList = 6,
};

class IJobDataAccess {
public:
    virtual ~IJobDataAccess() = default;
    // The FDT communication reference of the job's connection; empty for scan jobs.
    virtual _bstr_t GetCommunicationReference() = 0;
    virtual std::int32_t GetJobType() = 0;
};
