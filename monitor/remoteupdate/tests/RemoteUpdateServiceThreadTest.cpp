// The remote update thread against the simulated head station's update side over loopback TCP, with
// a stand-in for the device collector and simulated time.
#include "monitor/remoteupdate/RemoteUpdateServiceThread.h"

#include "monitor/package/PackageWriter.h"
#include "monitor/package/ZanDrolixPackage.h"
#include "monitor/remoteupdate/RemoteUpdateFormat.h"
#include "tools/headstation-sim/FirmwareUpdateSide.h"
#include "tools/headstation-sim/XwkipServer.h"
#include "tools/testsupport/FakeClock.h"
#include "tools/testsupport/WaitUntil.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <mutex>
#include <optional>
#include <sstream>
#include <thread>

using namespace std::chrono_literals;
namespace ru = monitor::remoteupdate;

namespace {

// The station sends its serial as text, so the wrong-serial case below answers with the digits
// 4712, one off in the last place.
constexpr std::uint32_t kSerial = 4711;
constexpr char kPassword[] = "s3cr3t!";
// The two versions must differ, since the tests tell the old firmware from the new one by this
// value alone. The log prints them in hexadecimal without a prefix, as 1009 and 1010.
constexpr std::uint16_t kOldVersion = 0x1009;
constexpr std::uint16_t kNewVersion = 0x1010;

// Simulated time that also gives the other threads a moment on every sleep, so waits of minutes run
// in well under a second without spinning a CPU.
class PacedClock final : public win32::Clock {
public:
    TimePoint now() const override { return fake_.now(); }
    void sleepFor(std::chrono::milliseconds duration) override
    {
        // Simulated time moves by the full duration while the caller really sleeps about 20
        // microseconds. A wait of 60 s polled in steps of 100 ms would take 600 such sleeps.
        fake_.advance(duration);
        std::this_thread::sleep_for(20us);
    }

private:
    testsupport::FakeClock fake_;
};

// The device collector as the update thread sees it: the status connection goes down when the head
// station applies an update and, when told to, comes back after a while with a new version.
class FakeDevice final : public monitor::RemoteUpdateDevice {
public:
    FakeDevice(win32::Clock& clock, monitor::UpdateAddress address) : clock_(clock), address_(std::move(address)) {}

    monitor::UpdateAddress CopyUpdateAddress() override
    {
        std::lock_guard lock(mutex_);
        return address_;
    }
    // No timer brings the connection back: the first query at or after upAt_ does it and sets the
    // cycle count and version in the same step. Because this happens only while connected_ is
    // false, later queries leave both values alone.
    bool IsConnected() override
    {
        std::lock_guard lock(mutex_);
        if (!connected_ && upAt_ && clock_.now() >= *upAt_) {
            connected_ = true;
            cycles_ = 1;
            version_ = returnVersion_;
        }
        return connected_;
    }
    std::uint32_t GetCompletedCycles() override
    {
        // Runs a due return first, so the cycle count is right even when the caller has not asked
        // for the connection. It must come before the lock: IsConnected takes the same mutex,
        // which is not recursive, and would deadlock if called under it.
        IsConnected();
        std::lock_guard lock(mutex_);
        return cycles_;
    }
    std::uint16_t GetSoftwareVersion() override
    {
        IsConnected();
        std::lock_guard lock(mutex_);
        return version_;
    }
    // Clearing the version keeps the old firmware's number from being read as the result of the
    // update. In a successful run the value goes from 0x1009 to 0 and, after the return, to
    // 0x1010.
    void SetSoftwareRevision(const char* text) override
    {
        std::lock_guard lock(mutex_);
        revisions_.push_back(text);
        version_ = 0;
    }

