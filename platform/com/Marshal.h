#pragma once
// In-process marshalling between apartments. An interface pointer handed from one apartment to
// another travels as a com::Marshalled packet: made on the thread of the apartment the pointer
// belongs to, opened on the thread that will use it. Opened in the object's own apartment it gives
// the object itself; opened in any other apartment it gives a proxy whose calls run on the object's
// apartment thread. Pointers of the multithreaded apartment (or of a thread in no apartment) and
// objects that answer IAgileObject travel as they are.
#include "platform/com/ComPtr.h"

// Answered by an object whose methods may run on any thread: it is never wrapped in a proxy.
// List it in the interface map through one of the object's tables: com::As<IAgileObject, IFoo>.
class IAgileObject : public IUnknown {
protected:
    ~IAgileObject() = default;
};
ZX_COM_INTERFACE_ID(IAgileObject, "{94EA2B94-E9CC-49E0-C0FF-EE64CA8F5B90}");

namespace com {

namespace detail {
struct Stub;

// One hold on the stub of an object in its apartment: while any hold lasts the stub keeps its
// reference to the object; the last hold dropped (on any thread) has the object released on its
// own apartment thread.
class StubRef {
public:
    StubRef() = default;
    explicit StubRef(Stub* adopted) : stub_(adopted) {}
    StubRef(const StubRef& other);
    StubRef(StubRef&& other) noexcept : stub_(other.stub_) { other.stub_ = nullptr; }
    StubRef& operator=(StubRef other) noexcept
    {
        std::swap(stub_, other.stub_);
        return *this;
    }
    ~StubRef();
    Stub* get() const { return stub_; }
    explicit operator bool() const { return stub_ != nullptr; }

private:
    Stub* stub_ = nullptr;
};
} // namespace detail

// An interface pointer on its way to another apartment.
struct Marshalled {
    detail::StubRef stub; // the object stays in its apartment
    ComPtr<IUnknown> raw; // or the pointer itself (agile, multithreaded apartment)
    bool empty() const { return !stub && !raw; }
};

// On the thread whose apartment `object` belongs to: packs the interface iid of the object (a null
// object gives an empty packet). A proxy is packed as the object it stands for.
HRESULT marshalInterface(REFIID iid, IUnknown* object, Marshalled& out);
// On the receiving thread: the interface iid valid in the calling thread's apartment (null for an
// empty packet). E_NOINTERFACE when no proxy is declared for iid, RPC_E_DISCONNECTED when the
// object's apartment has ended.
HRESULT unmarshalInterface(const Marshalled& packet, REFIID iid, void** object);

// True when the pointer is a proxy (of an object in another apartment).
bool isProxy(IUnknown* object);

} // namespace com
