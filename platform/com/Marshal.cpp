// In-process marshalling: stubs in the object's apartment, calls carried to its thread as sent
// messages to a hidden window of that apartment.
#include "platform/com/Marshal.h"

#include "platform/com/Apartment.h"
#include "platform/com/ErrorInfo.h"
#include "platform/com/MessageQueue.h"
#include "platform/com/Proxy.h"

#include <algorithm>
#include <mutex>
#include <thread>
#include <unordered_set>
#include <vector>

namespace com::detail {

namespace {

constexpr UINT callMessage = WM_APP + 0x3C1;
constexpr UINT releaseMessage = WM_APP + 0x3C2;

struct Host;

} // namespace

// An object of a single-threaded apartment as other apartments hold it. `object` is touched only
// on the apartment's thread.
struct Stub {
    std::shared_ptr<Host> host;
    IID iid;
    ComPtr<IUnknown> object;
    std::atomic<long> holds{1};
};

namespace {

// The marshalling side of one single-threaded apartment: its hidden call window and its stubs.
struct Host {
    std::thread::id owner = std::this_thread::get_id();
    HWND window = nullptr;
    std::mutex lock;
    bool closed = false;
    bool releasePosted = false;
    std::unordered_set<Stub*> live;
    std::vector<Stub*> retired; // no holds left; their objects are released on the owner thread
};

struct CallFrame {
    Stub* stub;
    void (*run)(void* context, IUnknown* target);
    void* context;
    ComPtr<IErrorInfo> error;
    HRESULT failure = S_OK;
};

// Releases the objects of stubs that no apartment holds any more; on the owner thread.
void releaseRetired(Host& host)
{
    std::vector<Stub*> retired;
    {
        std::lock_guard guard(host.lock);
        retired.swap(host.retired);
        host.releasePosted = false;
    }
    for (Stub* stub : retired)
        delete stub;
}

LRESULT hostWindowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == releaseMessage) {
        if (auto* host = reinterpret_cast<Host*>(GetWindowLongPtrW(window, GWLP_USERDATA)))
            releaseRetired(*host);
        return 1;
    }
    if (message != callMessage)
        return DefWindowProcW(window, message, wParam, lParam);
    auto& frame = *reinterpret_cast<CallFrame*>(wParam);
    if (!frame.stub->object) {
        frame.failure = RPC_E_DISCONNECTED;
        return 1;
    }
    SetErrorInfo(0, nullptr);
    try {
        frame.run(frame.context, frame.stub->object.get());
    } catch (...) {
        frame.failure = RPC_E_SERVERFAULT;
    }
    GetErrorInfo(0, frame.error.put());
    return 1;
}

struct HostSlot {
    std::shared_ptr<Host> host;
    bool ended = false; // the thread is leaving: no new apartment for marshalling
    ~HostSlot()
    {
        ended = true;
        closeApartment();
    }
};

HostSlot& hostSlot()
{
    currentQueue(); // made first, so the thread's queue and windows outlive its host at the thread's end
    thread_local HostSlot slot;
    return slot;
}

// The calling thread's host while it is a single-threaded apartment (made on first need).
std::shared_ptr<Host> currentHost(bool create)
{
    HostSlot& slot = hostSlot();
    if (slot.host || !create || slot.ended || currentApartment() != ApartmentKind::SingleThreaded)
        return slot.host;
    auto host = std::make_shared<Host>();
    host->window = CreateMessageWindow(&hostWindowProcedure, reinterpret_cast<LONG_PTR>(host.get()));
    if (host->window == nullptr)
        return nullptr;
    slot.host = host;
    return host;
}

struct ProxyFactories {
    std::mutex lock;
    std::vector<std::pair<IID, ProxyFactory>> entries;
};

ProxyFactories& proxyFactories()
{
    // Never destroyed: libraries remove their factories while the process ends.
    static auto* factories = new ProxyFactories;
    return *factories;
}

ProxyFactory findProxyFactory(REFIID iid)
{
    auto& factories = proxyFactories();
    std::lock_guard guard(factories.lock);
    for (auto it = factories.entries.rbegin(); it != factories.entries.rend(); ++it)
        if (it->first == iid)
            return it->second;
    return nullptr;
}

ProxyLink* linkOf(IUnknown* object)
{
    void* link = nullptr;
    if (object == nullptr || FAILED(object->QueryInterface(proxyLinkId, &link)))
        return nullptr;
    return static_cast<ProxyLink*>(link);
}

void dropHold(Stub* stub)
{
    if (stub->holds.fetch_sub(1, std::memory_order_acq_rel) != 1)
        return;
    Host& host = *stub->host;
    bool post = false;
    {
        std::lock_guard guard(host.lock);
        if (!host.closed) {
            host.live.erase(stub);
            host.retired.push_back(stub);
            post = !host.releasePosted;
            host.releasePosted = true;
            stub = nullptr;
        }
    }
    if (stub != nullptr) {
        delete stub; // the apartment has ended; its object was released then
    } else if (host.owner == std::this_thread::get_id()) {
        releaseRetired(host);
    } else if (post) {
        // Should the thread end first, closing its apartment releases what is retired.
        PostMessageW(host.window, releaseMessage, 0, 0);
    }
}

} // namespace

StubRef::StubRef(const StubRef& other) : stub_(other.stub_)
{
    if (stub_ != nullptr)
        stub_->holds.fetch_add(1, std::memory_order_relaxed);
}

StubRef::~StubRef()
{
    if (stub_ != nullptr)
        dropHold(stub_);
}

