/*
 * Keeps an index of one folder's operation logs and deletes the oldest when their number or total
 * size exceeds the bound. Each log stands in two maps, byAge_ for the order of removal and byName_
 * for finding a rewritten file, and bytes_ is the sum over the entries; the three must change
 * together. A written log passes through name parsing, a scan if the folder is new, replacement of
 * its old entry and pruning.
 */
#include "monitor/base/OperationLogFolder.h"

#include <limits>
#include <unistd.h>

namespace monitor {

namespace {
bool isDigit(char c) { return c >= '0' && c <= '9'; }

// unlink, not std::filesystem::remove: a folder that took a log's name since it was looked at stays.
void removeOperationLog(const std::filesystem::path& path)
{
    std::error_code error;
    if (std::filesystem::is_regular_file(std::filesystem::symlink_status(path, error)))
        (void)::unlink(path.c_str());
}
} // namespace

std::optional<OperationLogName> ParseOperationLogName(std::string_view name)
{
    // "Log-" "YYYY-MM-DD-HH-MM-SS" " (" digits ").txt"
    constexpr std::string_view prefix = "Log-", open = " (", suffix = ").txt";
    constexpr std::string_view stampForm = "0000-00-00-00-00-00";
    if (!name.starts_with(prefix) || !name.ends_with(suffix))
        return std::nullopt;
    name.remove_prefix(prefix.size());
    name.remove_suffix(suffix.size());
    // Checked before the cut below, so that the stamp has its full length when it is compared
    // position by position.
    if (name.size() < stampForm.size() + open.size())
        return std::nullopt;
    const std::string_view stamp = name.substr(0, stampForm.size());
    // Only the form is checked, digits and dashes in their places; a month of 99 passes.
    for (std::size_t i = 0; i < stampForm.size(); ++i)
        if (stampForm[i] == '-' ? stamp[i] != '-' : !isDigit(stamp[i]))
            return std::nullopt;
    name.remove_prefix(stamp.size());
    if (!name.starts_with(open))
        return std::nullopt;
    const std::string_view digits = name.substr(open.size());
    // Ten digits hold the largest 32-bit value, 4294967295, and cannot overflow the 64-bit sum.
    // Refusing leading zeros gives each number one spelling, so two file names never yield the
    // same stamp and number.
    if (digits.empty() || digits.size() > 10 || (digits.size() > 1 && digits[0] == '0'))
        return std::nullopt;
    std::uint64_t number = 0;
    for (char c : digits) {
        if (!isDigit(c))
            return std::nullopt;
        number = number * 10 + static_cast<unsigned>(c - '0');
    }
    if (number > std::numeric_limits<std::uint32_t>::max())
        return std::nullopt;
    return OperationLogName{std::string(stamp), static_cast<std::uint32_t>(number)};
}

void OperationLogFolder::Written(const std::filesystem::path& path, std::uintmax_t bytes)
{
    std::string fileName = path.filename().string();
    std::optional<OperationLogName> name = ParseOperationLogName(fileName);
    if (!name)
        return;
    std::lock_guard guard(lock_);
    // An unset folder_ differs from any path, so the first log also leads to a scan.
    if (const std::filesystem::path folder = path.parent_path(); folder_ != folder)
        Scan(folder);
    // The file is already on disk when a scan runs, so the scan may have entered it; without this
    // its bytes would count twice.
    Erase(fileName);
    // A symbolic link of a log's name is written through (the atomic write keeps links) but is not a
    // log of this folder to count or remove.
    std::error_code error;
    if (!std::filesystem::is_regular_file(std::filesystem::symlink_status(path, error)))
        return;
    std::filesystem::file_time_type time = std::filesystem::last_write_time(path, error);
    if (error)
        time = std::filesystem::file_time_type::clock::now();
    Add(fileName, Age{time, std::move(*name)}, bytes);
    Prune(fileName);
}

void OperationLogFolder::Forget()
{
    std::lock_guard guard(lock_);
    folder_.reset();
    byAge_.clear();
    byName_.clear();
    bytes_ = 0;
}

// Nothing is removed here; a smaller bound takes effect with the next log written.
void OperationLogFolder::SetBound(OperationLogBound bound)
{
    std::lock_guard guard(lock_);
    bound_ = bound;
}

OperationLogBound OperationLogFolder::Bound() const
{
    std::lock_guard guard(lock_);
    return bound_;
}

// Called with lock_ held, like the other private methods; the mutex is not recursive, so none of
// them may lock it again.
void OperationLogFolder::Scan(const std::filesystem::path& folder)
{
    byAge_.clear();
    byName_.clear();
    bytes_ = 0;
    folder_ = folder;
    std::error_code error;
    // A listing that fails midway keeps what it found, and folder_ is already set, so it is not
    // repeated for the next log.
    for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        std::string fileName = it->path().filename().string();
        std::optional<OperationLogName> name = ParseOperationLogName(fileName);
        std::error_code fileError;
        if (!name || !std::filesystem::is_regular_file(it->symlink_status(fileError)))
            continue;
        const std::filesystem::file_time_type time = it->last_write_time(fileError);
        const std::uintmax_t bytes = fileError ? 0 : it->file_size(fileError);
        if (!fileError)
            Add(std::move(fileName), Age{time, std::move(*name)}, bytes);
    }
}

void OperationLogFolder::Add(std::string fileName, Age age, std::uintmax_t bytes)
{
    // The name is copied into this map before the next line moves it into the other. Neither map
    // replaces an existing entry, so a known name must go through Erase first.
    byName_.emplace(fileName, age);
    byAge_.emplace(std::move(age), Entry{std::move(fileName), bytes});
    bytes_ += bytes;
}

void OperationLogFolder::Erase(const std::string& fileName)
{
    const auto named = byName_.find(fileName);
    if (named == byName_.end())
        return;
    const auto aged = byAge_.find(named->second);
    bytes_ -= aged->second.bytes;
    byAge_.erase(aged);
    byName_.erase(named);
}

void OperationLogFolder::Prune(const std::string& keep)
{
    // Every pass drops one entry from the index, whether its file goes or not, so this ends.
    auto oldest = byAge_.begin();
    // Either limit alone keeps the loop going: with a bound of 3 files and 100 bytes, three logs
    // of 40 bytes make 120, so the oldest goes and 80 remain.
    while (oldest != byAge_.end() && (byName_.size() > bound_.files || bytes_ > bound_.bytes)) {
        if (oldest->second.fileName == keep) {
            ++oldest;
            continue;
        }
        // The path is built while the entry still exists; the erase below destroys its file name.
        const std::filesystem::path path = *folder_ / oldest->second.fileName;
        bytes_ -= oldest->second.bytes;
        byName_.erase(oldest->second.fileName);
        oldest = byAge_.erase(oldest);
        removeOperationLog(path);
    }
}

} // namespace monitor
