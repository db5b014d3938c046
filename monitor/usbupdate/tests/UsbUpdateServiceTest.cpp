// The monitor's USB update service through the real HID_* functions against simulated head stations
// in update mode: the whole record sequence, the states, the restart flag, and failing replies.
#include "monitor/usbupdate/UsbUpdateService.h"

#include "hid/fenstrup/BackendSelection.h"
#include "hid/fenstrup/HidBackend.h"
#include "hid/fenstrup/SimulatedHeadStation.h"
#include "hid/fenstrup/SimulatedHidBus.h"
#include "monitor/package/PackageWriter.h"
#include "monitor/package/ZanDrolixPackage.h"
#include "tools/testsupport/FakeClock.h"
#include "tools/testsupport/WaitUntil.h"

#include <gtest/gtest.h>

#include <chrono>
#include <algorithm>
#include <atomic>
#include <functional>
#include <mutex>
#include <sstream>
#include <thread>

namespace {

using namespace monitor;
using fenstrup::SimulatedHeadStation;
using Fault = SimulatedHeadStation::ReplyFault;
using Bytes = std::vector<std::uint8_t>;
using testsupport::waitUntil;

// The service's counting pauses take a moment of real time each; the pauses after a run (a second
// and more) a little longer, so that a test sees the state they hold.
class QuickClock final : public win32::Clock {
public:
    // Real time, since the service runs on a real thread.
    TimePoint now() const override { return std::chrono::steady_clock::now(); }
    void sleepFor(std::chrono::milliseconds duration) override
    {
        // The 100 ms count interval becomes 1 ms, while the pauses of 1000 and 3000 ms both become
        // 300 ms. The comparison includes 1000 so that the pause after a finished run counts as a
        // long one.
        std::this_thread::sleep_for(std::chrono::milliseconds(duration.count() >= 1000 ? 300 : 1));
    }
};

// Holds a valid package, a simulated bus in place of real devices, and the recorded states. Each
// test keeps its service in a local pointer, so the service thread has ended before the package,
// clock, mutex and state list it uses are destroyed.
class UsbUpdate : public testing::Test {
protected:
    UsbUpdate()
    {
        content = package::PackageWriter::sample(0x8000 + 1000, 3, 11);
        const Bytes bytes = package::PackageWriter::package(content);
        std::istringstream file(std::string(bytes.begin(), bytes.end()));
        // Starts at a value other than 0, so the check below passes only if the reader reports
        // success itself.
        int code = -1;
        pkg = std::make_unique<package::ZanDrolixPackage>(file, "update.pkg", &code, nullptr);
        // EXPECT rather than ASSERT, because a fatal assertion returns from the function and
        // cannot be used in a constructor.
        EXPECT_EQ(code, 0);
    }
    // Starts the service and records its states.
    std::unique_ptr<UsbUpdateService> Start()
    {
        auto service = std::make_unique<UsbUpdateService>(pkg.get(), false, clock);
        // The thread already runs when the observer is set, so the first count may be missing from
        // the list. Tests therefore wait on GetState, not on the recorded states. The observer
        // runs on the service thread, hence the mutex.
        service->SetStateObserver([this](int state, int error) {
            std::lock_guard lock(mutex);
            states.emplace_back(state, error);
        });
        return service;
    }
    std::vector<std::pair<int, int>> States()
    {
        // Returns a copy, so a test can walk through it while the service adds more.
        std::lock_guard lock(mutex);
        return states;
    }
    // The states of the run, from the start request on (the counting states before it dropped).
    std::vector<int> RunStates()
    {
        std::vector<int> run;
        bool started = false;
        for (const auto& [state, error] : States()) {
            // State 3 is StateConnecting, the first state of a run. From 2, 3, 4, 5, 6, 7, 0 this
            // keeps 3, 4, 5, 6, 7, 0: counting states that follow the run stay in.
            started = started || state == 3;
            if (started)
                run.push_back(state);
        }
        return run;
    }

