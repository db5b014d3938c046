// The whole USB update through the real HID_* functions against simulated head stations.
#include "hid/fenstrup/BackendSelection.h"
#include "hid/fenstrup/SimulatedHeadStation.h"
#include "hid/fenstrup/SimulatedHidBus.h"
#include "hid/ulvaster/HeadStationUpdater.h"
#include "monitor/package/PackageCodec.h"
#include "monitor/package/PackageWriter.h"
#include "tools/testsupport/FakeClock.h"
#include "tools/testsupport/TempDir.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>

using namespace ulvaster;
using fenstrup::SimulatedHeadStation;
using Fault = SimulatedHeadStation::ReplyFault;
using Bytes = std::vector<std::uint8_t>;

namespace {

// Stands in for the updater's window: each call is kept in a public member that the tests compare
// after the update has returned.
class RecordingView : public UpdaterView {
public:
    void setStatus(const std::string& text) override { statuses.push_back(text); }
    void showMessage(const std::string& text) override { messages.push_back(text); }
    std::optional<std::string> choosePackage(const std::string&) override { return chosen; }
    void setUpdateButtonEnabled(bool enabled) override { buttonEnabled = enabled; }
    // Starts the sum again at 0, so after an update `progress` holds what the last phase added up
    // and nothing of the phase before.
    void progressShow(const std::string& caption) override
    {
        phases.push_back(caption);
        progress = 0;
    }
    // The steps add up and stop at 100; a sum that ran past the end would show here as exactly
    // 100.
    void progressAdvance(double step) override { progress = std::min(100.0, progress + step); }
    void progressClose() override { ++closed; }

    // Empty until writePackage() fills it, which the updater takes as a choice the user cancelled.
    std::optional<std::string> chosen;
    std::vector<std::string> statuses, messages, phases;
    bool buttonEnabled = false;
    double progress = 0;
    // Counts the closings; a complete update has two, one for the application and one for the file
    // package.
    int closed = 0;
};

// Copies the tail of `b`; `from` must not lie past the end, since the iterators are not checked.
Bytes slice(const Bytes& b, std::size_t from) { return Bytes(b.begin() + static_cast<std::ptrdiff_t>(from), b.end()); }

// Writes `v` with its low byte first: 0x80001 becomes 01 00 08 00. The four bytes must already
// exist, as the index is not checked and the vector does not grow.
void putU32(Bytes& b, std::size_t at, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
}

// Gives each test one head station in update mode on a simulated bus, a valid package in memory
// and a recording view. A test changes `file` or the station first, then writes the package and
// runs an updater on the view.
class UpdaterTest : public testing::Test {
protected:
    UpdaterTest()
    {
        bus->attach(station);
        // The size reaches past the 0x8000 bytes of boot area, so that an application is left to
        // download. The 3 comes back as AmountOfFiles=3 in the closing status.
        content = package::PackageWriter::sample(0x8000 + 1000, 3, 11);
        file = package::PackageWriter::package(content);
    }
    std::string writePackage()
    {
        // Writes `file` as it is at this moment, so a test has to change the bytes before the
        // call. The name stays the same, and a later call replaces the earlier package.
        const auto path = dir.write("update.pkg", std::string(file.begin(), file.end()));
        view.chosen = path.string();
        return path.string();
    }
    // The image starts 6 bytes into the file and the file package follows it directly, so its
    // place moves with the image's length.
    std::size_t filePackageAt() const { return 6 + content.plainImage.size(); }
    // Plugs `next` in place of the head station attached now, and forgets the messages shown so far.
    void replaceStation(std::shared_ptr<SimulatedHeadStation> next)
    {
        // The old station goes before the new one comes, because the updater refuses to work with
        // two. Statuses and phases are kept; a test that needs them empty clears them itself.
        bus->detach(station);
        bus->attach(next);
        station = std::move(next);
        view.messages.clear();
    }

