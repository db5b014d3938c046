/*
 * Blocks of bytes wait in a deque, each with an integer value, and leave in the order they came.
 * Text lines are stored as blocks ending in a NUL, so AddLine and GetLine are a thin layer over
 * the same queue that Push and Pop use. One mutex guards the queue, counters and flags; PushLocked
 * does the bounded append for callers that already hold it.
 */
#include "driver/common/FifoHandler.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <unistd.h>

namespace quandrix {

FifoHandler::FifoHandler(long maxLines, win32::Clock& clock) : maxLines_(maxLines), clock_(clock) {}

int FifoHandler::Push(const std::uint8_t* bytes, long length, int value)
{
    if (bytes == nullptr || length < 0)
        return -1;
    // Copied before the lock is taken, so other threads do not wait for the allocation.
    std::vector<std::uint8_t> block(bytes, bytes + length);
    std::lock_guard lock(mutex_);
    return PushLocked(std::move(block), value);
}

int FifoHandler::PushLocked(std::vector<std::uint8_t> bytes, int value)
{
    // A maximum of 0 refuses every block. Only refusals made here are counted, not the bad
    // arguments Push rejects.
    if (maxLines_ >= 0 && static_cast<long>(blocks_.size()) >= maxLines_) {
        ++refused_;
        return -1;
    }
    blocks_.push_back({std::move(bytes), value});
    return 0;
}

int FifoHandler::Pop(std::uint8_t* buffer, std::size_t room)
{
    if (buffer == nullptr)
        return -1;
    std::lock_guard lock(mutex_);
    if (blocks_.empty())
        return -1;
    const std::vector<std::uint8_t>& bytes = blocks_.front().bytes;
    // A block longer than the room is cut, and its tail is lost because the whole block is
    // removed.
    const std::size_t n = std::min(room, bytes.size());
    std::copy_n(bytes.begin(), n, buffer);
    blocks_.pop_front();
    return static_cast<int>(n);
}

int FifoHandler::Pop(std::vector<std::uint8_t>& block, int* value)
{
    std::lock_guard lock(mutex_);
    if (blocks_.empty())
        return -1;
    block = std::move(blocks_.front().bytes);
    if (value != nullptr)
        *value = blocks_.front().value;
    blocks_.pop_front();
    return static_cast<int>(block.size());
}

int FifoHandler::AddLine(std::string_view text)
{
    std::lock_guard lock(mutex_);
    std::string line;
    if (flags_ & FlagLinePrefix) {
        char prefix[64];
        // The counter advances even if the queue then refuses the line, so a gap in the numbers
        // shows a lost line. Counter 7 prints as 007.
        std::snprintf(prefix, sizeof prefix, "%i_%03u_%u: ", static_cast<int>(::gettid()), lineCounter_++,
                      clock_.tickCount());
        line = prefix;
    }
    line += text;
    std::vector<std::uint8_t> bytes(line.begin(), line.end());
    bytes.push_back(0);
    // Calling Push here would lock the mutex a second time, which std::mutex does not allow.
    return PushLocked(std::move(bytes), 0);
}

int FifoHandler::GetLine(std::string& line)
{
    std::vector<std::uint8_t> block;
    const int result = Pop(block);
    if (result < 0)
        return result;
    // A block pushed without a NUL is taken whole. The returned length still counts the NUL, so
    // the line "abc" gives 4.
    const auto end = std::find(block.begin(), block.end(), std::uint8_t{0});
    line.assign(block.begin(), end);
    return result;
}

long FifoHandler::LineCount() const
{
    std::lock_guard lock(mutex_);
    return static_cast<long>(blocks_.size());
}

long FifoHandler::RefusedCount() const
{
    std::lock_guard lock(mutex_);
    return refused_;
}

unsigned FifoHandler::Flags() const
{
    std::lock_guard lock(mutex_);
    return flags_;
}

void FifoHandler::SetFlags(unsigned flags)
{
    std::lock_guard lock(mutex_);
    flags_ = flags;
}

int print_message(FifoHandler* queue, const char* format, ...)
{
    if (queue == nullptr || format == nullptr)
        return -1;
    std::vector<char> buffer(FifoHandler::MaxFormattedLine + 1);
    va_list args;
    va_start(args, format);
    const int n = std::vsnprintf(buffer.data(), buffer.size(), format, args);
    va_end(args);
    if (n < 0)
        return -1;
    // The result is not passed on: a line refused by a full queue still returns 0 and shows only
    // in RefusedCount.
    queue->AddLine(buffer.data());
    return 0;
}

} // namespace quandrix
