#include "platform/win32/Thread.h"

namespace win32 {

bool Thread::start(std::function<void()> body)
{
    if (thread_.joinable() || !body)
        return false;
    finished_->reset();
    thread_ = std::thread([finished = finished_, body = std::move(body)] {
        body();
        finished->set();
    });
    return true;
}

Thread::~Thread()
{
    // A body that ends by destroying its own Thread cannot join itself; it is let go instead.
    if (thread_.joinable() && thread_.get_id() == std::this_thread::get_id())
        thread_.detach();
    join();
}

void Thread::join()
{
    if (thread_.joinable() && thread_.get_id() != std::this_thread::get_id())
        thread_.join();
}

} // namespace win32
