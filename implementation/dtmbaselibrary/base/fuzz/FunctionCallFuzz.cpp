// Texts from the frame through the function manager: operation-phase and FDTFunctionCall documents,
// as IDtm::GetFunctions, InvokeFunctionRequest and IDtmActiveXInformation hand them over. Every
// outcome is an answer or a CBaseException; nothing may crash or hang.
#include "implementation/dtmbaselibrary/BaseException.h"
#include "implementation/dtmbaselibrary/XMLLoader.h"
#include "implementation/dtmbaselibrary/base/FunctionManagerImpl.h"

#include <cstdint>
#include <string_view>

namespace {

// A manager with functions as the device adds them; the schema cache knows the function documents.
CFunctionManagerImpl& Manager()
{
    static CFunctionManagerImpl manager;
    static const bool ready = [] {
        GetXMLLoader().AddSchemaDirectory(_bstr_t(ZX_DOCUMENT_SCHEMAS), false);
        GetXMLLoader().AddSchemaDirectory(_bstr_t(ZX_BASE_SCHEMAS), false);
        manager.Initialize(nullptr, nullptr, nullptr, nullptr);
        manager.AddStandardFunction(2, 4, _bstr_t(u"OsmarelArdelune.UICtrl"), 1, true);
        manager.AddFunction(3, _bstr_t(u"FUNCTION_QVM_CONFIGURATION"), 2, false);
        manager.AddActiveXFunction(5, _bstr_t(u"FUNCTION_EDIT_STATION_ADDRESS"), _bstr_t(u"OsmarelBremiton.UICtrl"), 2,
                                   false);
        return true;
    }();
    (void)ready;
    return manager;
}

template <class Work>
void Answer(Work&& work)
{
    try {
        work();
    } catch (const CBaseException&) {
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    CFunctionManagerImpl& manager = Manager();
    const _bstr_t text = _bstr_t::fromUtf8(std::string_view(reinterpret_cast<const char*>(data), size));
    Answer([&] { manager.GetXML(text); });
    Answer([&] { manager.FindActiveXProgId(text); });
    Answer([&] { manager.ExecuteFunction(_bstr_t(u"fuzz"), text); });
    return 0;
}
