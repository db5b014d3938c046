/*
 * Feeds command texts straight into a QvmCommandDispatcher, with no pipe in between, and compares
 * the replies it hands to a callback. Start builds the dispatcher and has to run before Send; Run
 * sends its rows in order to that one dispatcher, so a parameter set by one row is seen by the
 * rows after it. Tests that start without a session factory cover parsing, the parameter tree, the
 * dump files and the answers given with no head station. Tests that pass a RecordingSession look
 * at which commands get past the dispatcher's own checks and at what is written to the traffic
 * log.
 */
#include "driver/core/QvmCommandDispatcher.h"

#include "driver/common/DriverConfig.h"
#include "driver/core/DiagnosticLog.h"
#include "driver/core/WebPageOpener.h"
#include "tools/testsupport/FileSizeLimit.h"
#include "tools/testsupport/TempDir.h"

#include <optional>

#include <gtest/gtest.h>

using namespace quandrix;

namespace {

using Replies = std::vector<std::string>;

// A head-station session that records what reaches it.
struct RecordingSession : HeadStationSession {
    // The dispatcher takes the session over as a unique_ptr, so a test cannot look into it
    // afterwards. It therefore writes to vectors the test owns, which must still exist whenever a
    // command is sent.
    std::vector<std::string>* commands;
    std::vector<std::string>* traffic;
    RecordingSession(std::vector<std::string>* c, std::vector<std::string>* t) : commands(c), traffic(t) {}
    // Keeps the text as sent and gives no reply. A command that is passed on therefore shows up as
    // an entry here together with an empty result from Send.
    void OnCommand(const QvmCommandSpec&, const QVMParser&, std::string_view text) override
    {
        commands->emplace_back(text);
    }
    void LogPipeTraffic(int kind, std::string_view text) override
    {
        // Kind and text become one string, so a command InitCore is stored as "1:InitCore". In the
        // expectations below, 1 marks a command, 2 a reply and 0 a failure note.
        traffic->push_back(std::to_string(kind) + ":" + std::string(text));
    }
};

class DispatcherTest : public testing::Test {
protected:
    // Replaces the dispatcher of an earlier call, which lets a loop begin each row with a new one.
    // The callback holds this and appends to replies, so it depends on the fixture staying alive.
    void Start(const HeadStationSessionFactory& factory = {})
    {
        dispatcher = std::make_unique<QvmCommandDispatcher>(
            configPath, [this](std::string_view text) { replies.emplace_back(text); return 0; }, factory);
        // The folder is named here but not created; writing the dump has to make it.
        dispatcher->SetDumpFolder(dir / "state");
    }
    Replies Send(std::string_view command)
    {
        // Cleared first so that the result holds just what this command caused. This relies on the
        // callback running inside OnMessage; a reply that came later would be dropped by the next
        // Send.
        replies.clear();
        dispatcher->OnMessage(command);
        return replies;
    }
    // Runs (command, expected replies) rows in order on the same client.
    void Run(const std::vector<std::pair<std::string, Replies>>& script)
    {
        // A mismatch names its command and the remaining rows still run, but since rows build on
        // each other, one wrong row can make later ones fail too.
        for (const auto& [command, expected] : script)
            EXPECT_EQ(Send(command), expected) << command;
    }

    testsupport::TempDir dir;
    // The Cfg folder does not exist at first, so the dispatcher starts without a configuration
    // file.
    std::filesystem::path configPath = dir / "Cfg" / "Driver.cfg";
    Replies replies;
    // Declared last and so destroyed first, while the replies its callback writes to and the
    // temporary folder still exist.
    std::unique_ptr<QvmCommandDispatcher> dispatcher;
};

} // namespace

