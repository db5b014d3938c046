// The frame program as a process against the simulated head station, with the driver host and the
// driver it starts on loopback: a new project online with its five controls, a scan into child DTMs
// and the live list, the project loaded again, a bus without slaves, a damaged project refused and
// left as it was, the DTM's error and message printed for a project opened without the driver host, an
// install killed midway; and what the frame reads from the DTM's documents.
#include "platform/fdt/FdtIds.h"
#include "platform/win32/PipeDirectory.h"
#include "platform/win32/Process.h"
#include "platform/win32/Win32Error.h"
#include "tools/fdtframe/app/FrameAppTexts.h"
#include "tools/fdtframe/app/FunctionList.h"
#include "tools/headstation-sim/ProfibusMaster.h"
#include "tools/headstation-sim/XwkipServer.h"
#include "tools/testsupport/TempDir.h"
#include "tools/testsupport/WaitUntil.h"

#include "BuiltPaths.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <fstream>
#include <iterator>

namespace {

namespace fs = std::filesystem;

std::vector<std::string> Lines(const fs::path& file)
{
    std::ifstream in(file);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

std::string Bytes(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The functions menus the program showed, in order: the entries listed after each "functions" step.
std::vector<std::vector<std::string>> Menus(const std::vector<std::string>& steps)
{
    std::vector<std::vector<std::string>> menus;
    for (const std::string& step : steps) {
        if (step == "step functions: ok")
            menus.emplace_back();
        else if (!menus.empty() && step.rfind("step function ", 0) == 0)
            menus.back().push_back(step.substr(14, step.size() - 18));
    }
    return menus;
}

bool Has(const std::vector<std::string>& lines, const std::string& line)
{
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

// True when no process serves a pipe of this test's pipe folder: every server's lock file is free.
bool NoPipeServed()
{
    fs::path folder;
    if (win32::PipeDirectory::folder(folder) != win32::ERROR_SUCCESS)
        return false;
    std::error_code error;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder, error)) {
        if (entry.path().extension() != ".lock")
            continue;
        const int fd = ::open(entry.path().c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0)
            continue;
        const bool free = ::flock(fd, LOCK_EX | LOCK_NB) == 0;
        ::close(fd);
        if (!free)
            return false;
    }
    return true;
}

class FrameAppTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(station.start());
        if (!withSlave)
            return;
        headstation::SimSlave slave;
        slave.identNumber = 2093;
        slave.records[{0, 1}] = {{0x0A, 0x0B}, false};
        slave.records[{1, 2}] = {{0, 0, 0}, true};
        master.addSlave(5, slave);
    }

    // Runs the program once with the station and the project; its exit code, the steps in `steps`.
    // Without the station (online = false) the program plans the project offline. `environment`: more
    // variables of the program's; `through`: a program the frame program is started through.
    std::uint32_t Run(std::vector<std::string> extra = {}, bool online = true, std::vector<std::string> environment = {},
                      const std::vector<std::string>& through = {})
    {
        std::error_code error;
        fs::remove(log(), error);
        std::vector<std::string> arguments = {FDTFRAME_APP,
                                              "--run",
                                              "--offscreen",
                                              "--station",
                                              "127.0.0.1:" + std::to_string(station.port()),
                                              "--project",
                                              project().string(),
                                              "--install-dir",
                                              (dir.path() / "install").string(),
                                              "--log",
                                              log().string()};
        if (!online)
            arguments.erase(arguments.begin() + 3, arguments.begin() + 5);
        arguments.insert(arguments.end(), extra.begin(), extra.end());
        arguments.insert(arguments.begin(), through.begin(), through.end());
        environment.push_back("XDG_STATE_HOME=" + (dir.path() / "state").string());
        environment.push_back("XDG_DATA_HOME=" + (dir.path() / "data").string());
        win32::Process app;
        EXPECT_EQ(win32::Process::start(arguments, app, {{}, environment}), win32::ERROR_SUCCESS);
        if (app.wait(90000) != win32::WAIT_OBJECT_0) {
            app.terminate();
            app.wait(5000);
            ADD_FAILURE() << "the frame program did not end";
        }
        steps = Lines(log());
        return app.exitCode();
    }

    fs::path project() const { return dir.path() / "plant.osmarel"; }
    fs::path log() const { return dir.path() / "steps.log"; }

