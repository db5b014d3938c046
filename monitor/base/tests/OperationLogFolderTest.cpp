#include "monitor/base/OperationLogFolder.h"
#include "tools/testsupport/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

namespace {

using monitor::OperationLogBound;
using monitor::OperationLogFolder;
using std::filesystem::file_time_type;

struct NameCase {
    const char* name;
    bool isLog;
    const char* stamp;
    std::uint32_t number;
};

const NameCase nameCases[] = {
    {"Log-2019-05-06-14-03-59 (7).txt", true, "2019-05-06-14-03-59", 7},
    {"Log-2019-05-06-14-03-59 (0).txt", true, "2019-05-06-14-03-59", 0},
    {"Log-2019-05-06-14-03-59 (4294967295).txt", true, "2019-05-06-14-03-59", 4294967295u},
    {"Log-2019-05-06-14-03-59 (4294967296).txt", false, "", 0}, // beyond an unsigned int
    {"Log-2019-05-06-14-03-59 (07).txt", false, "", 0},
    {"Log-2019-05-06-14-03-59 (-1).txt", false, "", 0},
    {"Log-2019-05-06-14-03-59 ( 7).txt", false, "", 0},
    {"Log-2019-05-06-14-03-59 ().txt", false, "", 0},
    {"Log-2019-05-06-14-03-59 (7a).txt", false, "", 0},
    {"Log-2019-05-06-14-03-59 (7).txt.Ab3xYz", false, "", 0}, // the atomic write's temporary file
    {"Log-2019-05-06-14-03-59 (7).TXT", false, "", 0},
    {"Log-2019-05-06-14-03-59 (7)", false, "", 0},
    {"Log-2019-05-06-14-03-59(7).txt", false, "", 0},
    {"Log-2019-05-06-14-03-59  (7).txt", false, "", 0},
    {"Log-2019-5-06-14-03-59 (7).txt", false, "", 0},
    {"Log-2019-05-06-14-03 (7).txt", false, "", 0},
    {"Log-2019-05-06 14-03-59 (7).txt", false, "", 0},
    {"Log-2019-05-06-14-03-5x (7).txt", false, "", 0},
    {"log-2019-05-06-14-03-59 (7).txt", false, "", 0},
    {"xLog-2019-05-06-14-03-59 (7).txt", false, "", 0},
    {"Log- (7).txt", false, "", 0},
    {"config.ini", false, "", 0},
    {"", false, "", 0},
};

TEST(OperationLogName, OnlyTheExactPatternIsALog)
{
    for (const NameCase& c : nameCases) {
        SCOPED_TRACE(c.name);
        const auto parsed = monitor::ParseOperationLogName(c.name);
        ASSERT_EQ(parsed.has_value(), c.isLog);
        if (parsed) {
            EXPECT_EQ(parsed->stamp, c.stamp);
            EXPECT_EQ(parsed->number, c.number);
        }
    }
}

// A folder of logs with file times set, and the index of it.
class OperationLogs : public testing::Test {
protected:
    std::filesystem::path put(const std::string& name, std::size_t bytes, file_time_type time)
    {
        const std::filesystem::path path = dir_.write("logs/" + name, std::string(bytes, 'x'));
        std::filesystem::last_write_time(path, time);
        return path;
    }
    // A log written now, as the operation log writes it: the file first, then the index told.
    void write(const std::string& name, std::size_t bytes = 40)
    {
        const std::filesystem::path path = dir_.write("logs/" + name, std::string(bytes, 'n'));
        logs_.Written(path, bytes);
    }
    std::vector<std::string> left() const { return testsupport::fileNames(dir_ / "logs"); }

    static file_time_type daysAgo(int days) { return file_time_type::clock::now() - std::chrono::hours(24 * days); }

