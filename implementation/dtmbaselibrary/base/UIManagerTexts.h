#pragma once
// The user-interface manager's texts and documents.
namespace UIManagerTexts {

inline constexpr const char* SourceFile = "UIManager";
// A key of this ending names a control opened for one function: "<ProgID>.<id>=FunctionId".
inline constexpr const char* FunctionIdSuffix = "=FunctionId";
inline constexpr const char* ActiveXReleased = "ActiveX is released";
inline constexpr const char* NoControlLeft = "No ActiveX control is left open!";
// The bound of the waits for the queue's suspension and for the controls to leave, in ms.
inline constexpr unsigned int WaitMilliseconds = 100;
// How long a release waits for the frame to answer the close requests still under way.
inline constexpr unsigned int CloseRequestWaitMilliseconds = 30000;

inline constexpr const char* FunctionCallTemplate =
    "<?xml version='1.0'?><FDT xmlns='x-schema:DTMFunctionCallSchema.xml' xmlns:func='x-schema:DTMFunctionsSchema.xml' "
    "xmlns:appId='x-schema:FDTApplicationIdSchema.xml' xmlns:ops='x-schema:FDTOperationPhaseSchema.xml' >"
    "<FDTFunctionCall func:functionId='0' /></FDT>";
inline constexpr const char* FunctionIdQuery = "//@func:functionId";

} // namespace UIManagerTexts