    // The head station restarts: down now, back after downFor (never without one).
    void Restart(std::optional<std::chrono::milliseconds> downFor, std::uint16_t version)
    {
        std::lock_guard lock(mutex_);
        connected_ = false;
        cycles_ = 0;
        returnVersion_ = version;
        // The old return time is dropped first, so a restart without downFor stays down even if an
        // earlier one had set a time. A later call can still schedule the return, which the tests
        // of the indefinite wait rely on.
        upAt_.reset();
        if (downFor)
            upAt_ = clock_.now() + *downFor;
    }
    std::vector<std::string> Revisions()
    {
        std::lock_guard lock(mutex_);
        return revisions_;
    }

private:
    win32::Clock& clock_;
    // Guards the members below it, because the update thread queries the device while a test body
    // or an apply handler calls Restart.
    std::mutex mutex_;
    monitor::UpdateAddress address_;
    bool connected_ = true;
    // The device starts as a live connection with cycles already behind it and the old version.
    // Restart puts the count back to 0, and the return sets it to 1.
    std::uint32_t cycles_ = 7;
    std::uint16_t version_ = kOldVersion;
    std::uint16_t returnVersion_ = 0;
    std::optional<win32::Clock::TimePoint> upAt_;
    std::vector<std::string> revisions_;
};

// Collects the state changes in the order they happen. The observer adds them on the update thread
// while the test reads them, so get hands out a copy made under the lock.
struct StateRecord {
    std::mutex mutex;
    std::vector<std::pair<int, int>> changes;

    void add(int state, int error)
    {
        std::lock_guard lock(mutex);
        changes.emplace_back(state, error);
    }
    std::vector<std::pair<int, int>> get()
    {
        std::lock_guard lock(mutex);
        return changes;
    }
};

// True when at least one line has text somewhere inside it, so callers can leave out the changing
// parts of a line, such as measured times.
bool contains(const std::vector<std::string>& lines, const std::string& text)
{
    return std::any_of(lines.begin(), lines.end(), [&](const std::string& line) { return line.find(text) != std::string::npos; });
}

class RemoteUpdate : public ::testing::Test {
protected:
    RemoteUpdate()
        : station(stationOptions()), update(station, {kSerial, true})
    {
        // An application of 2049 bytes (three blocks) and a few files.
        content = package::PackageWriter::sample(0x8000 + 2049, 3, 11);
        // Set before the package is written, so that the package carries the version the device is
        // later expected to report.
        content.version = kNewVersion;
        // Both temporary packages live until the end of this declaration, and the string has
        // copied the bytes by then. The length comes from the second one, so writing the same
        // content twice must give the same size.
        std::istringstream file(std::string(reinterpret_cast<const char*>(package::PackageWriter::package(content).data()),
                                             package::PackageWriter::package(content).size()));
        // Starts at -1 so that a reader which left the code untouched would fail the check for 0.
        int code = -1;
        pkg.emplace(file, "test.pkg", &code, nullptr);
        EXPECT_EQ(code, 0);
    }

    static headstation::XwkipServer::Options stationOptions()
    {
        headstation::XwkipServer::Options options;
        options.user = "admin";
        options.password = kPassword;
        return options;
    }

    // Starting here and not in the constructor lets a failure end the test, as the fatal
    // assertions need a function that returns void.
    void SetUp() override { ASSERT_TRUE(station.start()); }

    // Called from the test bodies, after SetUp has started the station, so the port is that of a
    // running server.
    monitor::UpdateAddress address(const char* password = kPassword)
    {
        return {"127.0.0.1", "admin", password, station.port(), kSerial};
    }

    std::unique_ptr<monitor::RemoteUpdateServiceThread> makeThread(FakeDevice& device)
    {
        auto thread = std::make_unique<monitor::RemoteUpdateServiceThread>(device, &*pkg, false, clock);
        // In the tests that compare states, the observer is in place before RequestStart, so the
        // list begins with the run's first change. The initial state 2 is a member default and
        // does not appear in it.
        thread->SetStateObserver([this](int state, int error) { states.add(state, error); });
        return thread;
    }

    // Waits (bounded, real time) until the thread reaches state (and error).
    static bool waitFor(monitor::RemoteUpdateServiceThread& thread, int state, int error = -1)
    {
        return testsupport::waitUntil(
            [&] { return thread.GetState() == state && (error < 0 || thread.GetError() == error); }, 20s, 1ms);
    }

    // The run's log, once the run has ended (its state is set just before the log is closed).
    static std::vector<std::string> runLog(monitor::RemoteUpdateServiceThread& thread)
    {
        std::vector<std::string> log;
        testsupport::waitUntil(
            [&] {
                log = thread.LastRunLog();
                // The closing line marks a complete log. A log from an earlier run also ends with
                // it, so after a second start a test has to wait for text that belongs to the new
                // run.
                return !log.empty() && log.back() == "</RemoteUpdateServiceThread::ExecuteUpdateSequenceOnce>";
            },
            20s, 1ms);
        return log;
    }