// Malformed input has two answers: some forms come back whole as an unknown command, others as
// Wrongformat with the command's name alone. Command names depend on case ("connect" is unknown),
// but role names do not: "vozadud" is accepted and echoed as typed.
TEST_F(DispatcherTest, AnswersVersionRoleUnknownAndMalformedCommands)
{
    Start();
    Run({
        {"GetQVMVersion", {"#GetQVMVersion ok,1,0,0,0"}},
        {"SetClientRole \"Nobody\"", {"#SetClientRole Invalid role,\"Nobody\""}},
        {"SetClientRole \"vozadud\"", {"#SetClientRole ok,\"vozadud\""}},
        {"InitCore", {"#InitCore ok"}},
        {"connect", {"#UnknownCommand: 'connect'"}},
        {"GetInterfaceList", {"#UnknownCommand: 'GetInterfaceList'"}},
        {"C2ReadReq 1,2,3,300", {"#UnknownCommand: 'C2ReadReq 1,2,3,300'"}},
        {"SetPrm BusPrm.TSlot.Val 300", {"#UnknownCommand: 'SetPrm BusPrm.TSlot.Val 300'"}},
        {"GetPrm BusPrm.TSlot.", {"#Wrongformat GetPrm"}},
        {"C2WriteReq 3,0,1,2,0xABC", {"#Wrongformat C2WriteReq"}},
        {"Show \"Advanced DIAG\"", {"#Show ok,Advanced DIAG"}},
        {"Show \"QVM config\"", {"#Show unknown form"}},
    });
    // "Show" asked the user-interface thread for the web page (nothing opens without a head station).
    EXPECT_TRUE(ServeWebPageRequest([](const std::string&, std::string&) { return 0; }));
    // The request is kept outside the dispatcher, and the first call has used it up. Taking it
    // here also keeps it from reaching a later test in the same process.
    EXPECT_FALSE(ServeWebPageRequest([](const std::string&, std::string&) { return 0; }));
}

// A found parameter is answered with the tree's own spelling, a missing one with the path as it
// was asked for. Positions count from 0: MasterAddr is [0], Baudrate [1] and TSlot [2], so
// BusPrm.[2].Val reads TSlot's 300. A path that ends at a node instead of a value, such as
// BusPrm.TSlot, counts as unknown.
TEST_F(DispatcherTest, GetPrmResolvesNamesWithoutCaseAndPositions)
{
    Start();
    Run({
        {"GetPrm BusPrm.TSlot.Val", {"#GetPrm ok,BusPrm.TSlot.Val,\"300\""}},
        {"GetPrm busprm.tslot.val", {"#GetPrm ok,BusPrm.TSlot.Val,\"300\""}},
        {"GetPrm BusPrm.[2].Val", {"#GetPrm ok,BusPrm.TSlot.Val,\"300\""}},
        {"GetPrm \"BusPrm . MinTsdr . Stat\"", {"#GetPrm ok,BusPrm.MinTsdr.Stat,\"Ok\""}},
        {"GetPrm DefBusPrm.12000000.maxretry", {"#GetPrm ok,DefBusPrm.12000000.Maxretry,\"4\""}},
        {"GetPrm BusPrm.TSlot", {"#GetPrm unknownprm,BusPrm.TSlot"}},
        {"GetPrm BusPrm.[99].Val", {"#GetPrm unknownprm,BusPrm.[99].Val"}},
        {"GetPrm BusPrm.[].Val", {"#GetPrm unknownprm,BusPrm.[].Val"}},
        {"GetPrm ScanResults.5.IdentNr", {"#GetPrm unknownprm,ScanResults.5.IdentNr"}},
    });
}