    // The order of these members matters: the bus is built from the clock and the override from
    // the bus, and they are destroyed in reverse, the override before the bus.
    testsupport::FakeClock clock;
    testsupport::TempDir dir;
    std::shared_ptr<fenstrup::SimulatedHidBus> bus = std::make_shared<fenstrup::SimulatedHidBus>(clock);
    fenstrup::BackendOverride useBus{bus};
    std::shared_ptr<SimulatedHeadStation> station = std::make_shared<SimulatedHeadStation>(1);
    package::PackageContent content;
    // The whole package as it will be written: image part first, then the file package. `content`
    // stays unchanged, so a fresh copy can be built from it.
    Bytes file;
    RecordingView view;
};

} // namespace

TEST_F(UpdaterTest, DownloadsApplicationAndFilePackageAndStartsTheHeadStation)
{
    writePackage();
    HeadStationUpdater updater(view);
    // With true the updater ends a successful update with the restart message; with false, as in a
    // later test, it shows none.
    updater.btnDoUpdateCbClick(true);

    EXPECT_TRUE(updater.UpdateFinished());
    EXPECT_EQ(view.messages, std::vector<std::string>{"Head Station is restarting...\nDon't remove the power until the "
                                                      "led animation is finished!\n(this takes approx 3 minutes)"});
    // The application is the image past the boot area, led by the sum of the bytes after the sum.
    Bytes application = slice(content.plainImage, 0x8000);
    // The sum starts at byte 4, since bytes 0 to 3 are where the sum itself is stored. It is kept
    // in 32 bits and written over those four bytes before the comparison.
    std::uint32_t sum = 0;
    for (std::size_t i = 4; i < application.size(); ++i)
        sum += application[i];
    putU32(application, 0, sum);
    EXPECT_EQ(station->programmedApplication(), application);
    // The file package arrives byte for byte as it stands in the file, its 64-byte header
    // included.
    EXPECT_EQ(station->flashedFilePackage(), slice(file, filePackageAt()));
    EXPECT_EQ(station->imageAddress(), 0x01C00000u);
    // The order is part of the check: 0x40 and 0x41 belong to the application, 0x43 to the file
    // package, and 0x42, which starts the head station, comes last.
    EXPECT_EQ(station->acknowledged(), (Bytes{0x40, 0x41, 0x43, 0x42}));
    EXPECT_TRUE(station->protocolErrors().empty());
    EXPECT_FALSE(station->inUpdateMode());

    EXPECT_EQ(view.phases, (std::vector<std::string>{"Updating application...", "Updating package..."}));
    EXPECT_EQ(view.closed, 2);
    // This is the second phase alone, because progressShow() resets the sum. The phase stops at
    // 95, not 100, and the tolerance takes up the rounding of the added steps.
    EXPECT_NEAR(view.progress, 95.0, 0.001);
    EXPECT_TRUE(view.buttonEnabled);
    // TotalSize counts the bytes behind the file package's 64-byte header.
    EXPECT_EQ(view.statuses.back(), "Updating package OK: MajVer=16, MinVer=9, AmountOfFiles=3, TotalSize="
            + std::to_string(file.size() - filePackageAt() - 64));
}

