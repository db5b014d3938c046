// The FDT scan job and the live-list job against the fake driver on the real pipe: progress, the
// result documents of both FDT versions (golden, validated against the fixture schemas), the
// live-list notifications and grid.
#include "implementation/dtm/jobs/FdtJobTexts.h"
#include "implementation/dtm/jobs/JobScan.h"
#include "implementation/dtm/jobs/JobScanLiveList.h"
#include "implementation/dtm/jobs/tests/FdtJobsTestSupport.h"
#include "implementation/dtmbaselibrary/BaseException.h"
#include "implementation/dtmbaselibrary/LanguageSupport.h"
#include "implementation/dtmbaselibrary/XMLLoader.h"
#include "platform/msxml/XdrSchemaCollection.h"

#include <atomic>
#include <fstream>
#include <map>
#include <sstream>

using namespace fdtjobstest;
using Lines = std::vector<std::string>;

namespace {

// Given as a scan's request, this brings the FDT 1.2.1 result document; the tests pass an empty
// request to get the FDT 1.2 one.
const char* const ChannelScanRequest =
    "<FDT xmlns:fdt=\"x-schema:FDTDataTypesSchema.xml\"><ScanRequest "
    "fdt:busCategory=\"036D1499-387B-11D4-86E1-00E0987270B9\" scanMode=\"allAddresses\"/></FDT>";

// Line ends at the end of the file are cut, as Scan cuts them from the answer, so a final newline
// in a fixture does not matter. A file that cannot be opened gives an empty string, which shows up
// as a failed comparison.
std::string Fixture(const std::string& name)
{
    std::ifstream in(std::string(ZX_JOBS_FIXTURES) + "/" + name);
    std::stringstream text;
    text << in.rdbuf();
    std::string content = text.str();
    while (!content.empty() && (content.back() == '\n' || content.back() == '\r'))
        content.pop_back();
    return content;
}

void UseScanSchemas()
{
    GetXMLLoader().AddSchemaDirectory(_bstr_t(ZX_DOCUMENT_SCHEMAS), true);
    GetXMLLoader().AddSchemaDirectory(_bstr_t(ZX_JOBS_FIXTURES "/schemas"), true);
}

// A document that does not validate adds a failure with the loader's message, so the log tells the
// reason and not just that the caller's check was false.
bool Validates(const std::string& document)
{
    UseScanSchemas();
    try {
        GetXMLLoader().Validate(_bstr_t("scan"), _bstr_t::fromUtf8(document), true);
        return true;
    } catch (const CBaseException& e) {
        ADD_FAILURE() << e.GetMessage().toUtf8();
        return false;
    }
}

// A driver whose bus holds the given stations: the slave scan finds them, and GetPrm answers the
// values of their scan results (a missing value is refused as the driver refuses unknown names).
class SimulatedBus {
public:
    using Values = std::map<std::string, std::string>;
    // Adding an address a second time replaces its station.
    void add(int address, Values values) { stations_[address] = std::move(values); }
    std::vector<std::string> answer(const std::string& command) const
    {
        int address = -1;
        // Only the address is read, so the modes "Topo" and "Advanced" get the same answer.
        if (std::sscanf(command.c_str(), "ScanSlave %d,", &address) == 1) {
            return {stations_.contains(address) ? "#ScanSlave ok," + std::to_string(address)
                                                : "#ScanSlave Slave not present," + std::to_string(address)};
        }
        const std::string prefix = "GetPrm ScanResults.";
        if (command.rfind(prefix, 0) != 0)
            return {};
        // For "GetPrm ScanResults.5.Tag", path is "ScanResults.5.Tag", rest is "5.Tag", stoi stops
        // at the dot and gives 5, and name is "Tag".
        const std::string path = command.substr(std::string("GetPrm ").size());
        const std::string rest = command.substr(prefix.size());
        address = std::stoi(rest);
        const std::string name = rest.substr(rest.find('.') + 1);
        const auto station = stations_.find(address);
        if (station != stations_.end()) {
            // By position ("[n]") for the live list, by name for the FDT scan.
            if (name.front() == '[') {
                // For "[1]", stoul reads "1]" up to the bracket and gives 1. Positions follow the
                // map's key order, not the order in which a test lists the values: with IdentNr
                // and Manufacturer, [0] is IdentNr and [1] is Manufacturer. The answer carries the
                // name found there instead of the position.
                const std::size_t position = std::stoul(name.substr(1));
                if (position < station->second.size()) {
                    const auto entry = std::next(station->second.begin(), static_cast<long>(position));
                    return {"#GetPrm ok,ScanResults." + std::to_string(address) + "." + entry->first + ",\"" +
                            entry->second + "\""};
                }
            } else if (const auto value = station->second.find(name); value != station->second.end()) {
                return {"#GetPrm ok," + path + ",\"" + value->second + "\""};
            }
        }
        // Reached for an absent station, an unknown name and a position past the last value. The
        // live list depends on the last case to learn that a station has no more values.
        return {"#GetPrm unknownprm," + path};
    }

private:
    std::map<int, Values> stations_;
};

class FdtScanJobsTest : public FdtJobsTest {
protected:
    void SetUp() override
    {
        FdtJobsTest::SetUp();
        // The bus is read anew for each command, so tests may fill it after SetUp. It has no lock
        // and is read on the driver's thread, so change it only while no scan is running. Commands
        // with a script of their own do not get here.
        driver.setFallback([this](const std::string& command) { return bus.answer(command); });
    }
    // Runs one scan of the range and answers the scan result the core received.
    std::string Scan(const char* request, std::uint32_t begin, std::uint32_t end)
    {
        // attach takes over the reference the new job starts with; the reset after EnqueueJob
        // drops it, leaving the handler's side to keep the job alive while it runs.
        auto job = RefPtr<CJobScan>::attach(
            new CJobScan(handler.get(), &core, adapter.get(), &handler->GetJobCollector(), 24));
        job->Initialize(_bstr_t("scan1"), _bstr_t(request), begin, end);
        EXPECT_TRUE(handler->EnqueueJob(job.get()));
        job.reset();
        EXPECT_TRUE(testsupport::waitUntil([&] { return !core.scans().empty(); }));
        // The first recorded answer is taken, so a test that scans twice must call core.clear() in
        // between or it gets the old result again.
        std::string scan = core.scans().empty() ? std::string() : core.scans().front();
        // Cuts the invoke id, "scan1|". With no answer, find gives npos, npos + 1 wraps to 0, and
        // substr(0) of the empty string is still valid.
        scan = scan.substr(scan.find('|') + 1);
        while (!scan.empty() && (scan.back() == '\n' || scan.back() == '\r'))
            scan.pop_back();
        return scan;
    }
    // Has none of the three PA values (ProfilePA, ProfileRevisionPA, ProfileSpecificTypePA), so it
    // counts as a DP station. Tag is a single blank: present, yet without content.
    static SimulatedBus::Values DpStation()
    {
        return {{"IdentNr", "2093"}, {"Tag", " "}, {"Manufacturer", "42"}, {"Device_ID", "DP-3"},
                {"Software_Revision", "1.0"}, {"Hardware_Revision", "A"}};
    }
    // Tag is longer than the 16 characters the FDT 1.2.1 document keeps, which leave "TT-501 main
    // tank". The comma in Manufacturer shows whether an answer is split inside its quotes.
    static SimulatedBus::Values PaStation()
    {
        // Visible strings as the device pads them with blanks (the driver adds its quotes).
        return {{"IdentNr", "32924"}, {"Tag", "TT-501 main tank level          "}, {"Manufacturer", "Veldquarn, Inc."},
                {"Device_ID", "PA-T1           "}, {"Software_Revision", "2.1"}, {"Hardware_Revision", "B"},
                {"Device Ser_Nr", "S-77"}, {"ProfilePA", "3"}, {"ProfileRevisionPA", "302"},
                {"ProfileSpecificTypePA", "1"}};
    }

