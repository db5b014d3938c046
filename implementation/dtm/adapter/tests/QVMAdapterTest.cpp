// Opening the pipe, the reader thread and the pipe error states, against a fake driver that serves
// the DTM's pipe for real and a fake host program registered in the registry store.
#include "implementation/dtm/adapter/QVMAdapter.h"
#include "implementation/dtm/adapter/QVMAdapterTexts.h"
#include "implementation/dtm/adapter/tests/AdapterTestSupport.h"
#include "platform/win32/PipeServer.h"
#include "platform/win32/RegistryKey.h"
#include "platform/win32/Win32Error.h"
#include "tools/testsupport/FakeClock.h"
#include "tools/testsupport/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

using namespace adaptertest;

namespace {

constexpr std::uint32_t Generous = 5000;

std::size_t Count(const std::vector<std::string>& texts, const std::string& text)
{
    return static_cast<std::size_t>(std::count(texts.begin(), texts.end(), text));
}

std::size_t Lines(const std::filesystem::path& file)
{
    // A file that does not exist yet gives 0 instead of an error, so a test can poll it before the
    // host program has written anything.
    std::ifstream in(file);
    std::size_t lines = 0;
    for (std::string line; std::getline(in, line);)
        ++lines;
    return lines;
}

class QVMAdapterOpen : public testing::Test {
protected:
    // A host program that only notes each start and never serves the pipe.
    std::filesystem::path RegisterSilentHost()
    {
        // Each start appends one line to the file starts, so its line count is the number of
        // starts. The path is in single quotes to let a folder name with spaces through the shell.
        const auto program = host.write("QVM.exe", "#!/bin/sh\necho started >> '" + (host / "starts").string() + "'\n");
        std::filesystem::permissions(program, std::filesystem::perms::owner_all);
        RegisterFolder(host.path().string());
        return host / "starts";
    }
    // Registers the folder, not the program: QVM.exe is looked for inside it. Static so that the
    // capture-free lambdas of a case table can call it. A failed ASSERT here leaves only this
    // function, and the calling test goes on.
    static void RegisterFolder(const std::string& folder)
    {
        win32::RegistryKey key;
        ASSERT_EQ(win32::RegistryKey::create(win32::Hive::LocalMachine, "SOFTWARE\\VELDQUARN\\QVM", key), win32::ERROR_SUCCESS);
        ASSERT_EQ(key.setString("Path", folder), win32::ERROR_SUCCESS);
    }

    // Opens the pipe the way the device core does, with a factory that sends each command at once.
    void Open(CQVMAdapter& adapter)
    {
        // Both calls come before OpenPipe, since opening already makes the factory send the client
        // role through the attached adapter.
        factory.Attach(&adapter);
        adapter.SetCallbacks(&factory, nullptr);
        adapter.OpenPipe(qvm_adapter::DefaultRetries, qvm_adapter::DefaultRetryTimeOutMs);
    }

    AdapterLanguage language;
    LockedLogger logger;
    // The adapters are locals of the test bodies, so they are gone before the recorders they point
    // to.
    RecordingNotification owner;
    RecordingJobFactory factory;
    testsupport::TempDir host;
};

} // namespace

TEST_F(QVMAdapterOpen, FirstMessageOnAnOpenedPipeIsTheClientRole)
{
    FakeDriverPeer driver;
    ASSERT_TRUE(driver.serving());
    CQVMAdapter adapter(&owner, Generous, Generous, Generous, Generous);
    Open(adapter);

    EXPECT_TRUE(adapter.IsPipeOpen());
    EXPECT_EQ(adapter.GetPipeErrorState(), 0);
    ASSERT_FALSE(driver.commands().empty());
    EXPECT_EQ(driver.commands()[0], "SetClientRole \"VozaDUD\"");
    // SetClientRole is 13 characters, the space 1 and the quoted name 9, which makes 23; a
    // terminator would make 24.
    EXPECT_EQ(driver.commands()[0].size(), 23u) << "no NUL, no line end";
    // Read without waiting: the answer to the role must already be stored when OpenPipe returns.
    EXPECT_EQ(adapter.GetStoredAnswer(CQVMAdapter::Answer::SetClientRole), "#SetClientRole ok,\"VozaDUD\"");
    EXPECT_TRUE(owner.errors().empty());
    EXPECT_TRUE(logger.has(qvm_adapter::LogOpened));

    adapter.StopListening();
    adapter.ClosePipe();
    adapter.ClosePipe();
    EXPECT_FALSE(adapter.IsPipeOpen());
}

