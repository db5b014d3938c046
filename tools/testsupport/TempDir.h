#pragma once
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace testsupport {

// A fresh folder under the system's temporary folder, removed with everything in it on destruction.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path operator/(const std::string& name) const { return path_ / name; }
    // Writes a file below the folder (creating sub-folders) and returns its path.
    std::filesystem::path write(const std::string& name, const std::string& content) const;

private:
    std::filesystem::path path_;
};

// Sets an environment variable for the life of the object and restores the old value after.
class ScopedEnv {
public:
    ScopedEnv(std::string name, const std::string& value);
    ~ScopedEnv();
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    std::string name_;
    std::optional<std::string> old_;
};

std::string readFile(const std::filesystem::path& path);

// The names of the entries of a folder, sorted: what a test expects to be left in it.
std::vector<std::string> fileNames(const std::filesystem::path& folder);

// The permission bits of a file (its mode & 07777, links followed); 0 when it cannot be read.
unsigned fileMode(const std::filesystem::path& file);

// The folder that holds the test program; tests find sibling programs and libraries there.
std::filesystem::path programDir();

// Whether a user other than the owner may pass through every folder on the way to `path` (a build
// tree in a private folder is out of reach: programs started as another user cannot load its libraries).
bool reachableByOthers(const std::filesystem::path& path);

} // namespace testsupport
