// The bus-parameter set against the real pipe adapter and a fake driver on the real pipe: start-up
// with and without the driver, the verification chain, the stored form, the interface checks and
// the print, apply and discard, and the detection of the bus parameters on the bus.
#include "implementation/dtm/device/BusParameters.h"
#include "implementation/dtm/device/MiniModel/Enum32Parameter.h"
#include "implementation/dtm/device/MiniModel/UInt32Parameter.h"
#include "implementation/dtm/device/MiniModel/ValueWrapper.h"
#include "implementation/dtm/device/tests/DeviceTestSupport.h"
#include "implementation/dtmbaselibrary/BaseException.h"

#include <algorithm>
#include <future>
#include <gtest/gtest.h>

using namespace devicetest;

namespace {

// The fixture shared by these tests: a scripted driver behind a real pipe adapter, a container
// that records dialogs and a notifier that records notifications. The set under test is built in
// the test itself, because each start-up variant needs its own adapter and its own argument to
// Initialize. Tests that want a driver call StartWithDriver first; the others pass an adapter
// whose pipe was not opened.
class BusParameters : public testing::Test {
protected:
    void SetUp() override
    {
        // Such a label is its own key with "label " in front, so an expected dialog like "The
        // driver refused label PARAMETER_QUIET_TIME_LABEL." proves that the parameter's label was
        // looked up and filled into {0}.
        for (const char* key :
             {"PARAMETER_BOARD_NAME_LABEL", "PARAMETER_BAUDRATE_LABEL", "PARAMETER_QUIET_TIME_LABEL",
              "PARAMETER_MINIMUM_STATION_DELAY_LABEL", "PARAMETER_MAXIMUM_STATION_DELAY_LABEL"})
            rig.language.SetText(key, _bstr_t("label ") + key);
        // This text has two roles: it is the name shown while no interface is known, and it is
        // what a data set planned without a driver stores as its interface name. The load must
        // recognise it there and not take it for a missing interface.
        rig.language.SetText("BOARD_NAME_NOT_YET_INITIALIZED", "not initialised");
        rig.language.SetText("VERIFY_PARAMETER_PERFORM_SET_PRM_COMMAND_FAILED", "The driver refused {0}.");
        rig.language.SetText("VERIFY_PARAMETER_PERFORM_CHECK_COMMAND_FAILED", "The driver's check failed.");
        // {0} takes the parameter's label and {1} the driver's own text, so the expected dialogs
        // show both parts.
        rig.language.SetText("VERIFY_PARAMETER_CHECK_STAT_FAILED", "No status of {0}: {1}");
        // Used twice for a stored interface the driver does not list: as the warning dialog and as
        // the description of the extra choice that stands for it.
        rig.language.SetText("VERIFY_PARAMETER_BOARD_NAME_FROM_PERSISTENCE_MISSING", "Stored interface {0} is missing.");
        rig.language.SetText("VERIFY_PARAMETER_BOARD_NAME_MISSING", "Interface missing");
        rig.language.SetText("VERIFY_PARAMETER_BOARD_NAME_EMPTY", "Interface empty");
    }

    // A driver whose values differ from every built-in default.
    void ScriptDriver()
    {
        // Expects an opened rig, as in StartWithDriver. The two names get the indexes 0 and 1, so
        // an unlisted stored interface lands on index 2.
        rig.SetInterfaces("\"board A\",\"board B\"");
        rig.SetValue("HSA.Val", "100");
        rig.SetValue("HSA.Min", "2");
        rig.SetValue("HSA.Max", "120");
        rig.SetValue("MasterAddr.Val", "3");
        rig.SetValue("MasterAddr.Min", "1");
        rig.SetValue("MasterAddr.Max", "100");
        // 187500 differs from the built-in 1500000, so a test can tell the driver's current baud
        // rate from the default one.
        rig.SetValue("Baudrate.Val", "187500");
        rig.SetValue("TSlot.Min", "37");
        rig.SetValue("TSlot.Max", "16383");
        rig.SetValue("TSlot.Val", "400");
        // Defaults are scripted per baud rate. These belong to 1500000 although the current rate
        // is 187500, and the tests expect them at start-up: retry limit 4 in place of the built-in
        // 1, quiet time 9 in place of 0. Parameters with neither a value nor a default scripted,
        // such as GapFactor, keep the built-in number.
        rig.SetDefault("1500000.MaxRetry", "4");
        rig.SetDefault("1500000.TQuiet", "9");
    }

    // A set started with the driver, every value committed, the edit open.
    void StartWithDriver()
    {
        // A failed ASSERT leaves just this helper, not the calling test. Callers therefore wrap
        // the call in ASSERT_NO_FATAL_FAILURE, or they would go on with a null set.
        ASSERT_TRUE(rig.Open());
        ScriptDriver();
        set = std::make_unique<CBusParameters>(&container, &rig.adapter());
        set->Initialize(true, &notifier);
        // Start-up itself sends commands. Dropping them here lets a test compare rig.commands()
        // with exactly what its own steps caused.
        rig.clear();
    }

    // Needs a set whose parameters were built by Initialize or ReadFromXML; before that the memory
    // has no parameter to refer to.
    CEnum32Parameter& Enum(std::uint32_t id)
    {
        return static_cast<CEnum32Parameter&>(*set->GetMemory().GetParameter(id));
    }
    // Used for the ids 4 to 11, the numeric parameters that carry a minimum, a maximum and a
    // default text.
    CUInt32Parameter& Number(std::uint32_t id)
    {
        return static_cast<CUInt32Parameter&>(*set->GetMemory().GetParameter(id));
    }
    // Each parameter has a working value, which edits change, and a committed one, which Apply
    // replaces. The default reads the working value; pass false for the committed one.
    std::uint32_t Value(std::uint32_t id, bool working = true)
    {
        return Enum(id).GetValueWrapper()->GetValue(working);
    }
    // Asks by position until the parameter reports that there is no further choice. The order is
    // kept, so comparing with Range also checks that the choices ascend without gaps.
    std::vector<std::uint32_t> Choices(std::uint32_t id)
    {
        std::vector<std::uint32_t> values;
        std::uint32_t value = 0;
        for (std::uint32_t i = 0; Enum(id).GetPossibleValueAt(i, value); ++i)
            values.push_back(value);
        return values;
    }
    // Both ends belong to the range: Range(0, 126) gives 127 values.
    static std::vector<std::uint32_t> Range(std::uint32_t from, std::uint32_t to)
    {
        std::vector<std::uint32_t> values;
        for (std::uint32_t v = from; v <= to; ++v)
            values.push_back(v);
        return values;
    }

