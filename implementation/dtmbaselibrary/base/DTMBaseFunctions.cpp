// The bodies of CDTMBase through which the frame application reads and runs the DTM's functions and
// asks for documentation: IDtm's GetFunctions, InvokeFunctionRequest and PrivateDialogEnabled,
// IDtmActiveXInformation and IDtmDocumentation. They check the call with the state machine and hand
// it to the function manager; the documentation is the device's, written by its Print hook.
#include "implementation/dtmbaselibrary/base/DTMBase.h"

#include "implementation/dtmbaselibrary/BaseException.h"
#include "implementation/dtmbaselibrary/Conversions.h"
#include "implementation/dtmbaselibrary/FdtEnumerationTexts.h"
#include "implementation/dtmbaselibrary/FrameworkErrors.h"
#include "implementation/dtmbaselibrary/INamespaceManager.h"
#include "implementation/dtmbaselibrary/XMLLoader.h"
#include "implementation/dtmbaselibrary/XMLUtilities.h"
#include "implementation/dtmbaselibrary/base/DTMBaseImpl.h"
#include "implementation/dtmbaselibrary/base/Documentation.h"
#include "implementation/dtmbaselibrary/base/FunctionManagerImpl.h"
#include "implementation/dtmbaselibrary/base/FunctionTexts.h"
#include "implementation/dtmbaselibrary/base/DocumentBody.h"
#include "implementation/dtmbaselibrary/base/MethodGuard.h"
#include "implementation/dtmbaselibrary/communication/StateMachineTables.h"
#include "implementation/dtmbaselibrary/documents/FdtVersionExtender.h"
#include "implementation/dtmbaselibrary/documents/XMLTagFilter.h"

using MethodGuard::RunFlagBody;

namespace {

// Searches at any depth of the call document, so the element is found whether or not it is the
// root.
constexpr const char* FunctionCallElement = "//FDTFunctionCall";
constexpr const char* OperationPhaseAttribute = "operationPhase";
constexpr const char* FunctionIdAttribute = "functionId";

// Copies the text: an in-parameter stays the caller's, and taking it over here would free it
// twice.
_bstr_t Text(BSTR text)
{
    return _bstr_t(text, true);
}

} // namespace

// Goes through Implementation on each call instead of keeping a reference, because the
// implementation object lives only from Initialize to Terminate.
CFunctionManagerImpl& CDTMBase::GetFunctionManager()
{
    return Implementation("CDTMBase::GetFunctionManager").GetFunctionManager();
}

// The function manager builds the document for the phase, and the text is then adapted in place to
// the FDT version of the frame. The text is assigned before that step, so a failure during the
// adaptation does not empty the answer by itself.
HRESULT CDTMBase::_GetFunctions(BSTR operationPhase, BSTR* functions)
{
    const CallSite site = DTM_BODY_SITE("CDTMBase::_GetFunctions");
    return MethodGuard::RunDocumentBody(*this, site, functions, nullptr, [&](_bstr_t& text) {
        // The returned bool is not used, so only an exception raised inside keeps the body from
        // going on to the function manager.
        VerifyCondition(DtmCondition::GetFunctions);
        CDTMBaseImpl& implementation = Implementation("CDTMBase::_GetFunctions");
        text = implementation.GetFunctionManager().GetXML(Text(operationPhase));
        AdaptToFrameVersion(*implementation.GetFdtVersionExtender(), &CXMLTagFilterBase::FilterFunctionsDocument, text,
                            FormatLocation(site));
    });
}

// The state is checked before the user: a call that fails on both counts is refused for its state.
// Both checks come before the function manager sees the call, so a refused request starts nothing.
HRESULT CDTMBase::_InvokeFunctionRequest(BSTR invokeId, BSTR functionCall, VARIANT_BOOL* result)
{
    const CallSite site = DTM_BODY_SITE("CDTMBase::_InvokeFunctionRequest");
    return RunFlagBody(*this, site, result, [&] {
        VerifyCondition(DtmCondition::InvokeFunctionRequest);
        CDTMBaseImpl& implementation = Implementation("CDTMBase::_InvokeFunctionRequest");
        // Running a function acts on the device or the driver: an observer may look, not run.
        if (implementation.GetUserInfo().GetUserLevel() == 0)
            throw CBaseException(FormatLocation(site), FrameworkError::PermissionNotGranted, _bstr_t());
        implementation.GetFunctionManager().ExecuteFunction(Text(invokeId), Text(functionCall));
    });
}

