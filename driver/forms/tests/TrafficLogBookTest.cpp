// The traffic viewer's lines: the 10000-line bound, the filter, and the log files.
#include "driver/forms/TrafficLogBook.h"
#include "tools/testsupport/FileSizeLimit.h"
#include "tools/testsupport/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>

using namespace quandrix;

TEST(TrafficLogBook, KeepsTheNewest10000Lines)
{
    TrafficLogBook book;
    for (int i = 0; i < 10005; ++i)
        book.Add("line " + std::to_string(i));
    ASSERT_EQ(book.Lines().size(), 10000u);
    EXPECT_EQ(book.Lines().front(), "line 5");
    EXPECT_EQ(book.Lines().back(), "line 10004");
}

TEST(TrafficLogBook, FilterIgnoresCase)
{
    TrafficLogBook book;
    for (const char* line : {"1: QVM>> C2ReadReq 3,0,8,240", "2: QVM<< #C2ReadReq+ 3,0,8,2,0x0A0B",
                             "3: QVM<< #C2ReadReq- 3,128,0,0", "4: ZD>> XWKIP_FDL_CMD_GET_LIVELIST (ok)"})
        book.Add(line);
    EXPECT_EQ(book.Filtered("*REQ*+"), std::vector<std::string>{"2: QVM<< #C2ReadReq+ 3,0,8,2,0x0A0B"});
    EXPECT_EQ(book.Filtered("Req-"), std::vector<std::string>{"3: QVM<< #C2ReadReq- 3,128,0,0"});
    EXPECT_EQ(book.Filtered("").size(), 4u);
    EXPECT_TRUE(book.Filtered("scan").empty());
}

TEST(TrafficLogBook, SavesLoadsAndWritesAsItGoes)
{
    testsupport::TempDir dir;
    ASSERT_TRUE(SaveLogFile(dir / "saved.log", {"Connection 1: cref=3, addr=32, userref=100"}, {"a", "b"}));
    EXPECT_EQ(testsupport::readFile(dir / "saved.log"), "Connection 1: cref=3, addr=32, userref=100\r\na\r\nb\r\n");
    EXPECT_FALSE(SaveLogFile(dir / "missing" / "x.log", {}, {"a"}));

    TrafficLogBook book;
    book.Add("old");
    // A file with both line ends; loading replaces the lines.
    ASSERT_TRUE(book.Load(dir.write("mixed.log", "one\r\ntwo\nthree")));
    EXPECT_EQ(std::vector<std::string>(book.Lines().begin(), book.Lines().end()),
              (std::vector<std::string>{"one", "two", "three"}));
    // A file that cannot be read leaves the lines as they were.
    EXPECT_FALSE(book.Load(dir / "absent.log"));
    EXPECT_EQ(book.Lines().size(), 3u);

    ASSERT_TRUE(book.StartAutoSave(dir / "auto.log"));
    book.Add("four");
    book.Flush();
    EXPECT_EQ(testsupport::readFile(dir / "auto.log"), "one\r\ntwo\r\nthree\r\nfour\r\n");
    book.StopAutoSave();
    book.Add("five");
    EXPECT_EQ(testsupport::readFile(dir / "auto.log"), "one\r\ntwo\r\nthree\r\nfour\r\n");
    EXPECT_FALSE(book.StartAutoSave(dir / "missing" / "auto.log"));
    EXPECT_FALSE(book.AutoSaving());

    // A large file keeps only its newest lines.
    std::string big;
    for (int i = 0; i < 10010; ++i)
        big += std::to_string(i) + "\r\n";
    ASSERT_TRUE(book.Load(dir.write("big.log", big)));
    EXPECT_EQ(book.Lines().size(), 10000u);
    EXPECT_EQ(book.Lines().front(), "10");
}