    DriverRig rig;
    FakeContainer container;
    RecordingNotifier notifier;
    // Declared last and therefore destroyed first, while the rig, container and notifier it was
    // given pointers to still exist.
    std::unique_ptr<CBusParameters> set;
};

} // namespace

TEST_F(BusParameters, ClosedPipeStartUpWithoutQueryingTheDriver)
{
    rig.Open(); // the set gets an adapter whose pipe stays closed below
    CQVMAdapter closed(nullptr, 300, 300, 300, 300);
    set = std::make_unique<CBusParameters>(&container, &closed);
    // False means the driver's values are not asked for. The choices and limits then take their
    // widest form, the numeric values stay 0 and no edit is opened; the next test shows what true
    // changes with the same closed pipe.
    set->Initialize(false, &notifier);

    EXPECT_EQ(Enum(0).GetPossibleValueCount(), 0u);
    EXPECT_EQ(set->GetBoardNameObject().GetValue(), "not initialised");
    EXPECT_EQ(Enum(1).GetPossibleValueCount(), 0u);
    EXPECT_EQ(Choices(3), Range(0, 126));
    for (std::uint32_t id = 4; id <= 11; ++id) {
        SCOPED_TRACE(id);
        EXPECT_EQ(Number(id).GetMinimumText(), "0");
        EXPECT_EQ(Number(id).GetMaximumText(), "4294967295");
        EXPECT_EQ(Number(id).GetDefaultText(), "");
        EXPECT_EQ(Value(id), 0u);
    }
    EXPECT_EQ(Value(12), 0u);
    EXPECT_EQ(Choices(13), Range(0, 126));
    EXPECT_EQ(Choices(14), Range(0, 126));
    EXPECT_EQ(Value(13), 0u);
    EXPECT_EQ(Value(14), 126u);
    EXPECT_FALSE(set->GetMemory().IsEditOpen());
    // 15 parameters of 4 bytes, two hexadecimal digits per byte: 15 * 4 * 2 = 120.
    EXPECT_EQ(set->WriteToXML().length(), 120u);
}

TEST_F(BusParameters, ClosedPipeStartUpQueryingTheDriverTakesTheBuiltInDefaults)
{
    CQVMAdapter closed(nullptr, 300, 300, 300, 300);
    set = std::make_unique<CBusParameters>(&container, &closed);
    set->Initialize(true, &notifier);

    EXPECT_EQ(Choices(1), Range(0, 126));
    EXPECT_EQ(Value(1), 1u);
    EXPECT_EQ(Value(2), 1500000u);
    EXPECT_EQ(Choices(3), Range(1, 126)) << "the lower bound is the master's address";
    EXPECT_EQ(Value(3), 126u);
    // Indexed by id - 4, in id order: retry limit, gap factor, slot time, quiet time, target
    // rotation time, setup time, minimum and maximum station delay. The slot time, id 6, is
    // defaults[2] = 300.
    const std::uint32_t defaults[] = {1, 10, 300, 0, 20000, 4, 11, 250};
    for (std::uint32_t id = 4; id <= 11; ++id) {
        SCOPED_TRACE(id);
        EXPECT_EQ(Value(id), defaults[id - 4]);
        EXPECT_EQ(Number(id).GetMinimumText(), "0");
        EXPECT_EQ(Number(id).GetMaximumText(), "4294967295");
    }
    EXPECT_EQ(Value(12), 1u);
    EXPECT_EQ(Value(13), 0u);
    EXPECT_EQ(Value(14), 126u);
    // Initialize(true) commits the values and then opens the edit, so an edit is open and yet
    // nothing counts as changed.
    EXPECT_TRUE(set->GetMemory().IsEditOpen());
    EXPECT_TRUE(set->GetMemory().GetChangedParameterIds().empty());
}

TEST_F(BusParameters, TheDriversAnswersReachTheValues)
{
    ASSERT_NO_FATAL_FAILURE(StartWithDriver());

    EXPECT_EQ(set->GetBoardNames(), (std::vector<_bstr_t>{"board A", "board B"}));
    EXPECT_EQ(Enum(0).GetTextOfValue(1), "board B");
    EXPECT_EQ(set->GetBoardNameObject().GetValue(), "board A") << "the first listed name";
    EXPECT_EQ(Choices(1), Range(1, 100)) << "within the driver's master-address limits";
    EXPECT_EQ(Value(1), 3u);
    EXPECT_EQ(Value(2), 187500u);
    // The lower end is the driver's HSA.Min of 2, although the master address is 3. Without a
    // driver it is the master's address that bounds the list.
    EXPECT_EQ(Choices(3), Range(2, 120));
    EXPECT_EQ(Value(3), 100u);
    EXPECT_EQ(set->GetHsaUpperBound(), 120u);
    EXPECT_EQ(Value(4), 4u) << "the driver's default for 1.5 Mbit/s";
    // No current value is scripted for the ids 4 and 7, so the defaults fill them. The slot time
    // below has a current value of 400, which is taken instead.
    EXPECT_EQ(Value(7), 9u);
    EXPECT_EQ(Value(6), 400u) << "the driver's current value wins over its default";
    EXPECT_EQ(Number(6).GetMinimumText(), "37");
    EXPECT_EQ(Number(6).GetMaximumText(), "16383");
    EXPECT_EQ(Choices(13), Range(1, 100)) << "the scan range keeps the master-address limits too";
    // The upper end of the scan starts at the driver's HSA.Max, 120, and not at the current
    // highest address of 100.
    EXPECT_EQ(Value(14), 120u);
}

TEST_F(BusParameters, StartUpSendsTheCommittedValuesInIdOrder)
{
    ASSERT_TRUE(rig.Open());
    ScriptDriver();
    set = std::make_unique<CBusParameters>(&container, &rig.adapter());
    // The first build leaves the values at 0. The second Initialize finds the parameters already
    // built and sends those committed zeros, not the 3, 187500 or 100 scripted in the driver. The
    // list below holds no query, and nothing for the ids 12 to 14, which have no driver command.
    set->Initialize(false, &notifier);
    rig.clear();
    set->Initialize(true, &notifier);
    const std::vector<std::string> expected{
        "SetInterface \"board A\"",    "SetPrm BusPrm.MasterAddr.Val,0", "SetPrm BusPrm.Baudrate.Val,0",
        "SetPrm BusPrm.HSA.Val,0",     "SetPrm BusPrm.MaxRetry.Val,0",   "SetPrm BusPrm.GapFactor.Val,0",
        "SetPrm BusPrm.TSlot.Val,0",   "SetPrm BusPrm.TQuiet.Val,0",     "SetPrm BusPrm.Ttr.Val,0",
        "SetPrm BusPrm.TSet.Val,0",    "SetPrm BusPrm.MinTsdr.Val,0",    "SetPrm BusPrm.MaxTsdr.Val,0"};
    EXPECT_EQ(rig.commands(), expected);
}

