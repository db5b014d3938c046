#include "monitor/base/Mutex.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

TEST(MonitorMutex, IsReentrantForItsOwnerAndRefusesOthers)
{
    monitor::Mutex mutex;
    ASSERT_EQ(monitor::MutexWait(mutex), monitor::kWaitObject0);
    ASSERT_EQ(monitor::MutexWait(mutex), monitor::kWaitObject0);

    std::uint32_t otherWait = 0;
    bool otherRelease = true;
    std::thread([&] {
        otherRelease = mutex.Release();
        otherWait = mutex.Wait(20);
    }).join();
    EXPECT_FALSE(otherRelease);
    EXPECT_EQ(otherWait, monitor::kWaitTimeout);

    EXPECT_TRUE(monitor::MutexRelease(mutex));
    EXPECT_TRUE(mutex.OwnedByCaller());  // still held once
    EXPECT_TRUE(monitor::MutexRelease(mutex));
    EXPECT_FALSE(mutex.OwnedByCaller());
    EXPECT_FALSE(monitor::MutexRelease(mutex));

    std::thread([&] {
        otherWait = mutex.Wait(1000);
        mutex.Release();
    }).join();
    EXPECT_EQ(otherWait, monitor::kWaitObject0);
}

} // namespace
