/*
 * Gives tests scratch folders and environment variables that are undone when their objects go out
 * of scope, and helpers to inspect files and folders. TempDir and ScopedEnv do their work in the
 * constructor and reverse it in the destructor. The free functions keep no state and ask the file
 * system on each call.
 */
#include "tools/testsupport/TempDir.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace testsupport {

TempDir::TempDir()
{
    // mkdtemp replaces the six X in place, so the text must be writable and afterwards holds the
    // real folder name.
    std::string pattern = (std::filesystem::temp_directory_path() / "zx-test-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr)
        throw std::system_error(errno, std::generic_category(), "mkdtemp");
    path_ = pattern;
}

TempDir::~TempDir()
{
    // With an error code, remove_all reports file system errors there instead of throwing out of
    // the destructor.
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
}

std::filesystem::path TempDir::write(const std::string& name, const std::string& content) const
{
    const auto file = path_ / name;
    std::filesystem::create_directories(file.parent_path());
    std::ofstream out(file, std::ios::binary);
    out << content;
    if (!out)
        throw std::runtime_error("cannot write " + file.string());
    return file;
}

ScopedEnv::ScopedEnv(std::string name, const std::string& value) : name_(std::move(name))
{
    // The text is copied because setenv may invalidate the pointer. An unset variable leaves old_
    // empty, so the destructor unsets it rather than setting an empty value.
    if (const char* old = std::getenv(name_.c_str()))
        old_ = old;
    ::setenv(name_.c_str(), value.c_str(), 1);
}

ScopedEnv::~ScopedEnv()
{
    if (old_)
        ::setenv(name_.c_str(), old_->c_str(), 1);
    else
        ::unsetenv(name_.c_str());
}

std::string readFile(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

std::vector<std::string> fileNames(const std::filesystem::path& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    // Directory iteration has no set order, so sorting makes the result comparable.
    std::sort(names.begin(), names.end());
    return names;
}

unsigned fileMode(const std::filesystem::path& file)
{
    struct stat info {};
    return ::stat(file.c_str(), &info) == 0 ? static_cast<unsigned>(info.st_mode & 07777) : 0u;
}

std::filesystem::path programDir()
{
    return std::filesystem::read_symlink("/proc/self/exe").parent_path();
}

bool reachableByOthers(const std::filesystem::path& path)
{
    std::error_code error;
    // Climbs from the path itself to the root: /a/b is checked as /a/b, /a and /, and the first
    // one without the execute bit for others gives false.
    for (std::filesystem::path folder = std::filesystem::absolute(path, error); !error; folder = folder.parent_path()) {
        const auto status = std::filesystem::status(folder, error);
        if (error || (status.permissions() & std::filesystem::perms::others_exec) == std::filesystem::perms::none)
            return false;
        if (folder == folder.root_path())
            return true;
    }
    return false;
}

} // namespace testsupport
