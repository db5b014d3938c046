#pragma once
// The module of one binary (the program or one server library): the count of its live objects and
// server locks, which DllCanUnloadNow reports, and the classes its DllGetClassObject serves.
// Every binary that links zx_com gets a module of its own; the symbols stay private to the binary,
// so a server library never counts the program's objects or the other way round.
#include "platform/com/Unknown.h"

#include <string>

#define ZX_COM_MODULE_LOCAL __attribute__((visibility("hidden")))
// Marks the entry points a server library exports (DllGetClassObject and the others).
#define ZX_COM_EXPORT extern "C" __attribute__((visibility("default")))

namespace com {

ZX_COM_MODULE_LOCAL void moduleLock();
ZX_COM_MODULE_LOCAL void moduleUnlock();
ZX_COM_MODULE_LOCAL long moduleLockCount();

// S_OK when no object and no server lock of this binary is alive, else S_FALSE.
ZX_COM_MODULE_LOCAL HRESULT moduleCanUnloadNow();

// Absolute path of the binary this module belongs to (the program or the server library).
ZX_COM_MODULE_LOCAL std::string modulePath();

namespace detail {
HRESULT pinLibrary(const std::string& path);
}
// Keeps this binary loaded until the process ends, whatever DllCanUnloadNow answers later: for a
// thread that may still be leaving code of the binary after the last object is gone.
inline ZX_COM_MODULE_LOCAL HRESULT pinModule()
{
    return detail::pinLibrary(modulePath());
}

using ClassFactoryCreator = HRESULT (*)(REFIID iid, void** object);

// One creatable class of this binary, for DllGetClassObject.
ZX_COM_MODULE_LOCAL void moduleAddClass(REFCLSID clsid, ClassFactoryCreator createFactory);
ZX_COM_MODULE_LOCAL HRESULT moduleGetClassObject(REFCLSID clsid, REFIID iid, void** object);

} // namespace com