HRESULT CDTMBase::_PrivateDialogEnabled(VARIANT_BOOL enabled, VARIANT_BOOL* result)
{
    return RunFlagBody(*this, DTM_BODY_SITE("CDTMBase::_PrivateDialogEnabled"), result, [&] {
        VerifyCondition(DtmCondition::PrivateDialogEnabled);
        // Compares with VARIANT_TRUE (-1) and not with zero: a caller that passes 1 disables
        // private dialogs.
        CanOpenPrivateDialog(enabled == VARIANT_TRUE);
    });
}

// Shares its state condition with _GetActiveXProgId, so class id and program id of a function are
// available in the same states.
HRESULT CDTMBase::_GetActiveXGuid(BSTR functionCall, BSTR* classId)
{
    return MethodGuard::RunDocumentBody(*this, DTM_BODY_SITE("CDTMBase::_GetActiveXGuid"), classId, nullptr, [&](_bstr_t& text) {
        VerifyCondition(DtmCondition::DtmActiveXInformation);
        text = Implementation("CDTMBase::_GetActiveXGuid").GetFunctionManager().FindActiveXClassId(Text(functionCall));
    });
}

HRESULT CDTMBase::_GetActiveXProgId(BSTR functionCall, BSTR* progId)
{
    return MethodGuard::RunDocumentBody(*this, DTM_BODY_SITE("CDTMBase::_GetActiveXProgId"), progId, nullptr, [&](_bstr_t& text) {
        VerifyCondition(DtmCondition::DtmActiveXInformation);
        text = Implementation("CDTMBase::_GetActiveXProgId").GetFunctionManager().FindActiveXProgId(Text(functionCall));
    });
}

// Reads phase and function id from the call document, has the function manager check the function
// and lets the device's Print hook fill a local document. The answer is assigned in the last step,
// so a failure anywhere before leaves it empty.
HRESULT CDTMBase::_GetDocumentation(BSTR functionCall, BSTR* document)
{
    return MethodGuard::RunDocumentBody(*this, DTM_BODY_SITE("CDTMBase::_GetDocumentation"), document, nullptr, [&](_bstr_t& text) {
        VerifyCondition(DtmCondition::DtmDocumentation);
        const msxml::XmlDocument call =
            GetXMLLoader().LoadFromString(Text(functionCall), true, GetFdtCommonNamespaceManager());
        // Checked before the attributes are read, as their values mean something only in a
        // function call document.
        GetXMLLoader().CheckNamespace(call, _bstr_t(FunctionTexts::FunctionCallNamespace));
        // By local or full name: "ops:operationPhase" and "func:functionId" are found.
        LONG phase = 0;
        // The phase starts at 0, and that value reaches Print unless the conversion writes
        // another.
        StringToOperationPhase(CXMLUtilities::GetAttributeValue(call.asNode(), _bstr_t(FunctionCallElement),
                                                                _bstr_t(OperationPhaseAttribute), false),
                               phase);
        const _bstr_t idText = CXMLUtilities::GetAttributeValue(call.asNode(), _bstr_t(FunctionCallElement),
                                                                _bstr_t(FunctionIdAttribute), false);
        // Read as a decimal number: "12" asks for function 12.
        const long functionId = CConversions::to_long(idText, 10);
        // Must stay ahead of Print, so that the device hook is not called for an id the function
        // manager refuses.
        Implementation("CDTMBase::_GetDocumentation").GetFunctionManager().CheckFunctionAvailable(functionId, true);
        CDocumentation documentation;
        Print(functionId, phase, documentation);
        text = documentation.GetXML();
    });
}
