/*
 * Turns the attributes of a control's XML element into typed values. The readers fetch text by an
 * XPath with a default, then keep it as text, compare it with "0" or "1", or convert it. Lenient
 * conversion raises no conversion error and suits ids, positions and sizes; strict conversion lets
 * errors through to the caller, except for the column. The one state kept between calls is the
 * counter that numbers controls without an id.
 */
#include "implementation/uiframework/core/ControlAttributes.h"

#include "implementation/uiframework/core/Conversions.h"
#include "implementation/uiframework/core/XmlHelpers.h"
#include "platform/msxml/XmlNodeList.h"

namespace uiframework {

namespace {

int32_t g_controlIdCounter = 0;

std::u16string Read(const msxml::XmlNode& element, const char* path, std::u16string_view defaultValue)
{
    return ReadXPathValue(element, path, defaultValue);
}

// Reads leading digits and ignores the rest: "12px" gives 12 and "abc" gives 0.
uint32_t ReadUnsigned(const msxml::XmlNode& element, const char* path, std::u16string_view defaultValue)
{
    return ParseDecimalLenient(Read(element, path, defaultValue));
}

// Empty text raises invalid_argument; malformed text or a number outside 32 bits raises
// runtime_error.
int32_t ReadSignedStrict(const msxml::XmlNode& element, const char* path, std::u16string_view defaultValue)
{
    return CConversions::to_long(Read(element, path, defaultValue), 10);
}

bool ReadExactlyOne(const msxml::XmlNode& element, const char* path, std::u16string_view defaultValue)
{
    return Read(element, path, defaultValue) == u"1";
}

} // namespace

void ResetControlIdCounter(int32_t next) { g_controlIdCounter = next; }

int32_t GetControlIdAttribute(const msxml::XmlNode& element)
{
    const auto id = static_cast<int32_t>(ReadUnsigned(element, "./@controlId", u"0"));
    // Text without a usable number also ends up here as 0. Each such call uses up a number, so
    // reading the same element twice gives two ids: read once and keep the result.
    return id != 0 ? id : g_controlIdCounter++;
}

bool GetEnabledAttribute(const msxml::XmlNode& element) { return ReadExactlyOne(element, "./@enabled", u"1"); }
std::u16string GetLabelAttribute(const msxml::XmlNode& element) { return Read(element, "./@label", u""); }
std::u16string GetUnitAttribute(const msxml::XmlNode& element) { return Read(element, "./@unit", u""); }
std::u16string GetTagAttribute(const msxml::XmlNode& element) { return Read(element, "./@tag", u""); }

LayoutPoint GetLocationAttribute(const msxml::XmlNode& element)
{
    // A negative coordinate survives the unsigned reader: "-5" becomes 4294967291, and the cast
    // brings back -5.
    return {static_cast<int>(ReadUnsigned(element, ".//Location/@x", u"0")),
            static_cast<int>(ReadUnsigned(element, ".//Location/@y", u"0"))};
}

bool GetNewRowAttribute(const msxml::XmlNode& element) { return Read(element, ".//Location/@newRow", u"1") != u"0"; }

int32_t GetColumnAttribute(const msxml::XmlNode& element)
{
    try {
        // The two exception types share no base below std::exception, so both handlers are needed.
        // A number too large for 32 bits, such as "3000000000", also gives column 1.
        return ReadSignedStrict(element, ".//Location/@column", u"0");
    } catch (const std::invalid_argument&) {
        return 1;
    } catch (const std::runtime_error&) {
        return 1;
    }
}

std::u16string GetImagePathAttribute(const msxml::XmlNode& element) { return Read(element, "./@imagePath", u""); }
uint32_t GetResourceIdAttribute(const msxml::XmlNode& element) { return ReadUnsigned(element, "./@resourceId", u"0"); }

LayoutSize GetImageSizeAttribute(const msxml::XmlNode& element)
{
    return {static_cast<int>(ReadUnsigned(element, "./@width", u"0")),
            static_cast<int>(ReadUnsigned(element, "./@height", u"0"))};
}

int32_t GetActionIdAttribute(const msxml::XmlNode& element)
{
    // The default "-1" is read as 4294967295 and cast back to -1, so a missing action differs from
    // action 0.
    return static_cast<int32_t>(ReadUnsigned(element, "./@actionId", u"-1"));
}

int32_t GetOverwriteWidthAttribute(const msxml::XmlNode& element)
{
    return ReadSignedStrict(element, "./OverwriteSize/@controlWidth", u"-1");
}

int32_t GetOverwriteHeightAttribute(const msxml::XmlNode& element)
{
    return ReadSignedStrict(element, "./OverwriteSize/@controlHeight", u"-1");
}

int32_t GetLabelLinesAttribute(const msxml::XmlNode& element)
{
    return ReadSignedStrict(element, "./OverwriteLabelLines/@labelLines", u"1");
}

int32_t GetStringLengthAttribute(const msxml::XmlNode& element)
{
    // A missing attribute gives -1, a negative length, which the text control's SetStringLength
    // ignores.
    return ReadSignedStrict(element, "./@stringLength", u"-1");
}

int32_t GetGroupTypeAttribute(const msxml::XmlNode& element) { return ReadSignedStrict(element, "./@groupType", u"0"); }
bool GetAutoSizeAttribute(const msxml::XmlNode& element) { return ReadExactlyOne(element, "./@autoSize", u"0"); }

bool GetEnableIconTooltipAttribute(const msxml::XmlNode& element)
{
    return ReadExactlyOne(element, "//ApplicationArea/@enableIconTooltip", u"0");
}

CChoiceCollection GetChoiceList(const msxml::XmlNode& element)
{
    CChoiceCollection choices;
    // The path matches at any depth below the element, so choices inside nested elements are
    // collected too. Nothing is selected in the new list until FindByTag is called.
    const msxml::XmlNodeList nodes = element.selectNodes(".//Choice");
    for (size_t i = 0; i < nodes.length(); ++i) {
        const msxml::XmlNode node = nodes.item(i);
        choices.Add(CChoice(Read(node, "./@caption", u""), Read(node, "./@tag", u"")));
    }
    return choices;
}

CBitEnumeratorList GetBitEnumeratorList(const msxml::XmlNode& element)
{
    CBitEnumeratorList list;
    const msxml::XmlNodeList nodes = element.selectNodes(".//BitEnumerator");
    for (size_t i = 0; i < nodes.length(); ++i) {
        const msxml::XmlNode node = nodes.item(i);
        // A missing value gives mask 0, no bits at all, unlike the all-bits mask of a
        // default-constructed enumerator. The text is decimal: "6" stands for bits 1 and 2.
        list.Add(CBitEnumerator(Read(node, "./@label", u""), Read(node, "./@tooltip", u""),
                                ParseDecimalLenient(Read(node, "./@value", u""))));
    }
    return list;
}

} // namespace uiframework
