#pragma once
// The FDT user-message document of CUserDialog and the texts it fills in.
namespace UserDialogTexts {

inline constexpr const char* Template =
    "<?xml version='1.0'?><FDT xmlns='x-schema:FDTUserMessageSchema.xml' "
    "xmlns:fdt='x-schema:FDTDataTypesSchema.xml'><FDTUserMessage messageType='' messageButtons='buttonsOk' "
    "messageDefault='buttonOk' title='' ><TextLine fdt:string=''/></FDTUserMessage></FDT>";

inline constexpr const char* TextPath = "//TextLine/@fdt:string";
inline constexpr const char* TitlePath = "//FDTUserMessage/@title";
inline constexpr const char* MessageTypePath = "//FDTUserMessage/@messageType";

// By message type 0..3; any other type is an information.
inline constexpr const char* MessageTypes[] = {"messageExclamation", "messageInformation", "messageQuestion",
                                               "messageStop"};
inline constexpr int InformationType = 1;

inline constexpr const char* ShowDialogMethod = "CUserDialog::ShowDialog";
inline constexpr const char* SourceFile = "UserDialog";

} // namespace UserDialogTexts
