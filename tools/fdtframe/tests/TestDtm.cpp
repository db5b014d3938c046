// A small DTM for the frame stand-in's tests: it keeps the container it gets in the global
// interface table and, asked to run a function, answers the frame from a worker thread of its own,
// as a DTM's jobs do.
#include "platform/com/Apartment.h"
#include "platform/com/BstrT.h"
#include "platform/com/GlobalInterfaceTable.h"
#include "platform/com/ServerExports.h"
#include "platform/fdt/FdtIds.h"
#include "platform/fdt/IDtm.h"
#include "platform/fdt/IDtmActiveXControl.h"
#include "platform/fdt/IDtmEvents.h"
#include "tools/fdtframe/tests/TestDtm.h"

#include <thread>

namespace {

// The table is shared by the whole process, so a cookie registered on the frame's thread can be
// redeemed on the worker's.
com::ComPtr<IGlobalInterfaceTable> table()
{
    com::ComPtr<IGlobalInterfaceTable> git;
    com::getGlobalInterfaceTable(IID_IGlobalInterfaceTable, git.putVoid());
    return git;
}

// Environment stores the tag and a cookie for the container, InvokeFunctionRequest starts a worker
// that uses both, and PrepareToRelease ends that use. The container is kept as a cookie rather
// than a pointer because an interface pointer may not simply be carried into another apartment.
class TestDtm : public IDtm {
public:
    using Interfaces = com::InterfaceMap<IDtm, com::As<IDispatch, IDtm>>;
    ZX_COM_DISPATCH_WITHOUT_TYPEINFO

    HRESULT Environment(BSTR systemTag, IFdtContainer* container, VARIANT_BOOL* result) override
    {
        if (result == nullptr || container == nullptr)
            return E_POINTER;
        systemTag_ = systemTag;
        BSTR path = nullptr;
        // The path itself is not used. The call is made so that the frame has a request to record
        // while the DTM is being connected.
        container->GetXMLSchemaPath(&path);
        SysFreeString(path);
        *result = SUCCEEDED(table()->RegisterInterfaceInGlobal(container, com::uuidOf<IFdtContainer>(), &cookie_))
                      ? VARIANT_TRUE
                      : VARIANT_FALSE;
        return S_OK;
    }
    HRESULT InitNew(BSTR, VARIANT_BOOL* result) override { return done(result); }
    HRESULT Config(BSTR, VARIANT_BOOL* result) override { return done(result); }
    HRESULT SetCommunication(IFdtCommunication*, VARIANT_BOOL* result) override { return done(result); }
    HRESULT PrepareToRelease(VARIANT_BOOL* result) override
    {
        // The worker is joined before the cookie is revoked, since it may not have fetched the
        // container yet.
        join();
        if (cookie_ != 0)
            table()->RevokeInterfaceFromGlobal(std::exchange(cookie_, 0));
        return done(result);
    }
    HRESULT PrepareToReleaseCommunication(VARIANT_BOOL* result) override { return done(result); }
    HRESULT ReleaseCommunication(VARIANT_BOOL* result) override { return done(result); }
    HRESULT PrepareToDelete(VARIANT_BOOL* result) override { return done(result); }
    HRESULT SetLanguage(LONG, VARIANT_BOOL* result) override { return done(result); }
    HRESULT GetFunctions(BSTR, BSTR* functions) override
    {
        *functions = SysAllocString(u"<Functions/>");
        return S_OK;
    }
    // From a worker: a data-set lock, the function's end and an unlock, each through the container
    // fetched from the global interface table. The lock's answer is passed on as the function's
    // success, so a test sees what the worker got.
    HRESULT InvokeFunctionRequest(BSTR invokeId, BSTR, VARIANT_BOOL* result) override
    {
        if (result == nullptr)
            return E_POINTER;
        // Assigning to a std::thread that is still joinable ends the program, so an earlier worker
        // is waited for first. Requests therefore run one at a time.
        join();
        // Cookie, invoke id and tag are captured by value. The caller's BSTR may be gone once the
        // request returns, and the worker needs no access to the object's members.
        worker_ = std::thread([cookie = cookie_, invokeId = _bstr_t(invokeId), tag = systemTag_] {
            // Each thread has to enter COM itself. It is declared before the container pointer, so
            // the pointer is released before the apartment is left.
            com::ApartmentScope apartment(COINIT_MULTITHREADED);
            com::ComPtr<IFdtContainer> container;
            if (FAILED(table()->GetInterfaceFromGlobal(cookie, com::uuidOf<IFdtContainer>(), container.putVoid())))
                return;
            // Starting from VARIANT_FALSE gives the report below a defined value even when the
            // lock call fails.
            VARIANT_BOOL locked = VARIANT_FALSE, unlocked = VARIANT_FALSE;
            container->LockDataSet(tag, &locked);
            // A container without IDtmEvents gets no report, but the unlock still follows.
            if (auto events = container.as<IDtmEvents>())
                events->OnInvokedFunctionFinished(invokeId, locked);
            container->UnlockDataSet(tag, &unlocked);
        });
        // VARIANT_TRUE here says that the request was accepted, not that the function has ended;
        // the end is reported by the worker's event.
        return done(result);
    }
    HRESULT PrivateDialogEnabled(VARIANT_BOOL, VARIANT_BOOL* result) override { return done(result); }

protected:
    ~TestDtm()
    {
        // Covers a DTM dropped without PrepareToRelease: destroying a joinable std::thread would
        // end the program. The order, join and then revoke, is the same as there.
        join();
        if (cookie_ != 0)
            table()->RevokeInterfaceFromGlobal(cookie_);
    }

private:
    // The shared answer of methods that have nothing to do: success, or E_POINTER when there is no
    // place for the result.
    static HRESULT done(VARIANT_BOOL* result)
    {
        if (result == nullptr)
            return E_POINTER;
        *result = VARIANT_TRUE;
        return S_OK;
    }
    void join()
    {
        // Does nothing before the first request or after an earlier join, so it can be called
        // repeatedly.
        if (worker_.joinable())
            worker_.join();
    }

