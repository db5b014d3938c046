// The server library of the control "OsmarelDantrevo.UICtrl".
#include "implementation/ui/Dantrevo/UICtrl.h"
#include "implementation/ui/common/ControlModule.h"
#include "platform/com/ServerExports.h"

namespace {

// The class registration and the registry script both read this one set, so the class id is
// written only here.
constexpr ui::ControlModuleIds kIds{com::guid("{3E2237C7-54DD-4D6B-88F0-40F993B558E8}"), com::guid("{947E99D0-93E9-48E4-A0A6-FCD5295F4F38}"), com::guid("{C30EAAE2-5A83-4BAB-84E7-517D2A002DED}"),
                                    "OsmarelDantrevo", "Dantrevo.DLL", "OsmarelDantrevo.UICtrl",
                                    com::uuidOf<dantrevo::IUICtrl>(), "Dantrevo"};

// Passed by name to the export macro below, which needs a function giving the registry entries.
std::vector<com::RegistryEntry> script() { return ui::ControlModuleScript(kIds); }

} // namespace

ZX_COM_CLASS(kIds.clsid, dantrevo::CUICtrl);

ZX_COM_SERVER_EXPORTS(script)
