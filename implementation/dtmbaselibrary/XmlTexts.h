#pragma once
// Fixed texts of the XML layer of the framework: namespace declarations, the FDT common prefixes,
// the loader's messages and report labels, and the names of the ControlData fragments.
#include <array>
#include <string_view>

namespace xmltexts {

inline constexpr std::u16string_view kNamespaceDeclarationPattern = u"xmlns:{0}='{1}' ";

struct NamespaceBinding {
    const char16_t* prefix;
    const char16_t* namespaceUri;
};

// The namespace of the FDT data types ("fdt:"), used by most FDT documents.
inline constexpr const char16_t* kFdtDataTypesNamespace = u"x-schema:FDTDataTypesSchema.xml";

// In this order: the selection-namespaces text of the common manager lists them so.
inline constexpr std::array<NamespaceBinding, 5> kFdtCommonNamespaces{{
    {u"fdt", kFdtDataTypesNamespace},
    {u"dtmInfo", u"x-schema:DTMInformationSchema.xml"},
    {u"appId", u"x-schema:FDTApplicationIdSchema.xml"},
    {u"func", u"x-schema:DTMFunctionsSchema.xml"},
    {u"ops", u"x-schema:FDTOperationPhaseSchema.xml"},
}};

// Loader
inline constexpr const char* kNoSchemaCacheWarning = "XML validation not possible. Schema cache is not available yet!";
inline constexpr const char* kDomDocumentClassName = "CLSID_DOMDocument30";
inline constexpr const char* kValidationFailedHead = "XML validation at -->";
inline constexpr const char* kValidationFailedTail = "<-- failed!\n";
inline constexpr const char* kSchemaFileExtension = ".xml";

// Parse report labels, in report order.
inline constexpr const char* kReportErrorCode = "Error #: ";
inline constexpr const char* kReportLine = "\n Line #: ";
inline constexpr const char* kReportLinePosition = "\n LinePos #: ";
inline constexpr const char* kReportFilePosition = "\n Position in File #: ";
inline constexpr const char* kReportReason = "\n Reason in File #: ";
inline constexpr const char* kReportSourceText = "\n Source Text #: ";
inline constexpr const char* kReportUrl = "\n Document URL #: ";

// Utilities
inline constexpr const char* kCreateNodeFailed = "Fail to create new XML node.";
inline constexpr const char* kAttributeSelectionPrefix = "./@";
inline constexpr const char* kCommentNodeName = "#comment";

// ControlData fragments
inline constexpr const char* kValidatorSelection = "./Validator";
inline constexpr const char* kValidatorElement = "Validator";
inline constexpr const char* kValidatorType = "type";
inline constexpr const char* kValidatorMin = "min";
inline constexpr const char* kValidatorMax = "max";
inline constexpr const char* kNumericRange = "numericRange";
inline constexpr const char* kNumericRangeDouble = "numericRange_double";
inline constexpr const char* kChoiceListSelection = "./ChoiceCollection";
inline constexpr const char* kChoiceListElement = "ChoiceCollection";
inline constexpr const char* kChoiceElement = "Choice";
inline constexpr const char* kChoiceCaption = "caption";
inline constexpr const char* kChoiceTag = "tag";

// Comparer
inline constexpr std::u16string_view kNamespaceDeclarationMark = u"xmlns";

} // namespace xmltexts
