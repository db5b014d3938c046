/*
 * Checks that the mutex counts its owner's holds, turns other threads away while any hold is left,
 * and passes to a waiter at the last release. Other threads are joined before their results are
 * read, so plain variables can carry those.
 */
#include "monitor/base/Mutex.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace {

TEST(MonitorMutex, IsReentrantForItsOwnerAndRefusesOthers)
{
    monitor::Mutex mutex;
    ASSERT_EQ(monitor::MutexWait(mutex), monitor::kWaitObject0);
    ASSERT_EQ(monitor::MutexWait(mutex), monitor::kWaitObject0);

    std::uint32_t otherWait = 0;
    // Starts as true so that the false expected below can only come from the other thread's
    // refused release.
    bool otherRelease = true;
    std::thread([&] {
        otherRelease = mutex.Release();
        // A bounded wait, since this thread keeps its holds until the other one is joined.
        otherWait = mutex.Wait(20);
    }).join();
    EXPECT_FALSE(otherRelease);
    EXPECT_EQ(otherWait, monitor::kWaitTimeout);

    EXPECT_TRUE(monitor::MutexRelease(mutex));
    EXPECT_TRUE(mutex.OwnedByCaller());  // still held once
    EXPECT_TRUE(monitor::MutexRelease(mutex));
    EXPECT_FALSE(mutex.OwnedByCaller());
    // A release without a hold is refused, not counted below zero.
    EXPECT_FALSE(monitor::MutexRelease(mutex));

    std::thread([&] {
        otherWait = mutex.Wait(1000);
        mutex.Release();
    }).join();
    EXPECT_EQ(otherWait, monitor::kWaitObject0);
}

// A waiter sleeps until the owner's last release and then owns the mutex; a foreign release in between
// changes nothing.
TEST(MonitorMutex, AWaiterTakesItAtTheOwnersLastRelease)
{
    monitor::Mutex mutex;
    ASSERT_EQ(mutex.Wait(), monitor::kWaitObject0);
    ASSERT_EQ(mutex.Wait(), monitor::kWaitObject0);
    std::atomic<bool> owned{false};
    std::thread waiter([&] {
        EXPECT_EQ(mutex.Wait(), monitor::kWaitObject0);
        owned = true;
        EXPECT_TRUE(mutex.Release());
    });
    EXPECT_TRUE(mutex.Release());
    // Gives the waiter time to take the mutex if the first of the two releases had already freed
    // it.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_FALSE(owned);
    std::thread([&] { EXPECT_FALSE(mutex.Release()); }).join();
    EXPECT_TRUE(mutex.OwnedByCaller());
    EXPECT_TRUE(mutex.Release());
    waiter.join();
    EXPECT_TRUE(owned);
    EXPECT_FALSE(mutex.OwnedByCaller());
}

} // namespace
