// The DTM's functions, help and print: the function menu the device registers, the states it
// writes into the functions document, the commands without a user interface (the driver's forms and
// the online help), the body of IHelpSupport and the print document.
#include "implementation/dtm/core/DTMCoreImpl.h"

#include "implementation/dtm/adapter/QVMAdapterLog.h"
#include "implementation/dtm/adapter/UIConstants.h"
#include "implementation/dtm/core/CoreTexts.h"
#include "implementation/dtm/core/DeviceInterfaceGuard.h"
#include "implementation/dtmbaselibrary/BaseException.h"
#include "implementation/dtmbaselibrary/LanguageSupport.h"
#include "implementation/dtmbaselibrary/Logger.h"
#include "implementation/dtmbaselibrary/base/DTMBaseTexts.h"
#include "implementation/dtmbaselibrary/base/Documentation.h"
#include "implementation/dtmbaselibrary/base/FunctionManagerImpl.h"
#include "implementation/dtmbaselibrary/documents/UserInfo.h"
#include "platform/win32/Shell.h"
#include "platform/win32/Win32Error.h"

#include <filesystem>
#include <string>
#include <string_view>

using namespace coretexts;

namespace {

// The bus parameters' print variables go into the framework's documentation as they come.
class DocumentationBridge : public IDeviceDocumentation {
public:
    explicit DocumentationBridge(CDocumentation& documentation) : documentation(documentation) {}
    void PushVariableList(const _bstr_t& name) override { documentation.PushVariableList(name); }
    void AddDocumentVariable(const _bstr_t& name, const _bstr_t& value) override
    {
        documentation.AddDocumentVariable(name, value, 0);
    }
    void AddRange(const _bstr_t& minimum, const _bstr_t& maximum) override { documentation.AddRange(minimum, maximum); }
    void PopVariableList() override { documentation.PopVariableList(); }

private:
    CDocumentation& documentation;
};

bool IsSeparator(char16_t unit)
{
    return unit == u'/' || unit == u'\\';
}

// A topic names a page of the help: "/page.htm" or "/folder/page.htm". It comes from a caller of the
// DTM's COM interface and ends up in a path handed to the desktop's opener, so it may neither leave
// the help (a ".." step, a second leading separator that makes a network path, a home folder) nor
// name something else (a scheme, a drive, a further file after "::") nor carry control characters.
bool IsAcceptableTopic(std::u16string_view topic)
{
    if (topic.size() >= 2 && IsSeparator(topic[0]) && IsSeparator(topic[1]))
        return false;
    if (!topic.empty() && topic[0] == u'~')
        return false;
    std::size_t stepStart = 0;
    for (std::size_t i = 0; i <= topic.size(); ++i) {
        if (i < topic.size()) {
            const char16_t unit = topic[i];
            if (unit < 0x20 || unit == 0x7F || unit == u':')
                return false;
            if (!IsSeparator(unit))
                continue;
        }
        if (topic.substr(stepStart, i - stepStart) == u"..")
            return false;
        stepStart = i + 1;
    }
    return true;
}

// What the desktop opens for a topic in one language's help: the page itself when the help is
// installed as the folder of its HTML pages (under the help file's name), else the help file, which
// its viewer opens at the start. Empty when that help is not installed or lacks the page.
std::string HelpTarget(const _bstr_t& helpPath, std::u16string_view topic)
{
    const std::string path = helpPath.toUtf8();
    std::error_code error;
    if (!std::filesystem::is_directory(path, error))
        return std::filesystem::is_regular_file(path, error) ? path : std::string();
    std::u16string page(topic);
    for (char16_t& unit : page)
        if (unit == u'\\')
            unit = u'/';
    if (page.empty() || page[0] != u'/')
        page.insert(page.begin(), u'/');
    const std::string target = path + _bstr_t(std::u16string_view(page)).toUtf8();
    return std::filesystem::is_regular_file(target, error) ? target : std::string();
}

} // namespace

void CDTMCoreImpl::RegisterFunctions()
{
    CFunctionManager& functions = GetFunctionManager();
    functions.AddStandardFunction(FunctionConfiguration, ApplicationIdConfiguration, _bstr_t(Ardelune),
                                  WithoutCommunication, true);
    functions.AddFunction(FunctionQvmConfiguration, _bstr_t(LabelQvmConfiguration), Always, false);
    functions.AddFunction(FunctionExtendedDiagnostic, _bstr_t(LabelExtendedDiagnostic), Always, false);
    functions.AddActiveXFunction(FunctionEditStationAddress, _bstr_t(LabelEditStationAddress), _bstr_t(Bremiton), Always,
                                 false);
    functions.AddActiveXFunction(FunctionLiveList, _bstr_t(LabelLiveList), _bstr_t(Corvisel), WithCommunication, false);
    functions.AddActiveXFunction(FunctionSetStationAddress, _bstr_t(LabelSetStationAddress), _bstr_t(Dantrevo),
                                 WithCommunication, false);
    functions.AddActiveXFunction(FunctionAbout, _bstr_t(LabelAbout), _bstr_t(Elmquiss), Always, false);
    functions.AddFunction(FunctionOnlineHelp, _bstr_t(LabelOnlineHelp), Always, false);
}