void closeApartment()
{
    HostSlot& slot = hostSlot();
    const std::shared_ptr<Host> host = std::move(slot.host);
    if (!host)
        return;
    std::vector<Stub*> live, retired;
    {
        std::lock_guard guard(host->lock);
        host->closed = true;
        live.assign(host->live.begin(), host->live.end());
        host->live.clear();
        retired.swap(host->retired);
    }
    DestroyWindow(host->window);
    // Objects are released on their own thread, after the stubs were let go of.
    std::vector<ComPtr<IUnknown>> objects;
    for (Stub* stub : live)
        objects.push_back(std::move(stub->object));
    for (Stub* stub : retired) {
        objects.push_back(std::move(stub->object));
        delete stub;
    }
    objects.clear();
}

HRESULT callInApartment(const StubRef& ref, void (*run)(void* context, IUnknown* target), void* context)
{
    Stub* stub = ref.get();
    if (stub == nullptr)
        return E_POINTER;
    CallFrame frame{stub, run, context, {}};
    // The owner's window answers 1 once it ran the frame; 0 means the window or its thread is gone.
    if (SendMessageW(stub->host->window, callMessage, reinterpret_cast<WPARAM>(&frame), 0) == 0)
        return RPC_E_DISCONNECTED;
    if (FAILED(frame.failure))
        return frame.failure;
    SetErrorInfo(0, frame.error.get());
    return S_OK;
}

HRESULT proxyQueryInterface(const StubRef& stub, REFIID iid, void** object)
{
    if (object == nullptr)
        return E_POINTER;
    *object = nullptr;
    struct Query {
        const IID& iid;
        Marshalled packet;
        HRESULT result = S_OK;
    } query{iid, {}};
    const HRESULT hr = callInApartment(
        stub,
        [](void* context, IUnknown* target) {
            auto& q = *static_cast<Query*>(context);
            ComPtr<IUnknown> answered;
            q.result = target->QueryInterface(q.iid, answered.putVoid());
            if (SUCCEEDED(q.result))
                q.result = marshalInterface(q.iid, answered.get(), q.packet);
        },
        &query);
    if (FAILED(hr))
        return hr;
    if (FAILED(query.result))
        return query.result;
    return unmarshalInterface(query.packet, iid, object);
}

void addProxyFactory(REFIID iid, ProxyFactory factory)
{
    auto& factories = proxyFactories();
    std::lock_guard guard(factories.lock);
    factories.entries.emplace_back(iid, factory);
}

void removeProxyFactory(REFIID iid, ProxyFactory factory)
{
    auto& factories = proxyFactories();
    std::lock_guard guard(factories.lock);
    std::erase_if(factories.entries, [&](const auto& entry) { return entry.first == iid && entry.second == factory; });
}

HRESULT marshalVariant(const VARIANT& value, Marshalled& packet)
{
    packet = {};
    if (!holdsInterface(value))
        return S_OK;
    return marshalInterface(value.vt == VT_DISPATCH ? IID_IDispatch : IID_IUnknown, value.punkVal, packet);
}

HRESULT unmarshalVariant(const VARIANT& shape, const Marshalled& packet, VARIANT* into)
{
    if (!holdsInterface(shape))
        return VariantCopy(into, &shape);
    ComPtr<IUnknown> opened;
    const HRESULT hr = unmarshalInterface(packet, shape.vt == VT_DISPATCH ? IID_IDispatch : IID_IUnknown, opened.putVoid());
    if (FAILED(hr))
        return hr;
    VariantClear(into);
    into->vt = shape.vt;
    into->punkVal = opened.detach();
    return S_OK;
}

} // namespace com::detail

namespace com {

HRESULT marshalInterface(REFIID iid, IUnknown* object, Marshalled& out)
{
    out = {};
    if (object == nullptr)
        return S_OK;
    ComPtr<IUnknown> typed;
    const HRESULT hr = object->QueryInterface(iid, typed.putVoid());
    if (FAILED(hr))
        return hr;
    if (detail::ProxyLink* link = detail::linkOf(typed.get())) {
        out.stub = link->link();
        return S_OK;
    }
    ComPtr<IAgileObject> agile;
    const auto host = detail::currentHost(true);
    if (!host || SUCCEEDED(typed.as(agile))) {
        out.raw = std::move(typed);
        return S_OK;
    }
    auto* stub = new detail::Stub{host, iid, std::move(typed)};
    {
        std::lock_guard guard(host->lock);
        host->live.insert(stub);
    }
    out.stub = detail::StubRef(stub);
    return S_OK;
}

HRESULT unmarshalInterface(const Marshalled& packet, REFIID iid, void** object)
{
    if (object == nullptr)
        return E_POINTER;
    *object = nullptr;
    if (packet.raw)
        return packet.raw->QueryInterface(iid, object);
    detail::Stub* stub = packet.stub.get();
    if (stub == nullptr)
        return S_OK;
    {
        std::lock_guard guard(stub->host->lock);
        if (stub->host->closed)
            return RPC_E_DISCONNECTED;
    }
    if (stub->host == detail::currentHost(false))
        return stub->object->QueryInterface(iid, object);
    if (iid != stub->iid)
        return detail::proxyQueryInterface(packet.stub, iid, object);
    const detail::ProxyFactory factory = detail::findProxyFactory(iid);
    return factory == nullptr ? E_NOINTERFACE : factory(packet.stub, object);
}

bool isProxy(IUnknown* object)
{
    return detail::linkOf(object) != nullptr;
}

} // namespace com

// The proxies of the two interfaces every object has: calls other than QueryInterface are not
// carried (IDispatch's late binding is not offered anywhere).
ZX_COM_PROXY_BEGIN(IUnknown)
ZX_COM_PROXY_END(IUnknown)

ZX_COM_PROXY_BEGIN(IDispatch)
ZX_COM_PROXY_DISPATCH
ZX_COM_PROXY_END(IDispatch)
