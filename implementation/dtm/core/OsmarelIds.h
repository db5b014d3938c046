#pragma once
// The identities of the DTM library Osmarel: its COM class, its primary interface and type library,
// the AppID of its registration and the names the registration writes.
#include "platform/com/Guid.h"

namespace osmarel {

// coclass DTMCore
inline constexpr CLSID CLSID_DTMCore = com::guid("{5C4F498E-92D8-4102-B72C-E627658AC28A}");
// OsmarelLib 1.0, the type library of the class and of IDTMCore.
inline constexpr GUID LIBID_OsmarelLib = com::guid("{C6F492C3-378D-46C3-9A0A-FC03AC816016}");
inline constexpr GUID AppId = com::guid("{D3FE319C-4BEF-49FC-9742-C0C5E7302035}");

inline constexpr const char* ProgId = "Osmarel.DTMCore.1";
inline constexpr const char* VersionIndependentProgId = "Osmarel.DTMCore";
inline constexpr const char* ClassDescription = "DTMCore Class";
// The project name of the AppID entries.
inline constexpr const char* ProjectName = "Osmarel";
inline constexpr const char* ModuleFileName = "Osmarel.DLL";

} // namespace osmarel
