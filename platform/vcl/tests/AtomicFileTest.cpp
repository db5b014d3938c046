#include "platform/vcl/AtomicFile.h"
#include "tools/testsupport/FileSizeLimit.h"
#include "tools/testsupport/TempDir.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <sys/stat.h>

namespace {

std::string_view text(const char* s)
{
    return s;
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

} // namespace
