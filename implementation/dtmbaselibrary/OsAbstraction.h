#pragma once
// The process's way to the COM logical thread id, looked up once by name in the COM library the
// process has loaded.
#include "platform/com/Guid.h"
#include "platform/com/WinTypes.h"

namespace Threading {

class COsAbstraction {
public:
    using GetLogicalThreadIdFunction = HRESULT (*)(GUID*);

    // Throws std::runtime_error "Failed getting procedure address of CoGetCurrentLogicalThreadId!"
    // when the COM library does not export it.
    COsAbstraction();
    virtual ~COsAbstraction();
    COsAbstraction(const COsAbstraction&) = delete;
    COsAbstraction& operator=(const COsAbstraction&) = delete;

    HRESULT CoGetCurrentLogicalThreadId(GUID* id) const { return getLogicalThreadId_(id); }

    // The process-wide instance.
    static COsAbstraction& Instance();

private:
    void* library_ = nullptr;
    GetLogicalThreadIdFunction getLogicalThreadId_ = nullptr;
};

} // namespace Threading
