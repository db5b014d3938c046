/*
 * Checks numeric validators from their XML description to the message shown to the user. The main
 * test has the factory build a validator for each description and feeds it a list of inputs,
 * comparing both the verdict and the error text. The others cover descriptions that yield no
 * validator and a validator without a text provider.
 */
#include "implementation/uiframework/core/TextProvider.h"
#include "implementation/uiframework/core/ValidatorFactory.h"
#include "implementation/uiframework/core/XmlHelpers.h"

#include <gtest/gtest.h>

using namespace uiframework;

namespace {

// One input and its outcome; error is compared for passing inputs too and is empty there.
struct Row {
    std::u16string input;
    bool passes;
    std::u16string error;
};

struct Case {
    const char16_t* controlData;
    std::vector<Row> rows;
};

} // namespace

TEST(ValidatorTest, FactoryAndValidationTable)
{
    CTextProvider provider;  // no DTM: the English defaults
    const std::u16string range0to126 = u"Numeric value must be within 0 and 126";
    const std::u16string notWhole = u"Input is not a valid whole number";
    // Input and bounds are read separately: in the hex case max='255' is decimal while "100" means
    // 256, and the message stays decimal. An unsigned type refuses "-1" as no whole number, a
    // signed one as out of range. The format '%b' makes plain numericRange read binary, so "2" is
    // no digit. Double bounds have a small tolerance: 0.999995 passes for min 1, 0.9999 does not.
    // 1e400 exceeds the range of double and counts as malformed.
    const Case cases[] = {
        {u"<ControlData valueType='EUInt32'><Validator type='numericRange' min='0' max='126'/></ControlData>",
         {{u"0", true, u""}, {u"126", true, u""}, {u" 5 ", true, u""}, {u"127", false, range0to126},
          {u"-1", false, notWhole}, {u"12a", false, notWhole}}},
        {u"<ControlData valueType='EInt32'><Validator type='numericRange' min='0' max='126'/></ControlData>",
         {{u"-0", true, u""}, {u"+5", true, u""}, {u"-1", false, range0to126}}},
        {u"<ControlData valueType='EInt32'><Validator type='numericRange' min='0' step='3'/></ControlData>",
         {{u"9", true, u""}, {u"10", false, u"Input value must be divisible by 3"}}},
        {u"<ControlData><Validator type='numericRange_hex' max='255'/></ControlData>",
         {{u"ff", true, u""}, {u"0xff", true, u""}, {u"100", false, u"Numeric value must be within 0 and 255"}}},
        {u"<ControlData valueType='EUInt8' editFormat='%b'><Validator type='numericRange'/></ControlData>",
         {{u"101", true, u""}, {u"2", false, notWhole}}},
        {u"<ControlData><Validator type='numericRange_bin' max='0x7'/></ControlData>",
         {{u"111", true, u""}, {u"1000", false, u"Numeric value must be within 0 and 7"}}},
        {u"<ControlData><Validator type='numericRange_double' min='1' max='2'/></ControlData>",
         {{u"0.999995", true, u""}, {u"2.000005", true, u""}, {u"0.9999", false, u"Numeric value must be within 1 and 2"}}},
        {u"<ControlData><Validator type='numericRange_double'/></ControlData>",
         {{u"-1e300", true, u""}, {u"1e400", false, u"Input is not a valid floating number"}}},
    };
    for (const auto& c : cases) {
        auto doc = LoadXmlText(c.controlData);
        ASSERT_TRUE(doc);
        auto validator = GetValidatorFactory().CreateValidator(doc->documentElement(), &provider, nullptr);
        ASSERT_NE(validator, nullptr);
        for (const auto& row : c.rows) {
            // Validate has to come first, as GetErrorText reports on the latest input.
            EXPECT_EQ(validator->Validate(row.input), row.passes);
            EXPECT_EQ(validator->GetErrorText(), row.error);
        }
    }
}

TEST(ValidatorTest, NoValidatorForMissingUnknownOrBadBounds)
{
    CTextProvider provider;
    // Three ways to get null: no Validator element, a type the factory doesn't create, and a bound
    // that is no number. Leaving the bounds out is fine, as the table above shows.
    for (const char16_t* text : {u"<ControlData/>", u"<ControlData><Validator type='stringLength'/></ControlData>",
                                 u"<ControlData><Validator type='numericRange' min='abc'/></ControlData>"}) {
        auto doc = LoadXmlText(text);
        ASSERT_TRUE(doc);
        EXPECT_EQ(GetValidatorFactory().CreateValidator(doc->documentElement(), &provider, nullptr), nullptr);
    }
}

TEST(ValidatorTest, WithoutProviderTheErrorTextStaysEmpty)
{
    // The value 5 lies outside 0 to 1 and is still refused; just the message needs the provider.
    CValidatorNumericRange validator(nullptr, u"0", u"1", u"");
    EXPECT_FALSE(validator.Validate(u"5"));
    EXPECT_EQ(validator.GetErrorText(), u"");
}
