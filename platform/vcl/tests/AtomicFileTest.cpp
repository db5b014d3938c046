#include "platform/vcl/AtomicFile.h"
#include "tools/testsupport/FileSizeLimit.h"
#include "tools/testsupport/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <memory>
#include <set>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

std::string_view text(const char* s)
{
    return s;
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

// A save of `bytes` into the file in a process of its own that may write no file past `limit`
// bytes, so the kernel kills it (SIGXFSZ) in the middle of its write. True when it was killed so.
bool KilledSave(const fs::path& file, std::size_t bytes, rlim_t limit = 4096)
{
    const pid_t child = ::fork();
    if (child == 0) {
        ::prctl(PR_SET_DUMPABLE, 0);
        ::signal(SIGXFSZ, SIG_DFL);
        rlimit fileSize {};
        ::getrlimit(RLIMIT_FSIZE, &fileSize);
        fileSize.rlim_cur = limit;
        ::setrlimit(RLIMIT_FSIZE, &fileSize);
        vcl::WriteFileAtomically(file, std::string(bytes, 'k'));
        ::_exit(0);
    }
    int status = 0;
    return child > 0 && ::waitpid(child, &status, 0) == child && WIFSIGNALED(status) && WTERMSIG(status) == SIGXFSZ;
}

// A child process that is killed and reaped when a test ends before it does.
struct Child {
    pid_t pid = -1;
    bool reaped = false;
    ~Child()
    {
        if (pid > 0 && !reaped) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, nullptr, 0);
        }
    }
};