TEST_F(UpdaterTest, EveryFailedReplyEndsTheUpdateAtItsStep)
{
    struct Case {
        std::uint8_t command;
        Fault fault;
        std::string message;
        Bytes acknowledged;
    };
    // The three faults of one command give the same message, and `acknowledged` lists the commands
    // before it. A fault on 0x43, for example, leaves 0x40 and 0x41, and 0x42 is not reached.
    const Case cases[] = {
        {0x40, Fault::Negative, "Application update error (-300)", {}},
        {0x40, Fault::BadCheckSum, "Application update error (-300)", {}},
        {0x40, Fault::Silent, "Application update error (-300)", {}},
        {0x41, Fault::Negative, "Application update error (-500)", {0x40}},
        {0x41, Fault::BadCheckSum, "Application update error (-500)", {0x40}},
        {0x41, Fault::Silent, "Application update error (-500)", {0x40}},
        {0x43, Fault::Negative, "Package update error (-500)", {0x40, 0x41}},
        {0x43, Fault::BadCheckSum, "Package update error (-500)", {0x40, 0x41}},
        {0x43, Fault::Silent, "Package update error (-500)", {0x40, 0x41}},
        {0x42, Fault::Negative, "Start Head Station error.", {0x40, 0x41, 0x43}},
        {0x42, Fault::BadCheckSum, "Start Head Station error.", {0x40, 0x41, 0x43}},
        {0x42, Fault::Silent, "Start Head Station error.", {0x40, 0x41, 0x43}},
    };
    writePackage();
    for (const auto& c : cases) {
        // The command appears in decimal in a failure text, so 0x41 reads as "65/" followed by the
        // fault's number.
        const std::string name = std::to_string(c.command) + "/" + std::to_string(static_cast<int>(c.fault));
        auto faulty = std::make_shared<SimulatedHeadStation>(2);
        faulty->setReplyFault(c.command, c.fault);
        replaceStation(faulty);
        const auto before = clock.now();
        HeadStationUpdater updater(view);
        updater.btnDoUpdateCbClick(true);
        EXPECT_FALSE(updater.UpdateFinished()) << name;
        EXPECT_EQ(view.messages, std::vector<std::string>{c.message}) << name;
        // The faulted command is missing from this list even where the head station carried it
        // out, as with a start whose reply was silent or had a bad check sum.
        EXPECT_EQ(faulty->acknowledged(), c.acknowledged) << name;
        // Only a refused start keeps the head station in update mode.
        const bool started = c.command == 0x42 && c.fault != Fault::Negative;
        EXPECT_EQ(faulty->inUpdateMode(), !started) << name;
        // A silent head station costs the reply time-out, not a hang.
        if (c.fault == Fault::Silent) {
            // The comparison can be exact because the time-out runs on the fake clock: 30 seconds
            // pass there without the test waiting for them.
            EXPECT_EQ(clock.now() - before, std::chrono::milliseconds(30000)) << name;
        }
        // The device is closed again, so the next attempt can open it.
        if (!started) {
            // A started head station has left update mode, so opening it would prove nothing; that
            // is why those cases are left out.
            EXPECT_EQ(updater.Hid().HidOpenDevice(0), 0) << name;
        }
        EXPECT_TRUE(view.buttonEnabled) << name;
    }
}