    _bstr_t systemTag_;
    // Zero means that no container is registered.
    DWORD cookie_ = 0;
    std::thread worker_;
};

// A control that is initialised only for a DTM (Init with a DTM that answers IDtm).
class TestControl : public IDtmActiveXControl {
public:
    using Interfaces = com::InterfaceMap<IDtmActiveXControl, com::As<IDispatch, IDtmActiveXControl>>;
    ZX_COM_DISPATCH_WITHOUT_TYPEINFO

    HRESULT Init(BSTR, BSTR, IUnknown* dtm, VARIANT_BOOL* result) override
    {
        if (result == nullptr)
            return E_POINTER;
        // Holds the DTM only for the length of the check. The control keeps no reference, so it
        // does not prolong the DTM's life.
        com::ComPtr<IDtm> asDtm;
        *result = dtm != nullptr && SUCCEEDED(dtm->QueryInterface(com::uuidOf<IDtm>(), asDtm.putVoid()))
                      ? VARIANT_TRUE
                      : VARIANT_FALSE;
        return S_OK;
    }
    HRESULT PrepareToRelease(VARIANT_BOOL* result) override { return done(result); }

protected:
    ~TestControl() = default;

private:
    static HRESULT done(VARIANT_BOOL* result)
    {
        if (result == nullptr)
            return E_POINTER;
        *result = VARIANT_TRUE;
        return S_OK;
    }
};

ZX_COM_CLASS(CLSID_FrameTestDtm, TestDtm);
ZX_COM_CLASS(CLSID_FrameTestControl, TestControl);

// Describes both classes for registration. The ProgIDs are what the frame creates the objects by,
// so they have to agree with the constants the tests use.
std::vector<com::RegistryEntry> script()
{
    com::ClassRegistration dtm;
    dtm.clsid = CLSID_FrameTestDtm;
    dtm.description = "FrameTestDtm Class";
    dtm.progId = "ZxFdtFrameTest.Dtm.1";
    dtm.versionIndependentProgId = "ZxFdtFrameTest.Dtm";
    // Marks the class as an FDT DTM in the registry. The control gets no such category.
    dtm.implementedCategories = {fdt::CATID_FdtDtm};
    com::ClassRegistration control;
    control.clsid = CLSID_FrameTestControl;
    control.description = "FrameTestControl Class";
    control.progId = "ZxFdtFrameTest.UICtrl.1";
    control.versionIndependentProgId = "ZxFdtFrameTest.UICtrl";
    auto entries = com::classEntries(dtm);
    // The control's entries are appended to the DTM's, so one registration of the library covers
    // both classes.
    for (auto& entry : com::classEntries(control))
        entries.push_back(std::move(entry));
    return entries;
}

} // namespace

ZX_COM_SERVER_EXPORTS(script)
