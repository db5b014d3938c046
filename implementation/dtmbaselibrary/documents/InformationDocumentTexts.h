/*
 * Constants for finding and naming the parts of the information document: texts starting with //
 * search at any depth, while the plain ones are single element or attribute names.
 */
#pragma once
// Selections and names of the DTM information document.
namespace infotexts {

inline constexpr const char* kFdtVersion = "//FDTVersion";
// Runs parallel to kFdtVersionValues: index 2 is "release" here and the release selection there,
// so change both together.
inline constexpr const char* kFdtVersionParts[] = {"major", "minor", "release", "build"};
inline constexpr const char* kFdtVersionValues[] = {"//FDTVersion/@major", "//FDTVersion/@minor",
                                                    "//FDTVersion/@release", "//FDTVersion/@build"};
inline constexpr const char* kVersionInformation = "//DtmInfo/fdt:VersionInformation";
inline constexpr const char* kVersionInformationParts[] = {"name", "vendor", "version", "date"};
inline constexpr const char* kDtmInfo = "//DtmInfo";
inline constexpr const char* kSchemaPathsSelection = "//DtmSchemaPaths";
inline constexpr const char* kSchemaPaths = "DtmSchemaPaths";
inline constexpr const char* kSchemaPath = "DtmSchemaPath";
inline constexpr const char* kSchemaPathsPredecessors[] = {"FDTVersion", "fdt:VersionInformation"};
inline constexpr const char* kBusCategoryAttribute = "fdt:busCategory";
inline constexpr const char* kPathAttribute = "fdt:path";
inline constexpr const char* kDeviceTypesSelection = "//DtmDeviceTypes";
inline constexpr const char* kDeviceTypes = "//fdt:DtmDeviceType";
// Left open: an index and "]" must be appended. Unlike kDeviceTypes, it matches only elements
// directly under DtmDeviceTypes.
inline constexpr const char* kDeviceTypeAt = "//DtmDeviceTypes/fdt:DtmDeviceType[";

} // namespace infotexts
