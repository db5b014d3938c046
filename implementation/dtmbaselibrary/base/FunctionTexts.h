#pragma once
// The function manager's documents, selections and messages.
namespace FunctionTexts {

inline constexpr const char* SourceFile = "FunctionManagerImpl";

inline constexpr const char* FunctionsNamespace = "x-schema:DTMFunctionsSchema.xml";
inline constexpr const char* FunctionCallNamespace = "x-schema:DTMFunctionCallSchema.xml";
inline constexpr const char* OperationPhaseNamespace = "x-schema:FDTOperationPhaseSchema.xml";

// The functions document before the device adds its functions (each \t a tab).
inline constexpr const char* FunctionsTemplate =
    "<FDT xmlns='x-schema:DTMFunctionsSchema.xml' xmlns:fdt='x-schema:FDTDataTypesSchema.xml' "
    "xmlns:appId='x-schema:FDTApplicationIdSchema.xml' >\t<Functions label='{dtmFunctions}' fdt:name='' help=''>"
    "\t</Functions></FDT>";
// The FDTFunctionCall document before its id, phase and application are written.
inline constexpr const char* FunctionCallTemplate =
    "<?xml version='1.0'?>\t\t <FDT xmlns='x-schema:DTMFunctionCallSchema.xml' "
    "xmlns:func='x-schema:DTMFunctionsSchema.xml' xmlns:appId='x-schema:FDTApplicationIdSchema.xml' "
    "xmlns:ops='x-schema:FDTOperationPhaseSchema.xml' >\t\t <FDTFunctionCall func:functionId='' "
    "ops:operationPhase='' />\t\t </FDT>";

// Elements and attributes of the functions document, in the order they are written.
inline constexpr const char* FunctionsList = "//Functions";
inline constexpr const char* Function = "Function";
inline constexpr const char* StandardFunction = "StandardFunction";
inline constexpr const char* Status = "Status";
inline constexpr const char* ApplicationIdElement = "appId:ApplicationId";
inline constexpr const char* Name = "fdt:name";
inline constexpr const char* Help = "help";
inline constexpr const char* Printable = "printable";
inline constexpr const char* PrintableStandardFunction = "printableStandardFunction";
inline constexpr const char* Label = "label";
inline constexpr const char* HasGui = "hasGUI";
inline constexpr const char* Resizable = "resizable";
inline constexpr const char* FunctionId = "functionId";
inline constexpr const char* ApplicationId = "applicationId";
inline constexpr const char* DefaultFunctionId = "defaultFunctionId";
// The Status flags, each written "0".
inline constexpr const char* StatusFlags[] = {"toggle", "checked", "hidden", "enabled", "separator"};

// Selections of the refresh and the checks; the id is put between the two halves.
inline constexpr const char* ById = "//*[@functionId='";
inline constexpr const char* ByIdEnd = "']";
inline constexpr const char* StatusEnabled = "Status/@enabled";
inline constexpr const char* StatusVisible = "Status/@visible";
inline constexpr const char* StatusChecked = "Status/@checked";
inline constexpr const char* OwnLabel = "./@label";
inline constexpr const char* OwnName = "./@fdt:name";
inline constexpr const char* OwnPrintable = "./@printable";
inline constexpr const char* OwnPrintableStandardFunction = "./@printableStandardFunction";
inline constexpr const char* OwnStatusEnabled = "./Status/@enabled";
inline constexpr const char* OperationPhaseQuery = "//@operationPhase";
inline constexpr const char* FunctionIdQuery = "//@func:functionId";
inline constexpr const char* FunctionCallElement = "//FDTFunctionCall";
inline constexpr const char* CallFunctionId = "func:functionId";
inline constexpr const char* CallOperationPhase = "ops:operationPhase";

inline constexpr const char* IsUserInterface = " (is user interface!)";

} // namespace FunctionTexts