// Several rows break two rules at once to show which check answers. Baudrate.Min with 10000 is
// both write-protected and an unsupported rate, and gets accessdenied. The rate check follows the
// parameter that was found, not the text, so BusPrm.[1].Val is refused in the same way as
// BusPrm.Baudrate.Val. The limit tried for Ttr is 16777216, which is 2 to the power of 24.
TEST_F(DispatcherTest, SetPrmChecksInOrderAndStoresDecimal)
{
    Start();
    Run({
        // unknown before access, access before baud rate, baud rate before range
        {"SetPrm Nope.TSlot.Val,1", {"#SetPrm unknownprm,Nope.TSlot.Val"}},
        {"SetPrm BusPrm.TSlot,60", {"#SetPrm unknownprm,BusPrm.TSlot"}},
        {"SetPrm BusPrm.TSlot.Min,60", {"#SetPrm accessdenied,BusPrm.TSlot.Min"}},
        {"SetPrm DefBusPrm.9600.TSlot,60", {"#SetPrm accessdenied,DefBusPrm.9600.TSlot"}},
        {"SetPrm BusPrm.Baudrate.Min,10000", {"#SetPrm accessdenied,BusPrm.Baudrate.Min"}},
        {"SetPrm BusPrm.Baudrate.Val,10000", {"#SetPrm baudrate not supported,BusPrm.Baudrate.Val"}},
        {"SetPrm \"BusPrm.Baudrate.Val\",10000", {"#SetPrm baudrate not supported,BusPrm.Baudrate.Val\""}},
        {"SetPrm BusPrm.[1].Val,10000", {"#SetPrm baudrate not supported,BusPrm.[1].Val"}},
        {"SetPrm BusPrm.Baudrate.Val,45454", {"#SetPrm ok,BusPrm.Baudrate.Val,45454"}},
        {"SetPrm BusPrm.TSlot.Val,51", {"#SetPrm outofrange,BusPrm.TSlot.Val"}},
        {"SetPrm BusPrm.Ttr.Val,16777216", {"#SetPrm outofrange,BusPrm.Ttr.Val"}},
        {"SetPrm busprm.tslot.val,400", {"#SetPrm ok,BusPrm.TSlot.Val,400"}},
        {"GetPrm BusPrm.TSlot.Val", {"#GetPrm ok,BusPrm.TSlot.Val,\"400\""}},
        // A hexadecimal value is echoed as sent but kept as the decimal number the bus parameters
        // are read back as.
        {"SetPrm BusPrm.TSlot.Val , 0x190", {"#SetPrm ok,BusPrm.TSlot.Val,0x190"}},
        {"GetPrm BusPrm.TSlot.Val", {"#GetPrm ok,BusPrm.TSlot.Val,\"400\""}},
        {"SetPrm BusPrm.MaxRetry.Val,007", {"#SetPrm ok,BusPrm.MaxRetry.Val,07"}},
        {"GetPrm BusPrm.Maxretry.Val", {"#GetPrm ok,BusPrm.MaxRetry.Val,\"7\""}},
    });
}

// CheckBusPrms answers ok even when values clash; the verdicts go into the Stat texts. MinTsdr
// starts at 11 and MaxTsdr at 150. In the first round 150 exceeds TSlot 100, and TQuiet 11 is not
// below MinTsdr 11. In the second round TSlot 300 and TQuiet 0 cure both, and their texts return
// to Ok, while MinTsdr 200 now exceeds MaxTsdr 150.
TEST_F(DispatcherTest, CheckBusPrmsWritesTheStatTexts)
{
    Start();
    const std::string minStat = "GetPrm BusPrm.MinTsdr.Stat";
    const std::string maxStat = "GetPrm BusPrm.MaxTsdr.Stat";
    const std::string quietStat = "GetPrm BusPrm.TQuiet.Stat";
    Run({
        {"SetPrm BusPrm.TSlot.Val,100", {"#SetPrm ok,BusPrm.TSlot.Val,100"}},
        {"SetPrm BusPrm.TQuiet.Val,11", {"#SetPrm ok,BusPrm.TQuiet.Val,11"}},
        {"CheckBusPrms", {"#CheckBusPrms ok"}},
        {maxStat, {"#GetPrm ok,BusPrm.MaxTsdr.Stat,\"The value of Max. Tsdr must be lower than or equal to the value of Tslot\""}},
        {minStat, {"#GetPrm ok,BusPrm.MinTsdr.Stat,\"Ok\""}},
        {quietStat, {"#GetPrm ok,BusPrm.TQuiet.Stat,\"The value of Tquiet must be lower than the value of Min. Tsdr\""}},
        {"SetPrm BusPrm.TSlot.Val,300", {"#SetPrm ok,BusPrm.TSlot.Val,300"}},
        {"SetPrm BusPrm.TQuiet.Val,0", {"#SetPrm ok,BusPrm.TQuiet.Val,0"}},
        {"SetPrm BusPrm.MinTsdr.Val,200", {"#SetPrm ok,BusPrm.MinTsdr.Val,200"}},
        {"CheckBusPrms", {"#CheckBusPrms ok"}},
        {minStat, {"#GetPrm ok,BusPrm.MinTsdr.Stat,\"The value of Min. Tsdr must be lower than or equal to the value of Max. Tsdr\""}},
        {maxStat, {"#GetPrm ok,BusPrm.MaxTsdr.Stat,\"Ok\""}},
        {quietStat, {"#GetPrm ok,BusPrm.TQuiet.Stat,\"Ok\""}},
    });
    // With a node the check needs taken out of the tree, the command must still answer, and with
    // its error form.
    dispatcher->ParameterTree().FindChild("BusPrm")->DeletePath({"TQuiet"});
    EXPECT_EQ(Send("CheckBusPrms"), Replies{"#CheckBusPrms unexpectederror"});
}