    // The bus of the simulated head station: one DP slave at 5, or none.
    bool withSlave = true;
    headstation::XwkipServer station;
    headstation::ProfibusMaster master{station};
    testsupport::TempDir dir;
    std::vector<std::string> steps;
};

TEST_F(FrameAppTest, ANewProjectGoesOnlineOpensTheFiveControlsAndIsSavedAndLoadedAgain)
{
    const fs::path shots = dir.path() / "shots";
    EXPECT_EQ(Run({"--screenshots", shots.string(), "--bus-parameter", "2=9600", "--scan", "--live-list", "0:126",
                   "--read", "5:0:1", "--write", "5:1:2=0C0D0E"}),
              0u)
        << ::testing::PrintToString(steps);
    for (const char* step : {"step new data set: ok", "step device type: ok", "step set communication: ok",
                             "step bus parameter 2 is 1500000: ok", "step bus parameter 2 = 9600: ok",
                             "step apply bus parameters: ok",
                             // The scan found the slave; it became a child below the DTM's channel at
                             // the address found, in its own document.
                             "step scan found slave 5 (ident number 0x082D): ok", "step scan (1 slaves): ok",
                             "step child Osmarel/1/slave-5 (PROFIBUS slave 0x082D) accepted: ok",
                             "step child Osmarel/1/slave-5 (PROFIBUS slave 0x082D) added: ok",
                             "step children addresses: ok", "step child at 5: ok",
                             "step topology (1 children: Slave 5 at 5): ok",
                             // The live-list control shows the station with the ident number the
                             // driver read.
                             "step live list station 5: IdentNr 0x082D: ok", "step live list 0..126 (1 stations): ok",
                             "step DP-V1 connect 5: ok",
                             "step DP-V1 read slot 0 index 1 = 0A0B: ok", "step DP-V1 write slot 1 index 2 = 0C0D0E: ok",
                             "step DP-V1 disconnect: ok", "step communication released by the DTM: ok",
                             "step DTM released: ok"})
        EXPECT_TRUE(Has(steps, step)) << step;
    for (const char* control : {"OsmarelArdelune", "OsmarelBremiton", "OsmarelCorvisel", "OsmarelDantrevo",
                                "OsmarelElmquiss"}) {
        EXPECT_TRUE(Has(steps, std::string("step open ") + control + ".UICtrl: ok")) << control;
        const fs::path shot = shots / (std::string(control) + ".UICtrl.png");
        EXPECT_EQ(Bytes(shot).substr(1, 3), "PNG") << shot;
    }
    // The controls came from the functions menu: the configuration offline, before the communication
    // (offered only then), the live list once online; the DTM took the operation-phase document.
    const auto at = [&](const std::string& step) { return std::find(steps.begin(), steps.end(), step); };
    EXPECT_LT(at("step open OsmarelArdelune.UICtrl: ok"), at("step set communication: ok"));
    EXPECT_LT(at("step set communication: ok"), at("step open OsmarelCorvisel.UICtrl: ok"));
    // The menus offline and online. The frame allows private dialogs, so the driver's forms and the
    // online help are offered too (the driver's pipe is open from the start).
    const std::vector<std::vector<std::string>> menus = {
        {"Bus parameters", "Driver configuration", "Extended diagnostics", "Station addresses (offline)",
         "Live list (disabled)", "Set station address (disabled)", "About", "Online help"},
        {"Bus parameters (disabled)", "Driver configuration", "Extended diagnostics",
         "Station addresses (offline) (disabled)", "Live list", "Set station address", "About (disabled)",
         "Online help"}};
    EXPECT_EQ(Menus(steps), menus);
    // The tabs are named by the functions' labels; nothing failed, so the status bar shows no failure.
    for (const char* tab : {"Bus parameters", "Station addresses (offline)", "About", "Live list", "Set station address"})
        EXPECT_TRUE(Has(steps, std::string("step tab ") + tab + ": ok")) << tab;
    EXPECT_TRUE(Has(steps, "step status bar \"Ready\": ok"));
    EXPECT_LT(at("step private dialogs allowed: ok"), at("step functions: ok"));
    EXPECT_EQ(Bytes(dir.path() / "data" / "VELDQUARN" / "DtmLogging" / "libOsmarel.log").find("GetOperationPhase"),
              std::string::npos);
    // The write reached the slave through DTM, host, driver and head station.
    const auto written = master.record(5, 1, 2);
    ASSERT_TRUE(written.has_value());
    EXPECT_EQ(written->data, (std::vector<std::uint8_t>{0x0C, 0x0D, 0x0E}));
    const std::string saved = Bytes(project());
    ASSERT_FALSE(saved.empty());
    EXPECT_FALSE(fs::exists(project().string() + ".part"));
    // The driver connected through the host, and both ended with the DTM's release.
    EXPECT_TRUE(station.waitForConnections(0, std::chrono::milliseconds(20000)));
    // The driver host and driver of the first run end a moment after the DTM let go of them; the next
    // run starts its own once they have given up their pipes (a pipe's server holds its lock file).
    EXPECT_TRUE(testsupport::waitUntil([] { return NoPipeServed(); }, std::chrono::seconds(30)));

    // Loaded again: no new data set, no device type; the DTM goes online with the stored one, whose
    // baud rate is the one applied.
    EXPECT_EQ(Run({"--bus-parameter", "2=9600"}), 0u) << ::testing::PrintToString(steps);
    EXPECT_TRUE(Has(steps, "step bus parameter 2 is 9600: ok"));
    EXPECT_TRUE(Has(steps, "step topology (1 children: Slave 5 at 5): ok")) << "the child is in the data set";
    EXPECT_TRUE(Has(steps, "step load " + project().string() + ": ok"));
    EXPECT_FALSE(Has(steps, "step new data set: ok"));
    EXPECT_FALSE(Has(steps, "step device type: ok"));
    EXPECT_TRUE(Has(steps, "step set communication: ok"));
    EXPECT_EQ(Bytes(project()), saved) << "saved again unchanged";
}