TEST_F(QVMAdapterOpen, MissingPipeWithAHostThatNeverServesGivesTwoOpensAndState2)
{
    const auto starts = RegisterSilentHost();
    testsupport::FakeClock clock;
    std::vector<win32::Clock::TimePoint> opens;
    // The log entry written at each open attempt is used to note the fake clock's time, which
    // makes the gap between attempts exactly measurable.
    logger.onEntry = [&](const std::string& text) {
        if (text == qvm_adapter::LogTryToOpen)
            opens.push_back(clock.now());
    };
    CQVMAdapter adapter(&owner, 2400, 300, 300, 300, clock);
    adapter.SetCallbacks(&factory, nullptr);
    // One retry after the first attempt makes two opens, 250 ms apart. The last failure starts the
    // host too, although no open follows it, hence two lines in starts.
    adapter.OpenPipe(1, 250);

    ASSERT_EQ(opens.size(), 2u);
    EXPECT_EQ(opens[1] - opens[0], std::chrono::milliseconds(250));
    EXPECT_EQ(adapter.GetPipeErrorState(), CQVMAdapter::PipeErrorNotOpenedAfterHostStart);
    EXPECT_FALSE(adapter.IsPipeOpen());
    EXPECT_EQ(owner.errors(), std::vector<std::string>{"text of QVM_PIPE_COULD_NOT_BE_OPENED"});
    // The host program runs as a real process that the fake clock does not control, so its lines
    // are waited for.
    EXPECT_TRUE(testsupport::waitUntil([&] { return Lines(starts) == 2; })) << "the host is started after each failed open";
    EXPECT_TRUE(factory.calls().empty()) << "nothing is sent";
}

TEST_F(QVMAdapterOpen, HostProgramThatCannotBeFoundGivesState1WithoutWaiting)
{
    struct Case {
        const char* name;
        std::function<void(const testsupport::TempDir&)> registry;
        const char* logged;
    };
    const std::vector<Case> cases = {
        {"no registry key", [](const testsupport::TempDir&) {}, qvm_adapter::LogKeyNotOpened},
        {"no QVM.exe in the folder", [](const testsupport::TempDir& dir) { RegisterFolder(dir.path().string()); },
         qvm_adapter::LogHostPath},
        {"a relative folder", [](const testsupport::TempDir&) { RegisterFolder("bin"); }, qvm_adapter::LogHostPathNotAbsolute},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Removes the registration of the previous case; without this the cases would depend on
        // their order, and the first on whatever ran before.
        win32::RegistryKey::deleteTree(win32::Hive::LocalMachine, "SOFTWARE\\VELDQUARN");
        c.registry(host);
        testsupport::FakeClock clock;
        const auto before = clock.now();
        RecordingNotification notified;
        CQVMAdapter adapter(&notified, 2400, 300, 300, 300, clock);
        adapter.OpenPipe(1, 250);
        EXPECT_EQ(adapter.GetPipeErrorState(), CQVMAdapter::PipeErrorHostNotFound);
        EXPECT_EQ(notified.errors(), std::vector<std::string>{"text of QVM_NOT_FOUND"});
        // The error is final at once: a single retry would have moved the fake clock by 250 ms.
        EXPECT_EQ(clock.now(), before) << "no wait";
        const auto texts = logger.texts();
        EXPECT_TRUE(std::any_of(texts.begin(), texts.end(), [&](const std::string& t) { return t.starts_with(c.logged); }));
    }
}

TEST_F(QVMAdapterOpen, PipeBusyOnEveryOpenGivesState4WithoutLookingForTheHost)
{
    // A server that never takes a connection: every open finds the pipe busy.
    win32::PipeServer busy;
    ASSERT_EQ(busy.create(qvm_adapter::PipeName), win32::ERROR_SUCCESS);
    testsupport::FakeClock clock;
    CQVMAdapter adapter(&owner, 2400, 300, 300, 300, clock);
    // Two retries plus the first attempt give the three opens counted below.
    adapter.OpenPipe(2, 250);

    EXPECT_EQ(Count(logger.texts(), qvm_adapter::LogTryToOpen), 3u);
    EXPECT_EQ(adapter.GetPipeErrorState(), CQVMAdapter::PipeErrorBusy);
    EXPECT_EQ(owner.errors(), std::vector<std::string>{"text of QVM_PIPE_BUSY"});
    EXPECT_FALSE(logger.has(qvm_adapter::LogOpenKey)) << "the registry is not read for a busy pipe";
}

