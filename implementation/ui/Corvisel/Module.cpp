// The server library of the control "OsmarelCorvisel.UICtrl".
#include "implementation/ui/Corvisel/UICtrl.h"
#include "implementation/ui/common/ControlModule.h"
#include "platform/com/ServerExports.h"

namespace {

// The ProgID here is the same text as g_progId, which CUICtrl hands to its base; change both
// together.
constexpr ui::ControlModuleIds kIds{com::guid("{88BF1914-DF98-4D5F-B10A-ACD4AD7AD87B}"), com::guid("{0E24EE46-4BE0-4F5B-90E9-433C76E475BB}"), com::guid("{34B55A00-50A3-4D5B-8DA8-8E864665E426}"),
                                    "OsmarelCorvisel", "Corvisel.DLL", "OsmarelCorvisel.UICtrl",
                                    com::uuidOf<corvisel::IUICtrl>(), "Corvisel"};

// Builds the registry entries from kIds; the exports macro below takes this function by name.
std::vector<com::RegistryEntry> script() { return ui::ControlModuleScript(kIds); }

} // namespace

// Ties the class id in kIds to CUICtrl.
ZX_COM_CLASS(kIds.clsid, corvisel::CUICtrl);

ZX_COM_SERVER_EXPORTS(script)
