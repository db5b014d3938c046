#pragma once
// A thread-safe queue of blocks, used for the driver's log lines: producers add lines, the forms take
// them out and show them. The queue may be bounded; refused lines are counted.
#include "platform/win32/Clock.h"

#include <cstddef>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace quandrix {

class FifoHandler {
public:
    // Flag bit: every added line gets the prefix "<thread id>_<counter>_<tick count>: ".
    static constexpr unsigned FlagLinePrefix = 0x01;
    // print_message formats into this many characters; longer lines are cut.
    static constexpr std::size_t MaxFormattedLine = 9999;

    // A negative maximum means no limit.
    explicit FifoHandler(long maxLines, win32::Clock& clock = win32::Clock::system());
    FifoHandler(const FifoHandler&) = delete;
    FifoHandler& operator=(const FifoHandler&) = delete;

    // Appends a block; 0, or -1 when no bytes are given, the length is negative or the queue is full
    // (the refusal is counted).
    int Push(const std::uint8_t* bytes, long length, int value = 0);
    // Copies the oldest block (at most `room` bytes) and removes it; the number of bytes copied, or -1
    // when the queue is empty or no buffer is given.
    int Pop(std::uint8_t* buffer, std::size_t room);
    // The oldest block whole, with the value it was pushed with; -1 when empty, else its length.
    int Pop(std::vector<std::uint8_t>& block, int* value = nullptr);

    // Adds the text with its NUL (and the prefix when the flag is set); the result of Push.
    int AddLine(std::string_view text);
    // The oldest line without its NUL; the result of Pop, with `line` untouched on -1.
    int GetLine(std::string& line);

    long LineCount() const;
    long RefusedCount() const;
    long MaxLines() const { return maxLines_; }
    unsigned Flags() const;
    void SetFlags(unsigned flags);

private:
    struct Block {
        std::vector<std::uint8_t> bytes;
        int value = 0;
    };

    int PushLocked(std::vector<std::uint8_t> bytes, int value);

    const long maxLines_;
    win32::Clock& clock_;
    std::deque<Block> blocks_;
    long refused_ = 0;
    unsigned flags_ = 0;
    unsigned lineCounter_ = 0;
    mutable std::mutex mutex_;
};

// Formats one line (printf style) into the queue with AddLine; 0, or -1 without a queue or format.
int print_message(FifoHandler* queue, const char* format, ...) __attribute__((format(printf, 2, 3)));

} // namespace quandrix
