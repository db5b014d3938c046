/*
 * Starts real child processes and compares what they report with what was asked for. The process
 * tests run a helper program whose modes echo arguments, end with a chosen status or sleep. The
 * shell tests put a stub script named xdg-open in front of PATH, so the code under test launches
 * the stub and the test decides its output, exit status and running time. Files written by the
 * children are read back as lines.
 */
#include "platform/win32/Process.h"
#include "platform/win32/Shell.h"
#include "platform/win32/Win32Error.h"
#include "tools/testsupport/TempDir.h"

#include <chrono>
#include <gtest/gtest.h>
#include <thread>

using namespace win32;

namespace {

std::string helper()
{
    return (testsupport::programDir() / "win32_test_helper").string();
}

// A final newline adds no empty entry, but an empty line in the middle is kept: "a\n\nb" gives
// "a", "" and "b". That matters because one of the arguments under test is the empty string.
std::vector<std::string> lines(const std::string& text)
{
    std::vector<std::string> result;
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t end = text.find('\n', start);
        result.push_back(text.substr(start, end - start));
        start = end == std::string::npos ? text.size() : end + 1;
    }
    return result;
}

} // namespace

TEST(ProcessTest, ArgumentsReachTheProgramUntouchedByAnyShell)
{
    testsupport::TempDir dir;
    const std::string out = (dir / "args.txt").string();
    // Each entry would be changed, split or dropped if a shell saw it. None may contain a newline,
    // since the helper writes one argument per line.
    const std::vector<std::string> awkward = {"two words", "\"quoted\"", "$(id)", "a;b|c&d", "*", "", "-x"};
    std::vector<std::string> argv = {helper(), "args", out};
    argv.insert(argv.end(), awkward.begin(), awkward.end());
    Process process;
    Process::Options options;
    options.workingDirectory = dir.path();
    options.environment = {"PROBE_VALUE=set for the child"};
    ASSERT_EQ(Process::start(argv, process, options), ERROR_SUCCESS);
    ASSERT_EQ(process.wait(10000), WAIT_OBJECT_0);
    EXPECT_EQ(process.exitCode(), 0u);
    // Same order as the helper's output: the seven arguments, then its working folder, then
    // PROBE_VALUE.
    std::vector<std::string> expected = awkward;
    expected.push_back(dir.path().string());
    expected.push_back("set for the child");
    EXPECT_EQ(lines(testsupport::readFile(out)), expected);
}

