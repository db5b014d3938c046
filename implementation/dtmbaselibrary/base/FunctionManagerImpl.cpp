/*
 * Builds the functions document a frame reads, and runs the function calls the frame sends back.
 * Initialize has to come first, because it supplies the document and the pointers that later
 * entries are given. Each Add method then writes an element and registers an entry under the same
 * id. GetXML copies the entries' current state into the elements, lets the device callback adjust
 * them, and returns the text. An incoming call is reduced to its id, which is checked against the
 * document's flags and then dispatched to the entry or to the device callback.
 */
#include "implementation/dtmbaselibrary/base/FunctionManagerImpl.h"

#include "implementation/dtmbaselibrary/CallGuard.h"
#include "implementation/dtmbaselibrary/Conversions.h"
#include "implementation/dtmbaselibrary/FdtEnumerationTexts.h"
#include "implementation/dtmbaselibrary/FrameworkErrors.h"
#include "implementation/dtmbaselibrary/IDTMBaseCallback.h"
#include "implementation/dtmbaselibrary/IDTMNotification.h"
#include "implementation/dtmbaselibrary/INamespaceManager.h"
#include "implementation/dtmbaselibrary/LanguageSupport.h"
#include "implementation/dtmbaselibrary/Translator.h"
#include "implementation/dtmbaselibrary/XMLLoader.h"
#include "implementation/dtmbaselibrary/XMLUtilities.h"
#include "implementation/dtmbaselibrary/XmlBuilder.h"
#include "implementation/dtmbaselibrary/XmlCall.h"
#include "implementation/dtmbaselibrary/base/FunctionActiveX.h"
#include "implementation/dtmbaselibrary/base/FunctionTexts.h"
#include "platform/com/Bstr.h"
#include "platform/com/ClassRegistry.h"
#include "platform/com/ComError.h"
#include "platform/com/Guid.h"

#include <stdexcept>
#include <string>


namespace {

_bstr_t Decimal(long value)
{
    return _bstr_t(std::to_string(value).c_str());
}

_bstr_t ByIdQuery(long functionId)
{
    return _bstr_t(FunctionTexts::ById) + Decimal(functionId) + _bstr_t(FunctionTexts::ByIdEnd);
}

// The Status child every function element carries, all flags "0"; the builder stays on the
// function element.
void AddStatus(CXmlBuilder& builder)
{
    builder.AddElementNS(_bstr_t(FunctionTexts::Status), _bstr_t(FunctionTexts::FunctionsNamespace));
    for (const char* flag : FunctionTexts::StatusFlags)
        builder.SetAttribute(_bstr_t(flag), _bstr_t("0"));
    // Without this step the ApplicationId element that AddStandardFunction adds next would land
    // inside Status instead of beside it.
    builder.MoveToParent();
}

// Whether an element of the document stands in the namespace. Our loader knows a document's
// namespaces only once it was validated; an operation-phase document is read without validation.
bool UsesNamespace(const msxml::XmlDocument& document, const char* namespaceUri)
{
    // Only elements are examined, so a namespace used solely by attributes does not count. A
    // single matching element is enough.
    const msxml::XmlNodeList elements = XmlCall([&] { return document.selectNodes("//*"); });
    for (const msxml::XmlNode& element : elements)
        if (element.namespaceURI() == namespaceUri)
            return true;
    return false;
}

// The decimal id of a function call; a value that is no 32-bit number is a conversion error.
long ParseFunctionId(const _bstr_t& text)
{
    try {
        return CConversions::to_long(text, 10);
    } catch (const std::exception&) {
        // Callers see a COM error instead of the conversion's own C++ exception: "12" gives 12,
        // while "abc" ends here.
        throw _com_error(DISP_E_TYPEMISMATCH);
    }
}

} // namespace

// The four pointers are kept without ownership and must outlive their use here. Call this before
// adding functions: RegisterFunction hands the status pointer to entries and the ActiveX entries
// receive the UI manager when they are created, so a later call does not reach existing entries.
// It also replaces the document but leaves the registered entries in place.
void CFunctionManagerImpl::Initialize(IDTMStatus* dtmStatus, IDTMNotification* notification, CUIManager* manager,
                                      IDTMBaseCallback* deviceCallback)
{
    status = dtmStatus;
    owner = notification;
    uiManager = manager;
    callback = deviceCallback;
    document = GetXMLLoader().LoadFromString(_bstr_t(FunctionTexts::FunctionsTemplate), false, GetNullNamespaceManager());
}

