#include "platform/vcl/AtomicFile.h"
#include "tools/testsupport/FileSizeLimit.h"
#include "tools/testsupport/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <sys/stat.h>

namespace {

namespace fs = std::filesystem;

std::string_view text(const char* s)
{
    return s;
}

unsigned Mode(const fs::path& file)
{
    struct stat info {};
    return ::stat(file.c_str(), &info) == 0 ? static_cast<unsigned>(info.st_mode & 07777) : 0u;
}

// Every entry below the folder (links not followed), relative to it, sorted.
std::vector<std::string> Tree(const fs::path& folder)
{
    std::vector<std::string> entries;
    for (const auto& entry : fs::recursive_directory_iterator(folder))
        entries.push_back(entry.path().lexically_relative(folder).string());
    std::sort(entries.begin(), entries.end());
    return entries;
}

// A umask of 022 while the object lives, so the modes of new files are known.
class Umask {
public:
    Umask() : old_(::umask(022)) {}
    ~Umask() { ::umask(old_); }
    Umask(const Umask&) = delete;
    Umask& operator=(const Umask&) = delete;

private:
    mode_t old_;
};

// Links below the folder, made in order: each a path relative to the folder and the link's text. A
// text that starts with "/" names a path below the folder as an absolute link.
using Links = std::vector<std::pair<std::string, std::string>>;
void MakeLinks(const testsupport::TempDir& dir, const Links& links)
{
    for (const auto& [link, target] : links)
        fs::create_symlink(target.rfind('/', 0) == 0 ? (dir.path().string() + target) : target, dir / link);
}

TEST(AtomicFile, ReplacesContentKeepsModeAndLinks)
{
    testsupport::TempDir dir;
    const auto path = dir.write("data.bin", "old content");
    ::chmod(path.c_str(), 0640);
    std::filesystem::create_symlink(path, dir / "link.bin");

    ASSERT_TRUE(vcl::WriteFileAtomically(dir / "link.bin", text("new")));
    EXPECT_TRUE(std::filesystem::is_symlink(dir / "link.bin"));
    EXPECT_EQ(testsupport::readFile(path), "new");
    struct stat info {};
    ASSERT_EQ(::stat(path.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0640u);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 2);
}

TEST(AtomicFile, FailureLeavesTheOldFileAndNoTemporary)
{
    testsupport::TempDir dir;
    std::filesystem::create_directory(dir / "target");
    std::string error;
    errno = 0;
    EXPECT_FALSE(vcl::WriteFileAtomically(dir / "target", text("x"), &error));  // a folder cannot be replaced
    EXPECT_EQ(errno, EISDIR);
    EXPECT_FALSE(error.empty());
    EXPECT_TRUE(std::filesystem::is_directory(dir / "target"));
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1);
    EXPECT_FALSE(vcl::WriteFileAtomically(dir / "missing" / "f", text("x")));
    EXPECT_FALSE(vcl::WriteFileAtomically("", text("x")));
}

TEST(AtomicFile, AWriteThatRunsOutOfRoomLeavesTheOldFileWhole)
{
    testsupport::TempDir dir;
    const std::string old(6000, 'o');
    const auto path = dir.write("data.bin", old);
    const std::string longer(9000, 'n');
    std::string error;
    int cause = 0;
    {
        testsupport::FileSizeLimit disk(4096);
        EXPECT_FALSE(vcl::WriteFileAtomically(path, longer, &error));
        cause = errno;
    }
    EXPECT_EQ(testsupport::readFile(path), old);
    EXPECT_EQ(error, "cannot write " + path.string() + ": File too large");
    EXPECT_EQ(cause, EFBIG) << "the cause is left in errno, after the temporary file is gone";
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1);
}

