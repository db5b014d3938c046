#pragma once
// Apartments: a thread enters COM as a single-threaded apartment (its calls arrive through its
// message queue, and its waits keep dispatching that queue) or as part of the multithreaded one.
// The logical thread id names the causality chain a thread is working for: a message sent to another
// thread is handled under the sender's id.
#include "platform/com/Guid.h"
#include "platform/com/HResults.h"
#include "platform/win32/Waitable.h"
#include "platform/win32/Win32Error.h"

enum COINIT : DWORD {
    COINIT_MULTITHREADED = 0x0,
    COINIT_APARTMENTTHREADED = 0x2,
    COINIT_DISABLE_OLE1DDE = 0x4,
};

enum COWAIT_FLAGS : DWORD {
    COWAIT_DEFAULT = 0,
    COWAIT_WAITALL = 1,
    COWAIT_ALERTABLE = 2,
    COWAIT_INPUTAVAILABLE = 4,
};

inline constexpr DWORD QS_ALLINPUT = 0x04FF;

// S_OK on the thread's first call, S_FALSE on a further call of the same kind, RPC_E_CHANGED_MODE
// when the thread is already in the other kind of apartment. Each success needs a CoUninitialize.
HRESULT CoInitializeEx(void* reserved, DWORD coInit);
HRESULT CoInitialize(void* reserved);
void CoUninitialize();

// C linkage, so a caller may also find it by name with dlsym in libzx_com.so.
extern "C" HRESULT CoGetCurrentLogicalThreadId(GUID* id);

// Waits for any of the objects (events, mutexes, semaphores of platform/win32). On a single-threaded apartment thread, messages sent and posted to
// the thread are handled meanwhile. S_OK with the index, RPC_S_CALLPENDING when the time-out
// (milliseconds, win32::INFINITE for none) passed first. Only waits for any one (no COWAIT_WAITALL).
HRESULT CoWaitForMultipleHandles(DWORD flags, DWORD timeoutMs, ULONG count, win32::Waitable* const* handles, DWORD* index);

// Waits for any of the objects or for input in the calling thread's queue: WAIT_OBJECT_0 + i for an
// event, WAIT_OBJECT_0 + count when a message is waiting (also one that was already there),
// WAIT_TIMEOUT. The messages stay in the queue for the caller to fetch.
DWORD MsgWaitForMultipleObjects(DWORD count, win32::Waitable* const* handles, BOOL waitAll, DWORD timeoutMs, DWORD wakeMask);

namespace com {

enum class ApartmentKind { None, SingleThreaded, MultiThreaded };
ApartmentKind currentApartment();

// Enters an apartment for a scope and leaves it at the end (only when the entry succeeded).
class ApartmentScope {
public:
    explicit ApartmentScope(DWORD coInit = COINIT_APARTMENTTHREADED) : result_(CoInitializeEx(nullptr, coInit)) {}
    ~ApartmentScope()
    {
        if (SUCCEEDED(result_))
            CoUninitialize();
    }
    ApartmentScope(const ApartmentScope&) = delete;
    ApartmentScope& operator=(const ApartmentScope&) = delete;
    HRESULT result() const { return result_; }

private:
    HRESULT result_;
};

} // namespace com
