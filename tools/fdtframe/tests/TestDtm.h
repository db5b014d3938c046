#pragma once
// The DTM class and the user-interface control the frame stand-in's tests register and create by
// ProgID.
#include "platform/com/Guid.h"

inline constexpr CLSID CLSID_FrameTestDtm = com::guid("{14D69DE3-94CB-4150-8058-7A4707D1733B}");
inline constexpr char16_t frameTestDtmProgId[] = u"ZxFdtFrameTest.Dtm.1";
inline constexpr CLSID CLSID_FrameTestControl = com::guid("{7C2B4E15-3A9D-4F60-8E1B-2D5C7A9E0F31}");
inline constexpr char16_t frameTestControlProgId[] = u"ZxFdtFrameTest.UICtrl.1";