    SimulatedBus bus;
};

} // namespace

TEST_F(FdtScanJobsTest, ARangeWithoutStationsReportsProgressAndAnswersTheEmptyDocument)
{
    EXPECT_EQ(Scan("", 0, 2), Fixture("scan_empty_fdt12.xml"));
    // Three addresses give five reports 20 apart, 100 / (3 + 2). The closing report is the one
    // with show 0, and it repeats 100 under another title.
    EXPECT_EQ(core.progress(), Lines({"Scanning Devices...|20|1", "Scanning Devices...|40|1", "Scanning Devices...|60|1",
                                      "Scanning Devices...|80|1", "Scanning Devices...|100|1", "Scan finished|100|0"}));
    EXPECT_EQ(driver.commands(), Lines({"ScanSlave 0,\"Topo\"", "ScanSlave 1,\"Topo\"", "ScanSlave 2,\"Topo\""}));
}

TEST_F(FdtScanJobsTest, AnEmptyRangeReportsItsProgressOnceAt100)
{
    // A begin above the end means an empty range: nothing is sent to the driver, yet the caller
    // still gets its closing report and a document.
    EXPECT_EQ(Scan("", 5, 4), Fixture("scan_empty_fdt12.xml"));
    EXPECT_EQ(core.progress(), Lines({"Scanning Devices...|100|1", "Scan finished|100|0"}));
    EXPECT_TRUE(driver.commands().empty());
}

