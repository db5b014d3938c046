/*
 * Exercises a queue that carries text lines and raw byte blocks, from the line limit and the
 * argument checks to the optional line prefix and use by several threads. AddLine, Push and
 * print_message fill it, while GetLine and Pop empty it from the front. A constructor argument of
 * -1 removes the limit, which the threaded test needs because its producers do not retry. A fake
 * clock makes the ticks in the prefix predictable.
 */
#include "driver/common/FifoHandler.h"

#include "tools/testsupport/FakeClock.h"

#include <gtest/gtest.h>

#include <regex>
#include <thread>
#include <unistd.h>

using quandrix::FifoHandler;

namespace {

TEST(FifoHandler, BoundedQueueRefusesAndCountsLines)
{
    FifoHandler queue(1000);
    for (int i = 0; i < 1000; ++i)
        ASSERT_EQ(queue.AddLine("line " + std::to_string(i)), 0);
    EXPECT_EQ(queue.AddLine("one too many"), -1);
    EXPECT_EQ(queue.RefusedCount(), 1);
    EXPECT_EQ(queue.LineCount(), 1000);

    std::string line;
    EXPECT_EQ(queue.GetLine(line), 7);
    EXPECT_EQ(line, "line 0");

    FifoHandler unbounded(-1);
    for (int i = 0; i < 5000; ++i)
        ASSERT_EQ(unbounded.AddLine("x"), 0);
}

TEST(FifoHandler, PushAndPopArguments)
{
    FifoHandler queue(-1);
    const std::uint8_t bytes[] = {1, 2, 3, 4};
    EXPECT_EQ(queue.Push(nullptr, 4), -1);
    EXPECT_EQ(queue.Push(bytes, -1), -1);
    ASSERT_EQ(queue.Push(bytes, 4, 42), 0);
    ASSERT_EQ(queue.Push(bytes, 4), 0);

    std::uint8_t out[2] = {};
    EXPECT_EQ(queue.Pop(nullptr, 2), -1);
    // Pop cuts a block to the buffer and discards the rest: two of four bytes arrive, yet the
    // block is gone and one remains.
    EXPECT_EQ(queue.Pop(out, sizeof out), 2);
    EXPECT_EQ(out[1], 2);
    EXPECT_EQ(queue.LineCount(), 1);
    std::vector<std::uint8_t> block;
    int value = 0;
    EXPECT_EQ(queue.Pop(block, &value), 4);
    // The value 42 left with the first block; the second was pushed without one and reports 0.
    EXPECT_EQ(value, 0);

    std::string line = "untouched";
    EXPECT_EQ(queue.GetLine(line), -1);
    // An empty queue leaves the caller's string alone, so the return value is the only sign.
    EXPECT_EQ(line, "untouched");
}

TEST(FifoHandler, LinePrefixCarriesThreadCounterAndTicks)
{
    testsupport::FakeClock clock;
    FifoHandler queue(-1, clock);
    queue.SetFlags(FifoHandler::FlagLinePrefix);
    ASSERT_EQ(queue.AddLine("first"), 0);
    clock.advance(std::chrono::milliseconds(5));
    ASSERT_EQ(quandrix::print_message(&queue, "%s %d", "second", 2), 0);
    EXPECT_EQ(quandrix::print_message(&queue, nullptr), -1);

    std::string first, second;
    ASSERT_GT(queue.GetLine(first), 0);
    ASSERT_GT(queue.GetLine(second), 0);
    const std::string tid = std::to_string(::gettid());
    // Read after the clock moved 5 ms, so the first line must carry this value less 5.
    const unsigned ticks = clock.tickCount();
    // The prefix is thread id, three-digit counter and ticks, joined by underscores.
    EXPECT_EQ(first, tid + "_000_" + std::to_string(ticks - 5) + ": first");
    EXPECT_EQ(second, tid + "_001_" + std::to_string(ticks) + ": second 2");
}

TEST(FifoHandler, LongFormattedLinesAreCut)
{
    FifoHandler queue(-1);
    const std::string longText(20000, 'z');
    ASSERT_EQ(quandrix::print_message(&queue, "%s", longText.c_str()), 0);
    std::string line;
    queue.GetLine(line);
    // Formatted text over the limit is shortened and still queued, not refused.
    EXPECT_EQ(line.size(), FifoHandler::MaxFormattedLine);
}

TEST(FifoHandler, ProducersAndConsumerKeepEachProducersOrder)
{
    constexpr int Producers = 4, PerProducer = 1000;
    FifoHandler queue(-1);
    std::vector<std::thread> producers;
    for (int p = 0; p < Producers; ++p)
        producers.emplace_back([&queue, p] {
            for (int i = 0; i < PerProducer; ++i)
                quandrix::print_message(&queue, "%d %d", p, i);
        });

    std::vector<int> next(Producers, 0);
    int received = 0;
    while (received < Producers * PerProducer) {
        std::string line;
        // A negative result means the queue is empty for now, not that the producers are done;
        // only the received count ends the loop.
        if (queue.GetLine(line) < 0) {
            std::this_thread::yield();
            continue;
        }
        int p = -1, i = -1;
        ASSERT_EQ(std::sscanf(line.c_str(), "%d %d", &p, &i), 2) << line;
        // Lines of different producers may mix freely, but within one producer the numbers must
        // rise by one: "2 7" is accepted only when next[2] is 7.
        ASSERT_EQ(i, next[static_cast<std::size_t>(p)]) << line;
        ++next[static_cast<std::size_t>(p)];
        ++received;
    }
    for (auto& t : producers)
        t.join();
    EXPECT_EQ(queue.LineCount(), 0);
}

} // namespace
