/*
 * These tests check the XML text that CParameterDescriptionBuilder writes for one parameter id,
 * the description from which a control is filled. BusParameterFixture registers eight parameters
 * in a CVirtualMemory with an open edit, beside a language table and a recording logger. A test
 * changes a parameter, asks the builder for its description and parses the answer, comparing
 * content and order separately. Two kinds of failure are told apart: an unknown id raises to the
 * caller, while a description that cannot be written becomes an empty element and a log entry.
 */
#include "implementation/dtm/device/MiniModel/Enum32Parameter.h"
#include "implementation/dtm/device/MiniModel/ParameterDescriptionBuilder.h"
#include "implementation/dtm/device/MiniModel/UInt32Parameter.h"
#include "implementation/dtm/device/MiniModel/ValueWrapper.h"
#include "implementation/dtm/device/MiniModel/VirtualMemory.h"
#include "implementation/dtmbaselibrary/XMLComparer.h"
#include "implementation/dtmbaselibrary/tests/RecordingLogger.h"
#include "platform/msxml/XmlDocument.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace {

msxml::XmlDocument parse(const _bstr_t& text)
{
    // EXPECT rather than ASSERT, because a fatal GoogleTest assertion cannot be used in a function
    // that returns a value. After a failed load the test therefore goes on with this document.
    msxml::XmlDocument document;
    EXPECT_TRUE(document.loadXml16(text.view())) << text.toUtf8();
    return document;
}

// The description's attributes and children against the golden text, whatever their order.
void expectDescription(const _bstr_t& actual, const char* golden)
{
    // Both sides go through the same collection, so quoting and order in the golden text do not
    // matter. Tests for which the order counts check it themselves.
    const auto actualEntries = CXMLComparer::CollectEntries(parse(actual).documentElement());
    const auto goldenEntries = CXMLComparer::CollectEntries(parse(golden).documentElement());
    EXPECT_EQ(actualEntries, goldenEntries) << actual.toUtf8();
}

// Gives the names in document order and for the root element alone; attributes of children such as
// Validator are left out.
std::vector<std::string> attributeNames(const _bstr_t& text)
{
    std::vector<std::string> names;
    for (const msxml::XmlNode& attribute : parse(text).documentElement().attributes())
        names.push_back(attribute.nodeName());
    return names;
}

// The first eight parameters of the bus-parameter set, in their order: the interface, the master's
// station address, the baud rate and the highest station address as enumerations, then four numbers.
struct BusParameterFixture {
    // The builder is handed the memory and nothing else, yet its descriptions carry these texts
    // and its failures reach this logger. Both therefore have to exist while descriptions are
    // built.
    dtmtest::MemoryLanguageTable texts;
    dtmtest::RecordingLogger logger;
    // Stands before the builder, which is initialized with its address.
    CVirtualMemory memory;
    CParameterDescriptionBuilder builder{&memory};
    CEnum32Parameter* baudRate = nullptr;
    CUInt32Parameter* quietTime = nullptr;

    BusParameterFixture()
    {
        // Just two of the eight labels get a text. The others stay without one, which the test of
        // the edges uses to see the "##" form.
        texts.SetText("PARAMETER_BAUDRATE_LABEL", "Baud rate");
        texts.SetText("PARAMETER_QUIET_TIME_LABEL", "Quiet time (TQui)");
        const char* enumerations[] = {"PARAMETER_BOARD_NAME", "PARAMETER_STATION_ADDRESS", "PARAMETER_BAUDRATE",
                                      "PARAMETER_HIGHEST_STATIONS_ADDRESS"};
        const char* numbers[] = {"PARAMETER_MAX_RETRY_LIMIT", "PARAMETER_GAP_UPDATE_FACTOR", "PARAMETER_SLOT_TIME",
                                 "PARAMETER_QUIET_TIME"};
        // Runs on through both loops: the enumerations get 0 to 3 and the numbers 4 to 7. The
        // tests use these ids directly, so a name inserted in either list shifts the ones after
        // it.
        std::uint32_t id = 0;
        for (const char* name : enumerations) {
            auto parameter = std::make_unique<CEnum32Parameter>(name, &memory, id);
            parameter->SetLabel(_bstr_t(name) + "_LABEL");
            parameter->SetLiteralDescriptions(true);
            memory.AddParameter(std::move(parameter), id);
            ++id;
        }
        for (const char* name : numbers) {
            auto parameter = std::make_unique<CUInt32Parameter>(name, &memory, id);
            parameter->SetLabel(_bstr_t(name) + "_LABEL");
            parameter->SetMinimumText("0");
            parameter->SetMaximumText("255");
            memory.AddParameter(std::move(parameter), id);
            ++id;
        }
        // Ownership has moved to the memory, so the pointers are fetched back by id. The casts
        // depend on the lists above: id 2 is an enumeration, id 7 a number.
        baudRate = static_cast<CEnum32Parameter*>(memory.GetParameter(2));
        quietTime = static_cast<CUInt32Parameter*>(memory.GetParameter(7));
        const std::pair<std::uint32_t, const char*> rates[] = {
            {9600, "9.6 kbps"},     {19200, "19.2 kbps"}, {45454, "45.45 kbps"}, {93750, "93.75 kbps"},
            {187500, "187.5 kbps"}, {500000, "500 kbps"}, {1500000, "1.5 Mbps"}, {3000000, "3 Mbps"},
            {6000000, "6 Mbps"},    {12000000, "12 Mbps"}};
        for (const auto& [value, text] : rates)
            baudRate->AddPossibleValue(value, text, _bstr_t());
        // Set before BeginEdit, so 1500000 is already committed when the edit opens and the baud
        // rate is described with modified='0'. In the other order it would start as a pending
        // change.
        baudRate->GetValueWrapper()->SetValue(1500000);
        memory.BeginEdit();
    }
};