void CDTMCoreImpl::UpdateFunctionStates(const msxml::XmlDocument& functions, long)
{
    const auto set = [&](std::initializer_list<long> functionIds, const char* attribute, const char* value) {
        for (long functionId : functionIds) {
            const std::string query = FunctionQuery + std::to_string(functionId) + FunctionQueryEnd;
            msxml::XmlNode status = functions.selectSingleNode(query);
            if (status)
                status.setAttribute(attribute, value);
        }
    };
    // Written each time: the document is kept between calls, and a frame that grants private dialogs
    // again sees these functions again.
    set({FunctionQvmConfiguration, FunctionExtendedDiagnostic, FunctionOnlineHelp}, StatusHidden,
        IsPrivateDialogEnabled() ? "0" : "1");
    if (!adapter.IsPipeOpen())
        set({FunctionQvmConfiguration, FunctionExtendedDiagnostic}, StatusEnabled, "0");
    if (GetUserInfo().GetUserLevel() == 0)
        set({FunctionSetStationAddress}, StatusEnabled, "0");
}

bool CDTMCoreImpl::ExecuteFunction(long functionId, const _bstr_t&, _bstr_t&, bool& handled)
{
    handled = false;
    switch (functionId) {
    case FunctionQvmConfiguration:
        return adapter.PerformShow(settings.GetConfigurationFormName());
    case FunctionExtendedDiagnostic:
        return adapter.PerformShow(settings.GetExtendedDiagnosticFormName());
    case FunctionOnlineHelp:
        // A help that did not open is no success for the frame either.
        return SUCCEEDED(_OpenOnlineHelp(_bstr_t(ui_constants::HelpTopicGeneralFeatures).GetBSTR()));
    default:
        return false;
    }
}

HRESULT CDTMCoreImpl::_OpenOnlineHelp(BSTR topic)
{
    if (!IsPrivateDialogEnabled())
        return S_OK;
    std::u16string_view page = topic != nullptr ? std::u16string_view(topic) : std::u16string_view();
    if (page.empty())
        page = ui_constants::HelpTopicGeneralFeatures;
    const CallSite site = DEVICE_BODY_SITE("CDTMCoreImpl::_OpenOnlineHelp");
    if (!IsAcceptableTopic(page)) {
        GetLogger().Log(LOG_LEVEL_ERROR, GetTag(), FormatLocation(site), _bstr_t(HelpTopicRefused), _bstr_t(page));
        return E_INVALIDARG;
    }
    return deviceinterface::RunBody(GetTag(), site, [&] {
        // The language of the texts; the DTM's language while no language file was read. A language
        // without help pages of its own (only the English ones ship) shows the English page.
        _bstr_t language = GetLanguageSupport().GetLanguage();
        if (language.length() == 0)
            language = GetLanguageId();
        std::string target = HelpTarget(settings.GetHelpFilePath(language), page);
        if (target.empty() && language != _bstr_t(DTMBaseTexts::DefaultLanguage))
            target = HelpTarget(settings.GetHelpFilePath(_bstr_t(DTMBaseTexts::DefaultLanguage)), page);
        _bstr_t failure;
        if (target.empty()) {
            failure = qvm_adapter::Placeholders(GetLanguageText(_bstr_t(HelpPageMissing)), _bstr_t(page));
        } else {
            // The desktop's opener gets the target as its one argument; no shell sees it.
            std::string message;
            if (win32::Shell::open(target, message) != win32::ERROR_SUCCESS)
                failure = qvm_adapter::Placeholders(GetLanguageText(_bstr_t(HelpOpenerFailed)), _bstr_t::fromUtf8(target),
                                                   _bstr_t::fromUtf8(message));
        }
        if (failure.length() != 0) {
            // Told as the desktop tells a page it cannot open; the guard logs it.
            container.ShowDialog(HelpDialogExclamation, _bstr_t(HelpDialogTitle), failure);
            throw CBaseException(DTM_LOCATION("CDTMCoreImpl::_OpenOnlineHelp"),
                                 _bstr_t(HelpOpenFailed) + _bstr_t(": ") + failure, _bstr_t());
        }
        return S_OK;
    });
}

void CDTMCoreImpl::Print(long, long, CDocumentation& documentation)
{
    documentation.CreateDocument(GetLanguageText(_bstr_t(PrintTitle)), GetLanguageText(_bstr_t(PrintCaptionOfVariables)));
    DocumentationBridge bridge(documentation);
    configurationModel.Print(bridge);
}