// Planned offline, commissioned later: the project saved without a driver goes online once the
// station is there.
TEST_F(FrameAppTest, AProjectPlannedOfflineGoesOnlineLater)
{
    EXPECT_EQ(Run({"--new"}, false), 0u) << ::testing::PrintToString(steps);
    EXPECT_FALSE(Has(steps, "step set communication: ok"));
    ASSERT_TRUE(fs::exists(project()));
    EXPECT_TRUE(testsupport::waitUntil([] { return NoPipeServed(); }, std::chrono::seconds(30)));

    EXPECT_EQ(Run({"--read", "5:0:1"}), 0u) << ::testing::PrintToString(steps);
    EXPECT_TRUE(Has(steps, "step load " + project().string() + ": ok"));
    EXPECT_TRUE(Has(steps, "step set communication: ok"));
    EXPECT_TRUE(Has(steps, "step DP-V1 read slot 0 index 1 = 0A0B: ok"));
}

class FrameAppWithoutSlavesTest : public FrameAppTest {
protected:
    void SetUp() override
    {
        withSlave = false;
        FrameAppTest::SetUp();
    }
};

TEST_F(FrameAppWithoutSlavesTest, AScanAndTheLiveListOfAnEmptyBusEndWithNothingFound)
{
    EXPECT_EQ(Run({"--new", "--scan", "--live-list", "0:126"}), 0u) << ::testing::PrintToString(steps);
    EXPECT_TRUE(Has(steps, "step scan (0 slaves): ok"));
    EXPECT_TRUE(Has(steps, "step live list 0..126 (0 stations): ok"));
    EXPECT_TRUE(Has(steps, "step topology (no children): ok"));
    EXPECT_FALSE(std::any_of(steps.begin(), steps.end(),
                             [](const std::string& step) { return step.rfind("step child", 0) == 0; }));
}

TEST_F(FrameAppWithoutSlavesTest, AStepThatFailsIsShownInTheWindowsStatusBar)
{
    EXPECT_EQ(Run({"--new", "--read", "5:0:1"}), 1u) << ::testing::PrintToString(steps);
    EXPECT_TRUE(std::any_of(steps.begin(), steps.end(), [](const std::string& line) {
        return line.rfind("step status bar \"Failed: DP-V1 connect 5", 0) == 0;
    })) << ::testing::PrintToString(steps);
}