    // The order of these members matters: update is built on station, so station must come first.
    // Threads and devices made in a test body use clock, pkg and states, and are gone before the
    // fixture destroys these.
    PacedClock clock;
    headstation::XwkipServer station;
    headstation::FirmwareUpdateSide update;
    package::PackageContent content;
    std::optional<package::ZanDrolixPackage> pkg;
    StateRecord states;
};

TEST_F(RemoteUpdate, AFullRunDeliversThePackageIntactAndFinishesWhenTheNewVersionComesBack)
{
    // The device is declared before the thread here and in the other tests, so the thread is
    // joined before the device it refers to is destroyed.
    FakeDevice device(clock, address());
    // The restart begins when the station handles the apply request, not at a fixed time, so the
    // connection is still up during the uploads. The 5 s pass on the simulated clock.
    update.setApplyHandler([&](const headstation::AppliedUpdate&) { device.Restart(5s, kNewVersion); });
    auto thread = makeThread(device);
    EXPECT_EQ(thread->GetState(), ru::StateWaitingForStart);
    EXPECT_EQ(thread->GetStateText(), "Waiting for user to start the update");

    thread->RequestStart();
    ASSERT_TRUE(waitFor(*thread, ru::StateFinished)) << thread->GetStateText();
    EXPECT_EQ(thread->GetStateText(), "Finished successfully");

    // A successful run raises the state by one at each step, from 3 to 10, with error 0
    // throughout. Comparing the whole list also catches a step that is skipped, repeated or out of
    // order.
    const std::vector<std::pair<int, int>> expected {{3, 0}, {4, 0}, {5, 0}, {6, 0}, {7, 0}, {8, 0}, {9, 0}, {10, 0}};
    EXPECT_EQ(states.get(), expected);

    const auto applied = update.lastApply();
    ASSERT_TRUE(applied);
    EXPECT_TRUE(applied->accepted);
    // Compares what the station put together from its blocks with the package's own bytes, which
    // shows that the scrambling was undone and no block was lost or misplaced.
    EXPECT_EQ(applied->application,
              std::vector<std::uint8_t>(pkg->GetApplication(), pkg->GetApplication() + pkg->GetApplicationLength()));
    EXPECT_EQ(applied->filePackage,
              std::vector<std::uint8_t>(pkg->GetFilePackage(), pkg->GetFilePackage() + pkg->GetFilePackageLength()));

    // The application of 2049 bytes went as blocks of 1024, 1024 and 1 at 0, 1024 and 2048, each
    // request 1032 bytes long.
    std::vector<headstation::UploadBlockSeen> appBlocks;
    // The station records the blocks of both uploads in one list, so those of the application are
    // picked out by their command.
    for (const auto& block : update.blocks())
        if (block.command == headstation::kCmdUploadApplication)
            appBlocks.push_back(block);
    ASSERT_EQ(appBlocks.size(), 3u);
    const std::uint32_t offsets[] = {0, 1024, 2048};
    const std::uint32_t lengths[] = {1024, 1024, 1};
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(appBlocks[i].offset, offsets[i]);
        EXPECT_EQ(appBlocks[i].length, lengths[i]);
        // The third block carries a single byte, yet its request is as long as the other two.
        EXPECT_EQ(appBlocks[i].requestSize, 1032u);
    }
    // Exactly one call is expected. In the fake it also clears the version, so the run can finish
    // only with the number set by the return.
    EXPECT_EQ(device.Revisions(), std::vector<std::string> {"?"});

    // The log tells the story without the login payload.
    const std::vector<std::string> log = runLog(*thread);
    ASSERT_GE(log.size(), 2u);
    EXPECT_EQ(log[1], "<RemoteUpdateServiceThread::ExecuteUpdateSequenceOnce>"); // after the date line
    EXPECT_EQ(log.back(), "</RemoteUpdateServiceThread::ExecuteUpdateSequenceOnce>");
    EXPECT_TRUE(contains(log, "Reconnect wait finished after "));
    EXPECT_FALSE(contains(log, kPassword));
    // Seven characters encode to twelve, of which the last two are padding. The search leaves the
    // padding out and so finds the encoded text with or without it.
    EXPECT_FALSE(contains(log, "czNjcjN0IQ")); // Base64 of the password
}