TEST_F(FdtScanJobsTest, StationsFoundAreListedInTheDocumentOfEachFdtVersion)
{
    // Address 4 stays empty, so the scan also has to pass over a gap between two stations.
    bus.add(3, DpStation());
    bus.add(5, PaStation());
    const std::string fdt12 = Scan("", 3, 5);
    EXPECT_EQ(fdt12, Fixture("scan_fdt12.xml"));
    EXPECT_TRUE(Validates(fdt12));

    core.clear();
    // The channel scan of FDT 1.2.1: a DP and a PA station, the tag cut to 16 characters and a
    // manufacturer with a comma kept whole.
    const std::string fdt121 = Scan(ChannelScanRequest, 3, 5);
    EXPECT_EQ(fdt121, Fixture("scan_fdt121.xml"));
    EXPECT_TRUE(Validates(fdt121));
}

TEST_F(FdtScanJobsTest, TheChannelScanTellsDpFromPaStationsAsTheDriverAnswersThem)
{
    // What the driver holds after its slave scan in mode "Topo": every value it announces starts as
    // a one-blank placeholder and keeps it unless read from the device; "Device Ser_Nr" is not among
    // its names. A DP slave has no PA directory, so nothing is read beyond its ident number.
    SimulatedBus::Values dp{{"IdentNr", "2069"}};
    for (const char* name : {"ProfilePA", "ProfileRevisionPA", "Manufacturer", "Device_ID", "Software_Revision",
                             "Hardware_Revision", "Tag", "ProfileSpecificTypePA"})
        dp[name] = " ";
    SimulatedBus::Values pa = dp;
    pa["IdentNr"] = "32924";
    pa["ProfilePA"] = "16386";
    pa["ProfileRevisionPA"] = "770";
    pa["Manufacturer"] = "26";
    pa["Device_ID"] = "PA pressure     ";
    pa["ProfileSpecificTypePA"] = "1";
    // A PA device whose profile revision could not be read lacks one of the three PA values.
    SimulatedBus::Values partial = pa;
    // The blank has to count as missing. Station 9 is therefore expected as a DP station although
    // its two other PA values are there.
    partial["ProfileRevisionPA"] = " ";
    bus.add(3, dp);
    bus.add(8, pa);
    bus.add(9, partial);

    const std::string result = Scan(ChannelScanRequest, 3, 9);
    EXPECT_TRUE(Validates(result));
    EXPECT_NE(result.find("<ScanIdentification_DP><IdAddress profibusident:slaveAddress=\"3\"/>"
                          "<IdTypeID profibusident:identNumber=\"0815\"/>"
                          "<IdBusProtocol profibusident:busProtocol=\"protocol_DP\"/></ScanIdentification_DP>"),
              std::string::npos)
        << result;
    EXPECT_NE(result.find("<ScanIdentification_PA><IdAddress profibusident:slaveAddress=\"8\"/>"
                          "<IdTypeID profibusident:identNumber=\"809C\"/>"
                          "<IdBusProtocol profibusident:busProtocol=\"protocol_PA\"/>"),
              std::string::npos)
        << result;
    // Unlike the ident number, the profile revision appears in decimal, just as the driver gave
    // it.
    EXPECT_NE(result.find("<ProfileRevisionPA profibusident:profileRevisionPA=\"770\"/>"), std::string::npos) << result;
    EXPECT_NE(result.find("<ScanIdentification_DP><IdAddress profibusident:slaveAddress=\"9\"/>"), std::string::npos)
        << result;
}

