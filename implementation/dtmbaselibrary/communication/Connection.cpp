/*
 * Keeps a caller's event interface in the global interface table and fetches a pointer for the
 * asking thread through the stored cookie. Initialize fills the cookie and the communication
 * reference, GetCallback turns the cookie back into a pointer, and Clear undoes the registration.
 * The object counts its own references and deletes itself when the last one goes.
 */
#include "implementation/dtmbaselibrary/communication/Connection.h"

#include "implementation/dtmbaselibrary/GIT.h"
#include "implementation/dtmbaselibrary/IdGenerator.h"
#include "platform/com/ComError.h"
#include "platform/fdt/IFdtCommunication.h"

#include <unistd.h>

CConnection::~CConnection()
{
    Clear();
    cachedCallback_ = nullptr;
}

void CConnection::Initialize(IUnknown* callback)
{
    // Clearing first revokes an earlier registration and leaves cookie_ at 0 should the new
    // registration throw.
    Clear();
    cookie_ = GetGIT().RegisterInterface(callback, com::uuidOf<IFdtCommunicationEvents>());
    communicationReference_ = CIdGenerator().GetUniqueId();
}

void CConnection::Clear()
{
    // Cookie 0 means nothing is registered, so a second Clear, as when Release and then the
    // destructor call it, revokes nothing twice.
    if (cookie_ != 0) {
        GetGIT().RevokeInterface(cookie_);
        cookie_ = 0;
    }
    {
        std::lock_guard<std::mutex> guard(propertiesLock_);
        properties_.clear();
    }
    Unoptimize();
}

long CConnection::AddRef()
{
    return refs_.fetch_add(1, std::memory_order_relaxed) + 1;
}

long CConnection::Release()
{
    // The acquire-release order lets the deleting thread see what other threads wrote before their
    // own Release. The result is kept in a local because the members are gone after the delete.
    const long left = refs_.fetch_sub(1, std::memory_order_acq_rel) - 1;
    if (left == 0) {
        Clear();
        delete this;
    }
    return left;
}

com::ComPtr<IFdtCommunicationEvents> CConnection::GetCallback()
{
    if (cookie_ == 0)
        return {};
    com::ComPtr<IUnknown> registered =
        com::ComPtr<IUnknown>::attach(static_cast<IUnknown*>(GetGIT().GetInterface(cookie_, com::uuidOf<IFdtCommunicationEvents>())));
    if (!registered)
        return {};
    com::ComPtr<IFdtCommunicationEvents> events;
    const HRESULT hr = registered->QueryInterface(com::uuidOf<IFdtCommunicationEvents>(), events.putVoid());
    // Events that lack the interface count as no events, while other failures are raised.
    if (hr == E_NOINTERFACE)
        return {};
    if (FAILED(hr))
        _com_issue_error(hr);
    return events;
}

void CConnection::SetProperty(const _bstr_t& name, const _bstr_t& value)
{
    std::lock_guard<std::mutex> guard(propertiesLock_);
    properties_[name] = value;
}

_bstr_t CConnection::GetProperty(const _bstr_t& name)
{
    std::lock_guard<std::mutex> guard(propertiesLock_);
    const auto found = properties_.find(name);
    return found == properties_.end() ? _bstr_t() : found->second;
}

void CConnection::Optimize()
{
    com::ComPtr<IFdtCommunicationEvents> events = GetCallback();
    if (events.get() != cachedCallback_.get())
        cachedCallback_ = std::move(events);
    cachedThreadId_ = static_cast<std::uint32_t>(::gettid());
}

void CConnection::Unoptimize()
{
    if (!cachedCallback_ && cachedThreadId_ == 0)
        return;
    try {
        cachedCallback_ = nullptr;
    } catch (...) {
        // A release that fails (the caller's apartment is gone) gives the pointer up all the same.
    }
    cachedThreadId_ = 0;
}