// The project taken to a computer without the driver host (a registry store of its own): the DTM
// tells its user that the host is missing (an error text) and that the project's interface is not
// offered (a message); the run prints both, and the error is the status bar's text.
TEST_F(FrameAppTest, AProjectOpenedWithoutTheDriverHostPrintsTheDtmsErrorAndMessage)
{
    EXPECT_EQ(Run({"--new"}), 0u) << ::testing::PrintToString(steps);
    EXPECT_TRUE(testsupport::waitUntil([] { return NoPipeServed(); }, std::chrono::seconds(30)));

    EXPECT_EQ(Run({}, false, {"ZANDROLIX_REGISTRY_DIR=" + (dir.path() / "elsewhere").string()}), 0u)
        << ::testing::PrintToString(steps);
    const std::string error = "The driver host program is not installed or its registry entry is missing.";
    for (const std::string& step :
         {"step DTM error \"" + error + "\": ok",
          std::string("step DTM message \"DTM: The interface \"fdtframe\" stored in the project is not offered by the "
                      "driver. Please select another interface.\": ok"),
          "step status bar \"" + error + "\": ok"})
        EXPECT_TRUE(Has(steps, step)) << step << "\n" << ::testing::PrintToString(steps);
}

TEST_F(FrameAppTest, ADamagedProjectIsRefusedAndKeptAsItWas)
{
    const std::string damaged("\x10\x00\x00\x00<Tag", 8);
    std::ofstream(project(), std::ios::binary) << damaged;
    EXPECT_EQ(Run(), 1u) << ::testing::PrintToString(steps);
    ASSERT_FALSE(steps.empty());
    EXPECT_TRUE(std::any_of(steps.begin(), steps.end(), [&](const std::string& line) {
        return line.rfind("step load " + project().string() + ": failed", 0) == 0;
    }));
    EXPECT_FALSE(Has(steps, "step set communication: ok"));
    // The DTM refused its environment: it is released without waiting for a notice it cannot send.
    EXPECT_TRUE(Has(steps, "step DTM released without a release notice (it has no environment): ok"));
    EXPECT_EQ(Bytes(project()), damaged);
}

// The program killed in the middle of its install step's copy of the library (the kernel ends it when
// it writes past a file size limit, as a kill at any moment would): every older file of the
// installation its user keeps private stays whole with its mode. The next start installs each file
// whole, keeps the modes, removes what the killed copy left, and a new file gets the built one's mode.
TEST_F(FrameAppTest, AnInstallKilledMidwayLeavesTheOlderFilesWholeAndTheNextStartCompletesIt)
{
    const fs::path install = dir.path() / "install";
    const fs::path built = fs::path(ZX_OSMAREL).parent_path();
    struct Older {
        std::string name;
        fs::path from;
        unsigned mode;
    };
    const Older older[] = {{fdtframe::app::LibraryFile, ZX_OSMAREL, 0700},
                           {fdtframe::app::SettingsFile, ZX_OSMAREL_SETTINGS, 0600},
                           {"NLS/1033/libOsmarel_1033.xml", built / "NLS" / "1033" / "libOsmarel_1033.xml", 0600}};
    for (const Older& file : older)
        ::chmod(dir.write("install/" + file.name, "older " + file.name).c_str(), file.mode);
    // The shell counts "ulimit -f" in blocks of 512 bytes (dash) or 1024 (bash): far below the library.
    const std::vector<std::string> limited = {"/bin/sh", "-c", "ulimit -c 0 && ulimit -f 128 && exec \"$0\" \"$@\""};
    EXPECT_EQ(Run({"--new"}, false, {}, limited), 128u + SIGXFSZ) << ::testing::PrintToString(steps);
    for (const Older& file : older) {
        EXPECT_TRUE(Bytes(install / file.name) == "older " + file.name) << file.name << " is not whole";
        EXPECT_EQ(testsupport::fileMode(install / file.name), file.mode) << file.name;
    }
    const auto leftOfTheLibrary = [&] {
        std::vector<std::string> left;
        for (const fs::directory_entry& entry : fs::directory_iterator(install))
            if (entry.path().filename().string().rfind(std::string(fdtframe::app::LibraryFile) + ".", 0) == 0)
                left.push_back(entry.path().filename().string());
        return left;
    };
    ASSERT_EQ(leftOfTheLibrary().size(), 1u) << "the kill came in the library's copy";

    EXPECT_EQ(Run({"--new"}, false), 0u) << ::testing::PrintToString(steps);
    for (const Older& file : older) {
        EXPECT_TRUE(Bytes(install / file.name) == Bytes(file.from)) << file.name;
        EXPECT_EQ(testsupport::fileMode(install / file.name), file.mode) << file.name;
    }
    EXPECT_EQ(leftOfTheLibrary(), std::vector<std::string>{});
    const mode_t umask = ::umask(0);
    ::umask(umask);
    EXPECT_EQ(testsupport::fileMode(install / fdt::satelliteLibraryName), testsupport::fileMode(ZX_FDT_SATELLITE) & ~umask & 0777u);
}

