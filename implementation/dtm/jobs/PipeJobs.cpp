/*
 * Adapts stored job values to the pipe adapter's senders where order, type or overload differ, and
 * writes the trace lines of the read and write jobs. The command jobs call these functions on the
 * worker thread with their values in stored order.
 */
#include "implementation/dtm/jobs/PipeJobs.h"

#include "implementation/dtm/jobs/JobsLog.h"
#include "implementation/dtm/jobs/JobsTexts.h"

#include <string>

namespace pipe_jobs {

// The entries follow the field order of Logged. The extern declaration in the header gives this
// constant external linkage, which a namespace-level const would otherwise lack.
const Logged ReadReqTexts{"JobC2ReadReq", "JobC2ReadReq", JobsTexts::ReadReqCreated, JobsTexts::ReadReqInitialize,
                          JobsTexts::ReadReqDeleted};
const Logged WriteReqTexts{"JobC2WriteReq", "JobC2WriteReq", JobsTexts::WriteReqCreated,
                           JobsTexts::WriteReqInitialize, JobsTexts::WriteReqDeleted};

void LogJobEvent(const Logged& texts, const char* method, const char* message)
{
    // Leaves before the names are put together, so a switched-off trace builds no strings.
    if (!LogEnabled(LOG_KIND_DEFAULT, LOG_LEVEL_TRACE))
        return;
    // "CJobC2ReadReq::Initialize"; the constructor and destructor by their own names.
    const std::string className = std::string("C") + texts.component;
    std::string name = className + "::";
    if (std::string(method) == "Constructor")
        name += className;
    else if (std::string(method) == "Destructor")
        name += "~" + className;
    else
        name += method;
    // The line number in the location is that of this statement, whichever job event is logged;
    // the method name tells events apart.
    jobs_log::Log(LOG_LEVEL_TRACE, texts.component, CallSite{name, texts.file, __LINE__}, message);
}

void SendC2Initiate(CQVMAdapter& adapter, std::uint16_t userReference, std::uint8_t stationAddress, const _bstr_t&)
{
    // Both values are integers, so a mix-up of the order would still compile: user reference 7 and
    // station 5 go out as 5, 7.
    adapter.SendC2Initiate(stationAddress, userReference);
}

void SendGetPrmScanResults(CQVMAdapter& adapter, std::uint32_t stationAddress, std::uint32_t position,
                           const _bstr_t& entryName)
{
    // The type of the second argument picks the sender's overload. When a name is given, the
    // position is ignored.
    if (entryName.length() != 0)
        adapter.SendGetPrmScanResults(stationAddress, entryName);
    else
        adapter.SendGetPrmScanResults(stationAddress, position);
}

void SendSetSlaveAddress(CQVMAdapter& adapter, std::uint32_t oldAddress, std::uint32_t newAddress,
                         std::uint32_t lockType)
{
    // Only the low byte gets through: 0x101 is sent as 1, and 0x100 as 0.
    adapter.SendSetSlaveAddress(oldAddress, newAddress, static_cast<std::uint8_t>(lockType & 0xFF));
}

void SendC2ReadReq(CQVMAdapter& adapter, std::uint16_t connectionReference, std::uint8_t slot, std::uint8_t index,
                   std::uint32_t length)
{
    // Logged before sending, so the line appears even if the sender raises.
    LogJobEvent(ReadReqTexts, "Execute", JobsTexts::ReadReqExecute);
    adapter.SendC2ReadReq(connectionReference, slot, index, length);
}

void SendC2WriteReq(CQVMAdapter& adapter, std::uint16_t connectionReference, std::uint8_t slot, std::uint8_t index,
                    std::uint32_t length, const _bstr_t& data)
{
    LogJobEvent(WriteReqTexts, "Execute", JobsTexts::WriteReqExecute);
    adapter.SendC2WriteReq(connectionReference, slot, index, length, data);
}

} // namespace pipe_jobs
