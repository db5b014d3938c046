#pragma once
// Runs one member function of an owner on a new thread; the function's result is the thread's exit
// code. The owner decides how the thread is told to stop and waits for it.
#include "implementation/dtmbaselibrary/ThreadInfo.h"

#include <cstdint>
#include <memory>

namespace Threading {

template <typename T>
class CThreadRunner {
public:
    using Function = std::uint32_t (T::*)();

    struct InvokeInfo {
        InvokeInfo(T* owner, Function function) : owner(owner), function(function) {}
        virtual ~InvokeInfo() = default;
        T* owner;
        Function function;
    };

    // An invalid record when the thread cannot be started.
    static ThreadInfo Run(T* owner, Function function)
    {
        if (owner == nullptr || function == nullptr)
            return {};
        auto info = std::make_shared<InvokeInfo>(owner, function);
        return detail::StartThread([info]() mutable {
            T* target = info->owner;
            const Function call = info->function;
            info.reset();
            return (target->*call)();
        });
    }
};

} // namespace Threading