TEST_F(BusParameters, VerificationChainInItsOrder)
{
    ASSERT_NO_FATAL_FAILURE(StartWithDriver());
    // Any status other than "Ok" would fail the verification, so the scripted driver has to be
    // told to give it.
    rig.SetValue("TQuiet.Stat", "Ok");

    // Only the baud rate: nothing goes to the driver before the commit.
    EXPECT_EQ(set->SetEngineeringValue(2, "9600"), "");
    // A changed baud rate alone needs no check by the driver, so the chain succeeds without a
    // command. The change stays pending, because VerifyChanges does not commit.
    EXPECT_TRUE(set->VerifyChanges());
    EXPECT_TRUE(rig.commands().empty());

    // Quiet time and baud rate: both working values in id order, the check, the quiet time's status.
    EXPECT_EQ(set->SetEngineeringValue(7, "5"), "");
    EXPECT_TRUE(set->VerifyChanges());
    // The baud rate pending from the first step goes along with the quiet time, and goes first
    // because id 2 comes before id 7. A status is asked for the quiet time but not for the baud
    // rate.
    EXPECT_EQ(rig.commands(), (std::vector<std::string>{"SetPrm BusPrm.Baudrate.Val,9600",
                                                        "SetPrm BusPrm.TQuiet.Val,5", "CheckBusPrms",
                                                        "GetPrm BusPrm.TQuiet.Stat"}));
    EXPECT_TRUE(container.dialogs.empty());
}

// The committed values, sent back to the driver after a failed step.
static const std::vector<std::string> kRestore{
    "SetInterface \"board A\"",    "SetPrm BusPrm.MasterAddr.Val,3", "SetPrm BusPrm.Baudrate.Val,187500",
    "SetPrm BusPrm.HSA.Val,100",   "SetPrm BusPrm.MaxRetry.Val,4",   "SetPrm BusPrm.GapFactor.Val,10",
    "SetPrm BusPrm.TSlot.Val,400", "SetPrm BusPrm.TQuiet.Val,9",     "SetPrm BusPrm.Ttr.Val,20000",
    "SetPrm BusPrm.TSet.Val,4",    "SetPrm BusPrm.MinTsdr.Val,11",   "SetPrm BusPrm.MaxTsdr.Val,250"};

// Joins two command lists. The first is taken by value and extended, so the shared kRestore is not
// altered and can serve several tests.
static std::vector<std::string> Then(std::vector<std::string> first, const std::vector<std::string>& second)
{
    first.insert(first.end(), second.begin(), second.end());
    return first;
}

TEST_F(BusParameters, ARefusedValueStopsTheChainRestoresAndWarnsOnce)
{
    ASSERT_NO_FATAL_FAILURE(StartWithDriver());
    // The driver refuses the quiet time, the first of the two changes in id order. The chain has
    // to stop there: neither the station delay, id 10, nor the check may follow.
    rig.Refuse("TQuiet");
    set->SetEngineeringValue(7, "5");
    set->SetEngineeringValue(10, "12");
    EXPECT_FALSE(set->VerifyChanges());
    // The restore puts the driver back to the committed state: the quiet time is sent as 9 again
    // after the refused 5. It covers every parameter with a driver command, not just those that
    // were changed.
    EXPECT_EQ(rig.commands(), Then({"SetPrm BusPrm.TQuiet.Val,5"}, kRestore)) << "the second change is not sent";
    EXPECT_EQ(container.dialogs,
              (std::vector<std::string>{"0 DTM: The driver refused label PARAMETER_QUIET_TIME_LABEL."}));
    EXPECT_TRUE(rig.logger.has("The driver refused label PARAMETER_QUIET_TIME_LABEL."));
    EXPECT_EQ(set->GetMemory().GetChangedParameterIds(), (std::vector<std::uint32_t>{7, 10}))
        << "the user's values stay";
}

TEST_F(BusParameters, ARefusedCheckRestoresAndWarns)
{
    ASSERT_NO_FATAL_FAILURE(StartWithDriver());
    rig.SetCheckOk(false);
    set->SetEngineeringValue(11, "260");
    EXPECT_FALSE(set->VerifyChanges());
    // After a refused check no status is asked; the restore follows at once and ends with the
    // committed delay of 250, which replaces the 260 sent before.
    EXPECT_EQ(rig.commands(), Then({"SetPrm BusPrm.MaxTsdr.Val,260", "CheckBusPrms"}, kRestore));
    EXPECT_EQ(container.dialogs, (std::vector<std::string>{"0 DTM: The driver's check failed."}));
}

TEST_F(BusParameters, AStatusOtherThanOkCarriesTheDriversText)
{
    ASSERT_NO_FATAL_FAILURE(StartWithDriver());
    // The quiet time passes, so the chain goes on to the second status. This shows that the dialog
    // names the parameter whose status failed and not the first changed one.
    rig.SetValue("TQuiet.Stat", "Ok");
    rig.SetValue("MinTsdr.Stat", "Min. Tsdr above Max. Tsdr");
    set->SetEngineeringValue(7, "5");
    set->SetEngineeringValue(10, "12");
    EXPECT_FALSE(set->VerifyChanges());
    EXPECT_EQ(rig.commands(), Then({"SetPrm BusPrm.TQuiet.Val,5", "SetPrm BusPrm.MinTsdr.Val,12", "CheckBusPrms",
                                    "GetPrm BusPrm.TQuiet.Stat", "GetPrm BusPrm.MinTsdr.Stat"},
                                   kRestore));
    EXPECT_EQ(container.dialogs,
              (std::vector<std::string>{
                  "0 DTM: No status of label PARAMETER_MINIMUM_STATION_DELAY_LABEL: Min. Tsdr above Max. Tsdr"}));

    // A refused status query: the fields of the driver's answer from the third on, joined.
    rig.Script("GetPrm BusPrm.MinTsdr.Stat", {"#GetPrm error,BusPrm.MinTsdr.Stat,Min. Tsdr too high,above Max. Tsdr"});
    // Dialogs accumulate in the container, so the first one is dropped. Both edits survived the
    // failed verification, which lets the second VerifyChanges run the same chain again without
    // new input.
    container.dialogs.clear();
    EXPECT_FALSE(set->VerifyChanges());
    // The answer splits at its commas into "#GetPrm error", the parameter's name, "Min. Tsdr too
    // high" and "above Max. Tsdr". The last two are joined with nothing between them, hence
    // "highabove".
    EXPECT_EQ(container.dialogs,
              (std::vector<std::string>{
                  "0 DTM: No status of label PARAMETER_MINIMUM_STATION_DELAY_LABEL: Min. Tsdr too highabove Max. Tsdr"}));
}