// Looked up afresh on each call, because loading a template replaces the document and a remembered
// node would still belong to the old one. A loaded template without a Functions element fails with
// the same E_POINTER as a missing document.
msxml::XmlNode CFunctionManagerImpl::FunctionsElement()
{
    if (!document)
        throw _com_error(E_POINTER);
    const msxml::XmlNode functionsElement = XmlCall([&] { return document.selectSingleNode(FunctionTexts::FunctionsList); });
    if (!functionsElement)
        throw _com_error(E_POINTER);
    return functionsElement;
}

// Does not test for a document itself; UpdateFunctionNodes does so before calling. The list is
// empty when an entry was registered without an element.
msxml::XmlNodeList CFunctionManagerImpl::ElementsOf(long functionId)
{
    return XmlCall([&] { return document.selectNodes(ByIdQuery(functionId).toUtf8()); });
}

// The element gets the language key as its name and an empty label; the label text arrives with
// the next UpdateFunctionNodes, which asks the entry for it. The returned pointer stays owned by
// the manager and is valid until Clear.
IFunction* CFunctionManagerImpl::AddFunction(long functionId, const _bstr_t& languageKey, long availabilityMode,
                                             bool printable)
{
    AppendFunctionElement(functionId, languageKey, printable, false);
    auto entry = std::make_unique<CFunctionBase>(functionId);
    // Taken before the move, since the unique_ptr is empty afterwards while the object lives on in
    // the map.
    CFunctionBase* function = entry.get();
    RegisterFunction(std::move(entry));
    function->SetAvailabilityMode(availabilityMode);
    function->SetLabel(languageKey);
    return function;
}

// Differs from AddFunction in marking the element as having a user interface and in creating an
// entry that carries the ProgID and the UI manager.
IFunction* CFunctionManagerImpl::AddActiveXFunction(long functionId, const _bstr_t& languageKey,
                                                    const _bstr_t& progId, long availabilityMode, bool printable)
{
    AppendFunctionElement(functionId, languageKey, printable, true);
    auto entry = std::make_unique<CFunctionActiveX>(functionId, progId, uiManager);
    CFunctionActiveX* function = entry.get();
    RegisterFunction(std::move(entry));
    function->SetAvailabilityMode(availabilityMode);
    function->SetLabel(languageKey);
    return function;
}

void CFunctionManagerImpl::AppendFunctionElement(long functionId, const _bstr_t& languageKey, bool printable,
                                                 bool hasGui)
{
    CXmlBuilder builder(document, FunctionsElement());
    builder.AddElementNS(_bstr_t(FunctionTexts::Function), _bstr_t(FunctionTexts::FunctionsNamespace));
    builder.SetAttribute(_bstr_t(FunctionTexts::Name), languageKey);
    builder.SetAttribute(_bstr_t(FunctionTexts::Help), _bstr_t(""));
    // CheckFunctionAvailable later compares this attribute with "1", so the text written for true
    // has to stay exactly that.
    builder.SetAttribute(_bstr_t(FunctionTexts::Printable), CConversions::to_string(printable));
    builder.SetAttribute(_bstr_t(FunctionTexts::Label), _bstr_t(""));
    builder.SetAttribute(_bstr_t(FunctionTexts::HasGui), CConversions::to_string(hasGui));
    // The attribute is left out entirely for functions without a user interface, rather than
    // written as "0".
    if (hasGui)
        builder.SetAttribute(_bstr_t(FunctionTexts::Resizable), _bstr_t("1"));
    builder.SetAttribute(_bstr_t(FunctionTexts::FunctionId), Decimal(functionId));
    AddStatus(builder);
}

