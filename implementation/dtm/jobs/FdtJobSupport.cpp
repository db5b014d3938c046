/*
 * Helpers for the FDT-facing jobs that turn values into the forms those jobs exchange and log, and
 * tell whether the adapter can still carry commands. They hold no state of their own.
 */
#include "implementation/dtm/jobs/FdtJobSupport.h"

#include "implementation/dtm/adapter/QVMAdapter.h"
#include "implementation/dtmbaselibrary/BinaryData.h"
#include "implementation/dtmbaselibrary/Conversions.h"
#include "implementation/dtmbaselibrary/communication/IConnection.h"

namespace fdt_jobs {

_bstr_t ErrorCodeText(std::uint32_t code)
{
    CBinaryData bytes;
    bytes.SetByteOrder(CBinaryData::MostSignificantFirst);
    bytes.AppendUInt24(code);
    return bytes.ToHexString();
}

void Trace(long kind, long level, const char* component, const char* file, const char* method,
           const _bstr_t& message)
{
    CLogger& logger = GetLogger();
    // Checked first so that a disabled channel costs no location formatting.
    if (!logger.IsEnabled(kind, level))
        return;
    logger.Write(kind, level, _bstr_t(component), FormatLocation(DTM_CALL_SITE_IN(method, file)), message,
                      _bstr_t());
}

bool PipeFailed(CQVMAdapter* adapter)
{
    // The null test must come first, as it keeps the call from running without an adapter.
    return adapter == nullptr || adapter->GetPipeErrorState() != CQVMAdapter::PipeErrorNone;
}

std::uint8_t ReadByteProperty(IConnection& connection, const char* name)
{
    return CConversions::to_unsigned_char(connection.GetProperty(_bstr_t(name)), 10);
}

std::optional<NamedValue> SplitAtFirstComma(std::u16string_view answer)
{
    const auto comma = answer.find(u',');
    if (comma == std::u16string_view::npos)
        return std::nullopt;
    // Both parts are views into the caller's text, which must outlive them. "12,A,B" gives "12"
    // and "A,B".
    return NamedValue{answer.substr(0, comma), answer.substr(comma + 1)};
}

} // namespace fdt_jobs