TEST_F(BusParameters, WithThePipeClosedAChangedDelayFailsAtOnce)
{
    CQVMAdapter closed(nullptr, 300, 300, 300, 300);
    set = std::make_unique<CBusParameters>(&container, &closed);
    set->Initialize(true, &notifier);
    // A station delay is one of the values that must go to the driver, so the closed pipe already
    // fails the first SetPrm. The user sees the same text as for a refusal by the driver.
    set->SetEngineeringValue(11, "300");
    EXPECT_FALSE(set->VerifyChanges());
    EXPECT_EQ(container.dialogs,
              (std::vector<std::string>{"0 DTM: The driver refused label PARAMETER_MAXIMUM_STATION_DELAY_LABEL."}));
}

TEST_F(BusParameters, PayloadRoundTrip)
{
    CQVMAdapter closed(nullptr, 300, 300, 300, 300);
    set = std::make_unique<CBusParameters>(&container, &closed);
    set->Initialize(true, &notifier);
    const std::string text = Utf8(set->WriteToXML());
    ASSERT_EQ(text.size(), 120u);
    // A parameter's digits start at 8 * id, so the master address, id 1, is at 8 and the baud
    // rate, id 2, at 16. The bytes are stored lowest first: 1500000 is 0x16E360 and becomes 60 E3
    // 16 00.
    EXPECT_EQ(text.substr(8, 8), "01000000") << "master address 1";
    EXPECT_EQ(text.substr(16, 8), "60E31600") << "1500000 bit/s";

    // A change that was not applied is stored.
    set->SetEngineeringValue(2, "9600");
    const std::string changed = Utf8(set->WriteToXML());
    // The payload is written from the working values: 9600 is 0x2580, stored as 80 25 00 00, while
    // the committed rate is still 1500000.
    EXPECT_EQ(changed.substr(16, 8), "80250000");

    // Loading makes the values committed: nothing changed, nothing modified.
    CBusParameters loaded(&container, &closed);
    // This set was not initialised before; loading a payload builds the parameters by itself.
    loaded.ReadFromXML(_bstr_t::fromUtf8(changed));
    EXPECT_TRUE(loaded.GetMemory().GetChangedParameterIds().empty());
    EXPECT_FALSE(loaded.IsModified());
    EXPECT_EQ(loaded.GetMemory().GetParameter(2)->GetValueBytes().ReadUInt32(0), 9600u);
    EXPECT_EQ(Utf8(loaded.WriteToXML()), changed);
}

// A driver that times out while the set is first built (its interface list asked after parameter 0
// is made) leaves nothing half built: the set builds afresh once the driver answers.
TEST_F(BusParameters, ABuildThatTimesOutLeavesTheSetBuildableAgain)
{
    ASSERT_TRUE(rig.Open(300));
    ScriptDriver();
    // A command scripted with no answers leaves the adapter waiting until its time-out, which is
    // what breaks off the build.
    rig.Script("GetInterfaceList", {});
    set = std::make_unique<CBusParameters>(&container, &rig.adapter());
    EXPECT_ANY_THROW(set->Initialize(true, &notifier));
    EXPECT_TRUE(set->GetMemory().GetParameters().empty());
    EXPECT_EQ(set->GetMemory().GetBuffer(false).GetSize(), 0u);
    // The text is a well-formed payload of 120 digits, so it is the unanswered interface list that
    // raises here: loading has to build the set too.
    EXPECT_ANY_THROW(set->ReadFromXML(_bstr_t::fromUtf8(std::string(120, '0'))));

    rig.Script("GetInterfaceList", {"#GetInterfaceList ok,\"board A\",\"board B\""});
    std::string stored(120, '0');
    stored.replace(16, 8, "80250000"); // 9600 bit/s
    set->ReadFromXML(_bstr_t::fromUtf8(stored));
    // The refused build left nothing behind, so the parameters exist once, 15 in number. Leftovers
    // of the first attempt would show here as a higher count.
    EXPECT_EQ(set->GetMemory().GetParameters().size(), 15u);
    EXPECT_EQ(Value(2, false), 9600u);
    EXPECT_EQ(set->GetBoardNames().size(), 2u);
    // Initialising after a load keeps the loaded 9600; the driver's current 187500 does not
    // replace it.
    set->Initialize(true, &notifier);
    EXPECT_EQ(Value(2), 9600u);
}

TEST_F(BusParameters, AStoredPayloadOfAnotherLengthIsRefusedAndTheValuesStay)
{
    CQVMAdapter closed(nullptr, 300, 300, 300, 300);
    set = std::make_unique<CBusParameters>(&container, &closed);
    set->Initialize(true, &notifier);
    const std::string good = Utf8(set->WriteToXML());
    struct Case {
        const char* name;
        std::string text;
    };
    // The cases around the 120 digits: 112 is one parameter too few, 128 one too many, 119 breaks
    // a byte in half, and "ZZ" keeps the length but is no number. In each one the set must refuse
    // before it changes a value, so the payload written afterwards equals the good one.
    for (const Case& c : std::vector<Case>{{"short", good.substr(0, 112)},
                                           {"empty", ""},
                                           {"long", good + "00000000"},
                                           {"odd", good.substr(0, 119)},
                                           {"not hexadecimal", "ZZ" + good.substr(2)}}) {
        SCOPED_TRACE(c.name);
        EXPECT_ANY_THROW(set->ReadFromXML(_bstr_t::fromUtf8(c.text)));
        EXPECT_EQ(Utf8(set->WriteToXML()), good);
    }
    // The refusal's text is its description: what the log and a frame show.
    try {
        set->ReadFromXML(_bstr_t::fromUtf8(good.substr(0, 112)));
        ADD_FAILURE() << "a short payload was taken";
    } catch (const CBaseException& error) {
        // 60 bytes are the 15 parameters of 4 bytes each.
        EXPECT_EQ(error.GetDescription(), "The stored bus parameters are not 60 bytes long");
    }
}