// The name comes from the application id instead of a language key, and no label is written to the
// element or set on the entry. Printability goes into printableStandardFunction, which is why
// CheckFunctionAvailable looks at two attributes.
IFunction* CFunctionManagerImpl::AddStandardFunction(long functionId, long applicationId, const _bstr_t& progId,
                                                     long availabilityMode, bool printable)
{
    CXmlBuilder builder(document, FunctionsElement());
    builder.AddElementNS(_bstr_t(FunctionTexts::StandardFunction), _bstr_t(FunctionTexts::FunctionsNamespace));
    builder.SetAttribute(_bstr_t(FunctionTexts::Name), GetApplicationIdText(applicationId));
    builder.SetAttribute(_bstr_t(FunctionTexts::Help), _bstr_t(""));
    builder.SetAttribute(_bstr_t(FunctionTexts::PrintableStandardFunction), CConversions::to_string(printable));
    builder.SetAttribute(_bstr_t(FunctionTexts::FunctionId), Decimal(functionId));
    AddStatus(builder);
    // Named as written: the prefix resolves through the root's declaration.
    builder.AddElement(_bstr_t(FunctionTexts::ApplicationIdElement));
    builder.SetAttribute(_bstr_t(FunctionTexts::ApplicationId), ApplicationIdToString(applicationId));

    auto entry = std::make_unique<CFunctionActiveX>(functionId, progId, uiManager);
    CFunctionActiveX* function = entry.get();
    RegisterFunction(std::move(entry));
    function->SetAvailabilityMode(availabilityMode);
    return function;
}

// Takes ownership; when it throws, the passed function is destroyed. A null function and an id
// already in use are separate errors, so an existing entry is never replaced. The document is not
// touched: a caller registering its own entry needs an element with the same id from elsewhere,
// such as a loaded template, or CheckFunctionAvailable will reject the id.
void CFunctionManagerImpl::RegisterFunction(std::unique_ptr<IFunction> function)
{
    if (!function)
        throw CBaseException(DTM_LOCATION("CFunctionManagerImpl::RegisterFunction"),
                             FrameworkError::InvalidFunctionArgument, _bstr_t());
    // Read before the pointer is moved into the map. The key is fixed from here on, so an entry
    // must not change its id afterwards.
    const long functionId = function->GetId();
    if (functions.count(functionId) != 0)
        throw CBaseException(DTM_LOCATION("CFunctionManagerImpl::RegisterFunction"), FrameworkError::InvalidKey,
                             _bstr_t());
    // Other IFunction implementations are accepted too, but they do not receive the status
    // pointer.
    if (auto* entry = dynamic_cast<CFunctionBase*>(function.get()))
        entry->SetStatus(status);
    functions.emplace(functionId, std::move(function));
}

// Id 0 has its own text, 1 to 16 are looked up under the key from ApplicationIdToString, and
// anything else is shown as a number: 17 gives "17" and -1 gives "-1".
_bstr_t CFunctionManagerImpl::GetApplicationIdText(long applicationId)
{
    if (applicationId == 0)
        return GetLanguageText(_bstr_t("fdtNotSupported"));
    if (applicationId > 0 && applicationId <= 16)
        return GetLanguageText(ApplicationIdToString(applicationId));
    return Decimal(applicationId);
}

_bstr_t CFunctionManagerImpl::GetXML(const _bstr_t& operationPhase)
{
    return GuardRethrowing(DTM_CALL_SITE("CFunctionManagerImpl::GetXML"), [&] {
        if (!document)
            throw CBaseException(DTM_LOCATION("CFunctionManagerImpl::GetXML"), FrameworkError::ClassNotInitialized,
                                 _bstr_t());
        // Parsed before anything is written, so an unusable phase document leaves the functions
        // document as it was.
        const long phase = GetOperationPhase(operationPhase);
        UpdateFunctionNodes(phase);
        // Runs after the entries have been written, so what the device sets in the document has
        // the last word in the returned text.
        if (callback != nullptr)
            callback->UpdateFunctionStates(document, phase);
        return _bstr_t(std::u16string_view(XmlCall([&] { return document.xml16(); })));
    });
}

long CFunctionManagerImpl::GetOperationPhase(const _bstr_t& operationPhase)
{
    return GuardRethrowing(DTM_CALL_SITE("CFunctionManagerImpl::GetOperationPhase"), [&] {
        const msxml::XmlDocument phaseDocument =
            GetXMLLoader().LoadFromString(operationPhase, false, GetFdtCommonNamespaceManager());
        // The document was loaded without validation, so this test is what rejects well-formed XML
        // of another kind before its phase is read.
        if (!UsesNamespace(phaseDocument, FunctionTexts::OperationPhaseNamespace))
            throw CBaseException(DTM_LOCATION("CFunctionManagerImpl::GetOperationPhase"),
                                 FrameworkError::InvalidXmlFormat, _bstr_t(FunctionTexts::OperationPhaseNamespace));
        // 0 is the phase "none" and remains the result unless StringToOperationPhase writes
        // another value.
        LONG phase = 0;
        StringToOperationPhase(
            CXMLUtilities::GetNodeValue(phaseDocument.asNode(), _bstr_t(FunctionTexts::OperationPhaseQuery), false), phase);
        return static_cast<long>(phase);
    });
}

