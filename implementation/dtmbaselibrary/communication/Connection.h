#pragma once
// One open FDT connection. The caller's events live in the global interface table under the id of
// IFdtCommunicationEvents, so every thread fetches a pointer valid in its own apartment; the send
// thread may keep its pointer cached between answers (Optimize). The properties have a lock of
// their own: the device's jobs set them on the worker thread and read them on the pipe's thread.
#include "implementation/dtmbaselibrary/communication/IConnection.h"

#include <atomic>
#include <cstdint>
#include <map>
#include <mutex>

class CConnection : public IConnection, public IOptimizable {
public:
    CConnection() = default;
    ~CConnection() override;
    CConnection(const CConnection&) = delete;
    CConnection& operator=(const CConnection&) = delete;

    // Registers the callback (errors of the registration propagate) and makes up a new
    // communication reference (a UUID text).
    void Initialize(IUnknown* callback);
    // Revokes the registration, empties the properties and gives up the cached events.
    void Clear();

    long AddRef() override;
    long Release() override;
    com::ComPtr<IFdtCommunicationEvents> GetCallback() override;
    _bstr_t GetCommunicationReference() override { return communicationReference_; }
    void SetProperty(const _bstr_t& name, const _bstr_t& value) override;
    _bstr_t GetProperty(const _bstr_t& name) override;

    void Optimize() override;
    void Unoptimize() override;

    std::uint32_t GetCookie() const { return cookie_; }

private:
    std::uint32_t cookie_ = 0;
    _bstr_t communicationReference_;
    std::mutex propertiesLock_;
    std::map<_bstr_t, _bstr_t> properties_;
    com::ComPtr<IFdtCommunicationEvents> cachedCallback_;
    std::uint32_t cachedThreadId_ = 0;
    std::atomic<long> refs_{1};
};