TEST_F(FrameAppTest, AWrongCommandLineEndsWithTwo)
{
    EXPECT_EQ(Run({"--station"}), 2u);
    EXPECT_EQ(Run({"--bus-parameter", "baud=9600"}), 2u);
    EXPECT_EQ(Run({"--read", "127:0:1"}), 2u);
    EXPECT_EQ(Run({"--write", "5:0:1"}), 2u);
    EXPECT_EQ(Run({"--live-list", "5:3"}), 2u);
    EXPECT_EQ(Run({"--live-list", "0:127"}), 2u);
    EXPECT_EQ(Run({"--live-list", "5"}), 2u);
    win32::Process app;
    ASSERT_EQ(win32::Process::start({FDTFRAME_APP, "--station", "127.0.0.1:70000"}, app), win32::ERROR_SUCCESS);
    ASSERT_EQ(app.wait(10000), win32::WAIT_OBJECT_0);
    EXPECT_EQ(app.exitCode(), 2u);
}

TEST(FunctionList, NamesOfTheFunctionsInDocumentOrder)
{
    struct Case {
        std::u16string document;
        std::vector<std::string> names;
    };
    const Case cases[] = {
        {u"<FDT xmlns:fdt='x-schema:FDTDataTypesSchema.xml'><Functions>"
         u"<Function fdt:name='Configuration'><Function fdt:name='Bus parameters'/></Function>"
         u"<Function label='Live list'/><Function/></Functions></FDT>",
         {"Configuration", "Bus parameters", "Live list"}},
        {u"", {}},
        {u"<FDT><Function name='a'>", {}},
        {u"<FDT><Function name='&amp;&lt;'/></FDT>", {"&<"}},
        // The label is the text for the user; the name may be a key.
        {u"<FDT xmlns:fdt='x-schema:FDTDataTypesSchema.xml'><Function fdt:name='FUNCTION_LIVE_LIST' label='Live list'/>"
         u"</FDT>",
         {"Live list"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(fdtframe::app::FunctionNames(c.document), c.names);
}

TEST(FunctionList, EntriesOfTheMenuWithTheirIdsAndStates)
{
    using fdtframe::app::FunctionEntry;
    struct Case {
        std::u16string document;
        std::vector<FunctionEntry> entries;
    };
    const Case cases[] = {
        {u"<FDT xmlns='x-schema:DTMFunctionsSchema.xml' xmlns:fdt='x-schema:FDTDataTypesSchema.xml' "
         u"xmlns:appId='x-schema:FDTApplicationIdSchema.xml'><Functions label='all'>"
         u"<StandardFunction functionId='2'><Status enabled='0' hidden='0'/>"
         u"<appId:ApplicationId applicationId='fdtConfiguration'/></StandardFunction>"
         u"<Function functionId='5' label='Address'><Status enabled='1' hidden='0'/>"
         u"<Function functionId='9' fdt:name='Help'><Status enabled='1' hidden='1'/></Function></Function>"
         u"<Function functionId='8'/></Functions></FDT>",
         {{2, "fdtConfiguration", false, false}, {5, "Address", true, false}, {9, "Help", true, true},
          {8, "function 8", true, false}}},
        // Elements without a usable id are no entries; a broken document gives none.
        {u"<FDT><Function label='x'/><Function functionId='-1'/><Function functionId='99999999999'/></FDT>", {}},
        {u"<FDT><Function functionId='1'>", {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(fdtframe::app::FunctionEntries(c.document), c.entries);
}

TEST(FunctionList, SlavesOfAScanAnswer)
{
    using fdtframe::app::ScannedSlave;
    struct Case {
        const char* name;
        std::u16string document;
        std::vector<ScannedSlave> slaves;
    };
    const Case cases[] = {
        {"topology", u"<?xml version='1.0'?><TopologyScan xmlns='x-schema:DTMTopologyScanSchema.xml' "
                     u"xmlns:fdtprofidevice='x-schema:DTMProfibusDeviceSchema.xml' "
                     u"xmlns:fdt='x-schema:FDTDataTypesSchema.xml'>"
                     u"<fdtprofidevice:ProfibusDevice busAddress='3' fdt:deviceTypeId='2093'/>"
                     u"<fdtprofidevice:ProfibusDevice busAddress='126' fdt:deviceTypeId='65535'/></TopologyScan>",
         {{3, "082D", ""}, {126, "FFFF", ""}}},
        {"identifications",
         u"<FDT xmlns='x-schema:FDTProfibusScanIdentSchema.xml' xmlns:profibusident='x-schema:FDTProfibusIdentSchema.xml'>"
         u"<ScanIdentifications><ScanIdentification_DP><IdAddress profibusident:slaveAddress='3'/>"
         u"<IdTypeID profibusident:identNumber='082D'/><IdBusProtocol profibusident:busProtocol='protocol_DP'/>"
         u"</ScanIdentification_DP><ScanIdentification_PA><IdAddress profibusident:slaveAddress='10'/>"
         u"<IdTypeID profibusident:identNumber='809C'/><IdBusProtocol profibusident:busProtocol='protocol_PA'/>"
         u"</ScanIdentification_PA></ScanIdentifications></FDT>",
         {{3, "082D", "DP"}, {10, "809C", "PA"}}},
        {"unusable entries left out",
         u"<TopologyScan><ProfibusDevice busAddress='127' deviceTypeId='1'/>"
         u"<ProfibusDevice busAddress='4' deviceTypeId='65536'/><ProfibusDevice busAddress='-1' deviceTypeId='1'/>"
         u"<ProfibusDevice deviceTypeId='1'/><ProfibusDevice busAddress='5' deviceTypeId='0x10'/>"
         u"<ScanIdentification_DP><IdAddress slaveAddress='6'/><IdTypeID identNumber='12345'/></ScanIdentification_DP>"
         u"<ScanIdentification_DP><IdTypeID identNumber='0001'/></ScanIdentification_DP></TopologyScan>",
         {}},
        {"empty topology", u"<TopologyScan xmlns='x-schema:DTMTopologyScanSchema.xml'/>", {}},
        {"not XML", u"<TopologyScan><ProfibusDevice busAddress='3' deviceTypeId='1'>", {}},
        {"nothing", u"", {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(fdtframe::app::ScannedSlaves(c.document), c.slaves) << c.name;
}

TEST(FunctionList, ChildrenOfATopologyDocument)
{
    using fdtframe::app::TopologyChild;
    EXPECT_EQ(fdtframe::app::TopologyChildren(u"<Topology><Dev a='x/1' b='Slave 5' f='5'/><Dev a='x/2' b='&lt;T&gt;' "
                                              u"f='7'/></Topology>"),
              (std::vector<TopologyChild>{{"Slave 5", "5"}, {"<T>", "7"}}));
    EXPECT_TRUE(fdtframe::app::TopologyChildren(u"<Topology/>").empty());
    EXPECT_TRUE(fdtframe::app::TopologyChildren(u"<Topology><Dev b='x'>").empty());
}

TEST(FunctionList, TheTitleTypeAndTextOfAUserMessage)
{
    using fdtframe::app::UserMessage;
    struct Case {
        const char* name;
        std::u16string document;
        UserMessage message;
    };
    const Case cases[] = {
        {"one line", u"<?xml version='1.0'?><FDT xmlns='x-schema:FDTUserMessageSchema.xml' "
                     u"xmlns:fdt='x-schema:FDTDataTypesSchema.xml'><FDTUserMessage messageType='messageStop' "
                     u"messageButtons='buttonsOk' messageDefault='buttonOk' title='DTM'>"
                     u"<TextLine fdt:string='Page &lt;a&gt; &amp; more'/></FDTUserMessage></FDT>",
         {"DTM", "messageStop", "Page <a> & more"}},
        {"lines in order", u"<FDT><FDTUserMessage title=''><TextLine string='first'/><TextLine string='second'/>"
                           u"</FDTUserMessage></FDT>",
         {"", "", "first\nsecond"}},
        // What is no user message is shown as it came.
        {"not XML", u"<FDT><FDTUserMessage title='x'>", {"", "", "<FDT><FDTUserMessage title='x'>"}},
        {"plain text", u"The help could not be opened", {"", "", "The help could not be opened"}},
        {"nothing", u"", {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(fdtframe::app::ReadUserMessage(c.document), c.message) << c.name;
}

} // namespace