    testsupport::TempDir dir_;
    OperationLogFolder logs_{{3, 1 << 20}};
};

TEST_F(OperationLogs, TheOldestByFileTimeGoFirstThenByNameAndNothingButLogs)
{
    put("Log-2030-01-01-00-00-00 (1).txt", 10, daysAgo(40)); // oldest by its file time, whatever its name
    put("Log-2019-05-06-14-03-59 (3).txt", 10, daysAgo(30));
    const file_time_type same = daysAgo(20); // the same time: (4) is older than (12)
    put("Log-2019-05-06-14-03-59 (12).txt", 10, same);
    put("Log-2019-05-06-14-03-59 (4).txt", 10, same);
    // Older still, but no logs of this folder: never removed, never counted.
    put("notes.txt", 10, daysAgo(50));
    put("Log-2019-05-06-14-03-59 (07).txt", 10, daysAgo(50));
    put("Log-2019-05-06-14-03-59 (5).txt.Ab3xYz", 10, daysAgo(50));
    std::filesystem::create_directory(dir_ / "logs/Log-2019-05-06-14-03-58 (1).txt");
    std::filesystem::last_write_time(dir_ / "logs/Log-2019-05-06-14-03-58 (1).txt", daysAgo(50));
    const std::filesystem::path target = dir_.write("elsewhere.txt", "kept");
    std::filesystem::create_symlink(target, dir_ / "logs/Log-2019-05-06-14-03-57 (1).txt");
    const std::vector<std::string> others = {"Log-2019-05-06-14-03-57 (1).txt", "Log-2019-05-06-14-03-58 (1).txt",
                                             "Log-2019-05-06-14-03-59 (07).txt",
                                             "Log-2019-05-06-14-03-59 (5).txt.Ab3xYz", "notes.txt"};
    auto expectLeft = [&](std::vector<std::string> logs) {
        logs.insert(logs.end(), others.begin(), others.end());
        std::sort(logs.begin(), logs.end());
        EXPECT_EQ(left(), logs);
    };

    write("Log-2024-01-01-00-00-00 (0).txt");
    expectLeft({"Log-2019-05-06-14-03-59 (12).txt", "Log-2019-05-06-14-03-59 (4).txt",
                "Log-2024-01-01-00-00-00 (0).txt"});
    write("Log-2024-01-01-00-00-00 (1).txt");
    expectLeft({"Log-2019-05-06-14-03-59 (12).txt", "Log-2024-01-01-00-00-00 (0).txt",
                "Log-2024-01-01-00-00-00 (1).txt"});
    write("Log-2024-01-01-00-00-00 (2).txt");
    write("Log-2024-01-01-00-00-00 (3).txt");
    expectLeft({"Log-2024-01-01-00-00-00 (1).txt", "Log-2024-01-01-00-00-00 (2).txt",
                "Log-2024-01-01-00-00-00 (3).txt"});
    EXPECT_EQ(testsupport::readFile(target), "kept");
}

TEST_F(OperationLogs, TheByteBoundRemovesTheOldestUntilTheRestFits)
{
    logs_.SetBound({100, 250});
    put("Log-2019-05-06-14-03-59 (1).txt", 100, daysAgo(3));
    put("Log-2019-05-06-14-03-59 (2).txt", 100, daysAgo(2));
    put("Log-2019-05-06-14-03-59 (3).txt", 100, daysAgo(1));
    write("Log-2024-01-01-00-00-00 (0).txt", 60); // 360 bytes: two must go for 160
    EXPECT_EQ(left(), (std::vector<std::string>{"Log-2019-05-06-14-03-59 (3).txt", "Log-2024-01-01-00-00-00 (0).txt"}));
}

// A log of the name of one from an earlier run (the same second and running number) replaces it in
// the index: its old size and its entry no longer count, so nothing else goes for them.
TEST_F(OperationLogs, ALogReplacingOneOfItsNameCountsOnce)
{
    logs_.SetBound({3, 5150});
    put("Log-2019-05-06-14-03-59 (1).txt", 100, daysAgo(2));
    put("Log-2019-05-06-14-03-59 (2).txt", 5000, daysAgo(1));
    write("Log-2024-01-01-00-00-00 (0).txt"); // listed: 3 logs, 5140 bytes
    write("Log-2019-05-06-14-03-59 (2).txt"); // 3 logs, 180 bytes
    write("Log-2019-05-06-14-03-59 (2).txt");
    EXPECT_EQ(left(), (std::vector<std::string>{"Log-2019-05-06-14-03-59 (1).txt", "Log-2019-05-06-14-03-59 (2).txt",
                                                "Log-2024-01-01-00-00-00 (0).txt"}));
}

// A clock set back: the log just written is older than the others, and alone beyond the byte bound.
TEST_F(OperationLogs, TheLogJustWrittenIsAlwaysKept)
{
    const OperationLogBound bounds[] = {{1, 1 << 20}, {0, 1 << 20}, {100, 10}};
    for (const OperationLogBound& bound : bounds) {
        SCOPED_TRACE(testing::Message() << bound.files << " files, " << bound.bytes << " bytes");
        std::filesystem::remove_all(dir_ / "logs");
        logs_.Forget();
        logs_.SetBound(bound);
        put("Log-2099-01-01-00-00-00 (1).txt", 10, file_time_type::clock::now() + std::chrono::hours(24));
        const std::filesystem::path path = put("Log-2001-01-01-00-00-00 (1).txt", 40, daysAgo(10));
        logs_.Written(path, 40);
        EXPECT_EQ(left(), std::vector<std::string>{"Log-2001-01-01-00-00-00 (1).txt"});
    }
}

// A log that cannot be removed (here a folder took its name after it was listed) stays, and it is not
// tried again at the next write: the next oldest goes then.
TEST_F(OperationLogs, ALogThatCannotBeRemovedIsLeftAndNotCountedAgain)
{
    logs_.SetBound({2, 1 << 20});
    put("Log-2019-05-06-14-03-59 (1).txt", 10, daysAgo(2));
    write("Log-2024-01-01-00-00-00 (0).txt");
    std::filesystem::remove(dir_ / "logs/Log-2019-05-06-14-03-59 (1).txt");
    dir_.write("logs/Log-2019-05-06-14-03-59 (1).txt/inside.txt", "kept");
    write("Log-2024-01-01-00-00-00 (1).txt");
    write("Log-2024-01-01-00-00-00 (2).txt");
    EXPECT_EQ(left(), (std::vector<std::string>{"Log-2019-05-06-14-03-59 (1).txt", "Log-2024-01-01-00-00-00 (1).txt",
                                                "Log-2024-01-01-00-00-00 (2).txt"}));
    EXPECT_EQ(testsupport::readFile(dir_ / "logs/Log-2019-05-06-14-03-59 (1).txt/inside.txt"), "kept");
}

// Logs that go to another folder are counted there: the first folder's logs are neither counted
// with them nor removed for them.
TEST_F(OperationLogs, EachFolderIsCountedOnItsOwn)
{
    logs_.SetBound({2, 1 << 20});
    write("Log-2024-01-01-00-00-00 (0).txt");
    write("Log-2024-01-01-00-00-00 (1).txt");
    const std::filesystem::path other = dir_.write("other/Log-2024-01-01-00-00-00 (2).txt", "o");
    logs_.Written(other, 1);
    EXPECT_EQ(left(), (std::vector<std::string>{"Log-2024-01-01-00-00-00 (0).txt", "Log-2024-01-01-00-00-00 (1).txt"}));
    EXPECT_EQ(testsupport::fileNames(dir_ / "other"), std::vector<std::string>{"Log-2024-01-01-00-00-00 (2).txt"});
}

} // namespace
