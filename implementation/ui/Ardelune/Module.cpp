// The server library of the control "OsmarelArdelune.UICtrl".
#include "implementation/ui/Ardelune/UICtrl.h"
#include "implementation/ui/common/ControlModule.h"
#include "platform/com/ServerExports.h"

namespace {

// The class registration below and the registry script both take their ids from this one constant,
// so a change here reaches both.
constexpr ui::ControlModuleIds kIds{com::guid("{46F9E4AA-C288-49F4-9726-80A1F337E5FE}"), com::guid("{68DC41AB-282D-42E1-813F-8A0A5DE10523}"), com::guid("{9043365A-368A-4BDF-A84D-F85943E8B03E}"),
                                    "OsmarelArdelune", "Ardelune.DLL", "OsmarelArdelune.UICtrl",
                                    com::uuidOf<ardelune::IUICtrl>(), "Ardelune"};

// Passed by name to ZX_COM_SERVER_EXPORTS, which supplies the library's exports with these
// registry entries.
std::vector<com::RegistryEntry> script() { return ui::ControlModuleScript(kIds); }

} // namespace

ZX_COM_CLASS(kIds.clsid, ardelune::CUICtrl);

ZX_COM_SERVER_EXPORTS(script)
