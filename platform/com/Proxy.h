#pragma once
// Proxies: the stand-in for an object of another apartment. Each method call through a proxy is
// sent to the object's apartment thread and runs there (under the caller's logical thread id);
// its result, its out parameters and the error information come back. Interface pointers passed
// in (T*) or out (T**), and interfaces inside VARIANT and VARIANT* parameters, are marshalled as
// well. A proxy is declared once per interface, beside the interface, with one line per method
// (name and number of parameters; the types come from the interface):
//
//   ZX_COM_PROXY_BEGIN(IFoo)
//       ZX_COM_PROXY_METHOD(Get, 1)
//       ZX_COM_PROXY_METHOD(Set, 2)
//   ZX_COM_PROXY_END(IFoo)
//
// Methods of base interfaces other than IUnknown are listed too; the four IDispatch methods of a
// dual interface are one line, ZX_COM_PROXY_DISPATCH (answered by the proxy itself: no late binding).
#include "platform/com/ComModule.h"
#include "platform/com/Dispatch.h"
#include "platform/com/Marshal.h"

#include <atomic>
#include <tuple>
#include <type_traits>

namespace com {

namespace detail {

// What a proxy answers to QueryInterface for proxyLinkId (without a reference of its own): the
// stub it stands for. Internal to the marshalling.
class ProxyLink {
public:
    virtual const StubRef& link() = 0;

protected:
    ~ProxyLink() = default;
};
inline constexpr IID proxyLinkId = guid("{3E8C1A52-7B94-4D06-A1F3-5C2D9E7B4A18}");

// Runs run(context, target) on the apartment thread of the stub's object (target: its interface
// as marshalled). RPC_E_DISCONNECTED when the apartment has ended; the error information the call
// left on that thread is handed to the calling thread.
HRESULT callInApartment(const StubRef& stub, void (*run)(void* context, IUnknown* target), void* context);
// QueryInterface of the object behind a proxy, answered in the calling apartment.
HRESULT proxyQueryInterface(const StubRef& stub, REFIID iid, void** object);
// Proxy factories by interface id (kept by libzx_com; each binary adds the ones it declares).
using ProxyFactory = HRESULT (*)(const StubRef& stub, void** object);
void addProxyFactory(REFIID iid, ProxyFactory factory);
void removeProxyFactory(REFIID iid, ProxyFactory factory);
// An interface inside a VARIANT (VT_UNKNOWN, VT_DISPATCH) travels as a packet; the rest is copied.
inline bool holdsInterface(const VARIANT& value)
{
    return value.vt == VT_UNKNOWN || value.vt == VT_DISPATCH;
}
HRESULT marshalVariant(const VARIANT& value, Marshalled& packet);
HRESULT unmarshalVariant(const VARIANT& value, const Marshalled& packet, VARIANT* into);

template <class T>
inline constexpr bool isInterface = std::is_base_of_v<IUnknown, T> && !std::is_const_v<T>;

// How one parameter crosses: marshal() on the caller's thread, prepare()/value()/finish() on the
// object's thread around the call, complete() on the caller's thread after a call that ran.
template <class P>
struct Arg {
    P held;
    explicit Arg(P p) : held(p) {}
    HRESULT marshal() { return S_OK; }
    HRESULT prepare() { return S_OK; }
    P value() { return held; }
    void finish() {}
    HRESULT complete() { return S_OK; }
};

// An interface passed in: the object's thread gets a pointer valid in its own apartment.
template <class T>
    requires isInterface<T>
struct Arg<T*> {
    T* held;
    Marshalled packet;
    ComPtr<T> opened;
    explicit Arg(T* p) : held(p) {}
    HRESULT marshal() { return marshalInterface(uuidOf<T>(), held, packet); }
    HRESULT prepare() { return unmarshalInterface(packet, uuidOf<T>(), opened.putVoid()); }
    T* value() { return opened.get(); }
    void finish() { opened = nullptr; }
    HRESULT complete() { return S_OK; }
};

// An interface handed out: the caller gets a pointer valid in its own apartment.
template <class T>
    requires isInterface<T>
struct Arg<T**> {
    T** out;
    T* answered = nullptr;
    Marshalled packet;
    HRESULT packed = S_OK;
    explicit Arg(T** p) : out(p)
    {
        if (out != nullptr)
            *out = nullptr;
    }
    HRESULT marshal() { return S_OK; }
    HRESULT prepare() { return S_OK; }
    T** value() { return out == nullptr ? nullptr : &answered; }
    void finish()
    {
        if (answered != nullptr) {
            packed = marshalInterface(uuidOf<T>(), answered, packet);
            answered->Release();
        }
    }
    HRESULT complete()
    {
        if (out == nullptr || FAILED(packed))
            return packed;
        return unmarshalInterface(packet, uuidOf<T>(), reinterpret_cast<void**>(out));
    }
};

// A VARIANT in: an interface it holds is marshalled; the object's thread gets its own copy.
// unmarshalVariant(shape, packet, into): `into` becomes a copy of shape, or (for a packet) shape's
// type with the opened interface.
template <>
struct Arg<VARIANT> {
    VARIANT held;
    Marshalled packet;
    VARIANT opened;
    explicit Arg(VARIANT v) : held(v) { VariantInit(&opened); }
    Arg(const Arg&) = delete;
    ~Arg() { VariantClear(&opened); }
    HRESULT marshal() { return marshalVariant(held, packet); }
    HRESULT prepare() { return unmarshalVariant(held, packet, &opened); }
    VARIANT value() { return opened; }
    void finish() { VariantClear(&opened); }
    HRESULT complete() { return S_OK; }
};

// A VARIANT* in and out (the caller's VARIANT must be initialised): an interface in it is
// marshalled both ways.
template <>
struct Arg<VARIANT*> {
    VARIANT* caller;
    Marshalled in, out;
    VARIANT opened;
    VARIANT answered;
    VARTYPE answeredType = VT_EMPTY;
    HRESULT packed = S_OK;
    explicit Arg(VARIANT* v) : caller(v)
    {
        VariantInit(&opened);
        VariantInit(&answered);
    }
    Arg(const Arg&) = delete;
    ~Arg()
    {
        VariantClear(&opened);
        VariantClear(&answered);
    }
    HRESULT marshal() { return caller == nullptr ? S_OK : marshalVariant(*caller, in); }
    HRESULT prepare() { return caller == nullptr ? S_OK : unmarshalVariant(*caller, in, &opened); }
    VARIANT* value() { return caller == nullptr ? nullptr : &opened; }
    void finish()
    {
        if (caller == nullptr)
            return;
        // An interface is packed and released here; any other value travels as it is.
        packed = marshalVariant(opened, out);
        if (holdsInterface(opened)) {
            answeredType = opened.vt;
            VariantClear(&opened);
        } else {
            answered = opened;
            VariantInit(&opened);
        }
    }
    HRESULT complete()
    {
        if (caller == nullptr)
            return S_OK;
        VariantClear(caller);
        if (FAILED(packed))
            return packed;
        if (out.empty()) {
            *caller = answered;
            VariantInit(&answered);
            return S_OK;
        }
        VARIANT shape;
        VariantInit(&shape);
        shape.vt = answeredType;
        return unmarshalVariant(shape, out, caller);
    }
};

template <class Method, std::size_t N>
struct ParamOfT;
template <class C, class... P, std::size_t N>
struct ParamOfT<HRESULT (C::*)(P...), N> {
    using type = std::tuple_element_t<N, std::tuple<P...>>;
};
template <class Method, std::size_t N>
using ParamOf = typename ParamOfT<Method, N>::type;

} // namespace detail

// The base of every declared proxy: IUnknown of the proxy and the call transport.
template <class I>
class Proxy : public I, public detail::ProxyLink {
public:
    // A live proxy keeps the binary that declared it loaded.
    explicit Proxy(detail::StubRef link) : link_(std::move(link)) { moduleLock(); }
    virtual ~Proxy() { moduleUnlock(); }

