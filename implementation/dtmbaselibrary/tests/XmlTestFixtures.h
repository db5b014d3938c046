#pragma once
// Shared fixtures of the XML tests: the schema directory of this folder and documents that
// conform to its schemas or not.
#include <filesystem>

namespace xmltest {

inline std::filesystem::path SchemaDirectory()
{
    return std::filesystem::path(ZX_DTMBASE_TEST_DIR) / "fixtures" / "schemas";
}

// A parameter document in the default namespace of the parameter schema, with the FDT data types
// under the "fdt" prefix.
inline constexpr const char* kParameterDocument =
    "<?xml version=\"1.0\"?>\n"
    "<FDT xmlns=\"x-schema:DTMParameterSchema.xml\" xmlns:fdt=\"x-schema:FDTDataTypesSchema.xml\">\n"
    "  <DtmDevice fdt:tag=\"Station 5\">\n"
    "    <fdt:BusCategories>\n"
    "      <fdt:BusCategory busCategory=\"036D1499-387B-11D4-86E1-00E0987270B9\" busCategoryName=\"Profibus DP/V1\"/>\n"
    "      <fdt:BusCategory busCategory=\"F1C9F5D8-0D6B-4B2A-9D7C-000000000002\" busCategoryName=\"HART\"/>\n"
    "    </fdt:BusCategories>\n"
    "    <BusInformation><MasterSlaveBus busAddress=\"5\"/></BusInformation>\n"
    "    <fdt:DtmSystemTag systemTag=\"child-1\"/>\n"
    "    <fdt:DtmSystemTag systemTag=\"child-2\"/>\n"
    "  </DtmDevice>\n"
    "</FDT>";

// The same document with a bus category that lacks its required attribute (line 5).
inline constexpr const char* kNonConformingParameterDocument =
    "<?xml version=\"1.0\"?>\n"
    "<FDT xmlns=\"x-schema:DTMParameterSchema.xml\" xmlns:fdt=\"x-schema:FDTDataTypesSchema.xml\">\n"
    "  <DtmDevice fdt:tag=\"Station 5\">\n"
    "    <fdt:BusCategories>\n"
    "      <fdt:BusCategory busCategoryName=\"Profibus DP/V1\"/>\n"
    "    </fdt:BusCategories>\n"
    "  </DtmDevice>\n"
    "</FDT>";

inline constexpr const char* kUserInformationDocument =
    "<FDT xmlns=\"x-schema:FDTUserInformationSchema.xml\"><UserInformation userLevel=\"maintenance\"/></FDT>";

} // namespace xmltest
