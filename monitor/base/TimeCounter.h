#pragma once
// How long the global traffic light has been in each colour: one millisecond counter per colour code,
// in the order the counters were added.
#include <cstdint>
#include <string>
#include <vector>

namespace monitor {

struct CounterStruct {
    std::uint32_t key = 0;
    std::uint64_t milliseconds = 0;
};

class TimeCounter {
public:
    // -1 when the key already has a counter, else 0.
    int AddCounter(std::uint32_t key);
    // Adds to the key's counter; a key without counter is ignored. Always 0.
    int AddTime(std::uint32_t key, std::uint64_t milliseconds);
    // The key's time as a duration text ("%u Days, %u:%02u:%02u"); -1 when the key has no counter.
    int FormatTime(std::uint32_t key, std::string& text) const;
    // The key's share of the total ("75.0%"), "N/A" while the total is 0; -1 when the total is not 0
    // and the key has no counter.
    int FormatPercentage(std::uint32_t key, std::string& text) const;
    int FormatTotal(std::string& text) const;
    std::uint64_t Total() const;
    // Every counter back to 0 ms; the counters stay.
    int ResetAll();

    // The duration text of a number of milliseconds (the milliseconds themselves are dropped).
    static std::string FormatDuration(std::uint64_t milliseconds);

private:
    const CounterStruct* Find(std::uint32_t key) const;
    std::vector<CounterStruct> counters_;
};

} // namespace monitor