// Each row breaks one step of the run and names the error, the state text and a log line that must
// follow. The rows follow the order of the steps: login, serial number, application, package,
// apply.
TEST_F(RemoteUpdate, FailingStepsStopWithTheirErrorAndLogLine)
{
    struct Case {
        const char* name;
        std::function<void(headstation::FirmwareUpdateSide&)> script;
        const char* password;
        int error;
        const char* text;
        const char* logLine;
        bool uploads; // blocks reached the station
    };
    const std::string longSerial(32, '9'); // fills the whole answer, no terminating zero
    const Case cases[] = {
        {"wrong password", [](auto&) {}, "wrong", ru::ErrorLogin, "Error: Unable to login, admin privileges required",
         "XWKIP flags report an error: 0001", false},
        {"other serial", [](auto& u) { u.setSerialAnswer({'4', '7', '1', '2', 0}); }, kPassword, ru::ErrorSerial,
         "Error: Head Station serial number verification failed",
         "Expected serial (4711) and received serial (4712) do not match", false},
        {"serial of 32 digits", [&](auto& u) { u.setSerialAnswer({longSerial.begin(), longSerial.end()}); }, kPassword,
         ru::ErrorSerial, "Error: Head Station serial number verification failed", "Expected serial (4711)", false},
        {"empty serial", [](auto& u) { u.setSerialAnswer({}); }, kPassword, ru::ErrorSerial,
         "Error: Head Station serial number verification failed", "Response contains zero bytes of data", false},
        {"flag error on a block", [](auto& u) { u.failNext(headstation::kCmdUploadApplication, 0x05); }, kPassword,
         ru::ErrorUploadApplication, "Error: Uploading the application failed", "XWKIP flags report an error: 0005", true},
        {"echo over scrambled bytes",
         [](auto& u) { u.setEchoFault(headstation::EchoFault::ScrambledCrc); }, kPassword, ru::ErrorUploadApplication,
         "Error: Uploading the application failed", "Verification CRC32", true},
        {"short echo", [](auto& u) { u.setEchoFault(headstation::EchoFault::Short); }, kPassword,
         ru::ErrorUploadApplication, "Error: Uploading the application failed",
         "Response data size (4) does not match the expected size (8)", true},
        {"package block refused", [](auto& u) { u.failNext(headstation::kCmdUploadPackage, 0x02); }, kPassword,
         ru::ErrorUploadPackage, "Error: Uploading the package failed", "XWKIP flags report an error: 0002", true},
        {"apply refused", [](auto& u) { u.failNext(headstation::kCmdApplyPackage, 0x04); }, kPassword, ru::ErrorApply,
         "Error: Applying the package failed", "Applying the update failed", true},
        {"no answer to the apply", [](auto& u) { u.silenceNext(headstation::kCmdApplyPackage); }, kPassword,
         ru::ErrorApply, "Error: Applying the package failed", "Timeout on receiving a packet", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Every case gets its own station instead of the fixture's, so a scripted fault, the
        // recorded blocks and the apply count cannot carry over into the next case.
        headstation::XwkipServer scriptedStation(stationOptions());
        ASSERT_TRUE(scriptedStation.start());
        headstation::FirmwareUpdateSide scripted(scriptedStation, {kSerial, true});
        c.script(scripted);
        FakeDevice device(clock, {"127.0.0.1", "admin", c.password, scriptedStation.port(), kSerial});
        auto thread = makeThread(device);
        thread->RequestStart();
        ASSERT_TRUE(waitFor(*thread, ru::StateError, c.error)) << thread->GetStateText();
        EXPECT_EQ(thread->GetStateText(), c.text);
        EXPECT_TRUE(contains(runLog(*thread), c.logLine));
        // A failed login or serial check must stop the run before the first block, while the later
        // faults can only show once blocks have arrived.
        EXPECT_EQ(!scripted.blocks().empty(), c.uploads);
        // The station counts an apply request even when it refuses it or gives no answer, so the
        // count is above 0 in just these two cases.
        EXPECT_EQ(scripted.applyCount() != 0, std::string(c.name) == "apply refused" || std::string(c.name) == "no answer to the apply");
    }
}

TEST_F(RemoteUpdate, ATimeOutOfTheRestartIsFollowedByTheIndefiniteWait)
{
    FakeDevice device(clock, address());
    // The head station goes down and stays away longer than the whole budget.
    update.setApplyHandler([&](const headstation::AppliedUpdate&) { device.Restart(std::nullopt, kNewVersion); });
    auto thread = makeThread(device);
    thread->RequestStart();
    // The error is reported while the thread keeps running: it goes on watching for the head
    // station, which is why the same thread can still finish below.
    ASSERT_TRUE(waitFor(*thread, ru::StateError, ru::ErrorTimeout)) << thread->GetStateText();
    EXPECT_EQ(thread->GetStateText(), "Timeout on remote update, please investigate this ZanDrolix");

    // Much later it comes back with the package's version.
    device.Restart(1ms, kNewVersion);
    ASSERT_TRUE(waitFor(*thread, ru::StateFinished)) << thread->GetStateText();
    const std::vector<std::string> log = runLog(*thread);
    EXPECT_TRUE(contains(log, "Timeout expired while checking reconnect"));
    EXPECT_TRUE(contains(log, "Indefinite wait finished after"));
    const auto changes = states.get();
    ASSERT_GE(changes.size(), 3u);
    // The size check above is needed before these lookups, because with fewer than three entries
    // the unsigned subtraction would wrap round.
    EXPECT_EQ(changes[changes.size() - 3], std::make_pair(9, 0));
    // The time-out shows as state 12 with error 11. The late return then replaces both, so a
    // finished run does not keep the old error.
    EXPECT_EQ(changes[changes.size() - 2], std::make_pair(12, 11));
    EXPECT_EQ(changes.back(), std::make_pair(10, 0));
}

// The first run must be in its indefinite wait before the second start, so that this request has a
// wait to end. The second run then goes through the whole upload again on the same thread.
TEST_F(RemoteUpdate, AStartRequestEndsTheIndefiniteWaitAndStartsANewRunAtOnce)
{
    FakeDevice device(clock, address());
    update.setApplyHandler([&](const headstation::AppliedUpdate&) { device.Restart(std::nullopt, kNewVersion); });
    auto thread = makeThread(device);
    thread->RequestStart();
    ASSERT_TRUE(waitFor(*thread, ru::StateError, ru::ErrorTimeout));
    // The second run finds the head station back (with the old firmware, so it is verified wrong).
    update.setApplyHandler([&](const headstation::AppliedUpdate&) { device.Restart(1s, kOldVersion); });
    // Brings the connection back before the new run. The handler replaced above takes it down
    // again at the second apply, this time for 1 s and with the old version.
    device.Restart(1ms, kOldVersion);
    thread->RequestStart();
    // StateError still stands from the first run, so only the different error code shows that the
    // second run has failed.
    ASSERT_TRUE(waitFor(*thread, ru::StateError, ru::ErrorVerification)) << thread->GetStateText();
    EXPECT_EQ(update.applyCount(), 2u);
    // The first run's log (ended by the start request) is replaced once the second run has ended.
    EXPECT_TRUE(testsupport::waitUntil(
        [&] { return contains(thread->LastRunLog(), "Package version (1010) does not match the remote version (1009)"); },
        20s, 1ms));
}

// No case here calls RequestStart, yet the error appears, so the settings are checked before the
// thread waits for the user.
TEST_F(RemoteUpdate, BadSettingsEndTheThreadBeforeAnyRun)
{
    struct Case {
        monitor::UpdateAddress address;
        int error;
        std::string text;
    };
    const Case cases[] = {
        {{"", "admin", kPassword, 1, kSerial}, ru::ErrorInvalidHost, "Error: Invalid remote host "},
        {{"127.0.0.1", "admin", kPassword, 0, kSerial}, ru::ErrorInvalidPort, "Error: Invalid remote port 0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        FakeDevice device(clock, c.address);
        auto thread = makeThread(device);
        ASSERT_TRUE(waitFor(*thread, ru::StateError, c.error));
        EXPECT_EQ(thread->GetStateText(), c.text);
        char small[8];
        // The call returns the state, not a length, even when the text is cut. A buffer of 8 bytes
        // holds 7 characters and the terminating zero, which is just the leading "Error: " of both
        // texts.
        EXPECT_EQ(thread->GetStateText(small, sizeof small), ru::StateError);
        EXPECT_EQ(std::string(small), c.text.substr(0, 7));
    }

    std::istringstream broken("not a package");
    // Starts at 0, the value for success, so the check below proves that the reader reported a
    // failure.
    int code = 0;
    package::ZanDrolixPackage badPackage(broken, "bad.pkg", &code, nullptr);
    ASSERT_NE(code, 0);
    FakeDevice device(clock, address());
    monitor::RemoteUpdateServiceThread thread(device, &badPackage, false, clock);
    ASSERT_TRUE(waitFor(thread, ru::StateError, ru::ErrorPackage));
    // A search that may start only at position 0 tests for the prefix and leaves the reader's own
    // wording after it open.
    EXPECT_EQ(thread.GetStateText().rfind("Error in package: ", 0), 0u);
}

TEST_F(RemoteUpdate, APackageWithABadFilePackageIsRefusedBeforeAnythingIsSent)
{
    // The file package begins after 6 bytes and the image, and its first entry follows a header of
    // 64 bytes. The damage below is placed relative to these two offsets.
    const std::size_t files = 6 + content.plainImage.size();
    const std::size_t entry = files + 64;
    struct Case {
        const char* name;
        std::function<void(std::vector<std::uint8_t>&)> damage;
        int code; // the package reader's
    };
    // The code tells how far the reader came: 5 when nothing follows the image, 6 for a broken
    // structure, 7 for a failed data check and 8 for a wrong file count. Cutting at entry + 50
    // leaves 50 bytes of the first entry.
    const Case cases[] = {
        {"file ends right after the image", [&](auto& f) { f.resize(files); }, 5},
        {"file package cut inside an entry", [&](auto& f) { f.resize(entry + 50); }, 6},
        {"header magic", [&](auto& f) { f[files + 3] = 'X'; }, 6},
        {"data check value", [&](auto& f) { f[entry + 30] ^= 1; }, 7},
        {"one file counted too many", [&](auto& f) { f[files + 52] = 4; }, 8},
    };
    for (const Case& c : cases) {
        // The package is written anew for each case, so the damage of one case does not add to
        // that of the next.
        std::vector<std::uint8_t> bytes = package::PackageWriter::package(content);
        c.damage(bytes);
        std::istringstream broken(std::string(bytes.begin(), bytes.end()));
        int code = 0;
        package::ZanDrolixPackage badPackage(broken, "bad.pkg", &code, nullptr);
        ASSERT_EQ(code, c.code) << c.name;
        FakeDevice device(clock, address());
        {
            monitor::RemoteUpdateServiceThread thread(device, &badPackage, false, clock);
            ASSERT_TRUE(waitFor(thread, ru::StateError, ru::ErrorPackage)) << c.name;
            // A start request after the package error must not begin a run, so the error has to
            // stay as it was.
            thread.RequestStart();
            EXPECT_EQ(thread.GetError(), ru::ErrorPackage) << c.name;
        }
        // Checked after the inner block has joined the thread, so nothing can still be on its way.
        // The address was that of the running station, and a connection attempt would have shown
        // up in its count.
        EXPECT_TRUE(station.received().empty()) << c.name;
        EXPECT_EQ(station.connectionCount(), 0u) << c.name;
        EXPECT_TRUE(update.blocks().empty()) << c.name;
    }
}

TEST_F(RemoteUpdate, DestroyingTheThreadWhileItWaitsCancelsIt)
{
    FakeDevice device(clock, address());
    update.setApplyHandler([&](const headstation::AppliedUpdate&) { device.Restart(std::nullopt, kNewVersion); });
    auto thread = makeThread(device);
    thread->RequestStart();
    ASSERT_TRUE(waitFor(*thread, ru::StateError, ru::ErrorTimeout));
    thread.reset(); // returns: the indefinite wait sees the stop request
    const auto changes = states.get();
    // The join is complete, so this is the final entry: cancelling keeps state 12 and replaces the
    // time-out's error 11 with 1.
    EXPECT_EQ(changes.back(), std::make_pair(12, 1));
}

} // namespace
