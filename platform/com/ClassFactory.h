#pragma once
// The class factory of a creatable class, and the line that offers the class through the binary's
// DllGetClassObject:
//
//   ZX_COM_CLASS(CLSID_Sample, Sample);
#include "platform/com/ComObject.h"

namespace com {

template <class T>
class ClassFactory : public IClassFactory {
public:
    using Interfaces = InterfaceMap<IClassFactory>;

    HRESULT CreateInstance(IUnknown* outer, REFIID iid, void** object) override
    {
        if (object == nullptr)
            return E_POINTER;
        *object = nullptr;
        // Aggregation is not offered: no caller of these classes builds outer objects.
        if (outer != nullptr)
            return CLASS_E_NOAGGREGATION;
        return createObject<T>(iid, object);
    }
    HRESULT LockServer(BOOL lock) override
    {
        if (lock)
            moduleLock();
        else
            moduleUnlock();
        return S_OK;
    }

    // A live factory holds its module like any object, so its library cannot be unloaded under a
    // caller that has not yet called CreateInstance.
    static HRESULT create(REFIID iid, void** object)
    {
        if (object == nullptr)
            return E_POINTER;
        auto* factory = new (std::nothrow) Object<ClassFactory<T>>();
        if (factory == nullptr) {
            *object = nullptr;
            return E_OUTOFMEMORY;
        }
        factory->AddRef();
        const HRESULT hr = factory->QueryInterface(iid, object);
        factory->Release();
        return hr;
    }
};

namespace detail {
struct ClassRegistration {
    ClassRegistration(REFCLSID clsid, ClassFactoryCreator creator) { moduleAddClass(clsid, creator); }
};
} // namespace detail

} // namespace com

#define ZX_COM_CLASS_CONCAT2(a, b) a##b
#define ZX_COM_CLASS_CONCAT(a, b) ZX_COM_CLASS_CONCAT2(a, b)
#define ZX_COM_CLASS(clsid, Class)                                                            \
    static const ::com::detail::ClassRegistration ZX_COM_CLASS_CONCAT(zxComClass_, __LINE__){ \
        clsid, &::com::ClassFactory<Class>::create}
