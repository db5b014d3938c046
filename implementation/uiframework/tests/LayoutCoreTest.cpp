// The framework's logic without windows: attribute readers, layout managers, input filters,
// choices and addresses.
#include "implementation/uiframework/core/Choice.h"
#include "implementation/uiframework/core/ControlAttributes.h"
#include "implementation/uiframework/core/ControlStatus.h"
#include "implementation/uiframework/core/InputFilters.h"
#include "implementation/uiframework/core/LayoutManagers.h"
#include "implementation/uiframework/core/XmlHelpers.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

using namespace uiframework;

namespace {

// Parses text into the caller's document and returns its root element. Each call replaces what
// document held before, so the tests use the returned element before they parse the next text. The
// text must be well-formed XML, because the parse result is dereferenced at once.
msxml::XmlNode Element(msxml::XmlDocument& document, std::u16string_view text)
{
    document = *LoadXmlText(text);
    return document.documentElement();
}

// A layout item without a window. The layout manager reads the fixed size and the placement data,
// then writes its result back through SetPosition, where the test picks it up with GetPosition.
class FakeItem : public ILayoutItem {
public:
    FakeItem(int width, int height, int column = 0, bool newRow = true, int group = 0) : size_{width, height}
    {
        // Column, row and group are members inherited from ILayoutItem, so they are assigned in
        // the body; an initializer list can't set base class members.
        column_ = column;
        newRow_ = newRow;
        groupType_ = group;
    }
    LayoutSize GetSize() override { return size_; }
    LayoutPoint GetPosition() override { return position_; }
    void SetPosition(int x, int y) override { position_ = {x, y}; }

private:
    LayoutSize size_;
    LayoutPoint position_;
};

// Stands in for the view that a layout manager reports to. The content size holds just the last
// value reported, while dividers pile up, so a test can check both how many were made and where.
class FakeHost : public IApplicationViewLayout {
public:
    ILayoutManager* GetLayoutManager() override { return nullptr; }
    void SetLayoutManager(ILayoutManager*) override {}
    void SetContentSize(LayoutSize size) override { content = size; }
    void CreateVerticalDivider(int x, int y, int width, int height) override { dividers.push_back({x, y, width, height}); }
    LayoutSize content;
    std::vector<std::vector<int>> dividers;
};

} // namespace

