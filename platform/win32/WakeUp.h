#pragma once
// A signal that ends a blocking pipe call from another thread (in place of cancelling overlapped
// I/O): once woken it stays woken until reset, and every call waiting with it returns
// ERROR_OPERATION_ABORTED. Its descriptor can join any poll().
#include "platform/win32/UniqueFd.h"

namespace win32 {

class WakeUp {
public:
    WakeUp();
    void wake() const;
    void reset() const;
    bool isWoken() const;
    int fd() const { return fd_.get(); }

private:
    UniqueFd fd_;
};

} // namespace win32