TEST_F(FdtScanJobsTest, AResultWhoseSchemasAreMissingIsTheEmptyDocumentAndAnErrorInTheLog)
{
    // A schema folder without the scan result schemas: the result of a scan that found a station
    // does not load, so the answer cannot list it; that is no silent empty answer.
    bus.add(3, DpStation());
    const auto kept = GetXMLLoader().GetSchemaCache();
    GetXMLLoader().SetSchemaCache(std::make_shared<msxml::XdrSchemaCollection>());
    const std::string result = Scan("", 3, 3);
    // The loader is shared beyond this test, so its schemas are put back before the checks;
    // without that, later tests would find an empty collection.
    GetXMLLoader().SetSchemaCache(kept);
    EXPECT_EQ(result, FdtJobTexts::EmptyTopologyScan) << "the empty document as it was made, unchanged";
    const std::vector<std::string> texts = logger.texts();
    // Compares only the start of the entry, since more detail may follow the fixed sentence.
    EXPECT_TRUE(std::any_of(texts.begin(), texts.end(), [](const std::string& text) {
        return text.rfind("The scan result does not load (are its schemas installed?); the stations found are left out.",
                          0) == 0;
    })) << ::testing::PrintToString(texts);
}

TEST_F(FdtScanJobsTest, ScansThatCannotGoOnEndWithTheEmptyDocument)
{
    struct Row {
        const char* name;
        SimulatedBus::Values station3;
        const char* lastProgress;
        std::size_t ticks;
        bool listed;
    };
    SimulatedBus::Values noTag = DpStation();
    noTag.erase("Tag");
    SimulatedBus::Values noIdent = DpStation();
    noIdent.erase("IdentNr");
    SimulatedBus::Values hugeIdent = DpStation();
    hugeIdent["IdentNr"] = "70000";
    // Station 2 is complete in each row, so a failed scan also shows that stations found before
    // the failure are left out. A missing tag fails the whole scan, while a missing ident number
    // only drops its station. 70000 does not fit the 16 bits of an ident number, whose highest
    // value is 65535.
    const std::vector<Row> rows = {
        {"tag refused", noTag, "Scanning failed!|100|0", 0, false},
        {"ident number refused: the station is dropped", noIdent, "Scan finished|100|0", 0, false},
        {"ident number above 65535", hugeIdent, "Scanning failed!|100|0", 0, false},
        {"slave scan without answer", {}, "Scanning failed!|100|0", 25, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        core.clear();
        bus = SimulatedBus();
        bus.add(2, DpStation());
        // An empty row stands for silence: the command is scripted with no answer. Merely leaving
        // station 3 off the bus would bring "Slave not present", which is a proper answer.
        if (!row.station3.empty())
            bus.add(3, row.station3);
        else
            driver.setScript("ScanSlave 3,\"Topo\"", {});
        auto job = RefPtr<CJobScan>::attach(
            new CJobScan(handler.get(), &core, adapter.get(), &handler->GetJobCollector(), 24));
        job->Initialize(_bstr_t("scan"), _bstr_t(), 2, 3);
        ASSERT_TRUE(handler->EnqueueJob(job.get()));
        job.reset();
        if (row.ticks != 0) {
            // The ticks may start only once the command has reached the driver and the job that
            // sent it is through, or some would pass before the step waits for its answer.
            ASSERT_TRUE(testsupport::waitUntil([&] {
                const Lines commands = driver.commands();
                return !commands.empty() && commands.back() == "ScanSlave 3,\"Topo\"";
            }));
            Drain();
            // The job was made with 24 as its last argument: 24 ticks must leave it waiting, and
            // the next one ends it.
            Tick(static_cast<int>(row.ticks) - 1);
            EXPECT_TRUE(core.scans().empty()) << "not before the 25th tick";
            Tick(1);
        }
        ASSERT_TRUE(testsupport::waitUntil([&] { return !core.scans().empty(); }));
        EXPECT_EQ(core.progress().back(), row.lastProgress);
        const std::string result = core.scans().front();
        EXPECT_EQ(result.find("busAddress=\"3\"") != std::string::npos, row.listed) << result;
        // A finished scan may list station 2, so only the failed rows must be free of devices.
        if (std::string(row.lastProgress) != "Scan finished|100|0") {
            EXPECT_EQ(result.find("<fdtprofidevice:ProfibusDevice"), std::string::npos) << result;
        }
        // Takes back the silence a row may have scripted for station 3. The command list is
        // emptied too, because the wait for the last command must not see those of an earlier row.
        driver.setScript("ScanSlave 3,\"Topo\"", {"#ScanSlave ok,3"});
        driver.clearCommands();
    }
    // The range is checked in Initialize, which throws for an end address of 128 before anything
    // is queued.
    EXPECT_THROW(CJobScan(handler.get(), &core, adapter.get(), &handler->GetJobCollector(), 24)
                     .Initialize(_bstr_t("scan"), _bstr_t(), 0, 128),
                 CBaseException);
}

TEST_F(FdtScanJobsTest, TheFinalProgressReachesTheFrameNoLaterThanTheResult)
{
    // The core holds each hidden report until an answer arrives (or half a second passes): an
    // answer the job sends before its last report arrives ahead of it.
    struct Row {
        const char* name;
        std::uint32_t begin, end;
        bool refuseTag;
        const char* lastProgress;
    };
    const std::vector<Row> rows = {
        {"an empty range", 5, 4, false, "Scan finished|100|0"},
        {"a station found", 3, 3, false, "Scan finished|100|0"},
        {"a station whose tag is refused", 3, 3, true, "Scanning failed!|100|0"},
    };
    // An answer sent only after the report has returned cannot shorten the hold, so a row in the
    // right order takes the full half second.
    core.holdHiddenProgress(true);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        core.clear();
        bus = SimulatedBus();
        SimulatedBus::Values station = DpStation();
        if (row.refuseTag)
            station.erase("Tag");
        bus.add(3, station);
        Scan("", row.begin, row.end);
        // Only the order counts here, so Scan's result is ignored. An answer sent too early would
        // have a "Scanning Devices..." line beside it, or an empty string.
        EXPECT_EQ(core.progressAtScans(), Lines({row.lastProgress}));
    }
}

