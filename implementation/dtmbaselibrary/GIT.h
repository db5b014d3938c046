#pragma once
// The framework's wrapper of the process's global interface table: an interface pointer received on
// one thread is registered here and fetched by its cookie on the thread that uses it.
#include "platform/com/ComPtr.h"
#include "platform/com/GlobalInterfaceTable.h"

#include <atomic>
#include <mutex>

class CGIT {
public:
    // Tries to create the table; a failure leaves it to the first use to try again.
    CGIT();
    virtual ~CGIT() = default;
    CGIT(const CGIT&) = delete;
    CGIT& operator=(const CGIT&) = delete;

    // The cookie of the registration. COM error E_POINTER without a table; CBaseException 548 when
    // the table refuses the interface.
    DWORD RegisterInterface(IUnknown* object, REFIID iid);
    // The interface with a reference for the caller; null for cookie 0 or when the table has no such
    // registration. COM error E_POINTER without a table.
    void* GetInterface(DWORD cookie, REFIID iid);
    template <class I>
    com::ComPtr<I> GetInterface(DWORD cookie)
    {
        return com::ComPtr<I>::attach(static_cast<I*>(GetInterface(cookie, com::uuidOf<I>())));
    }
    // Nothing for cookie 0 or without a table.
    void RevokeInterface(DWORD cookie);

    // Registrations made and not yet revoked through this wrapper.
    long GetRegistrationCount() const { return count_; }

    static CGIT& Instance();

private:
    // The table, created on first need; E_POINTER raised when it cannot be had.
    com::ComPtr<IGlobalInterfaceTable> table(bool create);

    std::mutex lock_;
    com::ComPtr<IGlobalInterfaceTable> table_;
    std::atomic<long> count_{0};
};

// The process-wide wrapper.
CGIT& GetGIT();
