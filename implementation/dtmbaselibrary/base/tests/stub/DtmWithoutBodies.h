/*
 * Gives the IDtm methods bodies that report failure, so a derived test object compiles after
 * overriding just the calls its test makes. The bodies do not write to their out parameters, so a
 * caller has to look at the HRESULT before it reads a result.
 */
#pragma once
// An IDtm whose methods all answer E_NOTIMPL: the base of the tests' DTM objects, which override
// only what they need.
#include "platform/fdt/IDtm.h"

namespace stubdtm {

class DtmWithoutBodies : public IDtm {
public:
    HRESULT Environment(BSTR, IFdtContainer*, VARIANT_BOOL*) override { return E_NOTIMPL; }
    HRESULT InitNew(BSTR, VARIANT_BOOL*) override { return E_NOTIMPL; }
    HRESULT Config(BSTR, VARIANT_BOOL*) override { return E_NOTIMPL; }
    HRESULT SetCommunication(IFdtCommunication*, VARIANT_BOOL*) override { return E_NOTIMPL; }
    HRESULT PrepareToRelease(VARIANT_BOOL*) override { return E_NOTIMPL; }
    HRESULT PrepareToReleaseCommunication(VARIANT_BOOL*) override { return E_NOTIMPL; }
    HRESULT ReleaseCommunication(VARIANT_BOOL*) override { return E_NOTIMPL; }
    HRESULT PrepareToDelete(VARIANT_BOOL*) override { return E_NOTIMPL; }
    HRESULT SetLanguage(LONG, VARIANT_BOOL*) override { return E_NOTIMPL; }
    HRESULT GetFunctions(BSTR, BSTR*) override { return E_NOTIMPL; }
    HRESULT InvokeFunctionRequest(BSTR, BSTR, VARIANT_BOOL*) override { return E_NOTIMPL; }
    HRESULT PrivateDialogEnabled(VARIANT_BOOL, VARIANT_BOOL*) override { return E_NOTIMPL; }

protected:
    // Protected and not virtual: deleting through a pointer to this base does not compile, so
    // destruction is left to the derived class.
    ~DtmWithoutBodies() = default;
};

} // namespace stubdtm
