// The exports of the DTM library Osmarel: its one creatable class, DllCanUnloadNow, and the
// registration of the class with its AppID in the registry store.
#include "implementation/dtm/core/DTMCore.h"
#include "implementation/dtm/core/OsmarelIds.h"
#include "platform/com/ServerExports.h"
#include "platform/fdt/FdtIds.h"

namespace {

const com::detail::ClassRegistration dtmCoreClass{osmarel::CLSID_DTMCore, &CDTMCoreClassFactory::create};

std::vector<com::RegistryEntry> script()
{
    std::vector<com::RegistryEntry> entries =
        com::appIdEntries(osmarel::AppId, osmarel::ProjectName, osmarel::ModuleFileName);
    com::ClassRegistration dtm;
    dtm.clsid = osmarel::CLSID_DTMCore;
    dtm.description = osmarel::ClassDescription;
    dtm.progId = osmarel::ProgId;
    dtm.versionIndependentProgId = osmarel::VersionIndependentProgId;
    dtm.appId = osmarel::AppId;
    dtm.typeLib = osmarel::LIBID_OsmarelLib;
    dtm.implementedCategories = {fdt::CATID_FdtDtm};
    for (com::RegistryEntry& entry : com::classEntries(dtm))
        entries.push_back(std::move(entry));
    return entries;
}

} // namespace

ZX_COM_SERVER_EXPORTS(script)