// An auto-save file that stops taking bytes in the middle of the lines handed to it, at a tick's flush
// or when saving stops: it is cut back to the last line it took whole, and a failed start says why.
TEST(TrafficLogBook, AnAutoSaveFileThatFillsUpKeepsWholeLinesOnly)
{
    testsupport::TempDir dir;
    const std::vector<std::string> lines = {"first", "", "a longer third line", "4th"};
    // Where each of them ends in the file, after "start\r\n".
    const std::size_t ends[] = {7, 14, 16, 37, 42};
    for (const bool stopping : {false, true}) {
        for (std::size_t room = 7; room <= 43; ++room) {
            SCOPED_TRACE(std::to_string(room) + (stopping ? " at the stop" : " at a flush"));
            TrafficLogBook book;
            book.Add("start");
            ASSERT_TRUE(book.StartAutoSave(dir / "auto.log"));
            for (const std::string& line : lines)
                book.Add(line);
            std::string reason;
            {
                testsupport::FileSizeLimit full(room);
                if (stopping)
                    book.StopAutoSave();
                else
                    EXPECT_EQ(book.Flush(&reason), room >= 42);
            }
            const std::size_t whole = *std::prev(std::upper_bound(std::begin(ends), std::end(ends), room));
            EXPECT_EQ(testsupport::readFile(dir / "auto.log"),
                      std::string("start\r\nfirst\r\n\r\na longer third line\r\n4th\r\n").substr(0, whole));
            EXPECT_EQ(reason, stopping || room >= 42 ? "" : "File too large");
            EXPECT_EQ(book.AutoSaving(), !stopping && room >= 42);
        }
    }
    std::string reason;
    TrafficLogBook book;
    EXPECT_FALSE(book.StartAutoSave(dir / "missing" / "auto.log", &reason));
    EXPECT_EQ(reason, "No such file or directory");
    EXPECT_FALSE(SaveLogFile(dir / "missing" / "x.log", {}, {"a"}, &reason));
    EXPECT_EQ(reason, "No such file or directory");
}

TEST(TrafficLogBook, ProposedFileName)
{
    std::tm time{};
    time.tm_year = 2026 - 1900;
    time.tm_mon = 11;
    time.tm_mday = 7;
    time.tm_hour = 5;
    time.tm_min = 4;
    time.tm_sec = 3;
    EXPECT_EQ(LogFileName(time, "complete"), "QVM_driver_2026-12-07_05-04-03_complete");
    EXPECT_EQ(LogFileName(time, "AutoSave"), "QVM_driver_2026-12-07_05-04-03_AutoSave");
}

// The module updater's variant: every line kept, the trimmed lines filtered with exact case, and an
// auto-save file that holds the lines present when it started.
TEST(TrafficLogBook, UpdaterVariantKeepsEveryLineAndFiltersWithExactCase)
{
    testsupport::TempDir dir;
    LogBookOptions options;
    options.maxLines = 0;
    options.exactCaseFilter = true;
    options.autoSaveFollows = false;
    options.fileNamePrefix = "ZD-Module-updater_";
    TrafficLogBook book(options);
    for (int i = 0; i < 10005; ++i)
        book.Add("line " + std::to_string(i));
    EXPECT_EQ(book.Lines().size(), 10005u);

    book.Clear();
    for (const char* line : {"  Login Error  ", "login error", "Error"})
        book.Add(line);
    EXPECT_EQ(book.Filtered(" *Error* "), (std::vector<std::string>{"  Login Error  ", "Error"}));
    EXPECT_EQ(book.Filtered("Login Error"), std::vector<std::string>{"  Login Error  "});

    ASSERT_TRUE(book.StartAutoSave(dir / "auto.log"));
    book.Add("later");
    book.Flush();
    EXPECT_EQ(testsupport::readFile(dir / "auto.log"), "  Login Error  \r\nlogin error\r\nError\r\n");
    std::tm time{};
    time.tm_year = 2026 - 1900;
    time.tm_mday = 1;
    EXPECT_EQ(LogFileName(time, "filtered", book.Options().fileNamePrefix), "ZD-Module-updater_2026-01-01_00-00-00_filtered");
}
