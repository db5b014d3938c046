/*
 * Pins down how variants convert, copy and report failure. A table drives VariantChangeType
 * through texts, numbers, booleans, dates and nulls, giving each row the expected result code and,
 * for successes, the expected value. The remaining tests cover conversion in place, the C++
 * operators that throw _com_error where the API returns a code, and the copying of byte arrays.
 */
#include "platform/com/Dispatch.h"
#include "platform/com/VariantT.h"

#include <gtest/gtest.h>

namespace {

_variant_t text(const char16_t* value)
{
    return _variant_t(value);
}

// A DATE counts days from 1899-12-30, with the time as a fraction, so 1900-01-01 is 2.0. Before
// that day the fraction still counts away from zero: 1899-12-29 06:00 is -1.25. Parts that form no
// date are reported as a test failure here.
_variant_t date(int y, int m, int d, int h = 0, int mi = 0, int s = 0)
{
    DATE value = 0;
    EXPECT_TRUE(com::dateFromParts(y, m, d, h, mi, s, &value));
    return _variant_t(value, VT_DATE);
}

// Text for failure messages: the type number, then the value if it has a text form. An I4 of 5
// reads "vt 3 5"; a byte array gives only its type, "vt 8209", which is 0x2000 for the array flag
// plus 17 for UI1.
std::string describe(const VARIANT& v)
{
    _variant_t copy(v);
    if (copy.vt == VT_EMPTY || copy.vt == VT_NULL || (copy.vt & VT_ARRAY) != 0)
        return "vt " + std::to_string(copy.vt);
    VARIANT asText;
    VariantInit(&asText);
    // VARIANT_ALPHABOOL makes a boolean read True or False instead of -1 or 0.
    const HRESULT hr = VariantChangeType(&asText, &copy, VARIANT_ALPHABOOL, VT_BSTR);
    std::string out = "vt " + std::to_string(copy.vt) + " ";
    out += SUCCEEDED(hr) ? com::utf16ToUtf8(com::bstrView(asText.bstrVal)) : "?";
    // A plain VARIANT has no destructor, so its string must be freed by hand, and only after out
    // has taken its copy of the text.
    VariantClear(&asText);
    return out;
}

TEST(Variant, ChangeTypeTable)
{
    // Setting the type alone is enough, because VT_NULL carries no value.
    _variant_t null;
    null.vt = VT_NULL;
    struct Case {
        const char* name;
        _variant_t source;
        VARTYPE type;
        HRESULT hr;
        // Compared only when hr is a success code; the failing rows leave it empty.
        _variant_t expected;
    } cases[] = {
        // Texts to numbers: decimal, trimmed, reals round half to even, range checked.
        {"text to UI1", text(u"255"), VT_UI1, S_OK, _variant_t(static_cast<unsigned char>(255))},
        {"text to UI1 above range", text(u"256"), VT_UI1, DISP_E_OVERFLOW, {}},
        {"negative text to UI1", text(u"-1"), VT_UI1, DISP_E_OVERFLOW, {}},
        {"word to UI1", text(u"abc"), VT_UI1, DISP_E_TYPEMISMATCH, {}},
        {"empty text to I4", text(u""), VT_I4, DISP_E_TYPEMISMATCH, {}},
        {"padded text to I4", text(u"  -42 "), VT_I4, S_OK, _variant_t(-42)},
        {"text 2.5 to I4", text(u"2.5"), VT_I4, S_OK, _variant_t(2)},
        {"text 3.5 to I4", text(u"3.5"), VT_I4, S_OK, _variant_t(4)},
        {"text beyond I8", text(u"99999999999999999999"), VT_I8, DISP_E_OVERFLOW, {}},
        {"text max UI8", text(u"18446744073709551615"), VT_UI8, S_OK, _variant_t(18446744073709551615ULL)},
        {"text to R8", text(u"1.5e3"), VT_R8, S_OK, _variant_t(1500.0)},
        {"comma is not a decimal point", text(u"1,5"), VT_R8, DISP_E_TYPEMISMATCH, {}},
        // Numbers to texts.
        {"I4 to text", _variant_t(-7), VT_BSTR, S_OK, text(u"-7")},
        {"UI8 to text", _variant_t(18446744073709551615ULL), VT_BSTR, S_OK, text(u"18446744073709551615")},
        {"R8 to text", _variant_t(0.1), VT_BSTR, S_OK, text(u"0.1")},
        {"R4 to text", _variant_t(0.1f), VT_BSTR, S_OK, text(u"0.1")},
        {"empty to text", _variant_t(), VT_BSTR, S_OK, text(u"")},
        // Numbers to numbers.
        {"I4 300 to UI1", _variant_t(300), VT_UI1, DISP_E_OVERFLOW, {}},
        {"R8 -0.5 to I2", _variant_t(-0.5), VT_I2, S_OK, _variant_t(static_cast<short>(0))},
        {"R8 1e10 to I4", _variant_t(1e10), VT_I4, DISP_E_OVERFLOW, {}},
        {"UI4 to I4 above range", _variant_t(4294967295u), VT_I4, DISP_E_OVERFLOW, {}},
        {"I4 to INT", _variant_t(5), VT_INT, S_OK, _variant_t(5, VT_INT)},
        {"empty to I4", _variant_t(), VT_I4, S_OK, _variant_t(0)},
        // Booleans: true is -1.
        {"true to I4", _variant_t(true), VT_I4, S_OK, _variant_t(-1)},
        {"I4 2 to bool", _variant_t(2), VT_BOOL, S_OK, _variant_t(true)},
        {"text True to bool", text(u"True"), VT_BOOL, S_OK, _variant_t(true)},
        {"text false to bool", text(u"false"), VT_BOOL, S_OK, _variant_t(false)},
        {"text 0 to bool", text(u"0"), VT_BOOL, S_OK, _variant_t(false)},
        {"text yes to bool", text(u"yes"), VT_BOOL, DISP_E_TYPEMISMATCH, {}},
        {"true to text", _variant_t(true), VT_BSTR, S_OK, text(u"-1")},
        // Dates in the invariant forms.
        {"ISO date text to date", text(u"2008-03-17"), VT_DATE, S_OK, date(2008, 3, 17)},
        {"ISO date-time text to date", text(u"2008-03-17T13:45:30"), VT_DATE, S_OK, date(2008, 3, 17, 13, 45, 30)},
        {"US date text to date", text(u"3/17/2008 1:45 PM"), VT_DATE, S_OK, date(2008, 3, 17, 13, 45, 0)},
        {"bad day to date", text(u"2007-02-29"), VT_DATE, DISP_E_TYPEMISMATCH, {}},
        {"word to date", text(u"soon"), VT_DATE, DISP_E_TYPEMISMATCH, {}},
        {"date to text", date(2008, 3, 17), VT_BSTR, S_OK, text(u"03/17/2008")},
        {"date-time to text", date(2008, 3, 17, 13, 45, 30), VT_BSTR, S_OK, text(u"03/17/2008 13:45:30")},
        {"date before 1899-12-30 to text", date(1899, 12, 29, 6, 0, 0), VT_BSTR, S_OK, text(u"12/29/1899 06:00:00")},
        {"date to R8", date(1900, 1, 1), VT_R8, S_OK, _variant_t(2.0)},
        // Null converts to nothing but itself; types outside the model are refused.
        {"null to text", null, VT_BSTR, DISP_E_TYPEMISMATCH, {}},
        {"null to I4", null, VT_I4, DISP_E_TYPEMISMATCH, {}},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        // New for each row, so the check for VT_EMPTY after a failure cannot be upset by an
        // earlier result.
        _variant_t result;
        const HRESULT hr = VariantChangeType(&result, &c.source, 0, c.type);
        EXPECT_EQ(hr, c.hr);
        // Branches on the expected code, not the returned one, so a row that should fail still has
        // its target checked if the conversion succeeds.
        if (SUCCEEDED(c.hr)) {
            EXPECT_TRUE(result == c.expected) << describe(result) << " expected " << describe(c.expected);
        } else {
            EXPECT_EQ(result.vt, VT_EMPTY) << "a failed conversion leaves the target as it was";
        }
    }
}

TEST(Variant, ChangeTypeInPlaceAndAlphaBool)
{
    _variant_t v(text(u"17"));
    // Source and target are the same variant, so the text must be read before it is released to
    // make room for the number.
    ASSERT_EQ(VariantChangeType(&v, &v, 0, VT_I2), S_OK);
    EXPECT_EQ(v.vt, VT_I2);
    EXPECT_EQ(v.iVal, 17);

    _variant_t flag(true), out;
    ASSERT_EQ(VariantChangeType(&out, &flag, VARIANT_ALPHABOOL, VT_BSTR), S_OK);
    EXPECT_EQ(com::bstrView(out.bstrVal), u"True");

    // A failed in-place conversion keeps the value.
    _variant_t word(text(u"x"));
    EXPECT_EQ(VariantChangeType(&word, &word, 0, VT_I4), DISP_E_TYPEMISMATCH);
    EXPECT_EQ(static_cast<_bstr_t>(word), u"x");
}

TEST(Variant, ThrowingConversionsAndCopies)
{
    const _variant_t line(1476);
    EXPECT_EQ(static_cast<_bstr_t>(line), u"1476");
    // 300 exceeds 255, the largest BYTE. The operator has no result code to return, so the
    // overflow arrives as an exception; the outer cast only discards the value.
    EXPECT_THROW(static_cast<void>(static_cast<BYTE>(_variant_t(text(u"300")))), _com_error);
    try {
        static_cast<void>(static_cast<int>(text(u"abc")));
        // Reached only if the conversion did not throw.
        FAIL();
    } catch (const _com_error& e) {
        EXPECT_EQ(e.Error(), DISP_E_TYPEMISMATCH);
    }

    const std::uint8_t bytes[] = {1, 2, 3};
    const _variant_t array = makeByteArrayVariant(bytes, 3);
    _variant_t copy = array;
    ASSERT_EQ(copy.vt, VT_ARRAY | VT_UI1);
    // Each variant frees its own array when destroyed, so a shared pointer would be freed twice.
    EXPECT_NE(copy.parray, array.parray) << "arrays are copied, not shared";
    EXPECT_TRUE(copy == array);
    LONG upper = 0;
    EXPECT_EQ(SafeArrayGetUBound(copy.parray, 1, &upper), S_OK);
    // The upper bound is the last valid index, not the length: three elements counted from 0 end
    // at 2.
    EXPECT_EQ(upper, 2);
    VARIANT asText;
    VariantInit(&asText);
    // The conversion fails and leaves asText empty, so there is nothing to clear afterwards.
    EXPECT_EQ(VariantChangeType(&asText, &array, 0, VT_BSTR), DISP_E_TYPEMISMATCH);
}

} // namespace