// Driven by the entries: an element whose id has no entry keeps the values it was loaded with, and
// several elements sharing an id all receive the same state.
void CFunctionManagerImpl::UpdateFunctionNodes(long operationPhase)
{
    if (!document)
        throw _com_error(E_POINTER);
    for (const auto& [functionId, function] : functions) {
        for (const msxml::XmlNode& element : ElementsOf(functionId)) {
            // CheckFunctionAvailable reads this flag back, so whether a function may run depends
            // on the phase of the latest refresh, not on the phase named in the call.
            CXMLUtilities::SetNodeValueByXPath(element, _bstr_t(FunctionTexts::StatusEnabled),
                                               CConversions::to_string(function->IsEnabled(operationPhase)));
            // Our template writes no "visible"; an element of a loaded template may have one.
            CXMLUtilities::SetNodeValueByXPath(element, _bstr_t(FunctionTexts::StatusVisible),
                                               CConversions::to_string(function->IsVisible(operationPhase)));
            CXMLUtilities::SetNodeValueByXPath(element, _bstr_t(FunctionTexts::StatusChecked),
                                               CConversions::to_string(function->IsChecked(operationPhase)));
            // Label and name are overwritten only when the entry has its own. The application name
            // written by AddStandardFunction therefore survives as long as its entry reports no
            // name.
            if (function->HasLabel())
                CXMLUtilities::SetNodeValueByXPath(element, _bstr_t(FunctionTexts::OwnLabel), function->GetLabel());
            if (function->HasName())
                CXMLUtilities::SetNodeValueByXPath(element, _bstr_t(FunctionTexts::OwnName), function->GetName());
        }
    }
}

long CFunctionManagerImpl::GetFunctionId(const _bstr_t& functionCall)
{
    return GuardRethrowing(DTM_CALL_SITE("CFunctionManagerImpl::GetFunctionId"), [&] {
        // Loaded with validation, unlike the operation-phase document, and then checked for the
        // function call namespace.
        const msxml::XmlDocument call = GetXMLLoader().LoadFromString(functionCall, true, GetFdtCommonNamespaceManager());
        GetXMLLoader().CheckNamespace(call, _bstr_t(FunctionTexts::FunctionCallNamespace));
        const msxml::XmlNode idNode = XmlCall([&] { return call.selectSingleNode(FunctionTexts::FunctionIdQuery); });
        // The literal is 0L because both returns of the lambda must deduce the same type, long.
        // Callers look 0 up like any other id.
        if (!idNode)
            return 0L;
        return ParseFunctionId(_bstr_t::fromUtf8(XmlCall([&] { return idNode.nodeValue(); }).value_or("")));
    });
}

// The map keeps ownership; the pointer must not be deleted or held beyond Clear.
IFunction* CFunctionManagerImpl::FindFunction(long functionId)
{
    const auto found = functions.find(functionId);
    return found == functions.end() ? nullptr : found->second.get();
}

IFunction* CFunctionManagerImpl::FindFunctionByCall(const _bstr_t& functionCall)
{
    return FindFunction(GetFunctionId(functionCall));
}

// Reports by exception, and decides from the document instead of the entries. The flag starts as
// false, so a missing document, an unknown id or a failure absorbed by GuardLogging all end in
// FunctionNotFound with the id as its detail.
void CFunctionManagerImpl::CheckFunctionAvailable(long functionId, bool printable)
{
    bool available = false;
    GuardLogging(_bstr_t(), DTM_CALL_SITE("CFunctionManagerImpl::CheckFunctionAvailable"), [&] {
        if (!document)
            return;
        // Takes the first match in document order; further elements with the same id have no
        // influence.
        const msxml::XmlNode element =
            XmlCall([&] { return document.selectSingleNode(ByIdQuery(functionId).toUtf8()); });
        if (!element)
            return;
        const auto valueIsOne = [&](const char* query) {
            return CXMLUtilities::GetNodeValue(element, _bstr_t(query), false) == _bstr_t("1");
        };
        // Printing and running are judged independently. An element with printable "1" and enabled
        // "0" passes the print check but fails the run check.
        available = printable ? valueIsOne(FunctionTexts::OwnPrintable) || valueIsOne(FunctionTexts::OwnPrintableStandardFunction)
                              : valueIsOne(FunctionTexts::OwnStatusEnabled);
    });
    if (!available)
        throw CBaseException(DTM_LOCATION("CFunctionManagerImpl::CheckFunctionAvailable"),
                             FrameworkError::FunctionNotFound, Decimal(functionId));
}

