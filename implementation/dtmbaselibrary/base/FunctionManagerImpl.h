#pragma once
// The DTM's functions, held twice: as entries keyed by function id (owned, ascending id order) and
// as the FDT functions document whose elements carry the same ids. The document is refreshed from
// the entries each time the frame asks for it; "enabled" stays "0" until then, so before the first
// GetXML no function can be run. Used on the DTM's apartment thread only; no lock of its own.
#include "implementation/dtmbaselibrary/base/FunctionManager.h"
#include "implementation/dtmbaselibrary/base/IFunction.h"

#include <map>

class CFunctionManagerImpl : public CFunctionManager {
public:
    CFunctionManagerImpl() = default;
    ~CFunctionManagerImpl() override { Clear(); }
    CFunctionManagerImpl(const CFunctionManagerImpl&) = delete;
    CFunctionManagerImpl& operator=(const CFunctionManagerImpl&) = delete;

    void Initialize(IDTMStatus* status, IDTMNotification* owner, CUIManager* uiManager,
                    IDTMBaseCallback* callback) override;
    _bstr_t FindActiveXClassId(const _bstr_t& functionCall) override;
    _bstr_t FindActiveXProgId(const _bstr_t& functionCall) override;
    void ExecuteFunction(const _bstr_t& invokeId, const _bstr_t& functionCall) override;
    long GetOperationPhase(const _bstr_t& operationPhase) override;
    void UpdateFunctionNodes(long operationPhase) override;
    void RegisterFunction(std::unique_ptr<IFunction> function) override;
    _bstr_t GetXML(const _bstr_t& operationPhase) override;
    void LoadTemplate(const _bstr_t& xmlText) override;
    void LoadTemplateFromFile(const _bstr_t& path) override;
    msxml::XmlDocument GetDocument() override { return document; }
    void CheckFunctionAvailable(long functionId, bool printable) override;
    _bstr_t CreateFunctionCall(long functionId, bool check, long operationPhase, long applicationId) override;
    _bstr_t CreatePrintFunctionCall(long functionId, bool check, long operationPhase, long applicationId) override;
    IFunction* AddFunction(long functionId, const _bstr_t& languageKey, long availabilityMode,
                           bool printable) override;
    IFunction* AddActiveXFunction(long functionId, const _bstr_t& languageKey, const _bstr_t& progId,
                                  long availabilityMode, bool printable) override;
    IFunction* AddStandardFunction(long functionId, long applicationId, const _bstr_t& progId,
                                   long availabilityMode, bool printable) override;
    void SetDefaultFunctionId(long functionId) override;

    // The id of an FDTFunctionCall document (validated); 0 without the attribute.
    long GetFunctionId(const _bstr_t& functionCall);
    // Null when no function has the id.
    IFunction* FindFunction(long functionId);
    IFunction* FindFunctionByCall(const _bstr_t& functionCall);
    // An FDTFunctionCall document: id, phase text and, unless 0, the application id.
    _bstr_t BuildFunctionCall(long functionId, long operationPhase, long applicationId);
    // The language text of the application id's name (0 to 16), else the id as decimal text.
    static _bstr_t GetApplicationIdText(long applicationId);
    // Replaces "{key}" attribute values of the document by the current language's texts.
    void Translate();
    // Deletes every entry and lets the document go.
    void Clear();

private:
    // The Functions element, which receives the added functions; E_POINTER without a document.
    msxml::XmlNode FunctionsElement();
    // A Function element at the end of the Functions element, with its Status.
    void AppendFunctionElement(long functionId, const _bstr_t& languageKey, bool printable, bool hasGui);
    // The elements that carry the function id.
    msxml::XmlNodeList ElementsOf(long functionId);

    std::map<long, std::unique_ptr<IFunction>> functions;
    msxml::XmlDocument document{nullptr};
    IDTMNotification* owner = nullptr;
    IDTMStatus* status = nullptr;
    IDTMBaseCallback* callback = nullptr;
    CUIManager* uiManager = nullptr;
};