TEST(AttributeReaderTest, Table)
{
    msxml::XmlDocument document;
    // The read function turns each reader's result into text, which lets readers returning flags,
    // numbers, points, sizes and strings share one table.
    struct Case {
        const char16_t* element;
        std::function<std::string(const msxml::XmlNode&)> read;
        std::string expected;
    };
    // Narrows by cutting each UTF-16 unit to one char, which keeps the text intact for ASCII
    // values such as those in the table.
    auto text = [](std::u16string s) { return std::string(s.begin(), s.end()); };
    // Pins down how the lenient readers treat absent and odd values. A missing enabled counts as 1
    // but 'true' gives 0, while newRow='no' still gives 1 and '0' is what turns it off. A column
    // that is no number becomes 1, yet a missing one becomes 0. For x=' 12abc' the leading blank
    // is skipped and reading stops at the letters, giving 12. Missing action ids and overwrite
    // sizes give -1, so an explicit width of 0 stays distinguishable.
    const std::vector<Case> cases = {
        {u"<C enabled='true'/>", [](auto& e) { return std::to_string(GetEnabledAttribute(e)); }, "0"},
        {u"<C enabled='1'/>", [](auto& e) { return std::to_string(GetEnabledAttribute(e)); }, "1"},
        {u"<C/>", [](auto& e) { return std::to_string(GetEnabledAttribute(e)); }, "1"},
        {u"<C><Location newRow='no'/></C>", [](auto& e) { return std::to_string(GetNewRowAttribute(e)); }, "1"},
        {u"<C><Location newRow='0'/></C>", [](auto& e) { return std::to_string(GetNewRowAttribute(e)); }, "0"},
        {u"<C><Location column='x'/></C>", [](auto& e) { return std::to_string(GetColumnAttribute(e)); }, "1"},
        {u"<C/>", [](auto& e) { return std::to_string(GetColumnAttribute(e)); }, "0"},
        {u"<C><Location column='2'/></C>", [](auto& e) { return std::to_string(GetColumnAttribute(e)); }, "2"},
        {u"<C><Location x=' 12abc' y='-1'/></C>",
         [](auto& e) { auto p = GetLocationAttribute(e); return std::to_string(p.x) + "," + std::to_string(p.y); },
         "12,-1"},
        {u"<C/>", [](auto& e) { return std::to_string(GetActionIdAttribute(e)); }, "-1"},
        {u"<C actionId='7'/>", [](auto& e) { return std::to_string(GetActionIdAttribute(e)); }, "7"},
        {u"<C/>", [](auto& e) { return std::to_string(GetOverwriteWidthAttribute(e)); }, "-1"},
        {u"<C><OverwriteSize controlWidth='0' controlHeight='30'/></C>",
         [](auto& e) { return std::to_string(GetOverwriteWidthAttribute(e)) + "," + std::to_string(GetOverwriteHeightAttribute(e)); },
         "0,30"},
        {u"<C/>", [](auto& e) { return std::to_string(GetLabelLinesAttribute(e)); }, "1"},
        {u"<C stringLength='20' autoSize='1'/>",
         [](auto& e) { return std::to_string(GetStringLengthAttribute(e)) + "," + std::to_string(GetAutoSizeAttribute(e)); },
         "20,1"},
        {u"<C groupType='3' unit='ms' tag='T' label='L'/>",
         [text](auto& e) { return std::to_string(GetGroupTypeAttribute(e)) + text(GetUnitAttribute(e) + GetTagAttribute(e) + GetLabelAttribute(e)); },
         "3msTL"},
        {u"<C imagePath='a.bmp' resourceId='5' width='100' height='0'/>",
         [text](auto& e) { auto s = GetImageSizeAttribute(e); return text(GetImagePathAttribute(e)) + std::to_string(GetResourceIdAttribute(e)) + ":" + std::to_string(s.width) + "x" + std::to_string(s.height); },
         "a.bmp5:100x0"},
        {u"<L><ApplicationArea enableIconTooltip='1'/><V><C/></V></L>",
         [](auto& e) { return std::to_string(GetEnableIconTooltipAttribute(e.selectSingleNode("//C"))); }, "1"},
    };
    for (const Case& c : cases) {
        // The element is kept in a local while document holds the tree it came from; the tooltip
        // row needs that tree, since its reader starts at C and finds the flag on ApplicationArea,
        // outside C's own branch.
        const msxml::XmlNode element = Element(document, c.element);
        EXPECT_EQ(c.read(element), c.expected) << c.expected;
    }
    // The strict readers raise the conversion errors.
    EXPECT_THROW(GetGroupTypeAttribute(Element(document, u"<C groupType='x'/>")), std::runtime_error);
    // An empty number fails with a different type than the malformed groupType:
    // std::invalid_argument derives from std::logic_error, so a handler for std::runtime_error
    // would not catch it.
    EXPECT_THROW(GetStringLengthAttribute(Element(document, u"<C stringLength=''/>")), std::invalid_argument);
}

