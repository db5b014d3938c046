/*
 * Checks the values and scopes of FakeClock, TempDir and FileSizeLimit, and that tests run with
 * private pipe, registry and configuration folders. The folder tests only read environment
 * variables, so these must be set before the test body starts. The file size test writes through a
 * real descriptor, because the kernel enforces that limit.
 */
#include "tools/testsupport/FakeClock.h"
#include "tools/testsupport/FileSizeLimit.h"
#include "tools/testsupport/TempDir.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <unistd.h>
#include <gtest/gtest.h>

using namespace std::chrono_literals;

TEST(TestSupport, EachTestHasItsOwnPipeAndRegistryFolders)
{
    const char* pipes = std::getenv("ZANDROLIX_PIPE_DIR");
    const char* registry = std::getenv("ZANDROLIX_REGISTRY_DIR");
    ASSERT_NE(pipes, nullptr);
    ASSERT_NE(registry, nullptr);
    EXPECT_TRUE(std::filesystem::is_directory(pipes));
    EXPECT_TRUE(std::filesystem::is_directory(registry));
}

TEST(TestSupport, TempDirIsRemovedWithItsContent)
{
    std::filesystem::path kept;
    {
        testsupport::TempDir dir;
        // The nested name also covers the creation of the sub-folder "a".
        kept = dir.write("a/b.txt", "x");
        EXPECT_EQ(testsupport::readFile(kept), "x");
    }
    EXPECT_FALSE(std::filesystem::exists(kept));
}

TEST(TestSupport, FakeClockMovesOnlyWhenTold)
{
    testsupport::FakeClock clock;
    const auto start = clock.now();
    // sleepFor moves the clock just as advance does, so 250 ms and 750 ms add up to exactly 1 s
    // without real waiting.
    clock.sleepFor(250ms);
    clock.advance(750ms);
    EXPECT_EQ(clock.now() - start, 1s);
}

TEST(TestSupport, TheProgramHasItsOwnUserConfigurationFolder)
{
    const char* config = std::getenv("XDG_CONFIG_HOME");
    ASSERT_NE(config, nullptr);
    EXPECT_TRUE(std::filesystem::is_directory(config));
    const char* home = std::getenv("HOME");
    if (home != nullptr && *home != '\0') {
        EXPECT_NE(std::filesystem::path(config), std::filesystem::path(home) / ".config");
    }
}

TEST(TestSupport, AFileSizeLimitFailsTheWriteThatCrossesItAndEndsWithItsScope)
{
    testsupport::TempDir dir;
    const std::filesystem::path file = dir / "big";
    const std::string block(3000, 'x');
    const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ASSERT_GE(fd, 0);
    {
        testsupport::FileSizeLimit limit(4096);
        EXPECT_EQ(::write(fd, block.data(), block.size()), 3000);
        // The file holds 3000 of 4096 bytes, so 4096 - 3000 = 1096 still fit and the write comes
        // back short; only the next one, starting at the limit, fails.
        EXPECT_EQ(::write(fd, block.data(), block.size()), 1096); // up to the limit
        errno = 0;
        EXPECT_EQ(::write(fd, block.data(), block.size()), -1);
        EXPECT_EQ(errno, EFBIG);
    }
    // The same descriptor can grow the file again once the scope has ended, which brings it to
    // 7096 bytes.
    EXPECT_EQ(::write(fd, block.data(), block.size()), 3000);
    ::close(fd);
    EXPECT_EQ(std::filesystem::file_size(file), 4096u + 3000u);
}