namespace {

const char* const Corvisel = "OsmarelCorvisel.UICtrl ";

// Builds a line as RecordingUiManager records it; the blank before the id comes from the constant.
// With an empty text the result ends in the bar and serves as a prefix to find notifications of
// that id whatever their text.
std::string Note(const char* id, const std::string& text)
{
    return std::string(Corvisel) + id + "|" + text;
}

} // namespace

TEST_F(FdtScanJobsTest, AnEmptyLiveListRangeSendsItsNotificationsAndFreesTheScanId)
{
    ASSERT_TRUE(handler->StartLiveListScan(&ui, 5, 4));
    ASSERT_TRUE(testsupport::waitUntil([&] { return ui.notifications().size() >= 5; }));
    // With no addresses the only progress is 50, or 100 / (0 + 2). The final grid comes after the
    // closing status here, whereas a range with stations sends it before, so waiting for the
    // closing status would be too early; the test waits for five notifications.
    EXPECT_EQ(ui.notifications(), Lines({Note("1", "<DTMStatusChanged isCommunicating='1'/>"), Note("FF0000F7", "50"),
                                         Note("FF0000B1", "0"), Note("1", "<DTMStatusChanged isCommunicating='0'/>"),
                                         Note("FF0000F5", "<GridLayout />")}));
    // The id can be freed after the last notification, so it is polled. Once it is empty, the
    // refusal below can only be due to the range and not to a scan still active.
    EXPECT_TRUE(testsupport::waitUntil([&] { return handler->GetLiveListScanId().length() == 0; }));
    EXPECT_FALSE(handler->StartLiveListScan(&ui, 0, 130)) << "a range past the station addresses";
}