TEST(AttributeReaderTest, ControlIdsFromTheCounterAndLists)
{
    msxml::XmlDocument document;
    // The counter outlives a single call, so it is reset to make the generated ids start at 0. A
    // missing controlId and an explicit '0' both draw the next number, here 0 and then 1. The
    // explicit 42 is returned as it is and leaves the counter alone, which is why the last element
    // gets 2 and not 43.
    ResetControlIdCounter();
    EXPECT_EQ(GetControlIdAttribute(Element(document, u"<C/>")), 0);
    EXPECT_EQ(GetControlIdAttribute(Element(document, u"<C controlId='0'/>")), 1);
    EXPECT_EQ(GetControlIdAttribute(Element(document, u"<C controlId='42'/>")), 42);
    EXPECT_EQ(GetControlIdAttribute(Element(document, u"<C/>")), 2);

    const auto choices = GetChoiceList(Element(
        document, u"<C><ChoiceCollection><Choice caption='One' tag='1'/><Choice tag='2'/></ChoiceCollection></C>"));
    ASSERT_EQ(choices.GetCount(), 2);
    EXPECT_EQ(choices.GetAt(0).GetCaption(), u"One");
    EXPECT_EQ(choices.GetAt(1).GetTag(), u"2");
    // An index past the end gives a placeholder choice instead of failing.
    EXPECT_TRUE(choices.GetAt(5).IsPlaceholder());
    const auto bits = GetBitEnumeratorList(
        Element(document, u"<C><BitEnumerator value='6' label='B' tooltip='t'/><BitEnumerator/></C>"));
    ASSERT_EQ(bits.GetCount(), 2);
    EXPECT_EQ(bits.GetAt(0).GetMask(), 6u);
    // A BitEnumerator without a value has an empty mask, whereas an index past the end, as in the
    // next check, gives a mask with all 32 bits set. The two cases must stay distinct.
    EXPECT_EQ(bits.GetAt(1).GetMask(), 0u);
    EXPECT_EQ(bits.GetAt(9).GetMask(), 0xFFFFFFFFu);
}

// Equality depends on order and on captions as well as tags: swapping the two choices or renaming
// one caption makes the collections differ.
TEST(ChoiceCollectionTest, EqualityFindAndAssign)
{
    CChoiceCollection a;
    a.Add(CChoice(u"One", u"1"));
    a.Add(CChoice(u"Two", u"2"));
    CChoiceCollection b = a;
    EXPECT_TRUE(a == b);
    CChoiceCollection reordered;
    reordered.Add(CChoice(u"Two", u"2"));
    reordered.Add(CChoice(u"One", u"1"));
    EXPECT_FALSE(a == reordered);
    CChoiceCollection renamed;
    renamed.Add(CChoice(u"One", u"1"));
    renamed.Add(CChoice(u"Deux", u"2"));
    EXPECT_FALSE(a == renamed);
    // FindByTag does more than search: it also moves the selection. After the hit at index 1 the
    // selected choice is "Two"; after the miss it returns -1 and the selection falls back to the
    // placeholder. The order of these four checks therefore matters.
    EXPECT_EQ(a.FindByTag(u"2"), 1);
    EXPECT_EQ(a.GetSelected().GetCaption(), u"Two");
    EXPECT_EQ(a.FindByTag(u"x"), -1);
    EXPECT_TRUE(a.GetSelected().IsPlaceholder());
}

TEST(LayoutManagerTest, DoubleColumnPlacesTheSecondBesideTheFirst)
{
    FakeHost host;
    // The factory returns a raw pointer that the caller owns, hence the unique_ptr.
    std::unique_ptr<ILayoutManager> manager(
        CLayoutManagerFactory::Instance().CreateLayoutManager(u"DoubleColumnLayout", &host, true));
    ASSERT_NE(manager, nullptr);
    // The second item has column 1 and newRow false, so it shares the row of the first. The third
    // uses the defaults, column 0 and a new row.
    FakeItem first(200, 30), second(100, 50, 1, false), third(120, 20);
    manager->AddItem(&first);
    // A null item must be skipped without taking up space or shifting the items after it.
    manager->AddItem(nullptr);
    manager->AddItem(&second);
    manager->AddItem(&third);
    manager->Arrange();
    const int w = 200;  // the widest item of column 0
    EXPECT_EQ(first.GetPosition(), (LayoutPoint{8, 8}));
    EXPECT_EQ(second.GetPosition(), (LayoutPoint{w + 40, 8}));
    // Below the taller of the two: 8 + 50 + 8.
    EXPECT_EQ(third.GetPosition(), (LayoutPoint{8, 66}));
    // The width counts every item as if it stood in the right column.
    EXPECT_EQ(host.content, (LayoutSize{w + 40 + 200, 94}));
    ASSERT_EQ(host.dividers.size(), 1u);
    // The first column ends at 8 + 200 = 208 and the second starts at 240, so x = 224 puts the
    // line in the middle of the 32 pixel gap. It runs from the top margin at 8 to the content
    // height 94, which is the third item's top 66 plus its height 20 plus 8.
    EXPECT_EQ(host.dividers[0], (std::vector<int>{w + 24, 8, 1, 94 - 8}));
}

