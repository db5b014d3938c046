#pragma once
// The registration of a view control's server library: one control class "UICtrl Class" under
// both ProgIDs, apartment-threaded, with its AppID, type library and control keys.
#include "platform/com/Guid.h"
#include "platform/com/Registrar.h"

#include <string>
#include <vector>

namespace ui {

struct ControlModuleIds {
    CLSID clsid;
    GUID libId;
    GUID appId;
    const char* appName;     // "OsmarelBremiton"
    const char* moduleFile;  // "Bremiton.DLL"
    const char* progId;      // version independent: "OsmarelBremiton.UICtrl"
};

// OLE miscellaneous status of the controls: recompose on resize, can't link inside, inside-out,
// activate when visible, set client site first.
inline constexpr const char* g_oleMiscStatus = "131473";

std::vector<com::RegistryEntry> ControlModuleScript(const ControlModuleIds& ids);

} // namespace ui