TEST_F(DispatcherTest, HeadStationCommandsNeedTheClientRoleFirst)
{
    std::vector<std::string> commands;
    std::vector<std::string> traffic;
    Start([&](ClientContext&) { return std::make_unique<RecordingSession>(&commands, &traffic); });
    // The dispatcher gives this refusal itself; the empty commands list below shows that the
    // session was not asked.
    EXPECT_EQ(Send("C2ReadReq 5,0,1,10"), Replies{"#C2ReadReq Error,\"Client role not set\""});
    EXPECT_EQ(Send("Connect"), Replies{"#Connect Error,\"Client role not set\""});
    EXPECT_TRUE(commands.empty());

    Send("SetClientRole \"VozaDUD\"");
    // Drops what was logged up to here, so that the exact comparison below begins with the first
    // command passed on.
    traffic.clear();
    // No reply is expected because answering is now the session's task, and this one stays silent.
    // The session gets 0x05 as typed, while the log's annotation shows it as cref=5.
    EXPECT_TRUE(Send("C2ReadReq 0x05,0,1,10").empty());
    EXPECT_TRUE(Send("ConnectNow").empty());
    EXPECT_EQ(commands, (std::vector<std::string>{"C2ReadReq 0x05,0,1,10", "ConnectNow"}));
    // The traffic log annotates the C2 commands; replies are logged as pipe output.
    Send("C2WriteReq 3,0,1,2,0xABC");
    Send("InitCore");
    // The malformed write is logged before it is judged: its fields appear as unknown, and the
    // dispatcher's own refusal follows as pipe output. The texts are compared letter for letter,
    // so a change to the log's wording has to be made here too.
    EXPECT_EQ(traffic, (std::vector<std::string>{
                           "1:C2ReadReq 0x05,0,1,10 (cref=5, slot=0, index=1, length=10)",
                           "1:ConnectNow",
                           "1:C2WriteReq 3,0,1,2,0xABC (cref=unknown, slot=unkown, index=unknown, length=unknown)",
                           "2:#Wrongformat C2WriteReq",
                           "1:InitCore",
                           "2:#InitCore ok",
                       }));
}

TEST_F(DispatcherTest, ScanAndAddressChangeReachTheSessionOnlyWithValidArguments)
{
    std::vector<std::string> commands;
    std::vector<std::string> traffic;
    Start([&](ClientContext&) { return std::make_unique<RecordingSession>(&commands, &traffic); });
    Send("SetClientRole \"VozaDUD\"");
    // Searches the tree anew at each call, because the scan removes the node and a pointer kept
    // from before would not show that.
    const auto results = [this] { return dispatcher->ParameterTree().FindPath({"ScanResults", "5"}); };
    // Plants a result for station 5, as an earlier scan would leave it, so that its removal can be
    // seen.
    dispatcher->ParameterTree().FindOrCreatePath({"ScanResults", "5"})->SetValue("IdentNr", "2093");
    Run({
        {"ScanSlave 127,\"Basic\"", {"#ScanSlave illegal address,127"}},
        {"SetSlaveAddress 127,1,0", {"#SetSlaveAddress illegal address,127"}},
        {"SetSlaveAddress 1,127,0", {"#SetSlaveAddress illegal address,127"}},
        {"SetSlaveAddress 1,2,2", {"#SetSlaveAddress illegal lock type,2"}},
    });
    // The address check comes before the clean-up: the refused scan of 127 has left station 5's
    // results alone.
    EXPECT_NE(results(), nullptr);
    // An unknown mode is refused after the station's old results are gone.
    EXPECT_EQ(Send("ScanSlave 5,\"full\""), Replies{"#ScanSlave unknown mode,5"});
    EXPECT_EQ(results(), nullptr);
    EXPECT_TRUE(commands.empty());

    // 126 is the highest address accepted and 0 is valid as well. The mode is compared without
    // case, but the session receives it as typed.
    EXPECT_TRUE(Send("ScanSlave 126,\"tOpO\"").empty());
    EXPECT_TRUE(Send("SetSlaveAddress 0,126,1").empty());
    EXPECT_EQ(commands, (std::vector<std::string>{"ScanSlave 126,\"tOpO\"", "SetSlaveAddress 0,126,1"}));
}

