#pragma once
// How much of the operation logs ("Log-%Y-%m-%d-%H-%M-%S (<n>).txt") the log folder keeps.
#include <cstddef>
#include <cstdint>

namespace monitor {

struct OperationLogBound {
    std::size_t files;   // at most this many operation logs
    std::uintmax_t bytes; // and at most this many bytes in all of them
    bool operator==(const OperationLogBound&) const = default;
};

// The newest 1000 logs, 64 MiB in all. A monitor watching 1000 head stations for months writes a log for
// every failed exchange of a station (with LogToFile on): unbounded, a few broken stations fill the disk
// over a weekend. The newest logs tell what is going wrong now: 1000 hold more than an hour of one station
// failing every 5 s, with the user actions of that time. A step log mostly holds a few KiB to 25 KiB (the
// request and the answer of at most 10 KiB), so 1000 of them stay well below 64 MiB; but the log of an
// answer that trickles in holds what had come at every block, up to a few MiB, and an update's run can be
// long: the byte bound keeps the folder small whatever the logs hold. A folder of 1000 files is listed in a
// moment, once per run, and 64 MiB is little beside what a desktop's state folder holds.
inline constexpr OperationLogBound DefaultOperationLogBound{1000, std::uintmax_t{64} * 1024 * 1024};

} // namespace monitor