    testsupport::FakeClock busClock;
    QuickClock clock;
    // The bus refers to busClock and the override takes the bus, so these three members must stay
    // in this order.
    std::shared_ptr<fenstrup::SimulatedHidBus> bus = std::make_shared<fenstrup::SimulatedHidBus>(busClock);
    fenstrup::BackendOverride useBus{bus};
    package::PackageContent content;
    // A pointer so that a test can put a damaged package in its place before it starts a service.
    std::unique_ptr<package::ZanDrolixPackage> pkg;
    std::mutex mutex;
    std::vector<std::pair<int, int>> states;
};

TEST_F(UsbUpdate, DownloadsTheWholeRecordSequenceAndAsksForTheRestartWarningOnce)
{
    auto station = std::make_shared<SimulatedHeadStation>(1);
    bus->attach(station);
    auto service = Start();
    // The request has to wait for the ready state, since one taken while the count is not 1 starts
    // nothing.
    ASSERT_TRUE(waitUntil([&] { return service->GetState() == 2; }));
    EXPECT_EQ(service->GetStateText(), "Head Station found and in firmware update mode");
    service->RequestStart();
    // The flag is raised after the finished state and the log are stored, so once it is seen both
    // can be checked without another wait.
    ASSERT_TRUE(waitUntil([&] { return service->TakeRestartPending(); }));
    EXPECT_FALSE(service->TakeRestartPending());

    // The station checks every record: 48-byte blocks numbered from 0 at their offsets, the end records
    // with the block counts, the sums; it acknowledges the end records, the program and the go command.
    EXPECT_TRUE(station->protocolErrors().empty()) << station->protocolErrors().front();
    // One entry for each reply the service waits for: end of the application copy, program, end of
    // the package copy, go. The image address command is absent because it gets no
    // acknowledgement.
    EXPECT_EQ(station->acknowledged(), (Bytes{0x40, 0x41, 0x43, 0x42}));
    EXPECT_EQ(station->programmedApplication(),
              Bytes(pkg->GetApplication(), pkg->GetApplication() + pkg->GetApplicationLength()));
    EXPECT_EQ(station->flashedFilePackage(),
              Bytes(pkg->GetFilePackage(), pkg->GetFilePackage() + pkg->GetFilePackageLength()));
    EXPECT_EQ(station->imageAddress(), 0x01C00000u);
    const std::vector<int> run = RunStates();
    // Without this a short list would make begin() + 5 run past its end. Only five states are
    // compared because counting may already have added another.
    ASSERT_GE(run.size(), 5u);
    EXPECT_EQ(std::vector<int>(run.begin(), run.begin() + 5), (std::vector<int>{3, 4, 5, 6, 7}));

    // The restarted station has left update mode: the count's state follows.
    ASSERT_TRUE(waitUntil([&] { return service->GetState() == 0; }));
    EXPECT_EQ(service->GetStateText(), "No Head Station found, or not in firmware update mode");
    // Still the finished run's log, although counting has gone on, because only the end of a run
    // replaces it.
    const std::vector<std::string> log = service->LastRunLog();
    ASSERT_FALSE(log.empty());
    EXPECT_NE(std::find(log.begin(), log.end(), "<UsbUpdateService::ExecuteUpdateSequenceOnce>"), log.end());
    EXPECT_EQ(log.back(), "</UsbUpdateService::ExecuteUpdateSequenceOnce>");
}

TEST_F(UsbUpdate, FailingRepliesEndTheRunWithTheirStepsError)
{
    // The command whose reply is spoilt, how it is spoilt, and the error, text and start of a log
    // line that must follow.
    struct Case {
        std::uint8_t command;
        Fault fault;
        int error;
        const char* text;
        const char* logLine;
    };
    // Error 6 covers both 0x40 and 0x41, as copying and programming are one step; 7 is the package
    // upload and 8 the go command. The numbers in the log lines are CheckResponse's: -2 for a
    // reply with another command, -1 for none received. The checksum line is given without its two
    // sums, since it is matched by its beginning.
    const Case cases[] = {
        {0x40, Fault::Negative, 6, "Error: Uploading the application failed",
         "Response failed, ReceiveFromDevice returned command: 128"},
        {0x40, Fault::BadCheckSum, 6, "Error: Uploading the application failed", "Response failed, FCS is different"},
        // A silent head station ends the step at the reply time-out instead of holding the thread.
        {0x41, Fault::Silent, 6, "Error: Uploading the application failed",
         "Response failed, ReceiveFromDevice result: -2"},
        {0x43, Fault::Negative, 7, "Error: Uploading the package failed",
         "Uploading package failed, CheckResponse of CMD_COPY_FILE_TO_FLASH result: -2"},
        {0x42, Fault::Silent, 8, "Error: Applying the update failed",
         "Restart application failed, CheckResponse of CMD_APP_GO result: -1"},
    };
    for (const Case& c : cases) {
        auto station = std::make_shared<SimulatedHeadStation>(2);
        // Set before attaching, so the service never meets the station without its fault.
        station->setReplyFault(c.command, c.fault);
        bus->attach(station);
        auto service = Start();
        ASSERT_TRUE(waitUntil([&] { return service->GetState() == 2; }));
        service->RequestStart();
        std::string text;
        int error = -1;
        // Error and text are read inside the wait, right after state 9 is seen, because after the
        // pause counting resets the error to 0. The command is cast to int in the messages as a
        // std::uint8_t would print as a character.
        ASSERT_TRUE(waitUntil([&] {
            if (service->GetState() != 9)
                return false;
            error = service->GetError();
            text = service->GetStateText();
            return true;
        })) << int(c.command);
        EXPECT_EQ(error, c.error) << int(c.command);
        EXPECT_EQ(text, c.text) << int(c.command);
        // A line matches when it begins with the expected text, so whatever follows it does not
        // matter.
        bool found = false;
        for (const std::string& line : service->LastRunLog())
            found = found || line.rfind(c.logLine, 0) == 0;
        EXPECT_TRUE(found) << c.logLine;
        EXPECT_FALSE(service->TakeRestartPending());
        // The service goes first, then its station, so the next pass begins with no old thread and
        // exactly one station attached.
        service.reset();
        bus->detach(station);
    }
}

TEST_F(UsbUpdate, CountsTheAttachedHeadStations)
{
    auto first = std::make_shared<SimulatedHeadStation>(1);
    auto second = std::make_shared<SimulatedHeadStation>(2);
    auto service = Start();
    ASSERT_TRUE(waitUntil([&] { return service->GetState() == 0; }));
    bus->attach(first);
    bus->attach(second);
    // Between the two attachments the service may briefly count one and report ready, so the test
    // waits for state 1 and does not check the steps before it.
    ASSERT_TRUE(waitUntil([&] { return service->GetState() == 1; }));
    EXPECT_EQ(service->GetStateText(), "2 Head Stations found. Please connect only one");
    // A start request with two attached starts nothing.
    service->RequestStart();
    // Many counting passes at 1 ms each, which gives the service time to take the request while
    // two stations are attached.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(service->GetState(), 1);
    EXPECT_TRUE(first->acknowledged().empty());
    bus->detach(second);
    ASSERT_TRUE(waitUntil([&] { return service->GetState() == 2; }));
    // Stopping the waiting service cancels it.
    service.reset();
    // State 8 with error 1 is the cancelled pair. The thread has ended by now, so no later state
    // can follow, and the list belongs to the fixture and outlives the service.
    EXPECT_EQ(States().back(), std::make_pair(8, 1));
}

// A device with the head station's identifiers whose reports are longer than a record.
class WideReportBackend final : public fenstrup::HidBackend {
public:
    // Answers the length question with 129 bytes for both directions, more than the report id and
    // one 64-byte record. The counter belongs to the backend, which must therefore outlive its
    // connections.
    class Connection final : public fenstrup::HidConnection {
    public:
        explicit Connection(std::atomic<int>& writes) : writes_(writes) {}
        std::optional<fenstrup::HidReportLengths> reportLengths() override { return fenstrup::HidReportLengths{129, 129, 0}; }
        std::optional<std::wstring> serialNumber() override { return L"wide"; }
        // Reports success, so a record sent by mistake would not stop the service but would show
        // in the count.
        fenstrup::TransferStatus write(std::span<const std::uint8_t>, int) override
        {
            ++writes_;
            return fenstrup::TransferStatus::Ok;
        }
        fenstrup::TransferStatus read(std::span<std::uint8_t>, std::size_t, std::size_t, int, std::size_t&) override
        {
            return fenstrup::TransferStatus::Failed;
        }
        bool setFeature(std::span<const std::uint8_t>) override { return false; }
        bool getFeature(std::span<std::uint8_t>) override { return false; }
        bool flushInput() override { return true; }

