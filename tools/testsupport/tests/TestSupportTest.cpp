#include "tools/testsupport/FakeClock.h"
#include "tools/testsupport/TempDir.h"

#include <cstdlib>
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
        kept = dir.write("a/b.txt", "x");
        EXPECT_EQ(testsupport::readFile(kept), "x");
    }
    EXPECT_FALSE(std::filesystem::exists(kept));
}

TEST(TestSupport, FakeClockMovesOnlyWhenTold)
{
    testsupport::FakeClock clock;
    const auto start = clock.now();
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
