#include "implementation/dtmbaselibrary/WorkerQueue.h"
#include "tools/testsupport/FakeClock.h"

#include <gtest/gtest.h>
#include <atomic>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace {

struct Item {
    explicit Item(int value, std::atomic<int>* destroyed = nullptr) : value(value), destroyed(destroyed) {}
    virtual ~Item()
    {
        if (destroyed != nullptr)
            ++*destroyed;
    }
    int value;
    std::atomic<int>* destroyed;
};

// Records what the queue's thread hands over; a callback can be held until the test lets it go.
class Owner {
public:
    void Handle(Item* item)
    {
        {
            std::lock_guard guard(lock_);
            values_.push_back(item->value);
            threads_.push_back(std::this_thread::get_id());
        }
        entered_.Set();
        if (item->value < 0)
            win32::waitForOne(*release_.GetHandle(), win32::INFINITE);
    }
    std::vector<int> values()
    {
        std::lock_guard guard(lock_);
        return values_;
    }
    std::vector<std::thread::id> threads()
    {
        std::lock_guard guard(lock_);
        return threads_;
    }
    // Waits (bounded in real time) until the thread has entered a callback.
    bool waitEntered() { return win32::waitForOne(*entered_.GetHandle(), 10000) == win32::WAIT_OBJECT_0; }
    void release() { release_.Set(); }

private:
    std::mutex lock_;
    std::vector<int> values_;
    std::vector<std::thread::id> threads_;
    Threading::CEvent entered_{false, false};
    Threading::CEvent release_{false, false};
};

using Queue = Threading::CWorkerQueue<Owner, Item>;

void waitUntilSuspended(Queue& queue)
{
    while (!queue.IsSuspended())
        std::this_thread::yield();
}

TEST(WorkerQueue, RefusesProducersBeforeStartAndAfterStop)
{
    Owner owner;
    Queue queue(true, Queue::NoApartment);
    Item item(1);
    EXPECT_FALSE(queue.PushBack(&item));
    EXPECT_FALSE(queue.PushFront(&item));

    queue.Start(&owner, &Owner::Handle);
    queue.Stop(false);
    EXPECT_FALSE(queue.PushBack(&item)) << "the item stays the caller's";
    EXPECT_TRUE(owner.values().empty());
}

TEST(WorkerQueue, StopWorksOffQueuedItemsInOrderOnTheQueueThread)
{
    std::atomic<int> destroyed{0};
    Owner owner;
    Queue queue(true, Queue::SingleThreaded);
    queue.Start(&owner, &Owner::Handle);

    // Hold the thread in a first callback so that the next five really are queued when Stop begins.
    ASSERT_TRUE(queue.PushBack(new Item(-1, &destroyed)));
    ASSERT_TRUE(owner.waitEntered());
    for (int value : {2, 3, 4})
        ASSERT_TRUE(queue.PushBack(new Item(value, &destroyed)));
    ASSERT_TRUE(queue.PushFront(new Item(1, &destroyed)));
    ASSERT_TRUE(queue.PushBack(new Item(5, &destroyed)));

    std::thread stopper([&] { queue.Stop(false); });
    // Stop refuses new producers at once; wait for that before releasing the callback, so the five
    // items are still queued when the stop is under way.
    for (;;) {
        auto probe = std::make_unique<Item>(99);
        if (!queue.PushBack(probe.get()))
            break;
        // Slipped in before Stop: take it out again (the purge deletes it).
        Item* queued = probe.release();
        EXPECT_EQ(queue.RemoveIf([&](Item* candidate) { return candidate == queued; }), 1u);
        std::this_thread::yield();
    }
    owner.release();
    stopper.join();

    EXPECT_EQ(owner.values(), (std::vector<int>{-1, 1, 2, 3, 4, 5}));
    EXPECT_EQ(destroyed, 6);
    const auto threads = owner.threads();
    for (auto id : threads) {
        EXPECT_EQ(id, threads.front());
        EXPECT_NE(id, std::this_thread::get_id());
    }
}

TEST(WorkerQueue, FirstPushIntoAnEmptySuspendedQueueWakesIt)
{
    Owner owner;
    Queue queue(true, Queue::NoApartment);
    queue.Start(&owner, &Owner::Handle);
    queue.Suspend(false);
    waitUntilSuspended(queue);

    ASSERT_TRUE(queue.PushBack(new Item(1)));
    ASSERT_TRUE(owner.waitEntered());
    EXPECT_EQ(owner.values(), std::vector<int>{1});
    queue.Stop(false);
}