TEST_F(FdtScanJobsTest, TheLiveListGridShowsTheValuesOfEachStationFound)
{
    CLanguageSupport& texts = GetLanguageSupport();
    texts.SetText(_bstr_t("SLAVE_LIST_ADDRESS_LABEL"), _bstr_t("Address"));
    bus.add(5, {{"IdentNr", "2093"}, {"Manufacturer", "Veldquarn, Inc.   "}});
    ASSERT_TRUE(handler->StartLiveListScan(&ui, 4, 6));
    ASSERT_TRUE(testsupport::waitUntil([&] {
        const Lines notes = ui.notifications();
        return !notes.empty() && notes.back() == Note("1", "<DTMStatusChanged isCommunicating='0'/>");
    }));
    const Lines notes = ui.notifications();
    // The grid in its serialised form, which ends its line with CR LF.
    const std::string grid = Fixture("livelist_grid.xml") + "\r\n";
    // Three addresses again give steps of 20. FF0000B1 carries the number of stations found so
    // far, 0 after address 4 and 1 after address 5. The grid goes out once as FF0000F8 when
    // station 5 is complete and again as FF0000F5 at the end.
    EXPECT_EQ(notes, Lines({Note("1", "<DTMStatusChanged isCommunicating='1'/>"), Note("FF0000F7", "20"),
                            Note("FF0000B1", "0"), Note("FF0000F7", "40"), Note("FF0000B1", "1"),
                            Note("FF0000F7", "60"), Note("FF0000F8", grid), Note("FF0000F7", "80"),
                            Note("FF0000F5", grid), Note("1", "<DTMStatusChanged isCommunicating='0'/>")}));
    // Station 5 has two values, at [0] and [1]; the refusal of [2] ends it, and the scan moves on
    // to 6.
    EXPECT_EQ(driver.commands(),
              Lines({"ScanSlave 4,\"Advanced\"", "ScanSlave 5,\"Advanced\"", "GetPrm ScanResults.5.[0]",
                     "GetPrm ScanResults.5.[1]", "GetPrm ScanResults.5.[2]", "ScanSlave 6,\"Advanced\""}));
}

TEST_F(FdtScanJobsTest, LiveListAnswersItCannotUseEndTheStationOrTheScan)
{
    GetLanguageSupport().SetText(_bstr_t("SLAVE_LIST_ADDRESS_LABEL"), _bstr_t("Address"));
    const auto finished = [&] {
        const Lines notes = ui.notifications();
        return !notes.empty() && notes.back() == Note("1", "<DTMStatusChanged isCommunicating='0'/>");
    };
    // A value answer without its comma ends the station's values; the scan goes on.
    bus.add(5, {{"IdentNr", "2093"}, {"Manufacturer", "42"}});
    driver.setScript("GetPrm ScanResults.5.[1]", {"#GetPrm ok,ScanResults.5.Broken"});
    ASSERT_TRUE(handler->StartLiveListScan(&ui, 5, 6));
    ASSERT_TRUE(testsupport::waitUntil(finished));
    Lines notes = ui.notifications();
    ASSERT_GE(notes.size(), 3u);
    // The grid has two columns, for the address and the one value read before the broken answer;
    // Manufacturer is missing.
    EXPECT_EQ(notes[notes.size() - 2].find(Note("FF0000F5", "<GridLayout><Header rows=\"1\" cols=\"2\"")), 0u)
        << notes[notes.size() - 2];
    EXPECT_EQ(driver.commands().back(), "ScanSlave 6,\"Advanced\"");

    // An ident number that is no number below 65536 cannot be shown: the scan ends at once.
    ASSERT_TRUE(testsupport::waitUntil([&] { return handler->GetLiveListScanId().length() == 0; }));
    bus = SimulatedBus();
    bus.add(5, {{"IdentNr", "70000"}});
    // Replaces the broken answer scripted above, which would otherwise still be sent for [1]. The
    // new one is what the bus itself says for a station with a single value.
    driver.setScript("GetPrm ScanResults.5.[1]", {"#GetPrm unknownprm,ScanResults.5.[1]"});
    const std::size_t before = ui.notifications().size();
    ASSERT_TRUE(handler->StartLiveListScan(&ui, 5, 6));
    // The first scan's closing status is still the last entry when the second starts, so
    // finished() alone would be true at once. More than three new notifications are required as
    // well.
    ASSERT_TRUE(testsupport::waitUntil([&] { return ui.notifications().size() > before + 3 && finished(); }));
    notes = ui.notifications();
    // The unusable value is reported as FF0000F6 with no text, then come an empty final grid and
    // the closing status; address 6 gets no further progress.
    EXPECT_EQ(Lines(notes.end() - 3, notes.end()),
              Lines({Note("FF0000F6", ""), Note("FF0000F5", "<GridLayout />"),
                     Note("1", "<DTMStatusChanged isCommunicating='0'/>")}));
    EXPECT_TRUE(testsupport::waitUntil([&] { return handler->GetLiveListScanId().length() == 0; }));
}

