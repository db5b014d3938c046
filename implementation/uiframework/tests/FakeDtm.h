/*
 * Test double steered and inspected through public fields: a test sets texts, dtmInfo and
 * grantLock beforehand and reads the recorded calls afterwards. Registering stores a counted
 * reference to the control, which keeps it alive until it is unregistered.
 */
#pragma once
// A DTM as its user-interface controls see it: IDTMBaseServices answering from a script and
// recording registrations.
#include "platform/com/BstrT.h"
#include "platform/com/ComObject.h"
#include "platform/com/Dispatch.h"
#include "platform/com/Variant.h"
#include "platform/fdt/IDTMBaseServices.h"
#include "platform/fdt/IDtmActiveXControl.h"

#include <map>
#include <string>
#include <vector>

namespace uiframework::test {

class FakeDtm : public IDTMBaseServices {
public:
    using Interfaces = com::InterfaceMap<IDTMBaseServices, com::As<IDispatch, IDTMBaseServices>>;
    ZX_COM_DISPATCH_WITHOUT_TYPEINFO

    struct Registration {
        std::u16string progId;
        std::u16string invokeId;
        bool controlGiven;
        bool lock;
    };

    std::map<std::u16string, std::u16string> texts;  // key -> answer (else "##" + key)
    std::u16string dtmInfo = u"<DTMInfo/>";
    // Matters only when a registration asks for the lock.
    bool grantLock = true;
    std::vector<Registration> registrations;
    // Invoke id and whether unlocking was requested.
    std::vector<std::pair<std::u16string, bool>> unregistrations;
    com::ComPtr<IDtmActiveXControl> registeredControl;

    HRESULT CloseRequest(BSTR) override { return S_OK; }
    HRESULT GetText(BSTR key, BSTR* text) override
    {
        if (text == nullptr)
            return E_POINTER;
        // The flag true makes _bstr_t copy the key. Without the copy the wrapper would free a
        // string that belongs to the caller.
        const std::u16string k = _bstr_t(key, true).str();
        const auto it = texts.find(k);
        const std::u16string answer = it != texts.end() ? it->second : std::u16string(fdt::kMissingTextMarker) + k;
        *text = _bstr_t(answer).Detach();
        return S_OK;
    }
    HRESULT LockDataSet(VARIANT_BOOL*) override { return E_NOTIMPL; }
    HRESULT UnlockDataSet(VARIANT_BOOL*) override { return E_NOTIMPL; }
    HRESULT GetVersionInfo(BSTR*) override { return E_NOTIMPL; }
    HRESULT GetDTMInfo(BSTR* info) override
    {
        // The string is detached from its wrapper below, so the caller owns it and has to free it.
        if (info == nullptr)
            return E_POINTER;
        *info = _bstr_t(dtmInfo).Detach();
        return S_OK;
    }
    HRESULT GetItem(BSTR, VARIANT*) override { return E_NOTIMPL; }
    HRESULT SetItem(BSTR, VARIANT, VARIANT_BOOL*) override { return E_NOTIMPL; }
    HRESULT RegisterActiveXControl(BSTR progId, BSTR invokeId, IUnknown* control, VARIANT_BOOL lock,
                                   VARIANT_BOOL* result) override
    {
        // Recorded before the lock is decided, so refused requests are listed too.
        registrations.push_back({_bstr_t(progId, true).str(), _bstr_t(invokeId, true).str(), control != nullptr,
                                 lock == VARIANT_TRUE});
        if (control != nullptr)
            control->QueryInterface(com::uuidOf<IDtmActiveXControl>(), registeredControl.putVoid());
        *result = (lock == VARIANT_TRUE && !grantLock) ? VARIANT_FALSE : VARIANT_TRUE;
        // A refused lock is no COM failure: with lock requested and grantLock false, the result is
        // VARIANT_FALSE but the call still returns S_OK.
        return S_OK;
    }
    HRESULT UnregisterActiveXControl(BSTR invokeId, VARIANT_BOOL unlock, VARIANT_BOOL* result) override
    {
        unregistrations.emplace_back(_bstr_t(invokeId, true).str(), unlock == VARIANT_TRUE);
        // Drops the reference taken at registration, without which the control could not be
        // destroyed.
        registeredControl = nullptr;
        *result = VARIANT_TRUE;
        return S_OK;
    }

protected:
    // Protected, so the object cannot live on the stack; tests create it with com::makeObject and
    // hold it by reference count.
    ~FakeDtm() = default;
};

} // namespace uiframework::test
