#include "implementation/ui/common/ControlModule.h"

namespace ui {

std::vector<com::RegistryEntry> ControlModuleScript(const ControlModuleIds& ids)
{
    using Removal = com::RegistryEntry::Removal;
    com::ClassRegistration control;
    control.clsid = ids.clsid;
    control.description = "UICtrl Class";
    control.progId = std::string(ids.progId) + ".1";
    control.versionIndependentProgId = ids.progId;
    control.threadingModel = "Apartment";
    control.appId = ids.appId;
    control.typeLib = ids.libId;
    control.extraClassKeys = {
        {"Control", std::nullopt, {}, {}, Removal::ForceRemove},
        {"ToolboxBitmap32", "%MODULE%, 102", {}, {}, Removal::ForceRemove},
        {"MiscStatus", "0", {}, {{"1", g_oleMiscStatus, {}, {}, Removal::Remove}}, Removal::Remove},
        {"Version", "1.0", {}, {}, Removal::Remove},
    };
    std::vector<com::RegistryEntry> script = com::appIdEntries(ids.appId, ids.appName, ids.moduleFile);
    for (auto& entry : com::classEntries(control))
        script.push_back(std::move(entry));
    return script;
}

} // namespace ui
