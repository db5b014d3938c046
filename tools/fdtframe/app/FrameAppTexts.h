#pragma once
// The frame program's fixed texts: the DTM's ProgID, its system tag, the documents it hands the DTM,
// the controls it opens and the names of the files it installs.
#include <array>

namespace fdtframe::app {

inline constexpr const char16_t* DtmProgId = u"Osmarel.DTMCore.1";
inline constexpr const char16_t* SystemTag = u"Osmarel/1";

// The device type the frame's catalogue offers for the DTM (InitNew of a new project).
inline constexpr const char16_t* DeviceType =
    u"<FDT xmlns:fdt='x-schema:FDTDataTypesSchema.xml'><fdt:DtmDeviceType manufacturerId='42' deviceTypeId='7' "
    u"dtmDevTypeID='Osmarel' dtmDevTypeIDVersion='1'>"
    u"<fdt:VersionInformation name='ZANdrolix PROFIBUS DP/V1 Communication' vendor='VELDQUARN' version='1.0' "
    u"date='2026-01-01'/></fdt:DtmDeviceType></FDT>";
// The frame's user: a planning engineer may edit and go online.
inline constexpr const char16_t* UserInformation =
    u"<FDT xmlns='x-schema:FDTUserInformationSchema.xml'><UserInformation userLevel='planningEngineer' "
    u"userName='frame'/></FDT>";
// The operation phase the functions are asked for.
inline constexpr const char16_t* OperationPhase = u"engineering";

// The function call a control is opened with from the window's menu.
inline constexpr const char16_t* FunctionCall =
    u"<FDT xmlns='x-schema:DTMFunctionCallSchema.xml'><FunctionCall functionId='1'/></FDT>";

// The DTM's five user-interface controls, in the order the window opens them.
inline constexpr std::array<const char*, 5> ControlProgIds = {
    "OsmarelArdelune.UICtrl", "OsmarelBremiton.UICtrl", "OsmarelCorvisel.UICtrl", "OsmarelDantrevo.UICtrl",
    "OsmarelElmquiss.UICtrl"};

// The installation folder's layout, as the DTM library looks for its files beside itself.
inline constexpr const char* LibraryFile = "libOsmarel.so";
inline constexpr const char* SettingsFile = "Config/libOsmarel.config";
inline constexpr const char* DriverConfigFile = "Driver.cfg";

// The driver host's settings key and the driver's server name the frame program writes.
inline constexpr const char* HostKey = "SOFTWARE\\VELDQUARN\\QVM";
inline constexpr const char* ServerName = "fdtframe";

} // namespace fdtframe::app