TEST(LayoutManagerTest, SingleColumnGroupsAndDummyExtent)
{
    FakeHost host;
    CSingleColumnLayout single;
    single.SetHost(&host);
    // Items b and c have the same group 5 and follow each other, so they share a row although both
    // ask for a new one. The group change at d starts the next row.
    FakeItem a(100, 20), b(50, 30, 0, true, 5), c(60, 10, 0, true, 5), d(70, 20);
    for (FakeItem* item : {&a, &b, &c, &d})
        single.AddItem(item);
    single.Arrange();
    EXPECT_EQ(a.GetPosition(), (LayoutPoint{8, 8}));
    EXPECT_EQ(b.GetPosition(), (LayoutPoint{8, 36}));
    EXPECT_EQ(c.GetPosition(), (LayoutPoint{66, 36}));  // joins b's row
    EXPECT_EQ(d.GetPosition(), (LayoutPoint{8, 36 + 30 + 8}));  // c's top + row height
    // The width is c's right edge, 66 + 60, and the height is d's bottom edge, 74 + 20. Unlike in
    // the double column layout, no margin is added below the last row.
    EXPECT_EQ(host.content, (LayoutSize{126, 94}));

    // The dummy layout leaves items where they are and reports the extent they reach: 100 + 10 by
    // 200 + 10. The host still holds 126 x 94 from the layout before, and the width dropping to
    // 110 shows that the maximum is not taken from the host.
    CDummyLayout dummy;
    dummy.SetHost(&host);
    FakeItem placed(10, 10);
    placed.SetPosition(100, 200);
    dummy.AddItem(&placed);
    dummy.Arrange();
    EXPECT_EQ(host.content, (LayoutSize{110, 210}));
    placed.SetPosition(0, 0);
    dummy.Arrange();
    EXPECT_EQ(host.content, (LayoutSize{110, 210}));  // never shrinks

    // Asking the factory for this name with false as the last argument yields null, so callers
    // have to check the result.
    EXPECT_EQ(CLayoutManagerFactory::Instance().CreateLayoutManager(u"dummylayout", &host, false), nullptr);
}

TEST(ViewStateTest, LargestStatusMapsToTheTreeState)
{
    // The state numbers do not follow the order of the status values: 1 gives 3, but 2 gives 1.
    // The value 7 ends at 0, the same state as status 0.
    const std::map<int, int> expected = {{0, 0}, {1, 3}, {2, 1}, {3, 5}, {4, 4}, {7, 0}};
    for (const auto& [statusValue, state] : expected)
        EXPECT_EQ(status::ViewStateOfStatus(statusValue), state) << statusValue;
}

namespace {

// Types the characters one by one at the end of the text; answers what the field then shows.
std::u16string Type(const CNumericInputFilter& filter, std::u16string_view keys)
{
    // Caret and selection end are both the text length, so nothing is ever selected. A refused key
    // is dropped and typing goes on, as for a user: "-1" on an unsigned type leaves "1".
    std::u16string text;
    for (char16_t key : keys)
        if (filter.Accepts(text, static_cast<int>(text.size()), static_cast<int>(text.size()), key))
            text.push_back(key);
    return text;
}

} // namespace

