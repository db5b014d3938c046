/*
 * Composes the registry script of a control library from its identifiers. AppID and class entries
 * come from the com helpers; the type library and interface branches are built by hand and
 * appended after them. All of them repeat the same identifiers, so that the keys refer to each
 * other.
 */
#include "implementation/ui/common/ControlModule.h"

namespace ui {

std::vector<com::RegistryEntry> ControlModuleScript(const ControlModuleIds& ids)
{
    using Removal = com::RegistryEntry::Removal;
    com::ClassRegistration control;
    control.clsid = ids.clsid;
    control.description = "UICtrl Class";
    // The versioned ProgID is derived from the plain one: "OsmarelElmquiss.UICtrl" gives
    // "OsmarelElmquiss.UICtrl.1".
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
    // The type library, version 1.0, in this module; its interface IUICtrl (dual, automation).
    const std::string libId = com::formatGuid(ids.libId);
    com::RegistryEntry version{"1.0", std::string(ids.projectName) + " 1.0 Type Library", {}, {}, Removal::Remove};
    version.children = {
        {"0", std::nullopt, {}, {{g_typeLibPlatform, "%MODULE%", {}, {}, Removal::Remove}}, Removal::Remove},
        {"FLAGS", "0", {}, {}, Removal::Remove},
    };
    // TypeLib and Interface are branches shared with other COM libraries, hence NoRemove on them;
    // only the subkeys with this library's own identifiers carry Remove.
    script.push_back({"TypeLib", std::nullopt, {}, {{libId, std::nullopt, {}, {version}, Removal::Remove}},
                      Removal::NoRemove});
    com::RegistryEntry iface{com::formatGuid(ids.uiCtrlIid), "IUICtrl", {}, {}, Removal::Remove};
    // Points back to the type library registered above; library id and version must equal the keys
    // written there.
    iface.children = {{"TypeLib", libId, {{"Version", "1.0"}}, {}, Removal::Remove}};
    script.push_back({"Interface", std::nullopt, {}, {iface}, Removal::NoRemove});
    return script;
}

} // namespace ui