TEST_F(UpdaterTest, RefusesABadPackageBeforeTheFirstRecord)
{
    struct Case {
        const char* name;
        // `files` is the offset of the file package and `entry` that of its first entry, 64 bytes
        // further on. The damage works on a fresh copy of the package.
        std::function<void(Bytes&, std::size_t files, std::size_t entry)> damage;
        std::string message;
        int result;                     // of LoadAndDownload
        // Empty for the image cases: their load ends before there is a file package to check.
        std::optional<int> filePackage; // of CheckFilePackage, once the image passed
    };
    const std::string packageError = "Package update error (-100)";
    const std::string structureError = "File Structure ERROR";
    // The user sees -100 for any bad file package, while LoadAndDownload returns -800 and
    // CheckFilePackage tells the cause: -100 for the header or the lengths, -200 for the data
    // check value, -301 or -302 for an entry. An image length of 0x8003 leaves 3 bytes behind the
    // boot area, one too few for the 4-byte sum.
    const Case cases[] = {
        {"image one byte too long", [](Bytes& f, auto, auto) { putU32(f, 0, 0x80001); }, structureError, -300, {}},
        {"image without room for the sum", [](Bytes& f, auto, auto) { putU32(f, 0, 0x8003); }, structureError, -300,
            {}},
        {"image damaged", [](Bytes& f, auto, auto) { f.at(6 + 0x8100) ^= 1; }, structureError, -600, {}},
        {"file ends inside the image", [](Bytes& f, std::size_t files, auto) { f.resize(files - 10); }, structureError,
            -500, {}},
        {"file package cut inside its header", [](Bytes& f, std::size_t files, auto) { f.resize(files + 40); },
            packageError, -800, -100},
        {"file ends right after the image", [](Bytes& f, std::size_t files, auto) { f.resize(files); }, packageError,
            -800, -100},
        {"file package cut inside an entry", [](Bytes& f, std::size_t files, auto) { f.resize(files + 64 + 50); },
            packageError, -800, -100},
        {"data length past the bytes read",
            [](Bytes& f, std::size_t files, auto) { putU32(f, files + 56, 0x7FFFFFFF); }, packageError, -800, -100},
        {"file count past the bytes read", [](Bytes& f, std::size_t files, auto) { putU32(f, files + 52, 4); },
            packageError, -800, -301},
        {"entry size past the bytes read",
            [](Bytes& f, std::size_t files, std::size_t entry) {
                // The size lies so near the top of 32 bits that a sum with it can wrap: adding
                // 0x20 gives 0x10, which would pass a plain comparison with the bytes read.
                putU32(f, entry + 16, 0xFFFFFFF0u);
                package::PackageWriter::fixDataCheck(f, files); // so the entry's check is reached
            },
            packageError, -800, -302},
        {"header magic", [](Bytes& f, std::size_t files, auto) { f[files + 3] = 'X'; }, packageError, -800, -100},
        {"data check value", [](Bytes& f, std::size_t files, auto) { f[files + 100] ^= 1; }, packageError, -800, -200},
        {"entry magic",
            [](Bytes& f, std::size_t files, std::size_t entry) {
                f[entry] = 'Q';
                package::PackageWriter::fixDataCheck(f, files); // so the entry's check is reached
            },
            packageError, -800, -301},
        {"entry check value",
            [](Bytes& f, std::size_t files, std::size_t entry) {
                f[entry + 24] ^= 1;
                package::PackageWriter::fixDataCheck(f, files); // so the entry's check is reached
            },
            packageError, -800, -302},
    };
    for (const auto& c : cases) {
        // Built anew for each case, so that the damage of one case does not carry over into the
        // next.
        file = package::PackageWriter::package(content);
        c.damage(file, filePackageAt(), filePackageAt() + 64);
        const std::string path = writePackage();
        auto fresh = std::make_shared<SimulatedHeadStation>(3);
        replaceStation(fresh);
        // replaceStation() clears the messages but not the phases. The statuses go on growing,
        // which is why the check below looks at the last one.
        view.phases.clear();

        HeadStationUpdater updater(view);
        updater.btnDoUpdateCbClick(true);
        EXPECT_EQ(view.messages, std::vector<std::string>{c.message}) << c.name;
        EXPECT_EQ(view.statuses.back(), "Unable to copy package to Head Station") << c.name;
        // Not a record went out, and no download phase began.
        EXPECT_EQ(fresh->reportsReceived(), 0u) << c.name;
        EXPECT_TRUE(view.phases.empty()) << c.name;
        EXPECT_TRUE(fresh->inUpdateMode()) << c.name;

        // LoadAndDownload is called directly here, without the button's own opening of the device,
        // so the test opens it first. A failure ends the whole test, since the results below would
        // mean nothing.
        ASSERT_EQ(updater.Hid().HidOpenDevice(0), 0) << c.name;
        EXPECT_EQ(updater.LoadAndDownload(path), c.result) << c.name;
        // CheckFilePackage takes no path: it judges what the load just before has read, so the two
        // calls must keep this order.
        if (c.filePackage) {
            EXPECT_EQ(updater.CheckFilePackage(), *c.filePackage) << c.name;
        }
        EXPECT_EQ(fresh->reportsReceived(), 0u) << c.name;
    }
}