TEST_F(QVMAdapterOpen, PeerCloseIsReportedOnceAsABrokenPipe)
{
    FakeDriverPeer driver;
    CQVMAdapter adapter(&owner, Generous, Generous, Generous, Generous);
    Open(adapter);
    ASSERT_TRUE(adapter.IsPipeOpen());

    driver.closeClient();
    // Both notifications come from the reader thread, so the test waits for both; seeing the error
    // alone would not mean that the function change has been reported.
    ASSERT_TRUE(testsupport::waitUntil([&] { return !owner.errors().empty() && owner.functionChanges() == 1; }));
    adapter.StopListening(); // the reader has ended by itself; this returns at once
    EXPECT_EQ(owner.errors(), std::vector<std::string>{"text of QVM_BROKEN_PIPE"});
    EXPECT_EQ(owner.functionChanges(), 1);
    EXPECT_EQ(adapter.GetPipeErrorState(), CQVMAdapter::PipeErrorBroken);
    EXPECT_FALSE(adapter.IsPipeOpen());
    EXPECT_EQ(Count(logger.texts(), qvm_adapter::LogBrokenPipe), 1u);

    // Reported again on request, also long after the break.
    adapter.SignalPipeError();
    EXPECT_EQ(owner.errors().size(), 2u);
    EXPECT_EQ(owner.errors().back(), "text of QVM_BROKEN_PIPE");
    // A synchronous operation on the broken pipe sends nothing.
    factory.clear();
    EXPECT_FALSE(adapter.PerformConnect());
    EXPECT_TRUE(factory.calls().empty());
}

TEST_F(QVMAdapterOpen, ReaderDispatchesEachMessageWholeAndInOrder)
{
    FakeDriverPeer driver;
    CQVMAdapter adapter(&owner, Generous, Generous, Generous, Generous);
    Open(adapter);
    ASSERT_TRUE(adapter.IsPipeOpen());
    factory.clear();

    // Longer than the reader's 4096-byte buffer of old: still one answer, never two.
    const std::string longAnswer = "#GetPrm ok,BusPrm.Name.Val,\"" + std::string(9000, 'x') + "\"";
    // 28 characters before the run of x, 9000 in it and a closing quote make 9029 bytes, more than
    // two buffers of 4096.
    driver.send(longAnswer);
    // Two answers in one burst reach the factory in the order they came.
    driver.send("#C2InitiateCref ok,7,3");
    driver.send("#C2Initiate+ 3,1");
    // Bytes after the NUL are not part of the answer.
    driver.sendRaw(std::string("#Connect ok\0trailing", 20));
    // Without a leading '#' this message is logged as malformed. Sent last, its log entry is the
    // sign that the four messages before it have been handled, which is why the checks below need
    // no waits of their own.
    driver.send("@PrmAdded \"BusPrm.TSlot.Val\",\"300\"");

    ASSERT_TRUE(testsupport::waitUntil([&] { return logger.has("Missing leading character '#': @PrmAdded \"BusPrm.TSlot.Val\",\"300\""); }));
    EXPECT_EQ(adapter.GetStoredAnswer(CQVMAdapter::Answer::GetBusPrm), _bstr_t(longAnswer.c_str()));
    // The ok of the first answer is recorded as the leading 1; of the 3,1 in the second answer
    // only the 3 shows up in the call.
    EXPECT_EQ(factory.calls(), (std::vector<std::string>{"C2InitiateCref(1,7,3)", "C2InitiatePlus(3)"}));
    EXPECT_EQ(adapter.GetStoredAnswer(CQVMAdapter::Answer::Connect), "#Connect ok");
    EXPECT_TRUE(logger.has("--> Response from QVM:  | #Connect ok"));
}

TEST_F(QVMAdapterOpen, PeekSeesAWaitingMessageAndLeavesIt)
{
    FakeDriverPeer driver;
    CQVMAdapter adapter(&owner, Generous, Generous, Generous, Generous);
    Open(adapter);
    // The reader must be ended first, or it would take the message off the pipe before the peeks
    // could see it.
    adapter.StopListening();
    EXPECT_EQ(adapter.CheckPipeForResponse(50), 0u) << "an idle pipe";

    driver.send("#InterfaceListChanged");
    std::uint32_t left = 0;
    // The message may take time to arrive, so the peek is repeated, at most 100 times, until it
    // returns something other than 0.
    for (int i = 0; i < 100 && left == 0; ++i)
        left = adapter.CheckPipeForResponse(50);
    ASSERT_GT(left, 0u);
    // The message waits: the first peek finds it, and it is still there after.
    EXPECT_EQ(adapter.CheckPipeForResponse(50), 50u);
    EXPECT_EQ(adapter.CheckPipeForResponse(50), 50u);
    // One report per successful peek: the one that ended the loop and the two after it. Peeking
    // reports the change each time because it does not use up the message.
    EXPECT_EQ(owner.errors(), std::vector<std::string>(3, "text of QVM_INTERFACELIST_CHANGED"));
}

TEST_F(QVMAdapterOpen, StopAndCloseWithoutAPipeReturnAtOnce)
{
    CQVMAdapter adapter(&owner, 1, 1, 1, 1);
    adapter.StopListening();
    adapter.ClosePipe();
    // A reader that is stopped right after its start is still waited for.
    for (int i = 0; i < 20; ++i) {
        // Twenty rounds let the stop meet the new thread at different points of its start.
        adapter.StartListening();
        adapter.StopListening();
    }
    EXPECT_FALSE(adapter.IsPipeOpen());
    adapter.SignalPipeError();
    EXPECT_TRUE(owner.errors().empty()) << "state 0 reports nothing";
}