TEST(NumericInputFilterTest, KeystrokeTable)
{
    struct Case {
        const char16_t* valueType;
        const char16_t* editFormat;
        const char16_t* keys;
        const char16_t* shown;
    };
    // Without type and format even digits are refused. The type limits length, not value: EUInt8
    // takes 999 but no fourth digit. In "%5.2f" the 5 counts digits before the point, so of
    // 123456.678 the 6 and the final 8 are dropped. The sign is not counted either, since "%4d"
    // lets -1234 through, but it needs a signed type. Float entry may be incomplete, such as "-e".
    // An unusable format leaves the decision to the type.
    const Case cases[] = {
        {u"", u"", u"12a", u""},
        {u"EUInt8", u"", u"9999", u"999"},
        {u"EUInt8", u"", u"-1", u"1"},
        {u"EInt8", u"", u"-1285", u"-128"},
        {u"EInt8", u"", u"5-", u"5"},
        {u"EFloat", u"", u"1e-5", u"1e-5"},
        {u"EFloat", u"", u"a", u""},
        {u"EFloat", u"", u"1a", u"1a"},
        {u"EFloat", u"", u"-e", u"-e"},
        {u"EFloat", u"%5.2f", u"123456.678", u"12345.67"},
        {u"", u"%x", u"1fZg", u"1f"},
        {u"EInt16", u"%4d", u"-12345", u"-1234"},
        {u"", u"%4d", u"-12", u"12"},
        {u"EUInt32", u"bogus", u"42", u"42"},
    };
    for (const Case& c : cases) {
        CNumericInputFilter filter;
        filter.SetValueType(c.valueType);
        filter.SetEditFormat(c.editFormat);
        EXPECT_EQ(Type(filter, c.keys), c.shown);
    }
    CNumericInputFilter filter;
    // Backspace must pass even in a filter that has neither type nor format and so refuses digits;
    // otherwise the user could not correct the text.
    EXPECT_TRUE(filter.Accepts(u"", 0, 0, u'\b'));
    filter.SetValueType(u"EUInt8");
    // A selection is replaced by the typed character.
    EXPECT_TRUE(filter.Accepts(u"255", 0, 3, u'7'));
    // With the caret at the end and no selection, the 7 would be a fourth digit.
    EXPECT_FALSE(filter.Accepts(u"255", 3, 3, u'7'));
    filter.SetEditFormat(u"%8.3f");
    EXPECT_EQ(filter.GetIntegerWidth(), 8u);
    EXPECT_EQ(filter.GetPrecision(), 3u);
}

TEST(PackedAsciiTest, RepertoireAndPaste)
{
    const CPackedAsciiTable table;
    // Lower case letters are accepted along with upper case ones, but the neighbours '`' and '{'
    // on either side of them are not. Backspace is an exception among control characters: 0x7f and
    // 0x16 are refused.
    for (char32_t allowed : {U' ', U'_', U'A', U'a', U'z', U'0', U'\b'})
        EXPECT_TRUE(table.IsAllowed(allowed)) << static_cast<int>(allowed);
    for (char32_t refused : {U'`', U'{', U'~', U'\x7f', U'\x16', U'\u00e9'})
        EXPECT_FALSE(table.IsAllowed(refused)) << static_cast<int>(refused);
    EXPECT_TRUE(table.IsAllowedText(u"Tag_01"));
    // A single refused character is enough to reject the whole text.
    EXPECT_FALSE(table.IsAllowedText(u"Tag~1"));
}

TEST(IpAddressTextTest, ParseTable)
{
    // The first part lands in the highest byte: 192, 168, 0, 1 become C0, A8, 00, 01.
    EXPECT_EQ(ParseIpAddressText(u"192.168.0.1"), 0xC0A80001u);
    // Failure is reported as 0. The table covers too few and too many parts, a part above 255, a
    // negative part, an empty part, empty text and letters.
    for (const char16_t* bad : {u"192.168.0", u"192.168.0.256", u"1.2.3.-4", u"1..2.3", u"", u"1.2.3.4.5", u"a.b.c.d"})
        EXPECT_EQ(ParseIpAddressText(bad), 0u);
    EXPECT_EQ(FormatIpAddress(0xC0A80001u), u"192.168.0.1");
}