void CFunctionManagerImpl::ExecuteFunction(const _bstr_t& invokeId, const _bstr_t& functionCall)
{
    const long functionId = GetFunctionId(functionCall);
    CheckFunctionAvailable(functionId, false);
    // May be null when a loaded template offers an enabled element that has no entry. Both casts
    // below then give null, and the call goes to the device callback.
    IFunction* function = FindFunction(functionId);
    // Controls are opened by the frame itself, by the ProgID it asks for.
    if (dynamic_cast<IFunctionActiveXInfo*>(function) != nullptr)
        throw CBaseException(DTM_LOCATION("CFunctionManagerImpl::ExecuteFunction"), FrameworkError::FunctionNotFound,
                             Decimal(functionId) + _bstr_t(FunctionTexts::IsUserInterface));
    // The command receives the notification object along with the invoke id, and nothing is
    // signalled here after it returns.
    if (auto* command = dynamic_cast<IFunctionCommand*>(function)) {
        command->Execute(invokeId, owner);
        return;
    }
    // These defaults also cover a missing callback and a device that fails before setting them:
    // the frame is then told the function finished with result false.
    bool result = false;
    bool handled = false;
    // A device failure is held back instead of leaving at once, so that the finish signal below
    // can still go out first.
    CBaseException held;
    if (callback != nullptr)
        held = GuardKeeping(DTM_CALL_SITE("CFunctionManagerImpl::ExecuteFunction"), [&] {
            _bstr_t text(u"");
            result = callback->ExecuteFunction(functionId, invokeId, text, handled);
        });
    // The frame learns of the end also when the device failed.
    if (!handled && owner != nullptr)
        owner->SignalFunctionFinished(invokeId, result);
    if (held.IsSet())
        throw held;
}

// An unknown id and a function without a control both end as a null cast, so they raise the same
// error, with the full call text as its detail.
_bstr_t CFunctionManagerImpl::FindActiveXProgId(const _bstr_t& functionCall)
{
    auto* control = dynamic_cast<IFunctionActiveXInfo*>(FindFunctionByCall(functionCall));
    if (control == nullptr)
        throw CBaseException(DTM_LOCATION("CFunctionManagerImpl::FindActiveXProgId"),
                             FrameworkError::FunctionNotFound, functionCall);
    return control->GetProgId();
}

// Resolves the ProgID through the class registration on this machine, so a control that is known
// to the manager but not registered there fails with InvalidActiveXProgId.
_bstr_t CFunctionManagerImpl::FindActiveXClassId(const _bstr_t& functionCall)
{
    const _bstr_t progId = FindActiveXProgId(functionCall);
    CLSID classId{};
    if (FAILED(CLSIDFromProgID(progId, &classId)))
        throw CBaseException(DTM_LOCATION("CFunctionManagerImpl::FindActiveXClassId"),
                             FrameworkError::InvalidActiveXProgId, progId);
    LPOLESTR registryForm = nullptr;
    const HRESULT hr = StringFromCLSID(classId, &registryForm);
    if (FAILED(hr))
        throw _com_error(hr);
    // Copied first, because the buffer from StringFromCLSID belongs to the caller and is released
    // on the next line.
    std::u16string text(registryForm);
    CoTaskMemFree(registryForm);
    // Without its braces.
    return _bstr_t(std::u16string_view(text).substr(1, text.size() >= 2 ? text.size() - 2 : 0));
}