TEST_F(FdtScanJobsTest, ALateAnswerOfAnExpiredLiveListStepReachesNoLaterStep)
{
    // The driver answers a step after the job gave up on it (25 ticks): the late answer arrives once
    // the job has asked about station 6, right before the answer for 6.
    GetLanguageSupport().SetText(_bstr_t("SLAVE_LIST_ADDRESS_LABEL"), _bstr_t("Address"));
    struct Row {
        const char* name;
        SimulatedBus::Values station5;  // empty: station 5 is absent
        const char* unanswered;
        const char* late;
        Lines commands;
        const char* stationsFound;
    };
    const std::vector<Row> rows = {
        {"the slave scan of 5", {}, "ScanSlave 5,\"Advanced\"", "#ScanSlave ok,5",
         {"ScanSlave 5,\"Advanced\"", "ScanSlave 6,\"Advanced\""}, "0"},
        {"a value of 5", {{"IdentNr", "2093"}, {"Manufacturer", "42"}}, "GetPrm ScanResults.5.[1]",
         "#GetPrm ok,ScanResults.5.Manufacturer,\"42\"",
         {"ScanSlave 5,\"Advanced\"", "GetPrm ScanResults.5.[0]", "GetPrm ScanResults.5.[1]", "ScanSlave 6,\"Advanced\""},
         "1"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        bus = SimulatedBus();
        if (!row.station5.empty())
            bus.add(5, row.station5);
        // Scripted before the unanswered command, because in the first row both are the same
        // command and the silence must win. In the second row it also replaces the silence left by
        // the first.
        driver.setScript("ScanSlave 5,\"Advanced\"", bus.answer("ScanSlave 5,\"Advanced\""));
        driver.setScript(row.unanswered, {});
        // Both lines go out when station 6 is asked about, so the late one reaches the job while
        // it waits for 6.
        driver.setScript("ScanSlave 6,\"Advanced\"", {row.late, "#ScanSlave Slave not present,6"});
        driver.clearCommands();
        const std::size_t before = ui.notifications().size();
        ASSERT_TRUE(handler->StartLiveListScan(&ui, 5, 6));
        ASSERT_TRUE(testsupport::waitUntil([&] {
            const Lines commands = driver.commands();
            return !commands.empty() && commands.back() == row.unanswered;
        }));
        // Lets the job that sent the command finish, so that all 25 ticks count against the
        // waiting step.
        Drain();
        Tick(25);
        ASSERT_TRUE(testsupport::waitUntil([&] { return handler->GetLiveListScanId().length() == 0; }));
        Drain();

        const Lines all = ui.notifications();
        // The recorder is never emptied, so the notifications of earlier rows are cut off here.
        const Lines notes(all.begin() + static_cast<long>(before), all.end());
        EXPECT_EQ(driver.commands(), row.commands);
        Lines found;
        for (const std::string& note : notes) {
            EXPECT_EQ(note.rfind(Note("FF0000F6", ""), 0), std::string::npos) << "no answer taken as unusable";
            if (note.rfind(Note("FF0000B1", ""), 0) == 0)
                found.push_back(note.substr(note.find('|') + 1));
        }
        // In the first row, taking the late "ok,5" as the answer for 6 would count a station and
        // give 1 instead of 0. In the second, station 5 was found before its value stayed out and
        // still counts.
        EXPECT_EQ(found.back(), row.stationsFound) << ::testing::PrintToString(notes);
        ASSERT_GE(notes.size(), 2u);
        const std::string& grid = notes[notes.size() - 2];
        EXPECT_EQ(grid.rfind(Note("FF0000F5", ""), 0), 0u) << grid;
        EXPECT_EQ(grid.find("tag=\"6"), std::string::npos) << "station 6 is absent: " << grid;
        EXPECT_TRUE(logger.has("Scan answer discarded: no scan step waits for it (the late answer of an expired "
                               "step). | 5"));
    }
}

namespace {

// Holds the driver's answer to one command until the test lets it go (the driver's thread waits).
class HeldAnswer {
public:
    explicit HeldAnswer(std::string command) : command_(std::move(command)) {}
    void hold(const std::string& command)
    {
        if (command != command_)
            return;
        // Set before the wait begins, so a test that sees it knows the driver has the command and
        // has not answered it. Both flags are atomic because the driver's thread and the test's
        // share them.
        asked_ = true;
        testsupport::waitUntil([&] { return released_.load(); });
    }
    bool asked() const { return asked_; }
    void release() { released_ = true; }

private:
    std::string command_;
    std::atomic<bool> asked_{false};
    std::atomic<bool> released_{false};
};

} // namespace

TEST_F(FdtScanJobsTest, ACancelledLiveListEndsAt100WithTheFinalGridAndRefusesNoLaterScan)
{
    GetLanguageSupport().SetText(_bstr_t("SLAVE_LIST_ADDRESS_LABEL"), _bstr_t("Address"));
    bus.add(5, {{"IdentNr", "2093"}});
    HeldAnswer held("ScanSlave 5,\"Advanced\"");
    // Takes the place of the fallback from SetUp and answers from the same bus, only later for the
    // held command. That pins the scan to a known step while the test acts.
    driver.setFallback([&](const std::string& command) {
        held.hold(command);
        return bus.answer(command);
    });
    ASSERT_TRUE(handler->StartLiveListScan(&ui, 4, 6));
    ASSERT_TRUE(testsupport::waitUntil([&] { return held.asked(); }));
    EXPECT_FALSE(handler->StartLiveListScan(&ui, 0, 3)) << "one live list at a time";
    // Cancelled while the answer for 5 is outstanding; releasing it afterwards makes that answer
    // arrive at a job already cancelled.
    EXPECT_TRUE(handler->StopLiveListScan());
    held.release();
    ASSERT_TRUE(testsupport::waitUntil([&] {
        const Lines notes = ui.notifications();
        return !notes.empty() && notes.back() == Note("1", "<DTMStatusChanged isCommunicating='0'/>");
    }));
    const Lines notes = ui.notifications();
    ASSERT_GE(notes.size(), 3u);
    // A cancelled list jumps to 100, whereas one that runs through the same range stops at 80. The
    // prefix "<GridLayout" below fits both an empty and a filled grid.
    EXPECT_EQ(notes[notes.size() - 3], Note("FF0000F7", "100"));
    EXPECT_EQ(notes[notes.size() - 2].rfind(Note("FF0000F5", "<GridLayout"), 0), 0u) << notes[notes.size() - 2];
    // Station 5 is on the bus, so a scan that went on would have asked for its value [0] next.
    EXPECT_EQ(driver.commands().back(), "ScanSlave 5,\"Advanced\"") << "nothing asked after the cancel";
    // Checked without polling: after a cancel, the id must already be free when the closing status
    // arrives.
    EXPECT_EQ(handler->GetLiveListScanId(), _bstr_t());
    EXPECT_TRUE(handler->StartLiveListScan(&ui, 7, 7)) << "a new live list after the cancelled one";
    // Lets the new scan end before the fixture is taken down.
    ASSERT_TRUE(testsupport::waitUntil([&] { return handler->GetLiveListScanId().length() == 0; }));
}

TEST_F(FdtScanJobsTest, ACancelledScanReportsScanCanceledAndAnswersNothing)
{
    bus.add(5, PaStation());
    HeldAnswer held("ScanSlave 5,\"Topo\"");
    driver.setFallback([&](const std::string& command) {
        held.hold(command);
        return bus.answer(command);
    });
    auto job = RefPtr<CJobScan>::attach(new CJobScan(handler.get(), &core, adapter.get(), &handler->GetJobCollector(), 24));
    job->Initialize(_bstr_t("scan1"), _bstr_t(), 4, 6);
    ASSERT_TRUE(handler->EnqueueJob(job.get()));
    job.reset();
    ASSERT_TRUE(testsupport::waitUntil([&] { return held.asked(); }));
    // The active scan is found by its invoke id through a static call that needs neither job nor
    // handler; an unknown id gives false and leaves the scan running.
    EXPECT_FALSE(CJobScanBase::CancelActiveScan(_bstr_t("other")));
    EXPECT_TRUE(CJobScanBase::CancelActiveScan(_bstr_t("scan1")));
    held.release();
    ASSERT_TRUE(testsupport::waitUntil([&] {
        const Lines progress = core.progress();
        return !progress.empty() && progress.back() == "Scan canceled|100|0";
    }));
    // Jobs still queued at the last report could yet send an answer, so they have to run before
    // the empty list proves anything.
    Drain();
    EXPECT_TRUE(core.scans().empty());
    EXPECT_EQ(driver.commands().back(), "ScanSlave 5,\"Topo\"") << "nothing asked after the cancel";
}