TEST(ProcessTest, ExitCodesTimeOutsAndMissingPrograms)
{
    Process process;
    ASSERT_EQ(Process::start({helper(), "exit", "42"}, process), ERROR_SUCCESS);
    ASSERT_EQ(process.wait(INFINITE), WAIT_OBJECT_0);
    EXPECT_EQ(process.exitCode(), 42u);

    // The same Process object is used again once its previous child has been waited for.
    ASSERT_EQ(Process::start({helper(), "sleep"}, process), ERROR_SUCCESS);
    // A time-out of 0 only polls. The child sleeps for ten seconds, so it is still running here
    // and the exit code must be the still-active marker.
    EXPECT_EQ(process.wait(0), WAIT_TIMEOUT);
    EXPECT_EQ(process.exitCode(), Process::kStillActive);
    EXPECT_TRUE(process.terminate());
    ASSERT_EQ(process.wait(10000), WAIT_OBJECT_0);
    // A child ended by a signal reports 128 plus the signal number, as shells do; SIGKILL is 9,
    // which gives 137.
    EXPECT_EQ(process.exitCode(), 128u + 9u);

    EXPECT_EQ(Process::start({"/nonexistent/QVM.exe"}, process), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(Process::start({"no-such-program-anywhere"}, process), ERROR_FILE_NOT_FOUND);
    // A failed start leaves the object not started, although it held a finished child before.
    EXPECT_FALSE(process.isStarted());
}

TEST(ShellTest, OpenHandsTheTargetToXdgOpenAsOneArgument)
{
    testsupport::TempDir dir;
    std::filesystem::permissions(dir.path(), std::filesystem::perms::owner_all);
    const auto log = dir / "opened.txt";
    // The stub records its argument count and first argument under a temporary name and then
    // renames the file. The polling loop below therefore cannot see the log half written.
    const auto stub = dir.write("xdg-open", "#!/bin/sh\nprintf '%s\\n' \"$#\" \"$1\" > \"" + log.string() + ".tmp\"\nmv \"" + log.string() + ".tmp\" \"" + log.string() + "\"\n");
    std::filesystem::permissions(stub, std::filesystem::perms::owner_all);
    const char* path = std::getenv("PATH");
    // The stub's folder comes first so that it wins over an installed xdg-open; the old PATH stays
    // behind it because the script still needs mv.
    testsupport::ScopedEnv withStub("PATH", dir.path().string() + ":" + (path ? path : ""));

    const std::string url = "http://192.168.0.10/data_srv.cgi?a=1&b=$(id) x";
    ASSERT_EQ(Shell::open(url), ERROR_SUCCESS);
    // The log may appear after open has returned, so this polls up to 1000 times at 5 ms, about
    // five seconds, before the comparison fails.
    for (int i = 0; i < 1000 && !std::filesystem::exists(log); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_EQ(lines(testsupport::readFile(log)), (std::vector<std::string>{"1", url}));

    // A target with a leading dash would be read by xdg-open as an option, so it is refused, as is
    // an empty one.
    EXPECT_EQ(Shell::open("--help"), ERROR_INVALID_PARAMETER);
    EXPECT_EQ(Shell::open(""), ERROR_INVALID_PARAMETER);
}

// An opener that ends with an error is a failure with its message; one that ends well, or is still
// running when the watch ends, shows the target.
TEST(ShellTest, AnOpenerThatEndsWithAnErrorIsAFailureWithItsMessage)
{
    struct Case {
        const char* name;
        std::string body;
        // How long Shell::open watches the opener before it takes a running one as success.
        std::chrono::milliseconds window;
        std::uint32_t result;
        std::string message;
    };
    const std::string url = "http://192.168.0.10/x";
    // Exit status 3 maps to no association, 2 to file not found and 4 to a general failure. The
    // message is the opener's error output with outer white space trimmed, so "
    // first\nsecond\n\n" becomes "first\nsecond"; a silent failure gets a text naming the status.
    const Case cases[] = {
        {"no program for the target", "echo \"xdg-open: no method available for opening '$1'\" >&2\nexit 3\n",
         std::chrono::seconds(60), ERROR_NO_ASSOCIATION, "xdg-open: no method available for opening '" + url + "'"},
        {"no such file, nothing said", "exit 2\n", std::chrono::seconds(60), ERROR_FILE_NOT_FOUND,
         "xdg-open ended with exit status 2"},
        {"the action failed", "printf '  first\\nsecond\\n\\n' >&2\nexit 4\n", std::chrono::seconds(60),
         ERROR_GEN_FAILURE, "first\nsecond"},
        {"shown", "echo 'a warning of the browser' >&2\nexit 0\n", std::chrono::seconds(60), ERROR_SUCCESS, ""},
        {"still showing when the watch ends", "exec sleep 2\n", std::chrono::milliseconds(1), ERROR_SUCCESS, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testsupport::TempDir dir;
        std::filesystem::permissions(dir.path(), std::filesystem::perms::owner_all);
        const auto stub = dir.write("xdg-open", "#!/bin/sh\n" + c.body);
        std::filesystem::permissions(stub, std::filesystem::perms::owner_all);
        const char* path = std::getenv("PATH");
        testsupport::ScopedEnv withStub("PATH", dir.path().string() + ":" + (path ? path : ""));
        // Preset so that the successful cases prove the message is emptied, not merely left alone.
        std::string message = "left over";
        EXPECT_EQ(Shell::open(url, message, c.window), c.result);
        EXPECT_EQ(message, c.message);
    }
}

TEST(ShellTest, SpecialFoldersFollowTheXdgSettings)
{
    {
        testsupport::ScopedEnv data("XDG_DATA_HOME", "/data/home");
        testsupport::ScopedEnv common("ZANDROLIX_COMMON_DATA_DIR", "/srv/common");
        EXPECT_EQ(Shell::specialFolder(SpecialFolder::ApplicationData), "/data/home");
        EXPECT_EQ(Shell::specialFolder(SpecialFolder::CommonApplicationData), "/srv/common");
    }
    {
        // The XDG rules accept only absolute paths, so a relative value counts as unset and the
        // default below HOME is used.
        testsupport::ScopedEnv data("XDG_DATA_HOME", "relative/is/ignored");
        testsupport::ScopedEnv home("HOME", "/home/plant");
        EXPECT_EQ(Shell::specialFolder(SpecialFolder::ApplicationData), "/home/plant/.local/share");
    }
    EXPECT_EQ(Shell::specialFolder(SpecialFolder::ProgramFolder), testsupport::programDir());
}