// The failure answers differ in form from command to command, and AbortAutoDetectBusPrms gets no
// reply at all. Argument checks still come first: scanning 127 reports an illegal address and
// "full" an unknown mode, and just the valid "topo" scan gets as far as Slave not present.
TEST_F(DispatcherTest, WithoutHeadStationEveryCommandIsAnsweredAtOnce)
{
    Start();
    Send("SetClientRole \"VozaDUD\"");
    // Sent as a second message after the failure reply of Connect and AutoDetectBusPrms.
    const std::string invalidConfig = "#InterfaceStatusChanged \"Error\",\"Invalid config file (RemoteHost/PortNumber)\"";
    Run({
        {"Connect", {"#Connect failed", invalidConfig}},
        {"AutoDetectBusPrms", {"#AutoDetectBusPrms failed", invalidConfig}},
        {"AbortAutoDetectBusPrms", {}},
        {"Disconnect", {"#Disconnect Connection not active"}},
        {"SetSerialNr \"\"", {"#SetSerialNr ok,\"\""}},
        {"SetSerialNr \"1234\"", {"#SetSerialNr Error"}},
        {"SetSerialNr \"1234\"", {"#SetSerialNr Error"}},
        {"C2Initiate 7,3", {"#C2InitiateCref error,7"}},
        {"C2ReadReq 5,0,1,10", {"#C2ReadReq- 5,0,0,0"}},
        {"C2WriteReq 3,0,1,2,0x0A", {"#C2WriteReq- 3,0,0,0"}},
        {"C2Abort 4,0,0", {"#C2Abort- 4,0,0"}},
        {"GetLiveList", {"#GetLiveList Error"}},
        {"ScanSlave 127,\"Basic\"", {"#ScanSlave illegal address,127"}},
        {"ScanSlave 5,\"full\"", {"#ScanSlave unknown mode,5"}},
        {"ScanSlave 5,\"topo\"", {"#ScanSlave Slave not present,5"}},
        {"SetSlaveAddress 127,1,0", {"#SetSlaveAddress illegal address,127"}},
        {"SetSlaveAddress 1,200,0", {"#SetSlaveAddress illegal address,200"}},
        {"SetSlaveAddress 1,2,2", {"#SetSlaveAddress illegal lock type,2"}},
        {"SetSlaveAddress 1,2,1", {"#SetSlaveAddress error,1,2"}},
    });

    // With the head station's address in the configuration file (read again by every Connect) only the
    // TCP connection is missing.
    StorageNode config;
    config.SetValue("IpNr", "127.0.0.1");
    config.SetIntValue("PortNr", 5002);
    // Saving needs the folder, which nothing has made so far. The dispatcher is not restarted
    // after the save, so the changed answer comes from reading the file again.
    std::filesystem::create_directories(configPath.parent_path());
    ASSERT_EQ(SaveDriverConfig(config, configPath), 0);
    EXPECT_EQ(Send("Connect"), (Replies{"#Connect failed",
                                        "#InterfaceStatusChanged \"Error\",\"Unable to establish the TCP connection\""}));
}

TEST_F(DispatcherTest, DebugSavePrmsWritesTheTreeIntoTheDumpFolder)
{
    Start();
    // 400 differs from the initial 300, so finding it in the file proves that the current tree was
    // saved and not the defaults.
    Send("SetPrm BusPrm.TSlot.Val,400");
    EXPECT_EQ(Send("Debug SavePrms"), Replies{"#Debug SavePrms"});
    StorageNode loaded;
    ASSERT_EQ(loaded.LoadFromFile(dir / "state" / "QVM_Prms.snd"), 0);
    EXPECT_EQ(loaded.GetTextValue({"BusPrm", "TSlot", "Val"}), "400");
    const std::string text = testsupport::readFile(dir / "state" / "QVM_Prms.txt");
    // The text form starts with a title line and indents three spaces per level, with MasterAddr
    // as the first entry below BusPrm.
    EXPECT_NE(text.find("QVM parameters\n   BusPrm\n      MasterAddr\n"), std::string::npos) << text;
}

