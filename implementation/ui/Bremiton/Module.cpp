// The server library of the control "OsmarelBremiton.UICtrl".
#include "implementation/ui/Bremiton/UICtrl.h"
#include "implementation/ui/common/ControlModule.h"
#include "platform/com/ServerExports.h"

namespace {

// Feeds both the registry script and the class registration below. The program id repeats
// g_progId, which CUICtrl passes to its base, so a change to one has to be made to the other.
constexpr ui::ControlModuleIds kIds{com::guid("{CB7F78B7-60FD-413B-B461-7979B91C33B0}"), com::guid("{C1A1E76B-A881-4323-9CD5-85C8E9D7B7AD}"), com::guid("{8FD4A74E-0666-4C64-BD31-7D79A3EFD92F}"),
                                    "OsmarelBremiton", "Bremiton.DLL", "OsmarelBremiton.UICtrl",
                                    com::uuidOf<bremiton::IUICtrl>(), "Bremiton"};

std::vector<com::RegistryEntry> script() { return ui::ControlModuleScript(kIds); }

} // namespace

ZX_COM_CLASS(kIds.clsid, bremiton::CUICtrl);

ZX_COM_SERVER_EXPORTS(script)
