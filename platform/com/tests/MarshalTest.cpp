/*
 * Passes interfaces between apartments and checks what arrives: a proxy, the object itself or an
 * error. An apartment thread usually owns the object, its interface travels by cookie, stream or
 * marshalled packet, and a worker calls it while the test thread serves its own apartment. The
 * calls report thread hashes and logical thread ids, which show where they ran and on whose
 * behalf. An owner has to stay alive while its objects are called; one test ends it early to see
 * the calls refused.
 */
#include "platform/com/BstrT.h"
#include "platform/com/ClassRegistry.h"
#include "platform/com/ComObject.h"
#include "platform/com/ErrorInfo.h"
#include "platform/com/GlobalInterfaceTable.h"
#include "platform/com/Stream.h"
#include "platform/com/VariantT.h"
#include "platform/com/tests/ApartmentThreads.h"
#include "platform/com/tests/TestProbe.h"

#include <atomic>
#include <gtest/gtest.h>

// A dual interface derived from another one, declared as the FDT interfaces are.
class ITestDual : public IDispatch {
public:
    virtual HRESULT Get(LONG* value) = 0;
};
ZX_COM_INTERFACE_ID(ITestDual, "{5C1E8F20-2B7D-4E61-9A3C-7D0B4F1E2A92}");
class ITestDual2 : public ITestDual {
public:
    virtual HRESULT Put(LONG value) = 0;
    virtual HRESULT Offers(REFIID iid, VARIANT_BOOL* offered) = 0;
};
ZX_COM_INTERFACE_ID(ITestDual2, "{5C1E8F20-2B7D-4E61-9A3C-7D0B4F1E2A93}");

// Get comes from the base interface and is listed here as well, since this proxy has to carry the
// inherited methods too. The entries run in table order, and the number is the method's parameter
// count.
ZX_COM_PROXY_BEGIN(ITestDual2)
    ZX_COM_PROXY_DISPATCH
    ZX_COM_PROXY_METHOD(Get, 1)
    ZX_COM_PROXY_METHOD(Put, 1)
    ZX_COM_PROXY_METHOD(Offers, 2)
ZX_COM_PROXY_END(ITestDual2)

class ITestUnproxied : public IUnknown {
public:
    // Has an id but no proxy declaration, which is what lets a test see the interface refused in
    // another apartment.
    virtual HRESULT Nothing() = 0;
};
ZX_COM_INTERFACE_ID(ITestUnproxied, "{5C1E8F20-2B7D-4E61-9A3C-7D0B4F1E2A94}");

namespace {

using comtest::runWhileServing;
using comtest::StaThread;
using comtest::threadHash;

// Where a probe was destroyed (0 while alive).
std::atomic<std::size_t> destroyedOn{0};

// Each method covers one kind of traffic between apartments: plain results, texts, VARIANTs,
// interfaces in and out, and error information.
class Probe : public ITestProbe {
public:
    using Interfaces = com::InterfaceMap<ITestProbe>;

