#pragma once
// The registration of a view control's server library: one control class "UICtrl Class" under
// both ProgIDs, apartment-threaded, with its AppID and control keys, and the type library and
// the interface IUICtrl the class keys name, so that every identifier written can be looked up.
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
    IID uiCtrlIid;           // the library's IUICtrl
    const char* projectName; // "Bremiton"
};

// OLE miscellaneous status of the controls: recompose on resize, can't link inside, inside-out,
// activate when visible, set client site first.
inline constexpr const char* g_oleMiscStatus = "131473";
// The platform key under a type library's language key that names the file holding it.
inline constexpr const char* g_typeLibPlatform = "linux64";

std::vector<com::RegistryEntry> ControlModuleScript(const ControlModuleIds& ids);

} // namespace ui