    HRESULT QueryInterface(REFIID iid, void** object) override
    {
        if (object == nullptr)
            return E_POINTER;
        *object = nullptr;
        if (iid == detail::proxyLinkId) {
            *object = static_cast<detail::ProxyLink*>(this);
            return S_OK;
        }
        if (iid != uuidOf<I>() && iid != uuidOf<IUnknown>())
            return detail::proxyQueryInterface(link_, iid, object);
        *object = static_cast<I*>(this);
        AddRef();
        return S_OK;
    }
    ULONG AddRef() override { return refs_.fetch_add(1, std::memory_order_relaxed) + 1; }
    ULONG Release() override
    {
        const ULONG left = refs_.fetch_sub(1, std::memory_order_acq_rel) - 1;
        if (left == 0)
            delete this;
        return left;
    }
    const detail::StubRef& link() override { return link_; }

protected:
    // Carries one call of `method` with `args` to the object's thread.
    template <class C, class... P>
    HRESULT call(HRESULT (C::*method)(P...), std::type_identity_t<P>... args)
    {
        static_assert(std::is_base_of_v<C, I>);
        using Args = std::tuple<detail::Arg<P>...>;
        struct Frame {
            Args args;
            HRESULT (C::*method)(P...);
            HRESULT result = S_OK;
        } frame{Args(args...), method};
        HRESULT hr = S_OK;
        std::apply([&](auto&... a) { ((hr = SUCCEEDED(hr) ? a.marshal() : hr), ...); }, frame.args);
        if (FAILED(hr))
            return hr;
        auto run = [](void* context, IUnknown* target) {
            Frame& f = *static_cast<Frame*>(context);
            std::apply([&](auto&... a) { ((f.result = SUCCEEDED(f.result) ? a.prepare() : f.result), ...); },
                       f.args);
            if (SUCCEEDED(f.result))
                f.result = std::apply([&](auto&... a) { return (reinterpret_cast<I*>(target)->*f.method)(a.value()...); },
                                      f.args);
            std::apply([](auto&... a) { (a.finish(), ...); }, f.args);
        };
        hr = detail::callInApartment(link_, run, &frame);
        if (FAILED(hr))
            return hr;
        std::apply([&](auto&... a) { ((hr = SUCCEEDED(hr) ? a.complete() : (a.complete(), hr)), ...); }, frame.args);
        return FAILED(hr) ? hr : frame.result;
    }

private:
    std::atomic<ULONG> refs_{0};
    detail::StubRef link_;
};

// Makes a proxy class known to the marshalling for its interface, for as long as its binary is loaded.
template <class ProxyClass>
class ProxyRegistration {
public:
    using Interface = typename ProxyClass::Interface;
    ProxyRegistration() { detail::addProxyFactory(uuidOf<Interface>(), &create); }
    ~ProxyRegistration() { detail::removeProxyFactory(uuidOf<Interface>(), &create); }
    ProxyRegistration(const ProxyRegistration&) = delete;
    ProxyRegistration& operator=(const ProxyRegistration&) = delete;

private:
    static HRESULT create(const detail::StubRef& stub, void** object)
    {
        auto* proxy = new (std::nothrow) ProxyClass(stub);
        if (proxy == nullptr)
            return E_OUTOFMEMORY;
        proxy->AddRef();
        *object = static_cast<Interface*>(proxy);
        return S_OK;
    }
};

} // namespace com

