#pragma once
// The four exports of an in-process server library, for a library whose registration is one
// script of registry entries (a function returning std::vector<com::RegistryEntry>) with the
// module's path as %MODULE%. Use once, in the file that offers its classes with ZX_COM_CLASS.
#include "platform/com/ClassFactory.h"
#include "platform/com/Registrar.h"

#define ZX_COM_SERVER_EXPORTS(scriptFunction)                                                  \
    ZX_COM_EXPORT HRESULT DllGetClassObject(REFCLSID clsid, REFIID iid, void** object)         \
    {                                                                                          \
        return com::moduleGetClassObject(clsid, iid, object);                                  \
    }                                                                                          \
    ZX_COM_EXPORT HRESULT DllCanUnloadNow()                                                    \
    {                                                                                          \
        return com::moduleCanUnloadNow();                                                      \
    }                                                                                          \
    ZX_COM_EXPORT HRESULT DllRegisterServer()                                                  \
    {                                                                                          \
        return com::registerEntries(scriptFunction(), {{"%MODULE%", com::modulePath()}});      \
    }                                                                                          \
    ZX_COM_EXPORT HRESULT DllUnregisterServer()                                                \
    {                                                                                          \
        return com::unregisterEntries(scriptFunction(), {{"%MODULE%", com::modulePath()}});    \
    }
