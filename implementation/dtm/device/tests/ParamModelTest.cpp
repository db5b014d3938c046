/*
 * These tests pin how number and enumeration parameters keep their values as four-byte slices of
 * one buffer owned or used by a CVirtualMemory. A value is read and written through the
 * parameter's wrapper, where GetValue(false) reads the committed bytes and GetValue(true) the
 * working ones. Until BeginEdit is called both reads give the same value and writes land in the
 * committed bytes; afterwards writes wait in the working copy for Commit or DiscardChanges. The
 * later tests cover registration by id, ownership of the parameters, and the conversion of texts,
 * defaults and enumeration entries.
 */
#include "implementation/dtm/device/MiniModel/Enum32Parameter.h"
#include "implementation/dtm/device/MiniModel/UInt32Parameter.h"
#include "implementation/dtm/device/MiniModel/UInt32ValueWrapper.h"
#include "implementation/dtm/device/MiniModel/VirtualMemory.h"
#include "implementation/dtmbaselibrary/BinaryData.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace {

std::string hexOf(const CBinaryData& data)
{
    return data.ToHexString().toUtf8();
}

// Three numbers A, B, C and an enumeration D, constructed and registered in id order.
struct Set {
    // Has to stay the first member: the initializers below call add, which uses the memory, and
    // members are initialized in declaration order. That same order gives the offsets 0, 4, 8 and
    // 12 the layout test expects.
    CVirtualMemory memory;
    CUInt32Parameter* a = add<CUInt32Parameter>("A", 0);
    CUInt32Parameter* b = add<CUInt32Parameter>("B", 1);
    CUInt32Parameter* c = add<CUInt32Parameter>("C", 2);
    CEnum32Parameter* d = add<CEnum32Parameter>("D", 3);

    template <class Parameter>
    Parameter* add(const char* name, std::uint32_t id)
    {
        // The memory takes ownership, so the returned pointer is a plain view that lasts as long
        // as the Set. The cast relies on AddParameter handing back the very object it was given.
        return static_cast<Parameter*>(memory.AddParameter(std::make_unique<Parameter>(name, &memory, id), id));
    }
};

TEST(ParamModelLayout, ValuesLieInConstructionOrderLeastSignificantByteFirst)
{
    Set set;
    EXPECT_EQ(set.a->GetValueWrapper()->GetOffset(), 0u);
    EXPECT_EQ(set.b->GetValueWrapper()->GetOffset(), 4u);
    EXPECT_EQ(set.c->GetValueWrapper()->GetOffset(), 8u);
    EXPECT_EQ(set.d->GetValueWrapper()->GetOffset(), 12u);
    EXPECT_EQ(set.memory.GetBuffer(false).GetSize(), 16u);

    // No edit is open, so the value goes straight to the committed buffer. B starts at byte 4,
    // which is hex digit 8 of the dump, and 0x12345678 appears there as 78 56 34 12; its decimal
    // text is 305419896.
    set.b->GetValueWrapper()->SetValue(0x12345678);
    EXPECT_EQ(hexOf(set.memory.GetBuffer(false)), "00000000785634120000000000000000");
    EXPECT_EQ(hexOf(set.b->GetValueBytes()), "78563412");
    EXPECT_EQ(set.b->GetValueText(), _bstr_t("305419896"));
}

TEST(ParamModelLayout, SetBytesWritesWorkingAndCommittedSoTheValueCountsUnchanged)
{
    Set set;
    // With an edit open there are two copies that could differ. SetBytes has to fill both, or the
    // value would show up as a pending change.
    set.memory.BeginEdit();
    CBinaryData bytes;
    bytes.AppendUInt32(0x0016E360);
    set.c->GetValueWrapper()->SetBytes(bytes);
    EXPECT_EQ(set.c->GetValueWrapper()->GetValue(false), 0x0016E360u);
    EXPECT_EQ(set.c->GetValueWrapper()->GetValue(true), 0x0016E360u);
    EXPECT_TRUE(set.c->GetValueWrapper()->IsUnchanged());
    EXPECT_FALSE(set.memory.HasChanges());

    // Two bytes cannot fill a four-byte value. The call must throw before it touches the value, so
    // the earlier 0x0016E360 is still there.
    CBinaryData tooShort;
    tooShort.AppendUInt16(1);
    EXPECT_THROW(set.c->GetValueWrapper()->SetBytes(tooShort), std::invalid_argument);
    EXPECT_EQ(set.c->GetValueWrapper()->GetValue(true), 0x0016E360u);
}