TEST(WorkerQueue, PushIntoANonEmptySuspendedQueueDoesNotWakeIt)
{
    Owner owner;
    Queue queue(true, Queue::NoApartment);
    queue.Start(&owner, &Owner::Handle);

    // The thread is held in a callback while the first item waits, then suspends before taking it:
    // the suspension was requested after the push that made the list non-empty.
    ASSERT_TRUE(queue.PushBack(new Item(-1)));
    ASSERT_TRUE(owner.waitEntered());
    ASSERT_TRUE(queue.PushBack(new Item(1)));
    queue.Suspend(false);
    owner.release();
    waitUntilSuspended(queue);

    ASSERT_TRUE(queue.PushBack(new Item(2)));
    EXPECT_TRUE(queue.IsSuspended());
    EXPECT_EQ(owner.values(), std::vector<int>{-1});

    queue.Resume();
    queue.Stop(false);
    EXPECT_EQ(owner.values(), (std::vector<int>{-1, 1, 2}));
}

TEST(WorkerQueue, SuspendWithWaitGivesUpAfterItsBoundWhileACallbackRuns)
{
    testsupport::FakeClock clock;
    Owner owner;
    Queue queue(true, Queue::NoApartment, clock);
    queue.Start(&owner, &Owner::Handle);
    ASSERT_TRUE(queue.PushBack(new Item(-1)));
    ASSERT_TRUE(owner.waitEntered());

    const auto before = clock.now();
    queue.Suspend(true);
    const auto waited = std::chrono::duration_cast<std::chrono::milliseconds>(clock.now() - before);
    EXPECT_GT(waited.count(), 100);
    EXPECT_LE(waited.count(), 110);
    EXPECT_FALSE(queue.IsSuspended()) << "the suspension waits for the callback to return";

    owner.release();
    waitUntilSuspended(queue);
    queue.Resume();
    queue.Stop(false);
}

TEST(WorkerQueue, RemoveIfPurgesOnlyMatchesAndKeepsTheOrder)
{
    std::atomic<int> destroyed{0};
    Owner owner;
    Queue queue(true, Queue::NoApartment);
    queue.Start(&owner, &Owner::Handle);
    ASSERT_TRUE(queue.PushBack(new Item(-1, &destroyed)));
    ASSERT_TRUE(owner.waitEntered());
    for (int value = 1; value <= 6; ++value)
        ASSERT_TRUE(queue.PushBack(new Item(value, &destroyed)));

    EXPECT_EQ(queue.RemoveIf([](Item*) { return false; }), 0u);
    EXPECT_EQ(queue.RemoveIf([](Item* item) { return item->value % 2 == 0; }), 3u);
    EXPECT_EQ(destroyed, 3);

    owner.release();
    queue.Stop(false);
    EXPECT_EQ(owner.values(), (std::vector<int>{-1, 1, 3, 5}));
}

TEST(WorkerQueue, APushRacingStopIsOverWhenStopReturnsSoTheOwnerMayDeleteTheQueue)
{
    // Each round a producer pushes one item as the owner stops the queue. An item the thread
    // handled was pushed before the stop, so the push must be over once Stop returns: the owner
    // deletes the queue at once, before the producer is joined (a push still touching the queue
    // then is a use after free, which AddressSanitizer reports when it happens and
    // ThreadSanitizer reports as a race with the deletion in any case). Otherwise the push was
    // refused or is yet to be: the producer is joined before the deletion.
    std::atomic<int> destroyed{0};
    int handled = 0;
    for (int round = 0; round < 300; ++round) {
        Owner owner;
        auto queue = std::make_unique<Queue>(true, Queue::NoApartment);
        queue->Start(&owner, &Owner::Handle);
        std::atomic<bool> go{false};
        std::thread producer([&, raw = queue.get()] {
            while (!go.load())
                std::this_thread::yield();
            auto item = std::make_unique<Item>(round, &destroyed);
            if (raw->PushBack(item.get()))
                item.release();
        });
        go = true;
        queue->Stop(false);
        if (!owner.values().empty()) {
            ++handled;
            queue.reset();
            producer.join();
        } else {
            producer.join();
            queue.reset();
        }
    }
    EXPECT_EQ(destroyed, 300) << "every item deleted once, by the queue or by its producer";
    RecordProperty("roundsWithThePushBeforeStop", handled);
}

TEST(WorkerQueue, AStoppedQueueStartsAgain)
{
    Owner owner;
    Queue queue(true, Queue::MultiThreaded);
    queue.Start(&owner, &Owner::Handle);
    queue.Stop(true);
    queue.Start(&owner, &Owner::Handle);
    ASSERT_TRUE(queue.PushBack(new Item(1)));
    queue.Stop(true);
    EXPECT_EQ(owner.values(), std::vector<int>{1});
}

} // namespace
