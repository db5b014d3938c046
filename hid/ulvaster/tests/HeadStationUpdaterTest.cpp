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

using namespace ulvaster;
using fenstrup::SimulatedHeadStation;
using Fault = SimulatedHeadStation::ReplyFault;
using Bytes = std::vector<std::uint8_t>;

namespace {

class RecordingView : public UpdaterView {
public:
    void setStatus(const std::string& text) override { statuses.push_back(text); }
    void showMessage(const std::string& text) override { messages.push_back(text); }
    std::optional<std::string> choosePackage(const std::string&) override { return chosen; }
    void setUpdateButtonEnabled(bool enabled) override { buttonEnabled = enabled; }
    void progressShow(const std::string& caption) override
    {
        phases.push_back(caption);
        progress = 0;
    }
    void progressAdvance(double step) override { progress = std::min(100.0, progress + step); }
    void progressClose() override { ++closed; }

    std::optional<std::string> chosen;
    std::vector<std::string> statuses, messages, phases;
    bool buttonEnabled = false;
    double progress = 0;
    int closed = 0;
};

Bytes slice(const Bytes& b, std::size_t from) { return Bytes(b.begin() + static_cast<std::ptrdiff_t>(from), b.end()); }

void putU32(Bytes& b, std::size_t at, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
}

// Keeps the file package's data sum right, so the checks after it are reached.
void fixDataSum(Bytes& f, std::size_t files)
{
    std::uint32_t sum = 0;
    for (std::size_t i = files + 64; i < f.size(); ++i)
        sum += f[i];
    putU32(f, files + 60, sum);
}

class UpdaterTest : public testing::Test {
protected:
    UpdaterTest()
    {
        bus->attach(station);
        content = package::PackageWriter::sample(0x8000 + 1000, 3, 11);
        file = package::PackageWriter::package(content);
    }
    std::string writePackage()
    {
        const auto path = dir.write("update.pkg", std::string(file.begin(), file.end()));
        view.chosen = path.string();
        return path.string();
    }
    std::size_t filePackageAt() const { return 6 + content.plainImage.size(); }

    testsupport::FakeClock clock;
    testsupport::TempDir dir;
    std::shared_ptr<fenstrup::SimulatedHidBus> bus = std::make_shared<fenstrup::SimulatedHidBus>(clock);
    fenstrup::BackendOverride useBus{bus};
    std::shared_ptr<SimulatedHeadStation> station = std::make_shared<SimulatedHeadStation>(1);
    package::PackageContent content;
    Bytes file;
    RecordingView view;
};

} // namespace

TEST_F(UpdaterTest, DownloadsApplicationAndFilePackageAndStartsTheHeadStation)
{
    writePackage();
    HeadStationUpdater updater(view);
    updater.btnDoUpdateCbClick(true);

    EXPECT_TRUE(updater.UpdateFinished());
    EXPECT_EQ(view.messages, std::vector<std::string>{"Head Station is restarting...\nDon't remove the power until the "
                                                      "led animation is finished!\n(this takes approx 3 minutes)"});
    // The application is the image past the boot area, led by the sum of the bytes after the sum.
    Bytes application = slice(content.plainImage, 0x8000);
    std::uint32_t sum = 0;
    for (std::size_t i = 4; i < application.size(); ++i)
        sum += application[i];
    putU32(application, 0, sum);
    EXPECT_EQ(station->programmedApplication(), application);
    EXPECT_EQ(station->flashedFilePackage(), slice(file, filePackageAt()));
    EXPECT_EQ(station->imageAddress(), 0x01C00000u);
    EXPECT_EQ(station->acknowledged(), (Bytes{0x40, 0x41, 0x43, 0x42}));
    EXPECT_TRUE(station->protocolErrors().empty());
    EXPECT_FALSE(station->inUpdateMode());

    EXPECT_EQ(view.phases, (std::vector<std::string>{"Updating application...", "Updating package..."}));
    EXPECT_EQ(view.closed, 2);
    EXPECT_NEAR(view.progress, 95.0, 0.001);
    EXPECT_TRUE(view.buttonEnabled);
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
        const std::string name = std::to_string(c.command) + "/" + std::to_string(static_cast<int>(c.fault));
        auto faulty = std::make_shared<SimulatedHeadStation>(2);
        faulty->setReplyFault(c.command, c.fault);
        bus->detach(station);
        bus->attach(faulty);
        station = faulty;
        view.messages.clear();
        const auto before = clock.now();
        HeadStationUpdater updater(view);
        updater.btnDoUpdateCbClick(true);
        EXPECT_FALSE(updater.UpdateFinished()) << name;
        EXPECT_EQ(view.messages, std::vector<std::string>{c.message}) << name;
        EXPECT_EQ(faulty->acknowledged(), c.acknowledged) << name;
        // Only a refused start keeps the head station in update mode.
        const bool started = c.command == 0x42 && c.fault != Fault::Negative;
        EXPECT_EQ(faulty->inUpdateMode(), !started) << name;
        // A silent head station costs the reply time-out, not a hang.
        if (c.fault == Fault::Silent) {
            EXPECT_EQ(clock.now() - before, std::chrono::milliseconds(30000)) << name;
        }
        // The device is closed again, so the next attempt can open it.
        if (!started) {
            EXPECT_EQ(updater.Hid().HidOpenDevice(0), 0) << name;
        }
        EXPECT_TRUE(view.buttonEnabled) << name;
    }
}

