/*
 * Implements services for the device core by passing each call on to the DTM framework object held
 * as dtm. CoreContainer shows messages, lists child DTMs and hands out proxies for them;
 * CoreNotifier reaches user controls; CorePersistence registers objects with the persistence
 * manager. Where the interfaces differ, a small adapter class stands between: ChildProxy turns
 * failed COM calls and refusals into exceptions, and PersistenceBridge forwards to a device
 * object.
 */
#include "implementation/dtm/core/CoreServices.h"

#include "implementation/dtmbaselibrary/BaseException.h"
#include "implementation/dtmbaselibrary/CallGuard.h"
#include "implementation/dtmbaselibrary/base/DTMBase.h"
#include "implementation/dtmbaselibrary/base/PersistenceManager.h"
#include "implementation/dtmbaselibrary/base/UIManager.h"
#include "implementation/dtmbaselibrary/base/UserDialog.h"
#include "implementation/dtmbaselibrary/communication/DTMProxy.h"
#include "platform/com/ComError.h"
#include "platform/com/ComPtr.h"
#include "platform/fdt/IDtmDocuments.h"

namespace {

// The whole FDT parameter document of a child.
constexpr const char* WholeDocument = "FDT";

// A child DTM of the topology behind the framework's proxy: its parameter document read and written
// whole through IDtmParameter.
class ChildProxy : public IChildDtmProxy {
public:
    ChildProxy(IContainerServices* container, const _bstr_t& systemTag) : proxy(container, systemTag) {}
    _bstr_t GetSystemTag() const override { return proxy.GetSystemTag(); }
    _bstr_t GetParameterDocument() override
    {
        _bstr_t text;
        com::check(Parameters()->GetParameters(_bstr_t(WholeDocument), text.GetAddress()));
        // A successful call with an empty text counts as an error, so the caller gets a non-empty
        // document or an exception.
        if (text.length() == 0)
            throw CBaseException(DTM_LOCATION("ChildProxy::GetParameterDocument"),
                                 _bstr_t("The child DTM answered no parameter document"), _bstr_t());
        return text;
    }
    void SetParameterDocument(const _bstr_t& document) override
    {
        // Starts as refused, so a child that reports success without setting the flag is not taken
        // to have accepted the document.
        VARIANT_BOOL accepted = VARIANT_FALSE;
        com::check(Parameters()->SetParameters(_bstr_t(WholeDocument), document, &accepted));
        if (accepted != VARIANT_TRUE)
            throw CBaseException(DTM_LOCATION("ChildProxy::SetParameterDocument"),
                                 _bstr_t("The child DTM refused its parameter document"), _bstr_t());
    }

private:
    com::ComPtr<IDtmParameter> Parameters()
    {
        com::ComPtr<IDtmParameter> parameters;
        com::check(proxy.LoadDTM().as(parameters));
        // A successful query that still yields no pointer becomes E_NOINTERFACE, which lets both
        // callers use the result without a null test.
        if (!parameters)
            com::check(E_NOINTERFACE);
        return parameters;
    }

    CDTMProxy proxy;
};

// The framework's persistent object for a device object.
class PersistenceBridge : public IPersistence {
public:
    // Keeps a reference and does not own the object, which must live as long as the bridge is
    // used.
    explicit PersistenceBridge(IDevicePersistence& object) : object(object) {}
    void ReadFromXML(const _bstr_t& text) override { object.ReadFromXML(text); }
    _bstr_t WriteToXML() override { return object.WriteToXML(); }
    bool IsModified() override { return object.IsModified(); }
    void ResetModified() override { object.ResetModified(); }

private:
    IDevicePersistence& object;
};

} // namespace

void CoreContainer::ShowDialog(long messageType, const _bstr_t& title, const _bstr_t& text)
{
    // The device has logged its warning; a message the frame cannot be given is logged too and
    // changes nothing of what the device was doing.
    GuardLogging(dtm.GetTag(), DTM_CALL_SITE("CoreContainer::ShowDialog"),
                 [&] { CUserDialog(&dtm).ShowDialog(static_cast<int>(messageType), title, text); });
}

void CoreContainer::GetChildren(const _bstr_t& channelId, std::vector<_bstr_t>& systemTags)
{
    dtm.GetChildren(channelId, systemTags);
}

std::unique_ptr<IChildDtmProxy> CoreContainer::CreateProxy(const _bstr_t& systemTag)
{
    return std::make_unique<ChildProxy>(&dtm, systemTag);
}

void CoreNotifier::NotifyUserControl(const _bstr_t& progId, std::uint32_t notificationId, const _bstr_t& text)
{
    // Tested before the UI manager is touched: with no implementation the notification is dropped
    // without an error.
    if (dtm.GetImplementation() == nullptr)
        return;
    dtm.GetUIManager().NotifyUserControl(progId, static_cast<long>(notificationId), text);
}

bool CoreNotifier::IsOpen(const _bstr_t& progId)
{
    return dtm.GetImplementation() != nullptr && dtm.GetUIManager().IsUserControlRegistered(progId, -1);
}

void CorePersistence::AddPersistence(IDevicePersistence& object)
{
    bridges.push_back(std::make_unique<PersistenceBridge>(object));
    // The manager gets a bare pointer while bridges keeps ownership. Growing the list moves the
    // unique_ptrs but not the bridges themselves, so pointers registered earlier stay valid as
    // long as the list exists.
    dtm.GetPersistenceManager().AddPersistence(bridges.back().get());
}

void CorePersistence::AddFrameworkPersistence(IPersistence& object)
{
    // Already an IPersistence, so it needs no bridge; it is not owned here and must outlive its
    // registration.
    dtm.GetPersistenceManager().AddPersistence(&object);
}

void CorePersistence::LockPublishUnlockSequence()
{
    dtm.LockPublishUnlockSequence();
}