// The names in the folder that are not among `known`.
std::vector<std::string> Others(const fs::path& folder, const std::set<std::string>& known)
{
    std::vector<std::string> others;
    for (const std::string& name : testsupport::fileNames(folder))
        if (!known.count(name))
            others.push_back(name);
    return others;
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
        EXPECT_EQ(testsupport::fileMode(dir / c.made), c.mode);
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

// A save killed between its temporary file and the rename leaves "<name>.XXXXXX" beside the whole old
// file; the next save of that file removes it. A file the user named alike and what a killed save of
// another file left stay.
TEST(AtomicFile, ALeftoverOfAKilledSaveIsRemovedByTheNextSave)
{
    testsupport::TempDir dir;
    const fs::path file = dir.write("data.bin", "old");
    dir.write("data.bin.backup", "the user's copy");
    const fs::path other = dir.write("other.bin", "other");
    ASSERT_TRUE(KilledSave(other, 9000));
    ASSERT_TRUE(KilledSave(file, 9000));
    const std::vector<std::string> left = Others(dir.path(), {"data.bin", "data.bin.backup", "other.bin"});
    ASSERT_EQ(left.size(), 2u) << ::testing::PrintToString(left);
    const std::string ofOther = left[0].rfind("other.bin.", 0) == 0 ? left[0] : left[1];
    const std::string ofFile = left[0] == ofOther ? left[1] : left[0];
    ASSERT_EQ(ofFile.rfind("data.bin.", 0), 0u);
    EXPECT_EQ(testsupport::readFile(file), "old");

    ASSERT_TRUE(vcl::WriteFileAtomically(file, text("new")));
    EXPECT_EQ(testsupport::readFile(file), "new");
    EXPECT_EQ(testsupport::readFile(dir / "data.bin.backup"), "the user's copy");
    EXPECT_EQ(testsupport::fileNames(dir.path()),
              (std::vector<std::string>{"data.bin", "data.bin.backup", "other.bin", ofOther}));
}

// Two programs save the same file at once: the one that saves while the other is stopped in the middle
// of its write leaves the other's temporary file alone, and the other's save completes.
TEST(AtomicFile, ASaveUnderWayInAnotherProcessIsLeftAlone)
{
    testsupport::TempDir dir;
    const fs::path file = dir.write("data.bin", "old");
    const std::string large(16 * 1024 * 1024, 'l');
    // The other save is stopped once its temporary file has content: its write has begun, its rename
    // has not. One that ends before the stop takes (a loaded machine) is tried again.
    std::unique_ptr<Child> other;
    std::string temporary;
    int status = 0;
    for (int attempt = 0; attempt < 5 && temporary.empty(); ++attempt) {
        other = std::make_unique<Child>();
        other->pid = ::fork();
        if (other->pid == 0)
            ::_exit(vcl::WriteFileAtomically(file, large) ? 0 : 1);
        ASSERT_GT(other->pid, 0);
        while (temporary.empty() && ::waitpid(other->pid, &status, WNOHANG) == 0)
            for (const std::string& name : Others(dir.path(), {"data.bin"})) {
                std::error_code ec;
                if (fs::file_size(dir / name, ec) > 0 && !ec && ::kill(other->pid, SIGSTOP) == 0)
                    temporary = name;
            }
        if (!temporary.empty()) {
            ASSERT_EQ(::waitpid(other->pid, &status, WUNTRACED), other->pid);
            if (WIFSTOPPED(status) && fs::exists(dir / temporary))
                break;
            temporary.clear();
            if (WIFSTOPPED(status)) {
                ::kill(other->pid, SIGCONT);
                ::waitpid(other->pid, &status, 0);
            }
        }
        other->reaped = true;
    }
    ASSERT_FALSE(temporary.empty()) << "the other save could not be stopped in the middle";

    EXPECT_TRUE(vcl::WriteFileAtomically(file, text("meanwhile")));
    EXPECT_EQ(testsupport::readFile(file), "meanwhile");
    EXPECT_TRUE(fs::exists(dir / temporary));

    ::kill(other->pid, SIGCONT);
    ASSERT_EQ(::waitpid(other->pid, &status, 0), other->pid);
    other->reaped = true;
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_TRUE(testsupport::readFile(file) == large) << "the other save ended last";
    EXPECT_EQ(testsupport::fileNames(dir.path()), std::vector<std::string>{"data.bin"});
}

// The install of a program's files: each replaced by a whole copy with its own mode, a new one with the
// source's; a copy that runs out of room or has nothing to read leaves the old file as it was.
TEST(AtomicFile, ACopyReplacesTheFileWholeWithItsModeOrTheSourcesForANewOne)
{
    const Umask umask;
    testsupport::TempDir dir;
    const std::string built(9000, 'n');
    const std::string old(6000, 'o');
    const fs::path from = dir.write("built/lib.so", built);
    ::chmod(from.c_str(), 0755);
    const fs::path installed = dir.write("installed/lib.so", old);
    ::chmod(installed.c_str(), 0600);

    std::string error;
    {
        testsupport::FileSizeLimit disk(4096);
        EXPECT_FALSE(vcl::CopyFileAtomically(from, installed, &error));
    }
    EXPECT_EQ(error, "cannot write " + installed.string() + ": File too large");
    EXPECT_FALSE(vcl::CopyFileAtomically(dir / "built" / "missing.so", installed, &error));
    EXPECT_EQ(errno, ENOENT);
    EXPECT_EQ(error, "cannot read " + (dir / "built" / "missing.so").string() + ": No such file or directory");
    EXPECT_EQ(testsupport::readFile(installed), old);
    EXPECT_EQ(testsupport::fileMode(installed), 0600u);

    ASSERT_TRUE(vcl::CopyFileAtomically(from, installed, &error)) << error;
    ASSERT_TRUE(vcl::CopyFileAtomically(from, dir / "installed" / "new.so", &error)) << error;
    EXPECT_EQ(testsupport::readFile(installed), built);
    EXPECT_EQ(testsupport::fileMode(installed), 0600u);
    EXPECT_EQ(testsupport::readFile(dir / "installed" / "new.so"), built);
    EXPECT_EQ(testsupport::fileMode(dir / "installed" / "new.so"), 0755u);
    EXPECT_EQ(testsupport::fileNames(dir / "installed"), (std::vector<std::string>{"lib.so", "new.so"}));
}

} // namespace
