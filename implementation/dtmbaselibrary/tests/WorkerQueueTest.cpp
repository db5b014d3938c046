#include "implementation/dtmbaselibrary/WorkerQueue.h"
#include "tools/testsupport/FakeClock.h"

#include <gtest/gtest.h>
#include <pthread.h>
#include <sched.h>

#include <algorithm>
#include <atomic>
#include <chrono>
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

// Runs the calling thread, and the threads it starts from now on, on one processor only, until it
// goes; a thread that lowers itself to SCHED_IDLE then yields that processor to every other one the
// moment one of them wakes.
class OneProcessor {
public:
    OneProcessor()
    {
        cpu_set_t allowed;
        CPU_ZERO(&kept_);
        if (::sched_getaffinity(0, sizeof kept_, &kept_) != 0)
            return;
        for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu) {
            if (CPU_ISSET(cpu, &kept_)) {
                CPU_ZERO(&allowed);
                CPU_SET(cpu, &allowed);
                pinned_ = ::sched_setaffinity(0, sizeof allowed, &allowed) == 0;
                return;
            }
        }
    }
    ~OneProcessor()
    {
        if (pinned_)
            ::sched_setaffinity(0, sizeof kept_, &kept_);
    }
    OneProcessor(const OneProcessor&) = delete;
    OneProcessor& operator=(const OneProcessor&) = delete;
    static void yieldToEveryOtherThread()
    {
        sched_param none{};
        ::pthread_setschedparam(::pthread_self(), SCHED_IDLE, &none);
    }

private:
    cpu_set_t kept_;
    bool pinned_ = false;
};

TEST(WorkerQueue, APushRacingStopIsOverWhenStopReturnsSoTheOwnerMayDeleteTheQueue)
{
    // A producer's push into the empty queue is held on the list while Stop waits for the state
    // lock the push holds; once let go, the push finishes while the stopping thread is woken. On
    // one processor, with the producer below every other thread, everything else runs first: Stop,
    // the thread working off the item, and the owner deleting the queue before it joins the
    // producer. A push that still touched the queue after releasing the state lock would then
    // touch a deleted queue (AddressSanitizer and ThreadSanitizer report it).
    OneProcessor oneProcessor;
    std::atomic<int> destroyed{0};
    Owner owner;
    auto queue = std::make_unique<Queue>(true, Queue::NoApartment);
    queue->Start(&owner, &Owner::Handle);
    // The thread held in a callback, with one item behind it.
    ASSERT_TRUE(queue->PushBack(new Item(-1, &destroyed)));
    ASSERT_TRUE(owner.waitEntered());
    ASSERT_TRUE(queue->PushBack(new Item(1, &destroyed)));

    // A purge holds the list until let go, then takes that item out, so the producer's item is
    // the first of an empty queue.
    Threading::CEvent inPurge{true, false};
    Threading::CEvent endPurge{true, false};
    std::thread purger([&] {
        queue->RemoveIf([&](Item*) {
            inPurge.Set();
            win32::waitForOne(*endPurge.GetHandle(), win32::INFINITE);
            return true;
        });
    });
    ASSERT_EQ(win32::waitForOne(*inPurge.GetHandle(), 10000), win32::WAIT_OBJECT_0);
    std::thread producer([&, raw = queue.get()] {
        OneProcessor::yieldToEveryOtherThread();
        auto item = std::make_unique<Item>(2, &destroyed);
        if (raw->PushBack(item.get()))
            item.release();
    });
    // Time for the producer to take the state lock and wait for the list, and for Stop to wait
    // for the state lock (without it the push merely comes first or is refused).
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    std::thread stopper([&] { queue->Stop(false); });
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    owner.release();
    endPurge.Set();
    purger.join();
    stopper.join();
    const std::vector<int> handled = owner.values();
    if (std::find(handled.begin(), handled.end(), 2) != handled.end()) {
        queue.reset(); // the push came before Stop: it is over
        producer.join();
    } else {
        producer.join(); // refused: the item is its producer's
        queue.reset();
    }
    EXPECT_EQ(destroyed, 3) << "every item deleted once, by the queue, the purge or its producer";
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