TEST_F(BusParameters, AStoredInterfaceTheDriverListsIsSentOnce)
{
    ASSERT_NO_FATAL_FAILURE(StartWithDriver());
    // The interface's name is loaded through its own object, because the payload holds no more
    // than the index. Both must be set to play a stored data set: "board B" here and index 1
    // below.
    set->GetBoardNameObject().ReadFromXML("board B");
    std::string stored = Utf8(set->WriteToXML());
    stored.replace(0, 8, "01000000"); // interface index 1
    set->ReadFromXML(_bstr_t::fromUtf8(stored));
    rig.clear();
    set->CheckStoredBoardName();
    ASSERT_FALSE(rig.commands().empty());
    EXPECT_EQ(rig.commands().front(), "SetInterface \"board B\"");
    EXPECT_TRUE(container.dialogs.empty());
    rig.clear();
    // The first check used up the pending request of the load. Without that, a repeated call would
    // select the interface in the driver again.
    set->CheckStoredBoardName();
    EXPECT_TRUE(rig.commands().empty()) << "once per loaded data set";
}

TEST_F(BusParameters, AStoredInterfaceTheDriverDoesNotListIsOfferedButNeverSent)
{
    ASSERT_NO_FATAL_FAILURE(StartWithDriver());
    set->GetBoardNameObject().ReadFromXML("old \"board\"");
    // The payload still carries index 0, which is "board A" in the driver's list. The name decides
    // nevertheless: the check looks for the stored name, finds none and adds a choice for it.
    set->ReadFromXML(set->WriteToXML());
    rig.clear();
    set->CheckStoredBoardName();
    EXPECT_EQ(container.dialogs, (std::vector<std::string>{"0 DTM: Stored interface old \"board\" is missing."}));
    // The two listed names have the indexes 0 and 1, so the stored one is appended as 2. It is set
    // in the working and the committed value alike; otherwise the mere load would show up as a
    // change by the user.
    EXPECT_EQ(Value(0, true), 2u);
    EXPECT_EQ(Value(0, false), 2u);
    EXPECT_EQ(Enum(0).GetDescriptionOfValue(2), "Stored interface old \"board\" is missing.");
    EXPECT_TRUE(set->GetMemory().GetChangedParameterIds().empty());
    for (const std::string& command : rig.commands())
        EXPECT_NE(command.rfind("SetInterface", 0), 0u) << command;
    EXPECT_FALSE(set->IsSelectedBoardKnown());

    // Choosing it again is refused; the description marks the unlisted interface.
    EXPECT_EQ(set->SetEngineeringValue(0, "2"), "Interface missing");
    EXPECT_EQ(set->SetEngineeringValue(0, "7"), "Interface missing") << "an unlisted index";
    const std::string description = Utf8(set->GetDescription(0));
    EXPECT_NE(description.find("semanticError=\"Interface missing\""), std::string::npos) << description;
    EXPECT_EQ(set->SetEngineeringValue(0, "1"), "");
    EXPECT_EQ(Value(0), 1u);
}

// A project planned without the driver stores the text shown for "no interface yet"; loaded where
// the driver is reached, no interface is missing: the driver's first one is taken, as for a new set,
// whether the driver is there at the load or only once the DTM goes online.
TEST_F(BusParameters, AnInterfaceNeverChosenBecomesTheDriversFirstOnceTheDriverIsReached)
{
    rig.Open();
    CQVMAdapter closed(nullptr, 300, 300, 300, 300);
    CBusParameters offline(&container, &closed);
    offline.Initialize(false, &notifier);
    const _bstr_t storedName = offline.GetBoardNameObject().WriteToXML();
    ASSERT_EQ(storedName, "not initialised");
    const _bstr_t stored = offline.WriteToXML();

    // The same stored data is loaded twice: once with the driver present, where
    // CheckStoredBoardName can settle the interface, and once with the pipe closed, where this has
    // to wait for DriverReached.
    for (const bool driverAtLoad : {true, false}) {
        SCOPED_TRACE(driverAtLoad ? "driver at the load" : "driver reached later");
        container.dialogs.clear();
        if (!rig.adapter().IsPipeOpen())
            rig.adapter().OpenPipe(1, 250);
        ASSERT_TRUE(rig.adapter().IsPipeOpen());
        ScriptDriver();
        set = std::make_unique<CBusParameters>(&container, &rig.adapter());
        if (!driverAtLoad) {
            // The pipe is closed before Initialize, so the set is built and loaded without any
            // answer from the driver.
            rig.adapter().StopListening();
            rig.adapter().ClosePipe();
        }
        set->Initialize(false, &notifier);
        set->GetBoardNameObject().ReadFromXML(storedName);
        set->ReadFromXML(stored);
        set->CheckStoredBoardName();
        EXPECT_TRUE(container.dialogs.empty()) << "no interface was missing";
        if (!driverAtLoad) {
            EXPECT_FALSE(set->IsSelectedBoardKnown());
            rig.adapter().OpenPipe(1, 250);
            ASSERT_TRUE(rig.adapter().IsPipeOpen());
            rig.clear();
            // The call that makes up for the missed selection: the driver's list can be read now,
            // its first name replaces the placeholder and is sent to the driver.
            set->DriverReached();
        }
        EXPECT_TRUE(set->IsSelectedBoardKnown());
        EXPECT_EQ(set->GetBoardNameObject().GetValue(), "board A");
        EXPECT_EQ(Enum(0).GetCurrentText(false), "board A");
        // The first interface is taken as a committed value, so the user is not asked to apply a
        // change he did not make.
        EXPECT_TRUE(set->GetMemory().GetChangedParameterIds().empty());
        const std::vector<std::string> commands = rig.commands();
        EXPECT_NE(std::find(commands.begin(), commands.end(), "SetInterface \"board A\""), commands.end());
        EXPECT_TRUE(container.dialogs.empty());
    }
}

