#pragma once
// The stub DTM server's names: its class, its ProgID, and the system tag the test gives it.
#include "platform/com/Guid.h"

namespace stubdtm {

inline constexpr CLSID CLSID_StubDtm = com::guid("{6A2D37B4-3E1B-4D8E-9E3A-2F1C0D4B7A51}");
inline constexpr const char16_t* ProgId = u"ZxDtmBaseTest.StubDtm.1";

} // namespace stubdtm