    private:
        std::atomic<int>& writes_;
    };
    std::vector<fenstrup::HidInterfaceInfo> interfaces() override
    {
        // With the head station's own identifiers the device is counted and reported as ready; its
        // report lengths are looked at only when it is opened.
        return {{"wide", SimulatedHeadStation::kVendorId, SimulatedHeadStation::kProductId}};
    }
    std::unique_ptr<fenstrup::HidConnection> open(const std::string&) override
    {
        return std::make_unique<Connection>(writes);
    }
    // Atomic because the service thread writes through the connections while the test thread
    // reads.
    std::atomic<int> writes{0};
};

TEST_F(UsbUpdate, ADeviceWhoseReportsExceedARecordIsNotOpened)
{
    auto wide = std::make_shared<WideReportBackend>();
    // Must be in place before Start, as the service sets up its library handle and begins counting
    // at once.
    fenstrup::BackendOverride useWide(wide);
    auto service = Start();
    ASSERT_TRUE(waitUntil([&] { return service->GetState() == 2; }));
    service->RequestStart();
    // The log is empty until a run ends and is stored after the error state was reported. Waiting
    // for it therefore makes sure that the pair 9 and 5, the failed opening, is already in the
    // list.
    ASSERT_TRUE(waitUntil([&] { return !service->LastRunLog().empty(); }));
    const auto seen = States();
    EXPECT_NE(std::find(seen.begin(), seen.end(), std::make_pair(9, 5)), seen.end());
    const std::vector<std::string> log = service->LastRunLog();
    EXPECT_NE(std::find(log.begin(), log.end(), "Unable to open USB connection to device"), log.end());
    // The length check comes before any transfer, so not one record may have reached the device.
    EXPECT_EQ(wide->writes, 0);
}

TEST_F(UsbUpdate, AnUnusablePackageIsReportedAtOnceAndNothingIsSent)
{
    // Offsets into the package bytes: the file package begins right behind the image, and its
    // first entry 64 bytes later.
    const std::size_t files = 6 + content.plainImage.size();
    const std::size_t entry = files + 64;
    struct Case {
        const char* name;
        std::function<void(Bytes&)> damage;
        int code; // the package reader's
    };
    // Each case must yield its own reader code, except the two that both give 6. The last two each
    // flip one bit in the entry: left alone, the file package's data check reports it as 7; once
    // that check value is recomputed, only the entry's own check is left to notice, giving 11.
    const Case cases[] = {
        {"not a package", [](Bytes& f) { f.assign({'n', 'o', 't'}); }, 2},
        {"file ends right after the image", [&](Bytes& f) { f.resize(files); }, 5},
        {"file package cut inside an entry", [&](Bytes& f) { f.resize(entry + 50); }, 6},
        {"header magic", [&](Bytes& f) { f[files + 3] = 'X'; }, 6},
        {"data check value", [&](Bytes& f) { f[entry + 30] ^= 1; }, 7},
        {"entry check value", [&](Bytes& f) {
             // The entry's data changes and the file package's data check value follows it.
             f[entry + 24] ^= 1;
             package::PackageWriter::fixDataCheck(f, files);
         }, 11},
    };
    // Attached once for all cases, so its report count adds up and must still be 0 after the last
    // one.
    auto station = std::make_shared<SimulatedHeadStation>(1);
    bus->attach(station);
    for (const auto& c : cases) {
        Bytes bytes = package::PackageWriter::package(content);
        c.damage(bytes);
        std::istringstream broken(std::string(bytes.begin(), bytes.end()));
        int code = 0;
        // Replacing the package is possible here because the service that used the previous one
        // was destroyed at the end of the pass before.
        pkg = std::make_unique<package::ZanDrolixPackage>(broken, "broken.pkg", &code, nullptr);
        ASSERT_EQ(code, c.code) << c.name;
        auto service = Start();
        // This state does not pass: the thread ends without counting, even though a station is
        // attached, so the checks below are not bound to a pause.
        ASSERT_TRUE(waitUntil([&] { return service->GetState() == 9; })) << c.name;
        service->RequestStart();
        // Always the one package error, whichever code the reader gave; the reader's own reason
        // shows up only behind the prefix of the text.
        EXPECT_EQ(service->GetError(), 2) << c.name;
        EXPECT_EQ(service->GetStateText().rfind("Error in package: ", 0), 0u) << c.name;
        service.reset();
        EXPECT_EQ(station->reportsReceived(), 0u) << c.name;
    }
}

} // namespace
