#pragma once
// Identifiers of the FDT world that are no interface ids: the component category by which frames
// find DTMs, the framework satellite's channel dictionary, and an interface a control may ask of
// its DTM (this system's DTM does not offer it, so only its id is needed).
#include "platform/com/Guid.h"

namespace fdt {

inline constexpr CLSID CATID_FdtDtm = com::guid("{036D1490-387B-11D4-86E1-00E0987270B9}");
inline constexpr CLSID CLSID_ChannelDictionary = com::guid("{1F876E6A-6836-4A46-A725-71C7CC9E8772}");
inline constexpr IID IID_IDTMBaseServices2 = com::guid("{6563A3BC-9DCE-4D6C-8435-B9C4932192A7}");
// The framework satellite server's library file (the stand-in tools/fdtframe builds), looked for by name.
inline constexpr const char* satelliteLibraryName = "dtmKORVANESatellite_01.so";

} // namespace fdt