TEST(AtomicFile, ANewFileIsTheOwnersOnlyOrFollowsTheUmask)
{
    testsupport::TempDir dir;
    const mode_t mask = ::umask(022);
    ASSERT_TRUE(vcl::WriteFileAtomically(dir / "settings.ini", text("a")));
    ASSERT_TRUE(vcl::WriteFileAtomically(dir / "saved.log", text("b"), nullptr, vcl::NewFile::Ordinary));
    ::umask(mask);
    struct stat info {};
    ASSERT_EQ(::stat((dir / "settings.ini").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    ASSERT_EQ(::stat((dir / "saved.log").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0644u);
}

// A user links a file into another folder before its first save: the save makes the file the links
// lead to, through a chain of links, relative ones read from their own folder, and every link stays.
TEST(AtomicFile, ALinkToAFileNotYetMadeIsWrittenThrough)
{
    struct Case {
        const char* name;
        std::vector<std::string> folders;
        Links links;
        std::string written;
        std::string made;
        vcl::NewFile newFile;
        unsigned mode;
    };
    const Case cases[] = {
        {"a link to a file beside it", {}, {{"link.bin", "data.bin"}}, "link.bin", "data.bin", vcl::NewFile::OwnerOnly, 0600},
        {"an absolute link into another folder", {"far"}, {{"link.bin", "/far/data.bin"}}, "link.bin", "far/data.bin",
         vcl::NewFile::Ordinary, 0644},
        {"a chain of relative links through two folders",
         {"sub", "far"},
         {{"a.bin", "sub/b.bin"}, {"sub/b.bin", "../far/c.bin"}},
         "a.bin",
         "far/c.bin",
         vcl::NewFile::OwnerOnly,
         0600},
        // "alias/.." is the folder above "deep/real", not the one "alias" is in.
        {"a relative link in a folder reached through a link",
         {"deep/real"},
         {{"alias", "deep/real"}, {"deep/real/link.bin", "../data.bin"}},
         "alias/link.bin",
         "deep/data.bin",
         vcl::NewFile::Ordinary,
         0644},
    };
    const Umask umask;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testsupport::TempDir dir;
        for (const std::string& folder : c.folders)
            fs::create_directories(dir / folder);
        MakeLinks(dir, c.links);
        const std::vector<std::string> before = Tree(dir.path());

        std::string error;
        ASSERT_TRUE(vcl::WriteFileAtomically(dir / c.written, text("new"), &error, c.newFile)) << error;
        EXPECT_EQ(testsupport::readFile(dir / c.made), "new");
        EXPECT_EQ(Mode(dir / c.made), c.mode);
        for (const auto& [link, target] : c.links)
            EXPECT_TRUE(fs::is_symlink(dir / link)) << link;
        std::vector<std::string> after = before;
        after.push_back(c.made);
        std::sort(after.begin(), after.end());
        EXPECT_EQ(Tree(dir.path()), after) << "the file made, nothing else";
    }
}

TEST(AtomicFile, ALinkThatLeadsNowhereFailsAndChangesNothing)
{
    struct Case {
        const char* name;
        Links links;
        int cause;
        std::string reason; // "{dir}" for the folder
    };
    const Case cases[] = {
        {"a loop", {{"a.bin", "b.bin"}, {"b.bin", "a.bin"}}, ELOOP,
         "cannot follow the links from {dir}/a.bin: Too many levels of symbolic links"},
        {"a link into a folder that does not exist", {{"a.bin", "missing/data.bin"}}, ENOENT,
         "cannot write {dir}/a.bin: its link points into {dir}/missing: No such file or directory"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testsupport::TempDir dir;
        MakeLinks(dir, c.links);
        const std::vector<std::string> before = Tree(dir.path());
        std::string reason = c.reason;
        for (auto at = reason.find("{dir}"); at != std::string::npos; at = reason.find("{dir}"))
            reason.replace(at, 5, dir.path().string());
        std::string error;
        errno = 0;
        EXPECT_FALSE(vcl::WriteFileAtomically(dir / "a.bin", text("new"), &error));
        EXPECT_EQ(errno, c.cause);
        EXPECT_EQ(error, reason);
        EXPECT_EQ(Tree(dir.path()), before);
    }
}

} // namespace