// Fills the empty attributes of the call template and performs no availability check; that is left
// to the two Create methods.
_bstr_t CFunctionManagerImpl::BuildFunctionCall(long functionId, long operationPhase, long applicationId)
{
    const msxml::XmlDocument call =
        GetXMLLoader().LoadFromString(_bstr_t(FunctionTexts::FunctionCallTemplate), false, GetNullNamespaceManager());
    const msxml::XmlNode root = call.asNode();
    CXMLUtilities::SetAttributeValue(root, _bstr_t(FunctionTexts::FunctionCallElement), _bstr_t(FunctionTexts::CallFunctionId),
                                     Decimal(functionId));
    CXMLUtilities::SetAttributeValue(root, _bstr_t(FunctionTexts::FunctionCallElement), _bstr_t(FunctionTexts::CallOperationPhase),
                                     OperationPhaseToString(operationPhase));
    if (applicationId != 0) {
        // A second, non-const handle on the same document, so the new element is created by the
        // document it is then appended to.
        msxml::XmlDocument writable = call;
        msxml::XmlNode application = XmlCall([&] { return writable.createElement(FunctionTexts::ApplicationIdElement); });
        XmlCall([&] { application.setAttribute(FunctionTexts::ApplicationId, ApplicationIdToString(applicationId).toUtf8()); });
        CXMLUtilities::AppendChildByXPath(root, _bstr_t(FunctionTexts::FunctionCallElement), application, false, true);
    }
    return _bstr_t(std::u16string_view(XmlCall([&] { return call.xml16(); })));
}

// The check tests the enabled flag, so with check set a refresh must already have enabled the
// function. Without it a call is built for any id, registered or not.
_bstr_t CFunctionManagerImpl::CreateFunctionCall(long functionId, bool check, long operationPhase, long applicationId)
{
    if (check)
        CheckFunctionAvailable(functionId, false);
    return BuildFunctionCall(functionId, operationPhase, applicationId);
}

// Only the check differs from CreateFunctionCall, testing printability instead of the enabled
// flag; the resulting document does not say that it is meant for printing.
_bstr_t CFunctionManagerImpl::CreatePrintFunctionCall(long functionId, bool check, long operationPhase,
                                                      long applicationId)
{
    if (check)
        CheckFunctionAvailable(functionId, true);
    return BuildFunctionCall(functionId, operationPhase, applicationId);
}

// Replaces the whole document but keeps the entries. Elements written earlier by the Add methods
// go with the old document, so load the template before adding functions. If loading throws, the
// assignment does not happen and the previous document stays.
void CFunctionManagerImpl::LoadTemplate(const _bstr_t& xmlText)
{
    GuardRethrowing(DTM_CALL_SITE("CFunctionManagerImpl::LoadTemplate"), [&] {
        document = GetXMLLoader().LoadFromString(xmlText, false, GetFdtCommonNamespaceManager());
        Translate();
    });
}

// The same replacement as LoadTemplate, with the same order to keep, reading from a file.
void CFunctionManagerImpl::LoadTemplateFromFile(const _bstr_t& path)
{
    GuardRethrowing(DTM_CALL_SITE("CFunctionManagerImpl::LoadTemplateFromFile"), [&] {
        document = GetXMLLoader().LoadFromFile(path, false, GetFdtCommonNamespaceManager());
        Translate();
    });
}

// Runs once after each template load and changes the document in place; elements added later are
// not covered by that pass.
void CFunctionManagerImpl::Translate()
{
    GuardRethrowing(DTM_CALL_SITE("CFunctionManagerImpl::Translate"),
                    [&] { CTranslator().TranslateAttributeValues(CXMLUtilities::DocumentNode(document)); });
}

// Written on the root element, not on Functions, and without checking that the id exists. A
// repeated call overwrites the value, while loading a template afterwards discards it with the old
// document.
void CFunctionManagerImpl::SetDefaultFunctionId(long functionId)
{
    if (!document)
        throw _com_error(E_POINTER);
    const msxml::XmlNode root = XmlCall([&] { return document.documentElement(); });
    if (!root)
        throw _com_error(E_POINTER);
    msxml::XmlNode writable = root;
    XmlCall([&] { writable.setAttribute(FunctionTexts::DefaultFunctionId, Decimal(functionId).toUtf8()); });
}

// Invalidates every function pointer handed out before. The pointers from Initialize are kept, but
// GetXML and the Add methods fail until Initialize or a template load supplies a document again.
// The destructor calls this as well.
void CFunctionManagerImpl::Clear()
{
    functions.clear();
    document = msxml::XmlDocument(nullptr);
}
