#include "platform/com/BstrT.h"

#include <gtest/gtest.h>
#include <map>

namespace {

TEST(Text, Utf8RoundTripKeepsCharactersOutsideTheBasicPlane)
{
    // U+00E9, U+20AC, U+1F600 (a surrogate pair in UTF-16), U+10348, and an embedded zero.
    const std::string utf8("caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80\xF0\x90\x8D\x88\0end", 22);
    const std::u16string utf16 = com::utf8ToUtf16(utf8);
    EXPECT_EQ(utf16, std::u16string(u"caf\u00E9 \u20AC \U0001F600\U00010348\0end", 15));

    BSTR bstr = com::allocBstr(utf16);
    EXPECT_EQ(SysStringLen(bstr), 15u);
    EXPECT_EQ(SysStringByteLen(bstr), 30u);
    EXPECT_EQ(bstr[15], 0) << "terminated after the counted code units";
    EXPECT_EQ(com::utf16ToUtf8(com::bstrView(bstr)), utf8);
    SysFreeString(bstr);

    const _bstr_t text = _bstr_t::fromUtf8(utf8);
    EXPECT_EQ(text.length(), 15u);
    EXPECT_EQ(text.toUtf8(), utf8);
}

TEST(Text, MalformedInputBecomesReplacementCharacters)
{
    struct Case {
        std::string utf8;
        std::u16string utf16;
    } cases[] = {
        {"a\xFF" "b", u"a\uFFFDb"},                    // byte that never starts a sequence
        {"a\xE2\x82", u"a\uFFFD"},                     // sequence cut at the end
        {"\xC0\xAF", u"\uFFFD\uFFFD"},                 // overlong encoding
        {"\xED\xA0\x80x", u"\uFFFDx"},                 // encoded surrogate
        {"\xF4\x90\x80\x80", u"\uFFFD"},               // above U+10FFFF
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.utf8);
        EXPECT_EQ(com::utf8ToUtf16(c.utf8), c.utf16);
    }
    // Lone surrogates in UTF-16 become U+FFFD in UTF-8.
    EXPECT_EQ(com::utf16ToUtf8(u"\xD800x\xDC00"), "\xEF\xBF\xBDx\xEF\xBF\xBD");
}

TEST(Text, NullAndEmptyAreTheSameValueButKeepTheirBstr)
{
    const _bstr_t null;
    const _bstr_t empty(u"");
    EXPECT_TRUE(null == empty);
    EXPECT_TRUE(!null && !empty);
    EXPECT_EQ(null.length(), 0u);
    EXPECT_EQ(static_cast<const OLECHAR*>(null), nullptr) << "a text with no string is passed as a null BSTR";
    ASSERT_NE(static_cast<const OLECHAR*>(empty), nullptr) << "an empty text is passed as an empty BSTR";
    EXPECT_FALSE(null < empty || empty < null);
    EXPECT_TRUE(null == static_cast<const OLECHAR*>(nullptr));
    EXPECT_TRUE(empty == u"");
}

TEST(Text, OrdersByUtf16CodeUnits)
{
    // Code unit order, not code point order: U+1F600 (D83D DE00) sorts before U+FF21.
    EXPECT_TRUE(_bstr_t(u"\U0001F600") < _bstr_t(u"\uFF21"));
    EXPECT_TRUE(_bstr_t(u"B") < _bstr_t(u"a")) << "case-sensitive";
    EXPECT_TRUE(_bstr_t(u"ab") < _bstr_t(u"abc")) << "a prefix first";
    std::map<_bstr_t, int> byKey{{u"b", 2}, {u"a", 1}, {u"", 0}};
    EXPECT_EQ(byKey.begin()->second, 0);
    EXPECT_EQ(byKey.count(_bstr_t()), 1u) << "null finds the empty key";
}

TEST(Text, CopiesShareUntilOneChanges)
{
    _bstr_t a(u"tag");
    _bstr_t b = a;
    EXPECT_EQ(static_cast<const OLECHAR*>(a), static_cast<const OLECHAR*>(b));
    b += u"_1";
    EXPECT_EQ(a, u"tag");
    EXPECT_EQ(b, u"tag_1");

    // An out parameter filled by a callee replaces only this wrapper's text.
    _bstr_t c = a;
    *c.GetAddress() = SysAllocString(u"filled");
    EXPECT_EQ(c, u"filled");
    EXPECT_EQ(a, u"tag");

    BSTR owned = a.copy();
    EXPECT_NE(owned, static_cast<const OLECHAR*>(a));
    _bstr_t adopted;
    adopted.Attach(owned); // freed by adopted
    EXPECT_EQ(adopted, a);
    EXPECT_EQ(_bstr_t("x") + u"y" + "z", u"xyz");
}

} // namespace
