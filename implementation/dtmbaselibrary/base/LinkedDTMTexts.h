#pragma once
// Fixed texts of the linked-DTM list and of the bus-information readers by bus category.
namespace LinkedDTMTexts {

// The source file named in the list's locations (also for its entries).
inline constexpr const char* ListFile = "LinkedDTMListImpl";

// Bus categories with a bus-information reader of the framework (compared ignoring case).
inline constexpr const char16_t* ProfibusDpV1Category = u"036D1499-387B-11D4-86E1-00E0987270B9";
inline constexpr const char16_t* HartCategory = u"036D1498-387B-11D4-86E1-00E0987270B9";

// What an entry reads from its child's parameter document.
inline constexpr const char* TagSelection = "//DtmDevice/@fdt:tag";
inline constexpr const char* NameSelection = "//fdt:DtmDeviceType/fdt:VersionInformation/@name";

// Traces of the frame's lock events.
inline constexpr const char* LockEventForOtherDtm = "Data-set lock event for another DTM ignored";

} // namespace LinkedDTMTexts
