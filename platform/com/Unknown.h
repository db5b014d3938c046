#pragma once
// The root of every interface: reference counting and QueryInterface by interface identifier. An
// interface is an abstract class of pure virtual methods; the order of the methods is its contract.
#include "platform/com/Guid.h"
#include "platform/com/HResults.h"

#include <type_traits>

class IUnknown {
public:
    virtual HRESULT QueryInterface(REFIID iid, void** object) = 0;
    virtual ULONG AddRef() = 0;
    virtual ULONG Release() = 0;

protected:
    ~IUnknown() = default;
};
ZX_COM_INTERFACE_ID(IUnknown, "{00000000-0000-0000-C000-000000000046}");

class IClassFactory : public IUnknown {
public:
    virtual HRESULT CreateInstance(IUnknown* outer, REFIID iid, void** object) = 0;
    virtual HRESULT LockServer(BOOL lock) = 0;

protected:
    ~IClassFactory() = default;
};
ZX_COM_INTERFACE_ID(IClassFactory, "{00000001-0000-0000-C000-000000000046}");

inline constexpr IID IID_IUnknown = com::uuidOf<IUnknown>();
inline constexpr IID IID_IClassFactory = com::uuidOf<IClassFactory>();

namespace com {
// Typed QueryInterface: the identifier comes from the pointer's type.
template <class Q>
HRESULT queryInterface(IUnknown* from, Q** to)
{
    if (to == nullptr)
        return E_POINTER;
    *to = nullptr;
    if (from == nullptr)
        return E_POINTER;
    return from->QueryInterface(uuidOf<Q>(), reinterpret_cast<void**>(to));
}
} // namespace com

#define IID_PPV_ARGS(pp) ::com::uuidOf<std::remove_reference_t<decltype(**(pp))>>(), reinterpret_cast<void**>(pp)