// The reply has no failure form: a dump file that cannot be written is named, with the system's
// reason, in the traffic log between the command and its reply and in the diagnostic log; what could
// be written is.
TEST_F(DispatcherTest, DebugSavePrmsThatCannotWriteSaysWhichFileAndWhyInTheLogs)
{
    const std::filesystem::path state = dir / "state";
    const std::string tree = (state / "QVM_Prms.snd").string();
    const std::string text = (state / "QVM_Prms.txt").string();
    // Each row blocks the dump at a different place. The two files are written independently: when
    // one's place is taken by a folder, the other is still expected, whereas a missing state
    // folder or a full disk costs both.
    const struct {
        const char* what;
        // Runs after the state path has been removed, so it builds its obstacle from nothing.
        std::function<void()> prepare;
        std::uint64_t diskRoom; // 0: no limit
        std::vector<std::string> told;
        bool treeWritten;
        bool textWritten;
    } cases[] = {
        {"the state folder cannot be made", [&] { dir.write("state", "a file in the folder's place"); }, 0,
         {"cannot create the folder " + state.string() + ": Not a directory"}, false, false},
        {"the tree file's place is a folder", [&] { std::filesystem::create_directories(tree); }, 0,
         {"cannot replace " + tree + ": Is a directory"}, false, true},
        {"the text file's place is a folder", [&] { std::filesystem::create_directories(text); }, 0,
         {"cannot replace " + text + ": Is a directory"}, true, false},
        {"a full disk", [&] { std::filesystem::create_directories(state); }, 64,
         {"cannot write " + tree + ": File too large", "cannot write " + text + ": File too large"}, false, false},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.what);
        // The row before may have left a file or a folder at this path, and either would spoil the
        // next row's set-up.
        std::filesystem::remove_all(state);
        row.prepare();
        std::string drained;
        // The diagnostic log is shared by the whole process. Emptying it keeps lines from earlier
        // rows or tests out of this row's count; a negative result means there is nothing left.
        while (DiagnosticLog().GetLine(drained) >= 0) {
        }
        std::vector<std::string> commands;
        std::vector<std::string> traffic;
        Start([&](ClientContext&) { return std::make_unique<RecordingSession>(&commands, &traffic); });
        {
            // Held in an inner block so that the limit is lifted as soon as the command has been
            // answered, before results are collected. It stays empty for rows without a limit.
            std::optional<testsupport::FileSizeLimit> full;
            if (row.diskRoom != 0)
                full.emplace(row.diskRoom);
            EXPECT_EQ(Send("Debug SavePrms"), Replies{"#Debug SavePrms"});
        }
        std::vector<std::string> expectedTraffic = {"1:Debug SavePrms"};
        std::vector<std::string> logged;
        // One failure note per expected reason, in order. The full disk has two, so its traffic is
        // the command, two notes and the reply.
        for (const std::string& told : row.told)
            expectedTraffic.push_back("0:Debug SavePrms failed: " + told);
        expectedTraffic.push_back("2:#Debug SavePrms");
        EXPECT_EQ(traffic, expectedTraffic);
        // Cuts off whatever precedes the message in a log line. If a line does not contain the
        // message, substr throws and the test fails.
        for (std::string line; DiagnosticLog().GetLine(line) >= 0;)
            logged.push_back(line.substr(line.find("Debug SavePrms")));
        // Has to stop the test on a mismatch, because the loop below uses the same index for both
        // lists.
        ASSERT_EQ(logged.size(), row.told.size());
        for (std::size_t i = 0; i < logged.size(); ++i)
            EXPECT_EQ(logged[i], "Debug SavePrms failed: " + row.told[i]);
        // What had room was written.
        EXPECT_EQ(std::filesystem::is_regular_file(tree), row.treeWritten);
        // False both for a missing file and for a folder in its place, so the rows with a blocking
        // folder expect false although the path exists.
        EXPECT_EQ(std::filesystem::is_regular_file(text), row.textWritten);
    }
}
