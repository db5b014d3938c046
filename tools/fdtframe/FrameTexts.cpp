/*
 * Turns COM arguments into the plain text that call records keep, and joins child system tags into
 * one XML document, escaping each tag on the way in.
 */
#include "tools/fdtframe/FrameTexts.h"

namespace fdtframe {

std::string text(BSTR value)
{
    // The length comes from the BSTR itself, so an embedded null does not cut the text short.
    return value == nullptr ? std::string() : com::utf16ToUtf8(std::u16string_view(value, SysStringLen(value)));
}

// Keeps the number, so VARIANT_TRUE reads "-1", VARIANT_FALSE "0", and a stray 1 stays
// recognisable.
std::string flag(VARIANT_BOOL value)
{
    return std::to_string(value);
}

namespace {

std::u16string escaped(const std::u16string& value)
{
    std::u16string out;
    for (const char16_t c : value) {
        switch (c) {
        case u'&': out += u"&amp;"; break;
        case u'<': out += u"&lt;"; break;
        case u'>': out += u"&gt;"; break;
        case u'\'': out += u"&apos;"; break;
        case u'"': out += u"&quot;"; break;
        default: out += c;
        }
    }
    return out;
}

} // namespace

std::u16string childNodesDocument(const std::vector<std::u16string>& systemTags)
{
    std::u16string document = u"<?xml version='1.0'?><ChildNodes>";
    for (const auto& tag : systemTags)
        document += u"<DtmSystemTag systemTag='" + escaped(tag) + u"'/>";
    return document + u"</ChildNodes>";
}

} // namespace fdtframe
