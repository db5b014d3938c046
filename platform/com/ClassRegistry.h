#pragma once
// Creating objects by class id or ProgID. A class is found, in this order, among the class objects
// the process registered itself (CoRegisterClassObject), the built-in classes (the global interface
// table), and the in-process servers of the registry store: the default value of
// HKEY_CLASSES_ROOT\CLSID\{clsid}\InprocServer32 names the server library by its absolute path,
// the library is loaded with dlopen
// (never through a search path) and its DllGetClassObject answers the class factory.
#include "platform/com/Unknown.h"

#include <string>
#include <vector>

enum CLSCTX : DWORD {
    CLSCTX_INPROC_SERVER = 0x1,
    CLSCTX_INPROC_HANDLER = 0x2,
    CLSCTX_LOCAL_SERVER = 0x4,
    CLSCTX_REMOTE_SERVER = 0x10,
    CLSCTX_INPROC = CLSCTX_INPROC_SERVER | CLSCTX_INPROC_HANDLER,
    CLSCTX_SERVER = CLSCTX_INPROC_SERVER | CLSCTX_LOCAL_SERVER | CLSCTX_REMOTE_SERVER,
    CLSCTX_ALL = CLSCTX_INPROC_SERVER | CLSCTX_INPROC_HANDLER | CLSCTX_LOCAL_SERVER | CLSCTX_REMOTE_SERVER,
};

enum REGCLS : DWORD { REGCLS_SINGLEUSE = 0, REGCLS_MULTIPLEUSE = 1 };

// The exports of an in-process server library.
using DllGetClassObjectFunction = HRESULT (*)(REFCLSID clsid, REFIID iid, void** object);
using DllCanUnloadNowFunction = HRESULT (*)();
using DllRegisterServerFunction = HRESULT (*)();

// Needs CoInitialize(Ex) on the calling thread (CO_E_NOTINITIALIZED otherwise). REGDB_E_CLASSNOTREG
// for a class that is nowhere; CO_E_DLLNOTFOUND when the registered library is not an absolute path
// or cannot be loaded; CO_E_ERRORINDLL when it lacks DllGetClassObject.
HRESULT CoGetClassObject(REFCLSID clsid, DWORD context, void* serverInfo, REFIID iid, void** object);
HRESULT CoCreateInstance(REFCLSID clsid, IUnknown* outer, DWORD context, REFIID iid, void** object);

// HKEY_CLASSES_ROOT\<ProgID>\CLSID; CO_E_CLASSSTRING when the ProgID is not registered.
HRESULT CLSIDFromProgID(LPCOLESTR progId, CLSID* clsid);
// HKEY_CLASSES_ROOT\CLSID\{clsid}\ProgID, in task memory for the caller (CoTaskMemFree);
// REGDB_E_CLASSNOTREG when absent.
HRESULT ProgIDFromCLSID(REFCLSID clsid, LPOLESTR* progId);

// Class objects of this process, found before the registry.
HRESULT CoRegisterClassObject(REFCLSID clsid, IUnknown* factory, DWORD context, DWORD flags, DWORD* cookie);
HRESULT CoRevokeClassObject(DWORD cookie);

// Asks every loaded server library whether it can be unloaded (DllCanUnloadNow) and unloads those
// that answer S_OK.
void CoFreeUnusedLibraries();

namespace com {
// What a registration tool does with a server library: loads it by its absolute path, calls its
// DllRegisterServer (or DllUnregisterServer) and lets it go again.
HRESULT registerServerLibrary(const std::string& absolutePath, bool unregister = false);
// The absolute path of every server library loaded now (for diagnostics and tests).
std::vector<std::string> loadedServerLibraries();
} // namespace com
