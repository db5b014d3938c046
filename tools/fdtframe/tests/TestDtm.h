#pragma once
// The DTM class the frame stand-in's tests register and create by ProgID.
#include "platform/com/Guid.h"

inline constexpr CLSID CLSID_FrameTestDtm = com::guid("{14D69DE3-94CB-4150-8058-7A4707D1733B}");
inline constexpr char16_t frameTestDtmProgId[] = u"ZxFdtFrameTest.Dtm.1";
