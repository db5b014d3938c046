#pragma once
// The operation logs of the log folder, kept within a bound (OperationLogLimits.h). The folder is listed
// once, when the first log is written to it; after that an index in memory follows the logs as they are
// written, so a write costs a look at the new file and the removal of the oldest logs beyond the bound,
// not a listing of the folder. Only regular files whose names are exactly an operation log's are counted
// and removed; everything else in the folder is left alone. Logs are written from several threads at
// once (the polling loop, the windows, the update threads): every call takes the object's lock.
#include "monitor/base/OperationLogLimits.h"

#include <compare>
#include <cstdint>
#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

namespace monitor {

// What orders two logs of the same file time: the time stamp of the name, then the running number.
struct OperationLogName {
    std::string stamp; // "YYYY-MM-DD-HH-MM-SS"
    std::uint32_t number;
    auto operator<=>(const OperationLogName&) const = default;
};

// The parts of `name` when it is exactly "Log-YYYY-MM-DD-HH-MM-SS (<n>).txt" with n as "%u" writes an
// unsigned int (no sign, no leading zero); nothing otherwise.
std::optional<OperationLogName> ParseOperationLogName(std::string_view name);

class OperationLogFolder {
public:
    explicit OperationLogFolder(OperationLogBound bound = DefaultOperationLogBound) : bound_(bound) {}

    // Takes note of the log just written to `path` (`bytes` long) and removes the oldest logs of its
    // folder (by file time, then name) beyond the bound. The log just written is kept, even when it
    // alone is beyond the bound or older than others (a clock set back); one that replaced a file of
    // its name takes that file's place. A log that cannot be removed stays where it is and is no longer
    // counted: logging never fails an operation, and the next write does not try it again.
    void Written(const std::filesystem::path& path, std::uintmax_t bytes);
    // Drops the index: the next log written lists its folder anew.
    void Forget();

    void SetBound(OperationLogBound bound);
    OperationLogBound Bound() const;

private:
    struct Age {
        std::filesystem::file_time_type time;
        OperationLogName name;
        auto operator<=>(const Age&) const = default;
    };
    struct Entry {
        std::string fileName;
        std::uintmax_t bytes;
    };

    void Scan(const std::filesystem::path& folder);
    void Add(std::string fileName, Age age, std::uintmax_t bytes);
    void Erase(const std::string& fileName);
    void Prune(const std::string& keep);

    mutable std::mutex lock_;
    OperationLogBound bound_;
    std::optional<std::filesystem::path> folder_; // the folder the index is of; none before the first log
    std::map<Age, Entry> byAge_;
    std::unordered_map<std::string, Age> byName_;
    std::uintmax_t bytes_ = 0;
};

} // namespace monitor