TEST(ParamModelControlData, BaudRateGolden)
{
    BusParameterFixture set;
    // The value 1500000 is the seventh rate, hence selectedIndex 6. The unit attribute is written
    // even though no unit is set.
    const _bstr_t description = set.builder.GetParameterDescription(2);
    expectDescription(description,
                      "<ControlData tag='2' name='PARAMETER_BAUDRATE' label='Baud rate' value='1500000' unit=''"
                      " dynamic='0' available='1' enabled='1' modified='0' parameterID='2' visible='1'"
                      " valueType='EEnum32' selectedIndex='6'>"
                      "<ChoiceCollection>"
                      "<Choice caption='9.6 kbps' tag='9600'/><Choice caption='19.2 kbps' tag='19200'/>"
                      "<Choice caption='45.45 kbps' tag='45454'/><Choice caption='93.75 kbps' tag='93750'/>"
                      "<Choice caption='187.5 kbps' tag='187500'/><Choice caption='500 kbps' tag='500000'/>"
                      "<Choice caption='1.5 Mbps' tag='1500000'/><Choice caption='3 Mbps' tag='3000000'/>"
                      "<Choice caption='6 Mbps' tag='6000000'/><Choice caption='12 Mbps' tag='12000000'/>"
                      "</ChoiceCollection></ControlData>");

    // The choices stand in list order, and the attributes in the order the readers of the text know.
    std::vector<std::string> tags;
    for (const msxml::XmlNode& choice : parse(description).selectNodes("//ChoiceCollection/Choice"))
        tags.push_back(*choice.getAttribute("tag"));
    // The comparison above ignores order, but selectedIndex counts positions in this list, so the
    // order of the choices needs its own check.
    EXPECT_EQ(tags, (std::vector<std::string>{"9600", "19200", "45454", "93750", "187500", "500000", "1500000",
                                              "3000000", "6000000", "12000000"}));
    EXPECT_EQ(attributeNames(description),
              (std::vector<std::string>{"tag", "name", "label", "value", "unit", "dynamic", "available", "enabled",
                                        "modified", "parameterID", "visible", "valueType", "selectedIndex"}));
    EXPECT_TRUE(set.logger.entries.empty());
}

TEST(ParamModelControlData, QuietTimeGoldenFollowsTheEdit)
{
    BusParameterFixture set;
    // The fixture's edit is open, so 11 stays in the working copy. The description shows that
    // working value and marks it modified; after the commit the value is still 11 and the mark is
    // gone.
    set.quietTime->SetFromEngineeringValue("11");
    const char* golden = "<ControlData tag='7' name='PARAMETER_QUIET_TIME' label='Quiet time (TQui)' value='11'"
                         " unit='' dynamic='0' available='1' enabled='1' modified='{m}' parameterID='7' visible='1'"
                         " valueType='EUInt32' min='0' max='255'>"
                         "<Validator type='numericRange' min='0' max='255'/></ControlData>";
    // Replaces the three characters "{m}" with the flag. Each call works on its own copy of the
    // golden text, so the placeholder is still there for the second call.
    const auto withModified = [&](const char* flag) {
        std::string text(golden);
        text.replace(text.find("{m}"), 3, flag);
        return text;
    };
    expectDescription(set.builder.GetParameterDescription(7), withModified("1").c_str());
    set.memory.Commit();
    expectDescription(set.builder.GetParameterDescription(7), withModified("0").c_str());
    // A number ends with its limits and has no selectedIndex, so max is the last attribute of the
    // element.
    EXPECT_EQ(attributeNames(set.builder.GetParameterDescription(7)).back(), "max");
}

