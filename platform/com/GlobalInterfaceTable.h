#pragma once
// The process's global interface table: an interface registered by one thread is fetched by a
// cookie on any other. The entry is marshalled from the registering thread's apartment (Marshal.h):
// fetched in another apartment, an object of a single-threaded apartment comes back as a proxy whose
// calls run on the object's thread; fetched in its own apartment, it comes back as itself.
#include "platform/com/Unknown.h"

class IGlobalInterfaceTable : public IUnknown {
public:
    virtual HRESULT RegisterInterfaceInGlobal(IUnknown* object, REFIID iid, DWORD* cookie) = 0;
    virtual HRESULT RevokeInterfaceFromGlobal(DWORD cookie) = 0;
    virtual HRESULT GetInterfaceFromGlobal(DWORD cookie, REFIID iid, void** object) = 0;

protected:
    ~IGlobalInterfaceTable() = default;
};
ZX_COM_INTERFACE_ID(IGlobalInterfaceTable, "{00000146-0000-0000-C000-000000000046}");

inline constexpr IID IID_IGlobalInterfaceTable = com::uuidOf<IGlobalInterfaceTable>();
// Created with CoCreateInstance; every creation answers the one table of the process.
inline constexpr CLSID CLSID_StdGlobalInterfaceTable = com::guid("{00000323-0000-0000-C000-000000000046}");

// Puts an object into its running state; objects here always are.
HRESULT OleRun(IUnknown* object);

namespace com {
// The table itself (what CoCreateInstance of CLSID_StdGlobalInterfaceTable answers).
HRESULT getGlobalInterfaceTable(REFIID iid, void** object);
} // namespace com