TEST_F(BusParameters, TheInterfaceIsSelectedAgainByNameWhenTheDriversListChanges)
{
    ASSERT_NO_FATAL_FAILURE(StartWithDriver());
    set->GetBoardNameObject().ReadFromXML("board B");
    std::string stored = Utf8(set->WriteToXML());
    stored.replace(0, 8, "01000000");
    set->ReadFromXML(_bstr_t::fromUtf8(stored));
    set->CheckStoredBoardName();

    rig.SetInterfaces("\"board B\",\"board C\"");
    // Called for its side effect: describing parameter 0 reads the driver's interface list again
    // and rebuilds the choices. The selection follows the name, so "board B" moves from index 1 to
    // index 0.
    set->GetDescription(0);
    EXPECT_EQ(set->GetSelectedBoardName(), "board B");
    EXPECT_EQ(Enum(0).GetCurrentText(false), "board B");
    EXPECT_EQ(Value(0, false), 0u);
    rig.clear();
    set->SendCommittedToDriver();
    EXPECT_EQ(rig.commands().front(), "SetInterface \"board B\"");

    // The stored interface vanished: the listed names, then the stored one.
    rig.SetInterfaces("\"board C\",\"board D\"");
    set->GetDescription(0);
    ASSERT_EQ(Enum(0).GetPossibleValueCount(), 3u);
    EXPECT_EQ(Enum(0).GetTextOfValue(2), "board B");
    EXPECT_EQ(set->GetSelectedBoardName(), "board B");
    rig.clear();
    set->SendCommittedToDriver();
    EXPECT_EQ(rig.commands().front(), "SetPrm BusPrm.MasterAddr.Val,3") << "an unlisted interface is not sent";
}

TEST_F(BusParameters, SetEngineeringValueTakesOnlyDecimalChoiceValues)
{
    CQVMAdapter closed(nullptr, 300, 300, 300, 300);
    set = std::make_unique<CBusParameters>(&container, &closed);
    set->Initialize(true, &notifier);
    // The ids end at 14. An unknown id is ignored and gives the same empty text as an accepted
    // value, so an empty result does not prove that something was stored.
    EXPECT_EQ(set->SetEngineeringValue(15, "1"), "");
    // The shown text of a choice is not accepted as input; the value has to be the plain number
    // 9600. The call reports nothing and the rate stays at 1500000.
    EXPECT_EQ(set->SetEngineeringValue(2, "9.6 kbps"), "");
    EXPECT_EQ(Value(2), 1500000u);
    EXPECT_EQ(set->SetEngineeringValue(2, "9600"), "");
    EXPECT_EQ(Value(2), 9600u);
    EXPECT_EQ(set->SetEngineeringValue(0, "0"), "Interface missing") << "no interface is listed";
    // Parameter 0 differs from the baud rate here: text that is no number raises and is not just
    // ignored.
    EXPECT_ANY_THROW(set->SetEngineeringValue(0, "x"));
}

TEST_F(BusParameters, ChoiceRebuildsAndDriverDefaultsNotifyTheConfigurationControl)
{
    CQVMAdapter closed(nullptr, 300, 300, 300, 300);
    set = std::make_unique<CBusParameters>(&container, &closed);
    set->Initialize(true, &notifier);

    // The list runs from the given address to 126, so 127 leaves it empty while 5 gives 5 to 126.
    set->RebuildHsaChoices(127);
    EXPECT_TRUE(Choices(3).empty());
    set->RebuildHsaChoices(5);
    EXPECT_EQ(Choices(3), Range(5, 126));

    set->SetEngineeringValue(3, "6");
    // The choices start at 0 and stop at the working highest address of 6. The addresses 2 and 5
    // are used by the topology and drop out, which leaves 0, 1, 3, 4 and 6.
    set->RebuildStationAddressChoices("<Topology><Address value='2'/><Address value='5'/></Topology>");
    EXPECT_EQ(Choices(1), (std::vector<std::uint32_t>{0, 1, 3, 4, 6})) << "up to the smaller highest address";

    // 77 equals none of the defaults, so each value proves that LoadDriverDefaults replaced it.
    for (std::uint32_t id = 4; id <= 11; ++id)
        set->SetEngineeringValue(id, "77");
    set->LoadDriverDefaults();
    const std::uint32_t defaults[] = {1, 10, 300, 0, 20000, 4, 11, 250};
    for (std::uint32_t id = 4; id <= 11; ++id)
        EXPECT_EQ(Value(id), defaults[id - 4]) << id;
    // The highest address returns to its default too, from the 6 entered above.
    EXPECT_EQ(Value(3), 126u);

    // One notification for each rebuild and for the defaults, in call order: twice FF0000D2 for
    // the highest-address choices, FF0000D3 for the station addresses and FF0000D1 for the
    // defaults. The single edits send none.
    EXPECT_EQ(notifier.notifications,
              (std::vector<std::string>{"OsmarelArdelune.UICtrl FF0000D2", "OsmarelArdelune.UICtrl FF0000D2",
                                        "OsmarelArdelune.UICtrl FF0000D3", "OsmarelArdelune.UICtrl FF0000D1"}));
}

TEST_F(BusParameters, PrintListsTheCommittedValues)
{
    ASSERT_NO_FATAL_FAILURE(StartWithDriver());
    rig.language.SetText("PRINT_BUS_PARAMETER_LABEL", "Bus parameters");
    rig.language.SetText("PRINT_PARAMETER_SLOT_TIME_LABEL", "Slot time");
    // An edit that is not applied. The print below still shows the committed slot time of 400.
    set->SetEngineeringValue(6, "500");
    RecordingDocumentation documentation;
    set->Print(documentation);
    // Labels without a text in the test's language table appear as their key behind "##". The
    // numeric parameters are followed by their range, the choices are not, and the print has its
    // own order, which is not that of the ids.
    const std::vector<std::string> expected{
        "push Bus parameters",
        "##PRINT_PARAMETER_BOARD_NAME_LABEL = board A",
        "##PRINT_PARAMETER_BAUDRATE_LABEL = 187.5 kbps",
        "##PRINT_PARAMETER_STATION_ADDRESS_LABEL = 3",
        "##PRINT_PARAMETER_HIGHEST_STATIONS_ADDRESS_LABEL = 100",
        "##PRINT_PARAMETER_MAX_RETRY_LIMIT_LABEL = 4",
        "range 0..4294967295",
        "##PRINT_PARAMETER_TARGET_ROTATION_TIME_LABEL = 20000",
        "range 0..4294967295",
        "Slot time = 400",
        "range 37..16383",
        "##PRINT_PARAMETER_MINIMUM_STATION_DELAY_LABEL = 11",
        "range 0..4294967295",
        "##PRINT_PARAMETER_MAXIMUM_STATION_DELAY_LABEL = 250",
        "range 0..4294967295",
        "##PRINT_PARAMETER_SETUP_TIME_LABEL = 4",
        "range 0..4294967295",
        "##PRINT_PARAMETER_QUIET_TIME_LABEL = 9",
        "range 0..4294967295",
        "##PRINT_PARAMETER_GAP_UPDATE_FACTOR_LABEL = 10",
        "range 0..4294967295",
        "pop"};
    EXPECT_EQ(documentation.lines, expected);

    // An interface value outside the choices prints as unknown.
    std::string stored = Utf8(set->WriteToXML());
    // Index 9 lies beyond the two listed interfaces. The load accepts it, and the print has to
    // cope with a value that has no choice text.
    stored.replace(0, 8, "09000000");
    set->ReadFromXML(_bstr_t::fromUtf8(stored));
    RecordingDocumentation second;
    set->Print(second);
    EXPECT_EQ(second.lines[1], "##PRINT_PARAMETER_BOARD_NAME_LABEL = UNKNOWN_VALUE");
}

