#pragma once
// Names the device part of the DTM and its user-interface controls share: the controls' ProgIDs,
// the protocol name of the topology, the product's registry key, the help topics, and two XML
// names. Never changed at run time. Defaults of the settings file (driver version, help file, form
// names) are in implementation/dtm/device/DTMSettingsTexts.h.
#include <string_view>

namespace ui_constants {

inline constexpr std::u16string_view ProgIdArdelune = u"OsmarelArdelune.UICtrl";
inline constexpr std::u16string_view ProgIdBremiton = u"OsmarelBremiton.UICtrl";
inline constexpr std::u16string_view ProgIdCorvisel = u"OsmarelCorvisel.UICtrl";
inline constexpr std::u16string_view ProgIdDantrevo = u"OsmarelDantrevo.UICtrl";
inline constexpr std::u16string_view ProgIdElmquiss = u"OsmarelElmquiss.UICtrl";
inline constexpr std::u16string_view ProtocolProfibusDpv1 = u"PROFIBUS DPV1";
// The product's registry key; the adapter reads the host program's folder from the key of
// HostRegistryKey (QVMConstants.h), which the registry compares without regard to case.
inline constexpr std::u16string_view ProductRegistryKey = u"Software\\VELDQUARN\\QVM";
inline constexpr std::u16string_view HelpTopicConfigBusPrm = u"/DTM_config_busprm.htm";
inline constexpr std::u16string_view HelpTopicEditStationAddress = u"/DTM_edit_station_address.htm";
inline constexpr std::u16string_view HelpTopicShowLiveList = u"/DTM_show_livelist.htm";
inline constexpr std::u16string_view HelpTopicSetStationAddress = u"/DTM_set_station_address.htm";
inline constexpr std::u16string_view HelpTopicGeneralFeatures = u"/general_features.htm";
inline constexpr std::u16string_view XmlNameAddress = u"Address";
inline constexpr std::u16string_view XmlNameValue = u"value";

} // namespace ui_constants
