// The server library of the control "OsmarelElmquiss.UICtrl".
#include "implementation/ui/Elmquiss/UICtrl.h"
#include "implementation/ui/common/ControlModule.h"
#include "platform/com/ServerExports.h"

namespace {

// The one source of the identifiers: the registry script and the class declaration below both take
// the CLSID from here, so what is registered and what is implemented can't drift apart.
constexpr ui::ControlModuleIds kIds{com::guid("{75358C1A-25A3-4969-833F-3E350E6344FC}"), com::guid("{CD02B817-2F61-4734-8CF2-68EC70D67CEB}"), com::guid("{4FE015A5-168D-4338-8C17-A77F1AD574F8}"),
                                    "OsmarelElmquiss", "Elmquiss.DLL", "OsmarelElmquiss.UICtrl",
                                    com::uuidOf<elmquiss::IUICtrl>(), "Elmquiss"};

// Binds kIds, which gives the exports a script function without parameters.
std::vector<com::RegistryEntry> script() { return ui::ControlModuleScript(kIds); }

} // namespace

ZX_COM_CLASS(kIds.clsid, elmquiss::CUICtrl);

ZX_COM_SERVER_EXPORTS(script)
