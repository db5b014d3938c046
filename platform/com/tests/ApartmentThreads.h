#pragma once
// Threads for the apartment tests: a single-threaded apartment thread that serves calls until it
// is stopped, and a worker run while the calling thread keeps serving its own apartment.
#include "platform/com/Apartment.h"
#include "platform/win32/Event.h"

#include <functional>
#include <optional>
#include <gtest/gtest.h>
#include <thread>

namespace comtest {

inline std::size_t threadHash(std::thread::id id = std::this_thread::get_id())
{
    return std::hash<std::thread::id>{}(id);
}

// Waits for `done` while the calling apartment's messages are handled.
inline HRESULT pumpUntil(win32::Event& done, DWORD timeoutMs = 10000)
{
    win32::Waitable* waits[] = {&done};
    DWORD index = 0;
    return CoWaitForMultipleHandles(0, timeoutMs, 1, waits, &index);
}

// Runs `body` on a new thread (in the given apartment kind, COINIT_*, or none with -1) while the
// calling thread serves calls sent to it.
inline void runWhileServing(std::function<void()> body, int coInit = COINIT_MULTITHREADED)
{
    win32::Event done;
    std::thread worker([&] {
        {
            std::optional<com::ApartmentScope> apartment;
            if (coInit >= 0)
                apartment.emplace(static_cast<DWORD>(coInit));
            body();
        }
        done.set();
    });
    EXPECT_EQ(pumpUntil(done), S_OK);
    worker.join();
}

// A single-threaded apartment thread: runs setUp, then serves calls until stop().
class StaThread {
public:
    explicit StaThread(std::function<void()> setUp)
        : thread_([this, setUp = std::move(setUp)] {
              {
                  com::ApartmentScope apartment;
                  id_ = std::this_thread::get_id();
                  setUp();
                  ready_.set();
                  pumpUntil(stop_, win32::INFINITE);
              }
              ended_.set();
          })
    {
        ready_.wait(10000);
    }
    ~StaThread() { stop(); }
    void stop()
    {
        stop_.set();
        if (thread_.joinable())
            thread_.join();
    }
    std::thread::id id() const { return id_; }

private:
    win32::Event ready_, stop_, ended_;
    std::thread::id id_;
    std::thread thread_;
};

} // namespace comtest