TEST(ParamModelLayout, WrappersOfTwoMemoriesCompareTheirCommittedBytes)
{
    Set first;
    Set second;
    // Written without an open edit, so the 7 is in the committed bytes at once, which is where
    // IsEqualTo looks.
    first.a->GetValueWrapper()->SetValue(7);
    EXPECT_FALSE(first.a->GetValueWrapper()->IsEqualTo(*second.a->GetValueWrapper()));
    second.a->GetValueWrapper()->SetValue(7);
    EXPECT_TRUE(first.a->GetValueWrapper()->IsEqualTo(*second.a->GetValueWrapper()));
    EXPECT_TRUE(first.a->GetValueWrapper()->CommittedEquals(second.memory.GetBuffer(false)));
    // A buffer too short to hold the value compares as unequal instead of raising an error.
    CBinaryData empty;
    EXPECT_FALSE(first.a->GetValueWrapper()->CommittedEquals(empty));
}

TEST(ParamModelEdit, CommitMarksModifiedOnlyWhenSomethingChanged)
{
    Set set;
    EXPECT_FALSE(set.memory.Commit()) << "no edit is open";
    set.memory.BeginEdit();
    EXPECT_FALSE(set.memory.HasChanges());

    // C has id 2 and offset 8; the changed list reports the id, not the offset.
    set.c->GetValueWrapper()->SetValue(9);
    EXPECT_TRUE(set.memory.HasChanges());
    EXPECT_FALSE(set.c->GetValueWrapper()->IsUnchanged());
    EXPECT_EQ(set.memory.GetChangedParameterIds(), (std::vector<std::uint32_t>{2}));
    EXPECT_EQ(set.c->GetValueWrapper()->GetValue(false), 0u) << "the committed value waits for the commit";

    EXPECT_TRUE(set.memory.Commit());
    EXPECT_TRUE(set.memory.IsModified());
    EXPECT_TRUE(set.memory.IsEditOpen()) << "the edit stays open after a commit";
    EXPECT_EQ(set.c->GetValueWrapper()->GetValue(false), 9u);
    EXPECT_TRUE(set.memory.GetChangedParameterIds().empty());

    // The first commit made both copies equal, so this one finds nothing to do and returns false.
    // The modified flag is separate from that result and survives until ClearModified.
    EXPECT_FALSE(set.memory.Commit());
    EXPECT_TRUE(set.memory.IsModified()) << "modified stays until it is cleared";
    set.memory.ClearModified();
    EXPECT_FALSE(set.memory.IsModified());
}

TEST(ParamModelEdit, SettingTheCurrentValueChangesNothing)
{
    Set set;
    // Set before BeginEdit, so 5 is the committed value the edit starts from. Writing 5 again
    // leaves the copies equal: a change is judged by the bytes, not by the fact that a setter ran.
    set.a->GetValueWrapper()->SetValue(5);
    set.memory.BeginEdit();
    set.a->GetValueWrapper()->SetValue(5);
    EXPECT_TRUE(set.a->GetValueWrapper()->IsUnchanged());
    EXPECT_FALSE(set.memory.HasChanges());
}

TEST(ParamModelEdit, DiscardRestoresTheCommittedValues)
{
    Set set;
    EXPECT_FALSE(set.memory.DiscardChanges()) << "no edit is open";
    set.memory.BeginEdit();
    // After this commit the value to return to is 1, not the initial 0. The discard must therefore
    // bring A from 2 back to 1, and C, which was not committed, from 3 back to 0.
    set.a->GetValueWrapper()->SetValue(1);
    set.memory.Commit();
    set.a->GetValueWrapper()->SetValue(2);
    set.c->GetValueWrapper()->SetValue(3);
    EXPECT_EQ(set.memory.GetChangedParameterIds(), (std::vector<std::uint32_t>{0, 2}));

    EXPECT_TRUE(set.memory.DiscardChanges());
    EXPECT_EQ(set.a->GetValueWrapper()->GetValue(true), 1u);
    EXPECT_EQ(set.c->GetValueWrapper()->GetValue(true), 0u);
    EXPECT_FALSE(set.memory.HasChanges());
}