#define ZX_COM_PROXY_BEGIN(Iface)                                    \
    class Iface##_Proxy final : public ::com::Proxy<Iface> {         \
    public:                                                          \
        using Interface = Iface;                                     \
        using ::com::Proxy<Iface>::Proxy;

#define ZX_COM_PROXY_END(Iface)                                      \
    };                                                               \
    inline const ::com::ProxyRegistration<Iface##_Proxy> zxComProxyRegistration_##Iface{};

// The IDispatch methods of a dual interface's proxy (type information is not offered).
#define ZX_COM_PROXY_DISPATCH ZX_COM_DISPATCH_WITHOUT_TYPEINFO

#define ZX_COM_PROXY_P(Name, i) ::com::detail::ParamOf<decltype(&Interface::Name), i>
#define ZX_COM_PROXY_METHOD(Name, Arity) ZX_COM_PROXY_METHOD_##Arity(Name)
#define ZX_COM_PROXY_METHOD_0(Name) \
    HRESULT Name() override { return this->call(&Interface::Name); }
#define ZX_COM_PROXY_METHOD_1(Name) \
    HRESULT Name(ZX_COM_PROXY_P(Name, 0) a0) override { return this->call(&Interface::Name, a0); }
#define ZX_COM_PROXY_METHOD_2(Name)                                                        \
    HRESULT Name(ZX_COM_PROXY_P(Name, 0) a0, ZX_COM_PROXY_P(Name, 1) a1) override          \
    {                                                                                      \
        return this->call(&Interface::Name, a0, a1);                                       \
    }
