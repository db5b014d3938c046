/*
 * Checks a bounded queue of byte blocks, first with single calls and then with several threads. A
 * FifoBuffer is built from the largest block size and the number of slots, and Put's last argument
 * says whether a block already queued may be queued again. Put and Get report refusals as separate
 * negative codes, which callers need to tell "full, try again" from a block that can never fit.
 * The threaded test relies on exactly that distinction.
 */
#include "driver/common/FifoBuffer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <set>
#include <thread>

using quandrix::FifoBuffer;

namespace {

std::vector<std::uint8_t> Block(std::initializer_list<int> bytes)
{
    std::vector<std::uint8_t> v;
    for (int b : bytes)
        v.push_back(static_cast<std::uint8_t>(b));
    return v;
}

TEST(FifoBuffer, PutResults)
{
    FifoBuffer fifo(4, 10);
    for (int i = 0; i < 10; ++i) {
        const auto b = Block({i});
        EXPECT_EQ(fifo.Put(b.data(), b.size(), false), 0);
    }
    const auto extra = Block({99});
    EXPECT_EQ(fifo.Put(extra.data(), extra.size(), true), -2);
    // The null pointer is reported as -1 although the queue is full, so the arguments are checked
    // before the space.
    EXPECT_EQ(fifo.Put(nullptr, 1, true), -1);

    FifoBuffer small(4, 3);
    const auto b = Block({1, 2});
    EXPECT_EQ(small.Put(b.data(), b.size(), false), 0);
    // The same two bytes are still queued, so they are refused without the duplicate flag and
    // accepted with it two lines below.
    EXPECT_EQ(small.Put(b.data(), b.size(), false), -3);
    EXPECT_TRUE(small.Contains(b.data(), b.size()));
    EXPECT_EQ(small.Put(b.data(), b.size(), true), 0);
    const auto tooBig = Block({1, 2, 3, 4, 5});
    // Five bytes exceed the block size of 4; the result is -4 even though one of the three slots
    // is free, and the count stays at 2.
    EXPECT_EQ(small.Put(tooBig.data(), tooBig.size(), true), -4);
    EXPECT_EQ(small.Count(), 2u);
}

TEST(FifoBuffer, GetIsFirstInFirstOutAndKeepsABlockThatDoesNotFit)
{
    FifoBuffer fifo(8, 2);
    const auto a = Block({1, 2, 3});
    const auto b = Block({4});
    ASSERT_EQ(fifo.Put(a.data(), a.size(), false), 0);
    ASSERT_EQ(fifo.Put(b.data(), b.size(), false), 0);

    std::uint8_t out[8] = {};
    std::size_t length = 0;
    // Block a has three bytes and the buffer offers two. Nothing is cut or removed, so the caller
    // can repeat the call with more room.
    EXPECT_EQ(fifo.Get(out, 2, &length), -2);
    EXPECT_EQ(fifo.Count(), 2u);
    EXPECT_EQ(fifo.Get(nullptr, 8, &length), -1);
    ASSERT_EQ(fifo.Get(out, sizeof out, &length), 1);
    EXPECT_EQ(std::vector<std::uint8_t>(out, out + length), a);

    // The ring wraps: the freed slot takes the next block behind b.
    const auto c = Block({5, 6});
    ASSERT_EQ(fifo.Put(c.data(), c.size(), false), 0);
    // Only queued blocks count: a was taken out and must no longer be found in the ring.
    EXPECT_FALSE(fifo.Contains(a.data(), a.size()));
    ASSERT_EQ(fifo.Get(out, sizeof out, &length), 1);
    EXPECT_EQ(std::vector<std::uint8_t>(out, out + length), b);
    EXPECT_EQ(fifo.DropOldest(), 0);
    // An empty queue is -1 for DropOldest but 0 for Get.
    EXPECT_EQ(fifo.DropOldest(), -1);
    EXPECT_EQ(fifo.Get(out, sizeof out, &length), 0);
}

TEST(FifoBuffer, ProducersAndConsumersLoseNothing)
{
    constexpr int Producers = 4, PerProducer = 500;
    FifoBuffer fifo(sizeof(int) * 2, 16);
    std::atomic<int> consumed{0};
    // One set per consumer, so the threads need no lock; the sets are merged after the joins.
    std::vector<std::set<std::pair<int, int>>> seen(2);

    std::vector<std::thread> threads;
    for (int p = 0; p < Producers; ++p) {
        threads.emplace_back([&fifo, p] {
            for (int i = 0; i < PerProducer; ++i) {
                std::uint8_t block[8];
                for (int k = 0; k < 4; ++k) {
                    // The block holds p and then i, four bytes each with the low byte first. No
                    // two blocks are equal, so the duplicate check cannot refuse one.
                    block[k] = static_cast<std::uint8_t>(p >> (8 * k));
                    block[4 + k] = static_cast<std::uint8_t>(i >> (8 * k));
                }
                // Only "full" is worth repeating; another code would end the loop with the block
                // not queued.
                while (fifo.Put(block, sizeof block, false) == -2)
                    std::this_thread::yield();
            }
        });
    }
    for (int c = 0; c < 2; ++c) {
        threads.emplace_back([&, c] {
            while (consumed.load() < Producers * PerProducer) {
                std::uint8_t block[8];
                std::size_t length = 0;
                if (fifo.Get(block, sizeof block, &length) != 1) {
                    std::this_thread::yield();
                    continue;
                }
                int p = 0, i = 0;
                for (int k = 0; k < 4; ++k) {
                    p |= block[k] << (8 * k);
                    i |= block[4 + k] << (8 * k);
                }
                seen[static_cast<std::size_t>(c)].insert({p, i});
                ++consumed;
            }
        });
    }
    for (auto& t : threads)
        t.join();

    std::set<std::pair<int, int>> all = seen[0];
    all.insert(seen[1].begin(), seen[1].end());
    // The consumers stop once 2000 blocks are counted. Finding 2000 different pairs among them
    // shows that none was lost or delivered twice.
    EXPECT_EQ(all.size(), static_cast<std::size_t>(Producers * PerProducer));
    EXPECT_EQ(fifo.Count(), 0u);
}

} // namespace