TEST_F(BusParameters, ApplyVerifiesCommitsSendsEveryValueAndTellsTheAddressControl)
{
    ASSERT_NO_FATAL_FAILURE(StartWithDriver());
    EXPECT_EQ(set->SetEngineeringValue(2, "9600"), "");
    EXPECT_TRUE(set->Apply());

    std::vector<std::string> sent = kRestore;
    // The position in the list is the id, so entry 2 is the baud rate; the other entries keep
    // their committed values.
    sent[2] = "SetPrm BusPrm.Baudrate.Val,9600";
    EXPECT_EQ(rig.commands(), sent) << "no check for a baud rate; then every committed value";
    EXPECT_EQ(set->GetMemory().GetParameter(2)->GetValueBytes().ReadUInt32(0), 9600u);
    EXPECT_TRUE(set->IsModified());
    EXPECT_EQ(notifier.notifications, (std::vector<std::string>{"OsmarelBremiton.UICtrl FF0000C4"}));

    // Without a change the committed values are sent again.
    rig.clear();
    // Clears the flag left by the first Apply, so the check below shows that applying without a
    // change does not set it again.
    set->ResetModified();
    EXPECT_TRUE(set->Apply());
    EXPECT_EQ(rig.commands(), sent);
    EXPECT_FALSE(set->IsModified());
}

TEST_F(BusParameters, ARefusedApplyCommitsNothingAndKeepsTheEdits)
{
    ASSERT_NO_FATAL_FAILURE(StartWithDriver());
    rig.Refuse("MaxTsdr");
    set->SetEngineeringValue(11, "260");
    EXPECT_FALSE(set->Apply());
    // A failed verification ends Apply before the commit: the driver has been sent its old values
    // back, the set keeps 250 and the entered 260 remains for the user to correct.
    EXPECT_EQ(Value(11, false), 250u) << "committed value unchanged";
    EXPECT_EQ(Value(11, true), 260u) << "the user's value stays";
    EXPECT_EQ(container.dialogs.size(), 1u);
    EXPECT_TRUE(notifier.notifications.empty());
    EXPECT_FALSE(set->IsModified());
}

TEST_F(BusParameters, DiscardRevertsTheEditAndSendsNothing)
{
    ASSERT_NO_FATAL_FAILURE(StartWithDriver());
    set->SetEngineeringValue(2, "9600");
    set->SetEngineeringValue(7, "5");
    set->Discard();
    EXPECT_TRUE(set->GetMemory().GetChangedParameterIds().empty());
    EXPECT_EQ(Value(2), 187500u);
    EXPECT_TRUE(rig.commands().empty());
    // The same notification as after an Apply that changed something, since the address shown
    // elsewhere may have followed the edit. The driver hears nothing, as the edits had not been
    // sent to it.
    EXPECT_EQ(notifier.notifications, (std::vector<std::string>{"OsmarelBremiton.UICtrl FF0000C4"}));
}

namespace {

// Polls until the worker has ended. Tests that expect detected values wait here before
// EndAutoDetect, because that call aborts a detection still running and its values would then be
// lost.
bool WorkerEnded(const CBusParameters& set)
{
    return testsupport::waitUntil([&] { return !set.IsAutoDetectRunning(); });
}

// A detection the driver holds until it is asked to abort it; then it answers the abort and the
// detection (`detectionAnswer`). The driver would detect a baud rate of 9600.
void StartHeldDetection(DriverRig& rig, CBusParameters& set, RecordingNotifier& notifier, const char* detectionAnswer)
{
    rig.Script("AutoDetectBusPrms", {});
    // One abort command brings two messages: the answer to the abort, then the late answer to the
    // detection itself. The second is what releases the worker.
    rig.Script("AbortAutoDetectBusPrms", {"#AbortAutoDetectBusPrms ok", detectionAnswer});
    rig.SetValue("Baudrate.Val", "9600");
    notifier.notifications.clear();
    ASSERT_TRUE(set.StartAutoDetect());
    // Waits until the driver has received the detection command, so that a following stop meets a
    // running detection. It counts from an empty command list, which StartWithDriver leaves
    // behind.
    ASSERT_TRUE(testsupport::waitUntil([&] { return rig.commands().size() == 1; }));
}

} // namespace