TEST(ParamModelControlData, EdgesOfTheDescription)
{
    BusParameterFixture set;

    // A value the enumeration does not list: the number, the first choice selected, the list unchanged.
    set.baudRate->GetValueWrapper()->SetValue(1234);
    msxml::XmlDocument baud = parse(set.builder.GetParameterDescription(2));
    EXPECT_EQ(*baud.documentElement().getAttribute("value"), "1234");
    EXPECT_EQ(*baud.documentElement().getAttribute("selectedIndex"), "0");
    // The working value 1234 differs from the committed 1500000, which is what sets the flag;
    // whether the list holds the value plays no part.
    EXPECT_EQ(*baud.documentElement().getAttribute("modified"), "1");
    EXPECT_EQ(baud.selectNodes("//Choice").length(), 10);

    // A label key without text, no unit, no tooltip; empty limits give empty range texts.
    auto* slot = static_cast<CUInt32Parameter*>(set.memory.GetParameter(6));
    slot->SetMinimumText("");
    slot->SetMaximumText("");
    msxml::XmlDocument slotTime = parse(set.builder.GetParameterDescription(6));
    const msxml::XmlNode element = slotTime.documentElement();
    EXPECT_EQ(*element.getAttribute("label"), "##PARAMETER_SLOT_TIME_LABEL");
    EXPECT_EQ(*element.getAttribute("unit"), "");
    // A missing tooltip leaves the attribute out, whereas a missing unit or limit is written as an
    // empty one. Readers have to tell these two cases apart.
    EXPECT_FALSE(element.getAttribute("tooltip").has_value());
    EXPECT_EQ(*element.getAttribute("min"), "");
    EXPECT_EQ(*slotTime.selectSingleNode("//Validator").getAttribute("max"), "");

    // A tooltip and a unit are shown through the language table unless they are literal.
    slot->SetTooltip("TOOLTIP_SLOT_TIME");
    slot->SetUnit("t_bit");
    // Without this the unit would be treated as a language key, as the tooltip is, and come out as
    // "##t_bit".
    slot->SetUnitLiteral(true);
    slot->SetVisible(false);
    const _bstr_t withTooltip = set.builder.GetParameterDescription(6);
    msxml::XmlDocument tooltip = parse(withTooltip);
    EXPECT_EQ(*tooltip.documentElement().getAttribute("tooltip"), "##TOOLTIP_SLOT_TIME");
    EXPECT_EQ(*tooltip.documentElement().getAttribute("unit"), "t_bit");
    EXPECT_EQ(*tooltip.documentElement().getAttribute("visible"), "0");
    const auto names = attributeNames(withTooltip);
    // Counting from zero, parameterID is at 9, so the tooltip takes 10 and pushes visible to 11.
    EXPECT_EQ(names[10], "tooltip") << "the tooltip stands between parameterID and visible";
}

TEST(ParamModelControlData, UnknownIdIsRaisedForTheCallersGuard)
{
    BusParameterFixture set;
    try {
        // The fixture registers ids 0 to 7. The exception of the lookup passes through the builder
        // unchanged and is not turned into the empty description.
        set.builder.GetParameterDescription(15);
        FAIL() << "an unregistered id must raise";
    } catch (const std::invalid_argument& error) {
        EXPECT_STREQ(error.what(), "Parameter is unknown");
    }
}

// A number that claims to be an enumeration: the description cannot be written.
struct MislabelledParameter : CUInt32Parameter {
    MislabelledParameter(CVirtualMemory* memory, std::uint32_t id) : CUInt32Parameter("BROKEN", memory, id)
    {
        // Changes the stated type alone. The object is still a CUInt32Parameter and has no list of
        // choices, so the type and the class contradict each other.
        valueType = 3;
    }
};

TEST(ParamModelControlData, AFailureGivesTheEmptyDescriptionAndOneErrorEntry)
{
    BusParameterFixture set;
    // Id 20 leaves a gap after 7; ids need not be contiguous. The memory takes ownership here as
    // well.
    set.memory.AddParameter(std::make_unique<MislabelledParameter>(&set.memory, 20), 20);
    EXPECT_EQ(set.builder.GetParameterDescription(20), _bstr_t("<ControlData />"));
    // ASSERT, because the lines below read entry 0 and must not run when the log is empty.
    ASSERT_EQ(set.logger.entries.size(), 1u);
    EXPECT_EQ(set.logger.entries[0].level, 1);
    // Looks for the method's name within the location, so whatever else the location contains does
    // not matter.
    EXPECT_NE(set.logger.entries[0].location.find(u"CParameterDescriptionBuilder::GetParameterDescription"),
              std::u16string::npos);
}

} // namespace
