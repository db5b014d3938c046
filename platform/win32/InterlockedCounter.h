#pragma once
// A 32-bit value changed atomically, with the results of the Interlocked functions.
#include <atomic>
#include <cstdint>

namespace win32 {

class InterlockedCounter {
public:
    explicit InterlockedCounter(std::int32_t initial = 0) : value_(initial) {}

    // The value after the change (InterlockedIncrement / InterlockedDecrement).
    std::int32_t increment() { return value_.fetch_add(1) + 1; }
    std::int32_t decrement() { return value_.fetch_sub(1) - 1; }
    // The value before the change (InterlockedExchangeAdd / InterlockedExchange).
    std::int32_t exchangeAdd(std::int32_t amount) { return value_.fetch_add(amount); }
    std::int32_t exchange(std::int32_t value) { return value_.exchange(value); }
    // Stores `value` when the counter equals `comparand`; returns the value found
    // (InterlockedCompareExchange).
    std::int32_t compareExchange(std::int32_t value, std::int32_t comparand)
    {
        value_.compare_exchange_strong(comparand, value);
        return comparand;
    }
    std::int32_t value() const { return value_.load(); }

private:
    std::atomic<std::int32_t> value_;
};

} // namespace win32
