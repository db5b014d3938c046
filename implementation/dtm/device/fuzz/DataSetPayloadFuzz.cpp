// The device's payloads of a DTM data set fed with arbitrary texts: the stored bus parameters and
// the stored topology come from files the user opens. A refused text raises; nothing may crash.
#include "implementation/dtm/adapter/QVMAdapter.h"
#include "implementation/dtm/device/BusParameters.h"
#include "implementation/dtm/device/Topology.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static CQVMAdapter adapter(nullptr, 1, 1, 1, 1);
    static CBusParameters busParameters(nullptr, &adapter);
    static CTopology topology(nullptr);
    std::string_view text(reinterpret_cast<const char*>(data), size);
    text = text.substr(0, text.find('\0'));
    const _bstr_t payload = _bstr_t::fromUtf8(text);
    try {
        busParameters.ReadFromXML(payload);
        busParameters.WriteToXML();
    } catch (...) {
    }
    try {
        topology.ReadFromXML(payload);
        topology.WriteToXML();
        topology.GetUsedAddresses();
    } catch (...) {
    }
    return 0;
}