TEST_F(UpdaterTest, RefusesBadPackagesAtTheirCheck)
{
    struct Case {
        const char* name;
        std::function<void(Bytes&, std::size_t files)> damage;
        std::vector<std::string> messages;
        Bytes acknowledged;
    };
    const Case cases[] = {
        {"image one byte too long", [](Bytes& f, std::size_t) { putU32(f, 0, 0x80001); }, {"File Structure ERROR"}, {}},
        {"image without room for the sum", [](Bytes& f, std::size_t) { putU32(f, 0, 0x8003); }, {"File Structure ERROR"}, {}},
        {"image damaged", [](Bytes& f, std::size_t) { f.at(6 + 0x8100) ^= 1; }, {"File Structure ERROR"}, {}},
        {"file ends inside the image", [](Bytes& f, std::size_t files) { f.resize(files - 10); }, {"File Structure ERROR"}, {}},
        // The file package is looked at only once the application is programmed.
        {"file package header damaged", [](Bytes& f, std::size_t files) { f[files + 3] = 'X'; },
            {"Package update error (-100)"}, {0x40, 0x41}},
        {"data length past the end", [](Bytes& f, std::size_t files) { putU32(f, files + 56, 0x7FFFFFFF); },
            {"Package update error (-100)"}, {0x40, 0x41}},
        {"data sum", [](Bytes& f, std::size_t files) { f[files + 100] ^= 1; }, {"Package update error (-100)"},
            {0x40, 0x41}},
        {"entry size past the end",
            [](Bytes& f, std::size_t files) {
                putU32(f, files + 64 + 16, 0xFFFFFFF0u);
                fixDataSum(f, files);
            },
            {"Package update error (-100)"}, {0x40, 0x41}},
        {"entry magic",
            [](Bytes& f, std::size_t files) {
                f[files + 64] = 'Q';
                fixDataSum(f, files);
            },
            {"Package update error (-100)"}, {0x40, 0x41}},
        {"entry sum",
            [](Bytes& f, std::size_t files) {
                f[files + 64 + 24] ^= 1;
                fixDataSum(f, files);
            },
            {"Package update error (-100)"}, {0x40, 0x41}},
    };
    for (const auto& c : cases) {
        file = package::PackageWriter::package(content);
        c.damage(file, filePackageAt());
        writePackage();
        auto fresh = std::make_shared<SimulatedHeadStation>(3);
        bus->detach(station);
        bus->attach(fresh);
        station = fresh;
        view.messages.clear();
        HeadStationUpdater updater(view);
        updater.btnDoUpdateCbClick(true);
        EXPECT_EQ(view.messages, c.messages) << c.name;
        EXPECT_EQ(fresh->acknowledged(), c.acknowledged) << c.name;
        EXPECT_TRUE(fresh->flashedFilePackage().empty()) << c.name;
        EXPECT_EQ(view.statuses.back(), "Unable to copy package to Head Station") << c.name;
    }
}

TEST_F(UpdaterTest, NeedsExactlyOneHeadStationAndAPackage)
{
    HeadStationUpdater updater(view);
    updater.btnDoUpdateCbClick(true);
    EXPECT_EQ(view.statuses.back(), "No package selected");
    EXPECT_TRUE(view.messages.empty());

    writePackage();
    auto second = std::make_shared<SimulatedHeadStation>(2);
    bus->attach(second);
    updater.btnDoUpdateCbClick(true);
    EXPECT_EQ(view.statuses.back(), "More then 1 Head Station found");
    EXPECT_EQ(view.messages.back(),
        "More then one Head Station found, attach only 1 Head Station by USB to the PC and try again...");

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
    EXPECT_EQ(updater.LoadAndDownload((dir / "absent.pkg").string()), -100);
    EXPECT_EQ(view.messages, std::vector<std::string>{"File not found"});
}