TEST_F(UpdaterTest, TakesTheFilePackagesItsLooserChecksAllow)
{
    // Header length, format and version bytes are not looked at, a header without files is a whole
    // file package, and bytes after the data length go along unchecked.
    struct Case {
        const char* name;
        std::function<void(Bytes&, std::size_t files)> change;
    };
    const Case cases[] = {
        {"unchecked header bytes and trailing bytes",
            [](Bytes& f, std::size_t files) {
                f[files + 0] = 0;
                f[files + 1] = 9;
                f[files + 18] = 0;
                f[files + 19] = 0;
                // Three bytes beyond the data length; the comparison with the flashed file package
                // below expects them to arrive too.
                f.insert(f.end(), {1, 2, 3});
            }},
        {"header without files",
            [](Bytes& f, std::size_t files) {
                f.resize(files + 64);
                // The count and the length have to go to 0 along with the cut. Left as they were,
                // they would promise bytes past the end of the file, which the updater refuses.
                putU32(f, files + 52, 0);
                putU32(f, files + 56, 0);
                putU32(f, files + 60, 0);
            }},
    };
    for (const auto& c : cases) {
        file = package::PackageWriter::package(content);
        c.change(file, filePackageAt());
        writePackage();
        auto fresh = std::make_shared<SimulatedHeadStation>(4);
        replaceStation(fresh);
        HeadStationUpdater updater(view);
        // Without the closing message a successful update shows nothing, so any message recorded
        // here is an error.
        updater.btnDoUpdateCbClick(false);
        EXPECT_TRUE(updater.UpdateFinished()) << c.name;
        EXPECT_TRUE(view.messages.empty()) << c.name;
        EXPECT_EQ(fresh->acknowledged(), (Bytes{0x40, 0x41, 0x43, 0x42})) << c.name;
        EXPECT_EQ(fresh->flashedFilePackage(), slice(file, filePackageAt())) << c.name;
    }
}

TEST_F(UpdaterTest, NeedsExactlyOneHeadStationAndAPackage)
{
    // One updater serves the three attempts, so a failed attempt must leave it ready for the next.
    HeadStationUpdater updater(view);
    updater.btnDoUpdateCbClick(true);
    // A cancelled choice is no error: it changes the status but brings up no message.
    EXPECT_EQ(view.statuses.back(), "No package selected");
    EXPECT_TRUE(view.messages.empty());

    writePackage();
    auto second = std::make_shared<SimulatedHeadStation>(2);
    bus->attach(second);
    updater.btnDoUpdateCbClick(true);
    EXPECT_EQ(view.statuses.back(), "More then 1 Head Station found");
    EXPECT_EQ(view.messages.back(),
        "More then one Head Station found, attach only 1 Head Station by USB to the PC and try again...");

    // Both are unplugged, the fixture's own station included, which leaves the bus empty.
    bus->detach(station);
    bus->detach(second);
    updater.btnDoUpdateCbClick(true);
    EXPECT_EQ(view.statuses.back(), "No Head Station found");
    EXPECT_EQ(view.messages.back(), "No Head Stations found, attach the Head Station which is in\n"
                                    "the bootloader state via USB to the PC and try again...");
    EXPECT_FALSE(updater.UpdateFinished());
    EXPECT_TRUE(station->acknowledged().empty());
    EXPECT_TRUE(view.buttonEnabled);
}

TEST_F(UpdaterTest, ReportsAMissingFile)
{
    HeadStationUpdater updater(view);
    ASSERT_EQ(updater.Hid().HidOpenDevice(0), 0);
    // The message comes from LoadAndDownload itself, not from the button's handling. Its -100
    // means something else than the -100 of CheckFilePackage.
    EXPECT_EQ(updater.LoadAndDownload((dir / "absent.pkg").string()), -100);
    EXPECT_EQ(view.messages, std::vector<std::string>{"File not found"});
}