TEST(ParamModelEdit, DataGoesToTheWorkingCopyWhileAnEditIsOpen)
{
    Set set;
    CBinaryData stored;
    // The length is given explicitly because the literal contains zero bytes and would otherwise
    // end after the first one. The 16 bytes are the values 1, 2, 3 and 4 for A to D.
    stored.Assign(reinterpret_cast<const BYTE*>("\x01\0\0\0\x02\0\0\0\x03\0\0\0\x04\0\0\0"), 16);
    set.memory.SetData(stored);
    EXPECT_EQ(set.b->GetValueWrapper()->GetValue(false), 2u) << "without an edit the committed bytes are replaced";

    set.memory.BeginEdit();
    CBinaryData edited(stored);
    // The arguments are value, then offset: 20 goes to byte 4, the place of B. In the dump of the
    // working copy it appears as 14000000, while the committed bytes keep their 2.
    edited.WriteUInt32(20, 4);
    set.memory.SetData(edited);
    EXPECT_EQ(set.b->GetValueWrapper()->GetValue(false), 2u);
    EXPECT_EQ(set.b->GetValueWrapper()->GetValue(true), 20u);

    CBinaryData working;
    CBinaryData committed;
    set.memory.GetData(working, true);
    set.memory.GetData(committed, false);
    EXPECT_EQ(hexOf(working), "0100000014000000" "0300000004000000");
    EXPECT_EQ(hexOf(committed), hexOf(stored));
}

TEST(ParamModelRegistry, UnknownIdsAndDuplicateRegistrations)
{
    Set set;
    EXPECT_EQ(set.memory.GetRegistrationCount(), 4u);
    try {
        // GetParameter raises for an unknown id, whereas FindParameter answers null and Contains
        // false. Callers choose between them by whether a missing id is an error.
        set.memory.GetParameter(99);
        FAIL() << "an unknown id must throw";
    } catch (const std::invalid_argument& error) {
        EXPECT_STREQ(error.what(), "Parameter is unknown");
    }
    EXPECT_EQ(set.memory.FindParameter(99), nullptr);
    EXPECT_FALSE(set.memory.Contains(99));
    EXPECT_EQ(set.memory.GetParameter(2), set.c);

    // The newcomer is constructed on another memory, so it reserves no bytes in the set's own
    // buffer. Id 1 belongs to B already; the refusal must leave B registered.
    CVirtualMemory other;
    EXPECT_THROW(set.memory.AddParameter(std::make_unique<CUInt32Parameter>("E", &other, 1), 1), std::logic_error);
    EXPECT_EQ(set.memory.GetParameter(1), set.b);
}

// Counts the destructions of its parameters.
struct CountedParameter : CUInt32Parameter {
    CountedParameter(CVirtualMemory* memory, std::uint32_t id, std::vector<std::uint32_t>& log)
        : CUInt32Parameter("X", memory, id), log(log)
    {
    }
    // The base part still exists while this destructor runs, so GetId can be called here.
    ~CountedParameter() override { log.push_back(GetId()); }
    // A reference, so the vector has to outlive the memory that owns these parameters.
    std::vector<std::uint32_t>& log;
};

TEST(ParamModelRegistry, DestroyingTheMemoryDeletesEachParameterOnceInIdOrder)
{
    // Declared outside the block, since the entries are written when the memory is destroyed at
    // the block's end.
    std::vector<std::uint32_t> log;
    {
        CVirtualMemory memory;
        // Registered as 2, 0, 1 but expected as 0, 1, 2, so the test tells id order from
        // registration order.
        for (std::uint32_t id : {2u, 0u, 1u})
            memory.AddParameter(std::make_unique<CountedParameter>(&memory, id, log), id);
    }
    EXPECT_EQ(log, (std::vector<std::uint32_t>{0, 1, 2}));
}

TEST(ParamModelRegistry, AGivenCommittedBufferStaysTheCallers)
{
    // Declared before the memory and read after it is gone. The memory works directly in this
    // buffer, which starts empty and ends with the four bytes of A.
    CBinaryData buffer;
    {
        CVirtualMemory memory(&buffer);
        memory.AddParameter(std::make_unique<CUInt32Parameter>("A", &memory, 0), 0);
        static_cast<CUInt32Parameter*>(memory.GetParameter(0))->GetValueWrapper()->SetValue(0xAABBCCDD);
    }
    EXPECT_EQ(hexOf(buffer), "DDCCBBAA");
}