    // Reports the thread that executes the call and the logical thread it runs under, so a caller
    // can compare both with its own.
    HRESULT Where(ULONGLONG* thread, GUID* logical) override
    {
        *thread = threadHash();
        return CoGetCurrentLogicalThreadId(logical);
    }
    HRESULT Echo(BSTR text, BSTR* copy) override
    {
        *copy = SysAllocString(text);
        return S_OK;
    }
    HRESULT Exchange(VARIANT in, VARIANT* inout, VARIANT* previous) override
    {
        // The old value is saved first because the next line overwrites inout. VariantCopy clears
        // its destination, so previous has to be an initialised VARIANT.
        VariantCopy(previous, inout);
        return VariantCopy(inout, &in);
    }
    // detach gives up the new probe's reference without releasing it, so the caller owns it.
    HRESULT Child(ITestProbe** child) override
    {
        *child = com::makeObject<Probe>().detach();
        return S_OK;
    }
    // The nested call goes through whatever pointer arrived. If other lives in another apartment
    // that is a proxy, and the call travels back there.
    HRESULT AskOther(ITestProbe* other, ULONGLONG* thread, GUID* logical) override
    {
        return other == nullptr ? E_POINTER : other->Where(thread, logical);
    }
    // The error object is set on the thread that executes the call, so a caller in another
    // apartment sees it only if the proxy carries it across.
    HRESULT Fail(BSTR description) override
    {
        com::ComPtr<ICreateErrorInfo> info;
        CreateErrorInfo(info.put());
        info->SetDescription(description);
        SetErrorInfo(0, info.as<IErrorInfo>().get());
        return E_FAIL;
    }

protected:
    // Runs for every probe, children included, so a test sets destroyedOn to 0 just before the
    // release it wants to observe.
    ~Probe() { destroyedOn = threadHash(); }
};

com::ComPtr<IGlobalInterfaceTable> table()
{
    com::ComPtr<IGlobalInterfaceTable> git;
    com::getGlobalInterfaceTable(IID_IGlobalInterfaceTable, git.putVoid());
    return git;
}

// A failure is recorded but does not stop the caller, since a function with a result cannot use
// ASSERT; callers check the pointer before relying on it.
com::ComPtr<ITestProbe> fetch(DWORD cookie)
{
    com::ComPtr<ITestProbe> probe;
    EXPECT_EQ(table()->GetInterfaceFromGlobal(cookie, com::uuidOf<ITestProbe>(), probe.putVoid()), S_OK);
    return probe;
}

// A probe made and registered in the global interface table on its own apartment thread.
struct ProbeThread {
    // Declared before the thread because members are initialised in order: the thread's setup
    // writes the cookie, and a later initialiser would set it back to 0. StaThread's constructor
    // waits for the setup, so the cookie is normally ready once a ProbeThread exists.
    DWORD cookie = 0;
    StaThread thread{[this] {
        auto probe = com::makeObject<Probe>();
        // The local reference ends with this function; from then on the table's registration keeps
        // the probe alive.
        ASSERT_EQ(table()->RegisterInterfaceInGlobal(probe.get(), com::uuidOf<ITestProbe>(), &cookie), S_OK);
        // In its own apartment the table answers the object itself.
        auto own = fetch(cookie);
        EXPECT_EQ(own.get(), probe.get());
        EXPECT_FALSE(com::isProxy(own.get()));
    }};
    ~ProbeThread()
    {
        // Runs before the thread member is destroyed, so the registration is withdrawn while the
        // owner still serves calls. A cookie of 0 means there is nothing to revoke.
        if (cookie != 0)
            table()->RevokeInterfaceFromGlobal(cookie);
    }
};

TEST(Proxies, AWorkerCallsRunOnTheObjectsThreadUnderTheWorkersLogicalThread)
{
    ProbeThread owner;
    // Both apartment kinds are tried because a caller outside any single-threaded apartment and
    // one inside its own wait for the answer under different rules.
    for (const int apartment : {COINIT_MULTITHREADED, COINIT_APARTMENTTHREADED}) {
        runWhileServing(
            [&] {
                auto probe = fetch(owner.cookie);
                ASSERT_TRUE(probe);
                EXPECT_TRUE(com::isProxy(probe.get()));
                ULONGLONG ranOn = 0;
                GUID logical{}, own{};
                ASSERT_EQ(probe->Where(&ranOn, &logical), S_OK);
                CoGetCurrentLogicalThreadId(&own);
                EXPECT_EQ(ranOn, threadHash(owner.thread.id()));
                // The thread differs but the logical id is the worker's own: it follows the chain
                // of calls, not the thread that executes them.
                EXPECT_EQ(logical, own);
                // Handed on through a stream, it reaches the same object.
                IStream* stream = nullptr;
                ASSERT_EQ(CoMarshalInterThreadInterfaceInStream(com::uuidOf<ITestProbe>(), probe.get(), &stream), S_OK);
                com::ComPtr<IUnknown> again;
                // Releases the stream as well, so the raw stream pointer needs no Release here.
                ASSERT_EQ(CoGetInterfaceAndReleaseStream(stream, IID_IUnknown, again.putVoid()), S_OK);
                auto typed = again.as<ITestProbe>();
                ASSERT_TRUE(typed);
                ASSERT_EQ(typed->Where(&ranOn, &logical), S_OK);
                EXPECT_EQ(ranOn, threadHash(owner.thread.id()));
            },
            apartment);
    }
}

TEST(Proxies, ACallBackToTheCallersApartmentDoesNotDeadlock)
{
    // Declared first so that the probe, the proxy and the other thread are gone before this
    // apartment is left.
    com::ApartmentScope apartment; // A: this thread, with its own probe
    ProbeThread b;
    auto mine = com::makeObject<Probe>();
    auto other = fetch(b.cookie);
    ASSERT_TRUE(com::isProxy(other.get()));
    ULONGLONG ranOn = 0;
    GUID logical{}, own{};
    // A -> B -> A: B gets a proxy of A's probe, whose call comes back to this waiting thread.
    ASSERT_EQ(other->AskOther(mine.get(), &ranOn, &logical), S_OK);
    CoGetCurrentLogicalThreadId(&own);
    EXPECT_EQ(ranOn, threadHash());
    EXPECT_EQ(logical, own);
}

TEST(Proxies, TextsVariantsAndInterfacesCrossBothWays)
{
    ProbeThread owner;
    runWhileServing([&] {
        auto probe = fetch(owner.cookie);
        ASSERT_TRUE(probe);
        BSTR copy = nullptr;
        // U+1F600 takes two UTF-16 units, so a length counted in characters instead of units would
        // cut the text. The temporary _bstr_t lives until the whole call has returned.
        ASSERT_EQ(probe->Echo(_bstr_t(u"Gr\u00FC\u00DFe \U0001F600").GetBSTR(), &copy), S_OK);
        // The false makes the _bstr_t take over the returned BSTR and free it, instead of copying
        // it.
        EXPECT_EQ(_bstr_t(copy, false), _bstr_t(u"Gr\u00FC\u00DFe \U0001F600"));

        // An interface returned is again a proxy whose calls run on the owner's thread.
        com::ComPtr<ITestProbe> child;
        ASSERT_EQ(probe->Child(child.put()), S_OK);
        ASSERT_TRUE(child);
        EXPECT_TRUE(com::isProxy(child.get()));
        ULONGLONG ranOn = 0;
        GUID logical{};
        ASSERT_EQ(child->Where(&ranOn, &logical), S_OK);
        EXPECT_EQ(ranOn, threadHash(owner.thread.id()));

        // VARIANTs in and out, a text one way and an interface the other.
        _variant_t in(u"text");
        VARIANT inout, previous;
        VariantInit(&inout);
        VariantInit(&previous);
        inout.vt = VT_UNKNOWN;
        inout.punkVal = child.get();
        // The VARIANT owns a reference besides the one child holds; whoever clears or replaces its
        // content releases it.
        child->AddRef();
        ASSERT_EQ(probe->Exchange(in, &inout, &previous), S_OK);
        EXPECT_EQ(inout.vt, VT_BSTR);
        // Copies the text, because inout still owns its BSTR and frees it in VariantClear below.
        EXPECT_EQ(_bstr_t(inout.bstrVal), _bstr_t(u"text"));
        ASSERT_EQ(previous.vt, VT_UNKNOWN);
        // The interface went to the owner's apartment (as the object itself) and came back as a proxy.
        EXPECT_TRUE(com::isProxy(previous.punkVal));
        com::ComPtr<ITestProbe> back;
        ASSERT_EQ(previous.punkVal->QueryInterface(com::uuidOf<ITestProbe>(), back.putVoid()), S_OK);
        ASSERT_EQ(back->Where(&ranOn, &logical), S_OK);
        EXPECT_EQ(ranOn, threadHash(owner.thread.id()));
        VariantClear(&inout);
        VariantClear(&previous);
    });
}

TEST(Proxies, ErrorInformationComesBackToTheCaller)
{
    ProbeThread owner;
    runWhileServing([&] {
        auto probe = fetch(owner.cookie);
        // Removes anything left on this thread, so that an error object found below must come from
        // the call.
        SetErrorInfo(0, nullptr);
        EXPECT_EQ(probe->Fail(_bstr_t(u"broken").GetBSTR()), E_FAIL);
        com::ComPtr<IErrorInfo> info;
        ASSERT_EQ(GetErrorInfo(0, info.put()), S_OK);
        BSTR description = nullptr;
        info->GetDescription(&description);
        EXPECT_EQ(_bstr_t(description, false), _bstr_t(u"broken"));
        // A call that sets none leaves none.
        ULONGLONG ranOn = 0;
        GUID logical{};
        probe->Where(&ranOn, &logical);
        // The read above took the first error object away, so finding one here would mean that
        // Where had left it.
        EXPECT_EQ(GetErrorInfo(0, info.put()), S_FALSE);
    });
}

TEST(Proxies, TheObjectIsReleasedOnItsOwnThreadAndCallsAfterItsThreadEndedAreDisconnected)
{
    // Held by pointer so that the owner's thread can be ended in the middle of the test.
    auto owner = std::make_unique<ProbeThread>();
    const std::size_t ownerThread = threadHash(owner->thread.id());
    com::ComPtr<ITestProbe> kept;
    runWhileServing([&] {
        kept = fetch(owner->cookie);
        com::ComPtr<ITestProbe> child;
        ASSERT_EQ(kept->Child(child.put()), S_OK);
        // Set after the child was made and before its last reference goes, so the value that
        // appears next belongs to the child.
        destroyedOn = 0;
        child = nullptr; // released here, destroyed there
    });
    // The release may reach the owner after the local one has returned, so the test polls, for at
    // most 1000 * 10 ms = 10 s.
    for (int i = 0; i < 1000 && destroyedOn == 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(destroyedOn.load(), ownerThread);

    destroyedOn = 0;
    // Taking the cookie out leaves 0 behind, so ~ProbeThread does not revoke it and the
    // registration outlives its thread.
    const DWORD cookie = std::exchange(owner->cookie, 0);
    owner.reset(); // the thread ends: its objects are released there
    // Needs no polling: the reset joins the thread, and the probe is destroyed before that thread
    // ends.
    EXPECT_EQ(destroyedOn.load(), ownerThread);
    ULONGLONG ranOn = 0;
    GUID logical{};
    EXPECT_EQ(kept->Where(&ranOn, &logical), RPC_E_DISCONNECTED);
    com::ComPtr<ITestProbe> gone;
    // The table still knows the cookie, hence RPC_E_DISCONNECTED and not E_INVALIDARG; the
    // revocation that follows succeeds for the same reason.
    EXPECT_EQ(table()->GetInterfaceFromGlobal(cookie, com::uuidOf<ITestProbe>(), gone.putVoid()), RPC_E_DISCONNECTED);
    EXPECT_EQ(table()->RevokeInterfaceFromGlobal(cookie), S_OK);
    kept = nullptr; // nothing left to release
}

// IAgileObject adds no methods to IUnknown, so the ITestProbe pointer can answer for it. This map
// hides the one inherited from Probe.
class AgileProbe : public Probe, public IAgileObject {
public:
    using Interfaces = com::InterfaceMap<ITestProbe, com::As<IAgileObject, ITestProbe>>;
};

class NoProxyObject : public ITestUnproxied {
public:
    using Interfaces = com::InterfaceMap<ITestUnproxied>;
    HRESULT Nothing() override { return S_OK; }
};

TEST(Proxies, MultithreadedAndAgileObjectsAreHandedOutAsTheyAre)
{
    // Packed in the objects' own apartments: a multithreaded one and an agile object of a single-threaded one.
    com::ComPtr<ITestProbe> multithreaded, agile;
    // Filled in one apartment and opened in another, so the packets are declared outside both.
    com::Marshalled fromMultithreaded, fromAgile;
    runWhileServing([&] {
        multithreaded = com::makeObject<Probe>();
        EXPECT_EQ(com::marshalInterface(com::uuidOf<ITestProbe>(), multithreaded.get(), fromMultithreaded), S_OK);
    });
    // The constructor returns after the setup has run, so the packet is filled before the loop
    // opens it, and the owner stays alive through the loop.
    StaThread owner([&] {
        agile = com::makeObject<AgileProbe>();
        EXPECT_EQ(com::marshalInterface(com::uuidOf<ITestProbe>(), agile.get(), fromAgile), S_OK);
    });
    for (const auto& [packet, object] : {std::pair{&fromMultithreaded, multithreaded.get()}, std::pair{&fromAgile, agile.get()}}) {
        runWhileServing([&] {
            com::ComPtr<ITestProbe> opened;
            ASSERT_EQ(com::unmarshalInterface(*packet, com::uuidOf<ITestProbe>(), opened.putVoid()), S_OK);
            // The same address as the original proves that no proxy was put in between.
            EXPECT_EQ(opened.get(), object);
        }, COINIT_APARTMENTTHREADED);
    }
    // An interface without a declared proxy cannot leave its apartment.
    com::ApartmentScope apartment;
    auto persist = com::makeObject<NoProxyObject>();
    com::Marshalled packet;
    // Packing succeeds although the interface has no proxy; the refusal comes when another
    // apartment opens the packet for that interface. The same packet still opens as IUnknown, as a
    // proxy.
    ASSERT_EQ(com::marshalInterface(com::uuidOf<ITestUnproxied>(), persist.get(), packet), S_OK);
    runWhileServing([&] {
        com::ComPtr<ITestUnproxied> opened;
        EXPECT_EQ(com::unmarshalInterface(packet, com::uuidOf<ITestUnproxied>(), opened.putVoid()), E_NOINTERFACE);
        com::ComPtr<IUnknown> unknown;
        ASSERT_EQ(com::unmarshalInterface(packet, IID_IUnknown, unknown.putVoid()), S_OK);
        EXPECT_TRUE(com::isProxy(unknown.get()));
    });
}

// Interfaces derive from each other in a single line here, so the ITestDual2 table begins with
// those of ITestDual and IDispatch and can answer for both.
class Dual : public ITestDual2 {
public:
    using Interfaces = com::InterfaceMap<ITestDual2, com::As<ITestDual, ITestDual2>, com::As<IDispatch, ITestDual2>>;
    HRESULT Get(LONG* value) override { return *value = value_, S_OK; }
    HRESULT Put(LONG value) override
    {
        value_ = value;
        // Kept in a static member so that the test can read it directly, without another call
        // through the proxy.
        thread_ = threadHash();
        return S_OK;
    }
    // Queries the object on its own thread, which separates what the object offers from what its
    // proxy can hand out.
    HRESULT Offers(REFIID iid, VARIANT_BOOL* offered) override
    {
        com::ComPtr<IUnknown> found;
        *offered = SUCCEEDED(QueryInterface(iid, found.putVoid())) ? VARIANT_TRUE : VARIANT_FALSE;
        return S_OK;
    }
    ZX_COM_DISPATCH_WITHOUT_TYPEINFO
    static inline std::atomic<std::size_t> thread_{0};

protected:
    ~Dual() = default;

private:
    LONG value_ = 0;
};

TEST(Proxies, ADualInterfaceWithABaseCrossesWithAllItsMethods)
{
    DWORD cookie = 0;
    // The cookie is written on the owner's thread and can be read afterwards, because the
    // constructor waits for the setup.
    StaThread owner([&] {
        auto dual = com::makeObject<Dual>();
        EXPECT_EQ(table()->RegisterInterfaceInGlobal(dual.get(), com::uuidOf<ITestDual2>(), &cookie), S_OK);
    });
    runWhileServing([&] {
        com::ComPtr<ITestDual2> dual;
        ASSERT_EQ(table()->GetInterfaceFromGlobal(cookie, com::uuidOf<ITestDual2>(), dual.putVoid()), S_OK);
        ASSERT_EQ(dual->Put(7), S_OK);
        EXPECT_EQ(Dual::thread_.load(), threadHash(owner.id()));
        LONG value = 0;
        ASSERT_EQ(dual->Get(&value), S_OK);
        EXPECT_EQ(value, 7);
        VARIANT_BOOL offered = VARIANT_FALSE;
        ASSERT_EQ(dual->Offers(com::uuidOf<ITestDual>(), &offered), S_OK);
        EXPECT_EQ(offered, VARIANT_TRUE);
        // Starts at 1 so that the 0 expected below must have been written by the call.
        UINT count = 1;
        EXPECT_EQ(dual->GetTypeInfoCount(&count), S_OK);
        EXPECT_EQ(count, 0u);
        // Each interface asked for across apartments needs a proxy of its own, a base interface too.
        com::ComPtr<ITestDual> base;
        // The object itself has just reported that it offers ITestDual, so this refusal is due to
        // the lacking proxy alone.
        EXPECT_EQ(dual.as(base), E_NOINTERFACE);
        com::ComPtr<IDispatch> dispatch;
        EXPECT_EQ(dual.as(dispatch), S_OK);
    });
    table()->RevokeInterfaceFromGlobal(cookie);
}

} // namespace
