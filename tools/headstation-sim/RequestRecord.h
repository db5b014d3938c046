#pragma once
// What a protocol side of the simulated station keeps of the requests it was sent, for tests to read
// back: the newest entries up to a limit, the older ones dropped and counted. A station that serves
// for hours (the program, a benchmark) switches its records off: then every request is only counted.
// Shared by the side's server thread and the test's thread; the record's lock is taken last, so a
// side may add while it holds its own lock.
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <mutex>
#include <vector>

namespace headstation {

// Entries a record keeps unless told otherwise: a few times what any test reads back after one step
// (the most, some 1400 service requests, after a module's flash update), few enough that a station
// left running stays small.
inline constexpr std::size_t kDefaultRecordLimit = 4096;

template <class Entry>
class RequestRecord {
public:
    RequestRecord() = default;
    RequestRecord(const RequestRecord&) = delete;
    RequestRecord& operator=(const RequestRecord&) = delete;

    // Kept as the newest entry (the oldest goes beyond the limit); while off, only counted.
    void add(Entry entry)
    {
        {
            std::lock_guard lock(mutex_);
            ++added_;
            if (on_ && limit_ > 0) {
                entries_.push_back(std::move(entry));
                trimLocked();
            }
        }
        grown_.notify_all();
    }

    // The entries kept, oldest first.
    std::vector<Entry> entries() const
    {
        std::lock_guard lock(mutex_);
        return {entries_.begin(), entries_.end()};
    }
    // Entries added since the start or the last clear, kept or not.
    std::size_t addedCount() const
    {
        std::lock_guard lock(mutex_);
        return added_;
    }
    // Of those, the ones not kept (beyond the limit, or while off).
    std::size_t droppedCount() const
    {
        std::lock_guard lock(mutex_);
        return added_ - entries_.size();
    }
    // Forgets the entries and the counts.
    void clear()
    {
        std::lock_guard lock(mutex_);
        entries_.clear();
        entries_.shrink_to_fit();
        added_ = 0;
    }

    // Off: what is kept goes, and nothing more is kept until it is switched on again.
    void setEnabled(bool on)
    {
        std::lock_guard lock(mutex_);
        on_ = on;
        trimLocked();
    }
    bool enabled() const
    {
        std::lock_guard lock(mutex_);
        return on_;
    }
    // The most entries kept; a smaller limit drops the oldest at once.
    void setLimit(std::size_t entries)
    {
        std::lock_guard lock(mutex_);
        limit_ = entries;
        trimLocked();
    }
    std::size_t limit() const
    {
        std::lock_guard lock(mutex_);
        return limit_;
    }

    // Bounded wait for tests: true once count entries were added since the last clear.
    bool waitForAdded(std::size_t count, std::chrono::milliseconds timeout) const
    {
        std::unique_lock lock(mutex_);
        return grown_.wait_for(lock, timeout, [&] { return added_ >= count; });
    }

private:
    void trimLocked()
    {
        const std::size_t keep = on_ ? limit_ : 0;
        while (entries_.size() > keep)
            entries_.pop_front();
        if (entries_.empty())
            entries_.shrink_to_fit();
    }

    mutable std::mutex mutex_;
    mutable std::condition_variable grown_;
    std::deque<Entry> entries_;
    std::size_t added_ = 0;
    std::size_t limit_ = kDefaultRecordLimit;
    bool on_ = true;
};

} // namespace headstation
