#pragma once
// XPaths and XML names of the topology of child DTMs. Never changed at run time.
#include <string_view>

namespace topology_constants {

inline constexpr std::u16string_view XPathChildTag = u"//DtmDevice/@fdt:tag";
inline constexpr std::u16string_view XPathChildName = u"//fdt:VersionInformation/@name";
inline constexpr std::u16string_view XPathChildVersion = u"//fdt:VersionInformation/@version";
inline constexpr std::u16string_view XPathChildVendor = u"//fdt:VersionInformation/@vendor";
inline constexpr std::u16string_view XPathChildBusAddress = u"//BusInformation/MasterSlaveBus/@busAddress";
inline constexpr std::u16string_view XPathPrefix = u"//";
// One child entry of the topology XML the controls read, and its six attribute names.
inline constexpr std::u16string_view ElementDev = u"Dev";
inline constexpr std::u16string_view AttributeA = u"a";
inline constexpr std::u16string_view AttributeB = u"b";
inline constexpr std::u16string_view AttributeC = u"c";
inline constexpr std::u16string_view AttributeD = u"d";
inline constexpr std::u16string_view AttributeE = u"e";
inline constexpr std::u16string_view AttributeF = u"f";

} // namespace topology_constants
