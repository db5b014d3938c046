#pragma once
// The documentation document: its template and the names of its elements and attributes.
namespace DocumentationTexts {

inline constexpr const char* Namespace = "x-schema:DTMDocumentationSchema.xml";
// Each \t a tab; the declared encoding is not the text's (it is already decoded).
inline constexpr const char* Template =
    "<?xml version='1.0' encoding='UTF-16' ?>\t\t <FDT xmlns='x-schema:DTMDocumentationSchema.xml' "
    "xmlns:fdt='x-schema:FDTDataTypesSchema.xml' xmlns:dtmInfo='x-schema:DTMInformationSchema.xml' title=''>\t\t "
    "<fdt:VersionInformation name='' /> \t\t <DocumentVariables fdt:name='' /> \t\t </FDT>";

inline constexpr const char* Root = "/FDT";
inline constexpr const char* TopList = "/FDT/DocumentVariables";
inline constexpr const char* FirstList = "//DocumentVariables";
inline constexpr const char* Title = "title";
inline constexpr const char* List = "DocumentVariables";
inline constexpr const char* Variable = "DocumentVariable";
inline constexpr const char* VersionInformation = "fdt:VersionInformation";
inline constexpr const char* ClassificationIds = "fdt:ClassificationIds";
inline constexpr const char* Name = "fdt:name";
inline constexpr const char* Display = "fdt:display";
inline constexpr const char* StatusFlag = "fdt:statusFlag";
inline constexpr const char* Unit = "fdt:Unit";
inline constexpr const char* Ranges = "fdt:Ranges";
inline constexpr const char* Range = "fdt:Range";
inline constexpr const char* LowerRange = "fdt:LowerRange";
inline constexpr const char* UpperRange = "fdt:UpperRange";
inline constexpr const char* NumberData = "fdt:NumberData";
inline constexpr const char* Number = "number";

} // namespace DocumentationTexts
