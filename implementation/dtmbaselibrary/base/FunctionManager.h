#pragma once
// The DTM's function menu as its users see it: the functions document the frame application reads
// (IDtm::GetFunctions), running a function without user interface (IDtm::InvokeFunctionRequest),
// the control of a function with one (IDtmActiveXInformation), the printability check of
// IDtmDocumentation and the FDTFunctionCall documents of print requests. The device adds its
// functions while it starts. Errors are CBaseExceptions.
#include "platform/com/BstrT.h"
#include "platform/msxml/XmlDocument.h"

#include <memory>

class CUIManager;
class IDTMBaseCallback;
class IDTMNotification;
class IDTMStatus;
class IFunction;

class CFunctionManager {
public:
    virtual ~CFunctionManager() = default;
    virtual void Initialize(IDTMStatus* status, IDTMNotification* owner, CUIManager* uiManager,
                            IDTMBaseCallback* callback) = 0;
    // The class id of the control of the function the FDTFunctionCall document names: 36
    // characters without braces.
    virtual _bstr_t FindActiveXClassId(const _bstr_t& functionCall) = 0;
    virtual _bstr_t FindActiveXProgId(const _bstr_t& functionCall) = 0;
    virtual void ExecuteFunction(const _bstr_t& invokeId, const _bstr_t& functionCall) = 0;
    // The phase of an operation-phase document (0 for a text it does not know).
    virtual long GetOperationPhase(const _bstr_t& operationPhase) = 0;
    virtual void UpdateFunctionNodes(long operationPhase) = 0;
    // Takes the function; 523 for an id already taken (the function is then destroyed).
    virtual void RegisterFunction(std::unique_ptr<IFunction> function) = 0;
    // The functions document for the phase the operation-phase document names.
    virtual _bstr_t GetXML(const _bstr_t& operationPhase) = 0;
    virtual void LoadTemplate(const _bstr_t& xmlText) = 0;
    virtual void LoadTemplateFromFile(const _bstr_t& path) = 0;
    // The functions document; the null document when there is none.
    virtual msxml::XmlDocument GetDocument() = 0;
    // Returns when the function may be run (or, printable, documented); 530 otherwise.
    virtual void CheckFunctionAvailable(long functionId, bool printable) = 0;
    virtual _bstr_t CreateFunctionCall(long functionId, bool check, long operationPhase, long applicationId) = 0;
    virtual _bstr_t CreatePrintFunctionCall(long functionId, bool check, long operationPhase,
                                            long applicationId) = 0;
    // The new entry, which stays the manager's.
    virtual IFunction* AddFunction(long functionId, const _bstr_t& languageKey, long availabilityMode,
                                   bool printable) = 0;
    virtual IFunction* AddActiveXFunction(long functionId, const _bstr_t& languageKey, const _bstr_t& progId,
                                          long availabilityMode, bool printable) = 0;
    virtual IFunction* AddStandardFunction(long functionId, long applicationId, const _bstr_t& progId,
                                           long availabilityMode, bool printable) = 0;
    virtual void SetDefaultFunctionId(long functionId) = 0;
};