// The value column is what the parameter must hold after the attempt; for a refused text that is
// the value it had before.
struct TextCase {
    const char* text;
    bool accepted;
    std::uint32_t value;
};

TEST(ParamModelTexts, UnsignedEngineeringValues)
{
    // Each refused row expects 42, the value set before the attempt. 4294967295 is the largest
    // 32-bit number and is accepted; one more is refused. Signs and hexadecimal prefixes are
    // refused too.
    const TextCase cases[] = {
        {"70000", true, 70000},           // above the maximum text: limits are checked elsewhere
        {"0", true, 0},
        {"4294967295", true, 4294967295u},
        {"", false, 42},
        {"12a", false, 42},
        {"4294967296", false, 42},
        {"-1", false, 42},
        {"0x10", false, 42},
    };
    for (const TextCase& row : cases) {
        // A new memory and parameter for each row, so no row sees the value of the one before. The
        // parameter is not registered; its wrapper works without that.
        CVirtualMemory memory;
        CUInt32Parameter parameter("P", &memory, 0);
        parameter.SetMaximumText("65535");
        parameter.GetValueWrapper()->SetValue(42);
        EXPECT_EQ(parameter.SetFromEngineeringValue(row.text), row.accepted) << row.text;
        EXPECT_EQ(parameter.GetValueWrapper()->GetValue(true), row.value) << row.text;
    }
}

TEST(ParamModelTexts, SetValueFromTextRaisesTheConversionErrors)
{
    CVirtualMemory memory;
    CUInt32Parameter parameter("P", &memory, 0);
    // The same kinds of text that SetFromEngineeringValue answers with false raise here. The
    // messages are compared, and the catch takes any std::exception, so the exact exception type
    // is left open.
    const std::pair<const char*, const char*> cases[] = {
        {"", "Input is empty"}, {"12a", "Input format is not valid"}, {"4294967296", "Value is out of range"}};
    for (const auto& [text, message] : cases) {
        try {
            parameter.GetValueWrapper()->SetValueFromText(text);
            ADD_FAILURE() << text;
        } catch (const std::exception& error) {
            EXPECT_STREQ(error.what(), message) << text;
        }
    }
}

TEST(ParamModelTexts, SignedValuesBelowZeroAreRefused)
{
    CVirtualMemory memory;
    CUInt32Parameter parameter("P", &memory, 0);
    parameter.GetValueWrapper()->SetSignedValue(17);
    EXPECT_EQ(parameter.GetValueWrapper()->GetValue(true), 17u);
    parameter.GetValueWrapper()->SetSignedValue(0);
    EXPECT_EQ(parameter.GetValueWrapper()->GetValue(true), 0u);
    // An unsigned value has no place for -1; without the check it would be stored as 4294967295.
    EXPECT_THROW(parameter.GetValueWrapper()->SetSignedValue(-1), std::invalid_argument);
}

TEST(ParamModelTexts, NumericDefaultAndUnit)
{
    CVirtualMemory memory;
    CUInt32Parameter parameter("P", &memory, 0);
    parameter.GetValueWrapper()->SetValue(8);
    parameter.ResetToDefault();
    EXPECT_EQ(parameter.GetValueWrapper()->GetValue(true), 8u) << "an empty default changes nothing";
    parameter.SetDefaultText("300");
    parameter.ResetToDefault();
    EXPECT_EQ(parameter.GetValueWrapper()->GetValue(true), 300u);

    EXPECT_EQ(parameter.GetUnitText(), _bstr_t());
    // No text is set for this key in the test, so the lookup gives the key behind "##". A literal
    // unit skips the lookup and is shown as it is.
    parameter.SetUnit("UNIT_BIT_TIMES");
    EXPECT_EQ(parameter.GetUnitText(), _bstr_t("##UNIT_BIT_TIMES")) << "a unit is a language key";
    parameter.SetUnitLiteral(true);
    EXPECT_EQ(parameter.GetUnitText(), _bstr_t("UNIT_BIT_TIMES"));
}