#define ZX_COM_PROXY_METHOD_3(Name)                                                                         \
    HRESULT Name(ZX_COM_PROXY_P(Name, 0) a0, ZX_COM_PROXY_P(Name, 1) a1, ZX_COM_PROXY_P(Name, 2) a2) override \
    {                                                                                                       \
        return this->call(&Interface::Name, a0, a1, a2);                                                    \
    }
#define ZX_COM_PROXY_METHOD_4(Name)                                                                         \
    HRESULT Name(ZX_COM_PROXY_P(Name, 0) a0, ZX_COM_PROXY_P(Name, 1) a1, ZX_COM_PROXY_P(Name, 2) a2,         \
                 ZX_COM_PROXY_P(Name, 3) a3) override                                                       \
    {                                                                                                       \
        return this->call(&Interface::Name, a0, a1, a2, a3);                                                \
    }
#define ZX_COM_PROXY_METHOD_5(Name)                                                                         \
    HRESULT Name(ZX_COM_PROXY_P(Name, 0) a0, ZX_COM_PROXY_P(Name, 1) a1, ZX_COM_PROXY_P(Name, 2) a2,         \
                 ZX_COM_PROXY_P(Name, 3) a3, ZX_COM_PROXY_P(Name, 4) a4) override                           \
    {                                                                                                       \
        return this->call(&Interface::Name, a0, a1, a2, a3, a4);                                            \
    }
#define ZX_COM_PROXY_METHOD_6(Name)                                                                         \
    HRESULT Name(ZX_COM_PROXY_P(Name, 0) a0, ZX_COM_PROXY_P(Name, 1) a1, ZX_COM_PROXY_P(Name, 2) a2,         \
                 ZX_COM_PROXY_P(Name, 3) a3, ZX_COM_PROXY_P(Name, 4) a4, ZX_COM_PROXY_P(Name, 5) a5) override \
    {                                                                                                       \
        return this->call(&Interface::Name, a0, a1, a2, a3, a4, a5);                                        \
    }
#define ZX_COM_PROXY_METHOD_7(Name)                                                                         \
    HRESULT Name(ZX_COM_PROXY_P(Name, 0) a0, ZX_COM_PROXY_P(Name, 1) a1, ZX_COM_PROXY_P(Name, 2) a2,         \
                 ZX_COM_PROXY_P(Name, 3) a3, ZX_COM_PROXY_P(Name, 4) a4, ZX_COM_PROXY_P(Name, 5) a5,         \
                 ZX_COM_PROXY_P(Name, 6) a6) override                                                       \
    {                                                                                                       \
        return this->call(&Interface::Name, a0, a1, a2, a3, a4, a5, a6);                                    \
    }
#define ZX_COM_PROXY_METHOD_8(Name)                                                                         \
    HRESULT Name(ZX_COM_PROXY_P(Name, 0) a0, ZX_COM_PROXY_P(Name, 1) a1, ZX_COM_PROXY_P(Name, 2) a2,         \
                 ZX_COM_PROXY_P(Name, 3) a3, ZX_COM_PROXY_P(Name, 4) a4, ZX_COM_PROXY_P(Name, 5) a5,         \
                 ZX_COM_PROXY_P(Name, 6) a6, ZX_COM_PROXY_P(Name, 7) a7) override                           \
    {                                                                                                       \
        return this->call(&Interface::Name, a0, a1, a2, a3, a4, a5, a6, a7);                                \
    }
