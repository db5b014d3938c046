// Outside texts through every reader of documents the frame application sends: DPV1 requests, user
// information, device lists, bus information and device types. Every failure must be a framework
// exception or a COM error; nothing may crash or read past its input.
#include "implementation/dtmbaselibrary/BaseException.h"
#include "implementation/dtmbaselibrary/documents/Profibus/DPV1XMLExtractor.h"
#include "platform/com/ComError.h"

#include <cstdint>
#include <string>

namespace {

template <class Work>
void tolerated(Work&& work)
{
    try {
        work();
    } catch (const CBaseException&) {
    } catch (const _com_error&) {
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const _bstr_t text = _bstr_t::fromUtf8(std::string(reinterpret_cast<const char*>(data), size));

    CDPV1XMLExtractor extractor;
    tolerated([&] { extractor.LoadXML(text); });
    tolerated([&] { extractor.Contains(_bstr_t("//FDT/WriteRequest")); });
    tolerated([&] { extractor.GetSlot(); });
    tolerated([&] { extractor.GetIndex(); });
    tolerated([&] { extractor.GetBusAddress(); });
    tolerated([&] { extractor.GetApi(); });
    tolerated([&] { extractor.GetByteArray(); });
    tolerated([&] { extractor.GetCommunicationReference(); });
    return 0;
}