// The baud rates of the bus-parameter set.
void addBaudRates(CEnum32Parameter& parameter)
{
    // The order is part of the data: the position in this list is the selected index, so 9600 is 0
    // and 1500000 is 6.
    const std::pair<std::uint32_t, const char*> rates[] = {
        {9600, "9.6 kbps"},   {19200, "19.2 kbps"}, {45454, "45.45 kbps"}, {93750, "93.75 kbps"},
        {187500, "187.5 kbps"}, {500000, "500 kbps"}, {1500000, "1.5 Mbps"}, {3000000, "3 Mbps"},
        {6000000, "6 Mbps"},  {12000000, "12 Mbps"}};
    for (const auto& [value, text] : rates)
        parameter.AddPossibleValue(value, text, _bstr_t());
}

TEST(ParamModelTexts, EnumerationTexts)
{
    CVirtualMemory memory;
    CEnum32Parameter baud("PARAMETER_BAUDRATE", &memory, 2);
    addBaudRates(baud);
    // Repeats a value that is already at index 4 with other texts, so that the lookups by value
    // below can show which entry they take.
    baud.AddPossibleValue(187500, "duplicate", "second");

    // The rows share one parameter, so a refused row expects the last accepted value: 9600 at
    // first, 1500000 later. A caption such as "9.6 kbps" is refused, as is a number the list does
    // not hold.
    const TextCase cases[] = {
        {"9600", true, 9600},
        {"9.6 kbps", false, 9600},
        {"1500000", true, 1500000},
        {"1500001", false, 1500000},
        {"", false, 1500000},
        {"abc", false, 1500000},
        {"4294967296", false, 1500000},
    };
    for (const TextCase& row : cases) {
        EXPECT_EQ(baud.SetFromEngineeringValue(row.text), row.accepted) << row.text;
        EXPECT_EQ(baud.GetValueWrapper()->GetValue(true), row.value) << row.text;
    }
    EXPECT_EQ(baud.GetValueText(), _bstr_t("1500000"));
    EXPECT_EQ(baud.GetCurrentText(true), _bstr_t("1.5 Mbps"));
    EXPECT_EQ(baud.GetSelectedIndex(), 6);
    EXPECT_EQ(baud.GetTextOfValue(187500), _bstr_t("187.5 kbps")) << "the first entry with the value wins";
    EXPECT_EQ(baud.GetDescriptionOfValue(187500), _bstr_t());
    EXPECT_EQ(baud.GetTextOfValue(1), _bstr_t("UNKNOWN_VALUE"));
    EXPECT_EQ(baud.GetDescriptionOfValue(1), _bstr_t("UNKNOWN_VALUE"));

    std::uint32_t value = 0;
    // Index 9 is the last of the ten rates. Index 11 is past the end even when the duplicate is
    // counted at 10.
    EXPECT_TRUE(baud.GetPossibleValueAt(9, value));
    EXPECT_EQ(value, 12000000u);
    EXPECT_FALSE(baud.GetPossibleValueAt(11, value));

    // The wrapper does not check the list, so an unlisted 1 can be stored. Index 0 then does not
    // prove that the value is 9600; the UNKNOWN_VALUE text tells the two apart.
    baud.GetValueWrapper()->SetValue(1);
    EXPECT_EQ(baud.GetSelectedIndex(), 0) << "an unlisted value selects the first entry";
    EXPECT_EQ(baud.GetCurrentText(true), _bstr_t("UNKNOWN_VALUE"));
    EXPECT_EQ(baud.GetCurrentDescription(), _bstr_t("UNKNOWN_VALUE"));
}

TEST(ParamModelTexts, EnumerationDefaults)
{
    CVirtualMemory memory;
    CEnum32Parameter parameter("E", &memory, 0);
    parameter.GetValueWrapper()->SetValue(77);
    parameter.ResetToDefault();
    EXPECT_EQ(parameter.GetValueWrapper()->GetValue(true), 77u) << "no default and no entries: nothing changes";
    // Adding entries alone changes no value; it is the next reset that falls back to the first
    // entry, 9600. A default set with SetDefaultValue takes precedence over it.
    addBaudRates(parameter);
    parameter.ResetToDefault();
    EXPECT_EQ(parameter.GetValueWrapper()->GetValue(true), 9600u) << "without a default the first entry";
    parameter.SetDefaultValue(1500000);
    parameter.ResetToDefault();
    EXPECT_EQ(parameter.GetValueWrapper()->GetValue(true), 1500000u);
    parameter.ClearPossibleValues();
    EXPECT_EQ(parameter.GetPossibleValueCount(), 0u);
    EXPECT_FALSE(parameter.IsPossibleValue(1500000));
}

} // namespace
