#pragma once
// Implements IUnknown for a class from the list of interfaces it answers:
//
//   class Sample : public IFoo, public IBar {
//   public:
//       using Interfaces = com::InterfaceMap<IFoo, com::As<IDispatch, IBar>, IBar>;
//       ...
//   };
//   com::ComPtr<IFoo> foo = com::makeObject<Sample>(arguments...);
//
// QueryInterface compares the requested identifier with the entries in the order given; IUnknown is
// answered with the first entry; com::As<I, Via> answers I with the table of Via;
// com::QueryFunction<&Sample::Query> asks a member `HRESULT Query(REFIID, void**)` at its place in
// the order: S_OK (with a reference) answers, S_FALSE goes on with the next entry, a failure ends
// the query with it (interfaces offered by the object's state). Each live object
// holds one count of its binary's module (DllCanUnloadNow). A class may define
// `HRESULT FinalConstruct()`, run once the object holds its first reference (a failure destroys the
// object and is returned to the creator), and `void FinalRelease()`, run before destruction.
#include "platform/com/ComModule.h"
#include "platform/com/ComPtr.h"

#include <atomic>
#include <new>
#include <utility>

namespace com {

template <class Interface, class Via>
struct As {};

template <auto Function>
struct QueryFunction {};

template <class... Entries>
struct InterfaceMap {};

namespace detail {

template <class Entry>
struct MapEntry;

template <class Interface, class Via>
struct MapEntry<As<Interface, Via>> {
    using Table = Via;
    template <class T>
    static IUnknown* table(T* object)
    {
        return static_cast<Via*>(object);
    }
    template <class T>
    static HRESULT query(T* object, REFIID iid, void** out)
    {
        if (iid != uuidOf<Interface>())
            return S_FALSE;
        IUnknown* found = static_cast<Via*>(object);
        found->AddRef();
        *out = found;
        return S_OK;
    }
};

// A plain entry answers its interface with its own table.
template <class Entry>
struct MapEntry : MapEntry<As<Entry, Entry>> {};

template <auto Function>
struct MapEntry<QueryFunction<Function>> {
    template <class T>
    static HRESULT query(T* object, REFIID iid, void** out)
    {
        return (object->*Function)(iid, out);
    }
};

template <class T, class Map>
struct MapLookup;

template <class T, class First, class... Rest>
struct MapLookup<T, InterfaceMap<First, Rest...>> {
    using FirstEntry = First;
    // S_OK with a reference, or E_NOINTERFACE (or what a query function answered).
    static HRESULT query(T* object, REFIID iid, void** out)
    {
        if (iid == uuidOf<IUnknown>()) {
            IUnknown* found = identity(object);
            found->AddRef();
            *out = found;
            return S_OK;
        }
        HRESULT hr = S_FALSE;
        ((hr = hr == S_FALSE ? MapEntry<First>::query(object, iid, out) : hr), ...,
         (hr = hr == S_FALSE ? MapEntry<Rest>::query(object, iid, out) : hr));
        if (hr != S_OK)
            *out = nullptr;
        return hr == S_FALSE ? E_NOINTERFACE : hr;
    }
    static IUnknown* identity(T* object) { return MapEntry<First>::table(object); }
};

} // namespace detail

// The final class of a COM object: T plus the reference count and QueryInterface.
template <class T, bool HoldsModule = true>
class Object final : public T {
public:
    template <class... Args>
    explicit Object(Args&&... args) : T(std::forward<Args>(args)...)
    {
        if constexpr (HoldsModule)
            moduleLock();
    }

    HRESULT QueryInterface(REFIID iid, void** object) override
    {
        if (object == nullptr)
            return E_POINTER;
        *object = nullptr;
        return detail::MapLookup<T, typename T::Interfaces>::query(this, iid, object);
    }
    ULONG AddRef() override { return refs_.fetch_add(1, std::memory_order_relaxed) + 1; }
    ULONG Release() override
    {
        const ULONG left = refs_.fetch_sub(1, std::memory_order_acq_rel) - 1;
        if (left == 0) {
            // A reference taken and dropped by FinalRelease must not destroy the object twice.
            refs_.store(1);
            if constexpr (requires(T& t) { t.FinalRelease(); })
                this->FinalRelease();
            delete this;
        }
        return left;
    }

    // The object's identity, as QueryInterface answers IUnknown.
    IUnknown* identity() { return detail::MapLookup<T, typename T::Interfaces>::identity(this); }

private:
    ~Object()
    {
        if constexpr (HoldsModule)
            moduleUnlock();
    }

    std::atomic<ULONG> refs_{0};
};

// Creates an object and answers the interface iid; the class factories' CreateInstance.
template <class T, class... Args>
HRESULT createObject(REFIID iid, void** out, Args&&... args)
{
    if (out == nullptr)
        return E_POINTER;
    *out = nullptr;
    auto* object = new (std::nothrow) Object<T>(std::forward<Args>(args)...);
    if (object == nullptr)
        return E_OUTOFMEMORY;
    object->AddRef();
    if constexpr (requires(T& t) { { t.FinalConstruct() } -> std::same_as<HRESULT>; }) {
        const HRESULT hr = object->FinalConstruct();
        if (FAILED(hr)) {
            object->Release();
            return hr;
        }
    }
    const HRESULT hr = object->QueryInterface(iid, out);
    object->Release();
    return hr;
}

// Creates an object and returns it as its first interface (or as Q), or null on failure.
template <class T, class Q = void, class... Args>
auto makeObject(Args&&... args)
{
    using First = typename detail::MapLookup<T, typename T::Interfaces>::FirstEntry;
    using Result = std::conditional_t<std::is_void_v<Q>, typename detail::MapEntry<First>::Table, Q>;
    ComPtr<Result> result;
    createObject<T>(uuidOf<Result>(), result.putVoid(), std::forward<Args>(args)...);
    return result;
}

} // namespace com
