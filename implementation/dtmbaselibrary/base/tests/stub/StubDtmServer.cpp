// A DTM server library with a stub device: the DTM's COM class initialises the DTM base with its own
// IDtm (release mode 1, the hidden window), takes the frame with Environment, and releases itself
// after PrepareToRelease once the hidden window is gone, as a DTM does.
#include "implementation/dtmbaselibrary/base/DTMBase.h"
#include "implementation/dtmbaselibrary/base/DTMBaseImpl.h"
#include "implementation/dtmbaselibrary/base/tests/stub/DtmWithoutBodies.h"
#include "implementation/dtmbaselibrary/base/tests/stub/StubDtm.h"
#include "platform/com/ServerExports.h"
#include "platform/fdt/FdtIds.h"

namespace {

class StubServerDevice : public CDTMBase {
public:
    _bstr_t GetTag() override { return _bstr_t("STUB"); }
    // The hidden window is gone: the DTM announces its release, terminates and lets itself go.
    void OnDecoupledWindowDestroyed() override
    {
        CDTMBase::OnDecoupledWindowDestroyed();
        SignalPreparedToRelease();
        TerminateBase();
        ReleaseSelfReference();
    }
};

class StubDtm : public stubdtm::DtmWithoutBodies {
public:
    using Interfaces = com::InterfaceMap<IDtm, com::As<IDispatch, IDtm>>;
    ZX_COM_DISPATCH_WITHOUT_TYPEINFO

    HRESULT FinalConstruct()
    {
        com::ComPtr<IDtm> self;
        QueryInterface(com::uuidOf<IDtm>(), self.putVoid());
        return device_.Initialize(reinterpret_cast<const void*>(&stubdtm::CLSID_StubDtm), self.get()) ? S_OK
                                                                                                      : E_FAIL;
    }

    HRESULT Environment(BSTR systemTag, IFdtContainer* container, VARIANT_BOOL* result) override
    {
        CDTMBaseImpl* implementation = device_.GetImplementation();
        if (result == nullptr || implementation == nullptr)
            return E_POINTER;
        implementation->SetSystemTag(_bstr_t(systemTag, true));
        implementation->SetFdtContainer(container);
        *result = VARIANT_TRUE;
        return S_OK;
    }
    HRESULT PrepareToRelease(VARIANT_BOOL* result) override
    {
        if (result == nullptr)
            return E_POINTER;
        device_.CloseMessageDecoupler();
        *result = VARIANT_TRUE;
        return S_OK;
    }

protected:
    ~StubDtm() = default;

private:
    StubServerDevice device_;
};

ZX_COM_CLASS(stubdtm::CLSID_StubDtm, StubDtm);

std::vector<com::RegistryEntry> script()
{
    com::ClassRegistration dtm;
    dtm.clsid = stubdtm::CLSID_StubDtm;
    dtm.description = "StubDtm Class";
    dtm.progId = "ZxDtmBaseTest.StubDtm.1";
    dtm.versionIndependentProgId = "ZxDtmBaseTest.StubDtm";
    dtm.implementedCategories = {fdt::CATID_FdtDtm};
    return com::classEntries(dtm);
}

} // namespace

ZX_COM_SERVER_EXPORTS(script)