TEST_F(BusParameters, AutoDetectTakesTheDetectedValuesIntoTheWorkingCopy)
{
    ASSERT_NO_FATAL_FAILURE(StartWithDriver());
    rig.Script("AutoDetectBusPrms", {"#AutoDetectBusPrms ok"});
    rig.SetValue("Baudrate.Val", "9600");
    rig.SetValue("HSA.Val", "60");
    rig.SetValue("TSlot.Val", "500");
    rig.SetValue("MasterAddr.Val", "7");
    // The number is above 4294967295. The retry limit keeps its 4, and the values asked after it
    // are still taken.
    rig.SetValue("MaxRetry.Val", "12345678901"); // not a 32-bit value: left out
    notifier.notifications.clear();

    ASSERT_TRUE(set->StartAutoDetect());
    ASSERT_TRUE(WorkerEnded(*set));
    set->EndAutoDetect();

    EXPECT_EQ(Value(2), 9600u);
    EXPECT_EQ(Value(3), 60u);
    EXPECT_EQ(Value(6), 500u);
    EXPECT_EQ(Value(1), 7u);
    EXPECT_EQ(Value(4), 4u);
    EXPECT_EQ(Value(2, false), 187500u) << "only the working copy changes";
    // The master address is asked last, after the ids 2 to 11. No SetPrm occurs: the detected
    // values wait in the working copy for an Apply.
    const std::vector<std::string> expected{
        "AutoDetectBusPrms",        "GetPrm BusPrm.Baudrate.Val", "GetPrm BusPrm.HSA.Val",
        "GetPrm BusPrm.MaxRetry.Val", "GetPrm BusPrm.GapFactor.Val", "GetPrm BusPrm.TSlot.Val",
        "GetPrm BusPrm.TQuiet.Val", "GetPrm BusPrm.Ttr.Val",      "GetPrm BusPrm.TSet.Val",
        "GetPrm BusPrm.MinTsdr.Val", "GetPrm BusPrm.MaxTsdr.Val",  "GetPrm BusPrm.MasterAddr.Val"};
    EXPECT_EQ(rig.commands(), expected);
    // FF0000A1 comes when the driver answers the detection with ok, FF0000E1 when the worker ends.
    // With a closed pipe or a refused detection the first one is absent.
    EXPECT_EQ(notifier.snapshot(), (std::vector<std::string>{"OsmarelArdelune.UICtrl FF0000A1",
                                                             "OsmarelArdelune.UICtrl FF0000E1"}));
    EXPECT_TRUE(set->GetAutoDetectFinished().IsSignaled());
}

TEST_F(BusParameters, AutoDetectWithThePipeClosedOnlyEnds)
{
    CQVMAdapter closed(nullptr, 300, 300, 300, 300);
    set = std::make_unique<CBusParameters>(&container, &closed);
    set->Initialize(true, &notifier);
    notifier.notifications.clear();
    // Starting succeeds even without a driver; the worker finds the pipe closed and ends by
    // itself.
    ASSERT_TRUE(set->StartAutoDetect());
    ASSERT_TRUE(WorkerEnded(*set));
    set->EndAutoDetect();
    EXPECT_EQ(notifier.snapshot(), (std::vector<std::string>{"OsmarelArdelune.UICtrl FF0000E1"}));
}

TEST_F(BusParameters, StopEndsARunningDetectionAndNoValueIsTaken)
{
    ASSERT_NO_FATAL_FAILURE(StartWithDriver());
    ASSERT_NO_FATAL_FAILURE(StartHeldDetection(rig, *set, notifier, "#AutoDetectBusPrms error"));
    EXPECT_FALSE(set->StartAutoDetect()) << "one detection at a time";
    // Edits go on while the driver detects.
    EXPECT_EQ(set->SetEngineeringValue(6, "450"), "");

    EXPECT_TRUE(set->StopAutoDetect());
    ASSERT_TRUE(WorkerEnded(*set));
    set->EndAutoDetect();
    // No GetPrm follows the abort: after a detection answered with an error the driver's values
    // are not asked, so its 9600 does not reach the set. The slot time of 450 entered meanwhile is
    // kept.
    EXPECT_EQ(rig.commands(), (std::vector<std::string>{"AutoDetectBusPrms", "AbortAutoDetectBusPrms"}));
    EXPECT_EQ(Value(2), 187500u);
    EXPECT_EQ(Value(6), 450u);
    EXPECT_EQ(notifier.snapshot(), (std::vector<std::string>{"OsmarelArdelune.UICtrl FF0000E1"}));

    // A new detection may start once the first has ended.
    rig.Script("AutoDetectBusPrms", {"#AutoDetectBusPrms ok"});
    // The driver still holds the baud rate of 9600 from StartHeldDetection, and this time it is
    // taken.
    ASSERT_TRUE(set->StartAutoDetect());
    ASSERT_TRUE(WorkerEnded(*set));
    set->EndAutoDetect();
    EXPECT_EQ(Value(2), 9600u);
}

// A control stopping a detection is not held until the driver answers the abort (the long time-out
// when it never does): the abort is written, and the detection ends when the driver ends it.
TEST_F(BusParameters, StopReturnsBeforeTheDriverAnswersTheAbort)
{
    ASSERT_NO_FATAL_FAILURE(StartWithDriver());
    ASSERT_NO_FATAL_FAILURE(StartHeldDetection(rig, *set, notifier, "#AutoDetectBusPrms error"));
    // Replaces the answers set by StartHeldDetection: the driver now stays silent on the abort as
    // well.
    rig.Script("AbortAutoDetectBusPrms", {});
    // Runs on a thread of its own, so that a stop which waits for the driver shows up as a failed
    // expectation below and does not block the test before it can close the pipe.
    auto stopped = std::async(std::launch::async, [&] { return set->StopAutoDetect(); });
    EXPECT_TRUE(testsupport::waitUntil(
        [&] { return stopped.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }));
    ASSERT_TRUE(testsupport::waitUntil([&] { return rig.commands().size() == 2; }));
    EXPECT_EQ(rig.commands().back(), "AbortAutoDetectBusPrms");
    EXPECT_TRUE(set->IsAutoDetectRunning()) << "the driver has not ended the detection";
    // The driver goes: its closed pipe ends the detection (and an old-style wait for the abort's answer).
    rig.adapter().StopListening();
    rig.adapter().ClosePipe();
    EXPECT_TRUE(stopped.get());
    ASSERT_TRUE(WorkerEnded(*set));
    set->EndAutoDetect();
    EXPECT_EQ(notifier.snapshot(), (std::vector<std::string>{"OsmarelArdelune.UICtrl FF0000E1"}));
}

TEST_F(BusParameters, EndAutoDetectAbortsAndWaitsForTheWorker)
{
    ASSERT_NO_FATAL_FAILURE(StartWithDriver());
    ASSERT_NO_FATAL_FAILURE(StartHeldDetection(rig, *set, notifier, "#AutoDetectBusPrms ok"));
    // Called while the driver still holds the detection: it has to send the abort itself and
    // return after the worker has ended.
    set->EndAutoDetect();
    EXPECT_FALSE(set->IsAutoDetectRunning());
    EXPECT_EQ(Value(2), 187500u) << "the stop came before the first value";
    // The driver answers ok in spite of the abort, so FF0000A1 is sent. The stop request still
    // keeps the worker from taking values, which is why the baud rate above stays at 187500.
    EXPECT_EQ(notifier.snapshot(), (std::vector<std::string>{"OsmarelArdelune.UICtrl FF0000A1",
                                                             "OsmarelArdelune.UICtrl FF0000E1"}));
    set.reset(); // nothing left to wait for
}
