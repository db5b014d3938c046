#include "implementation/dtmbaselibrary/CommunicationErrorDocument.h"

#include "implementation/dtmbaselibrary/FdtEnumerationTexts.h"

#include <string>

namespace {

// Attribute values as the XML layer writes them: double quotes, with the characters that would
// end the value or be normalised away written as references.
void appendAttribute(std::u16string& out, std::u16string_view name, std::u16string_view value)
{
    out += u' ';
    out += name;
    out += u"=\"";
    for (const char16_t c : value) {
        switch (c) {
        case u'&': out += u"&amp;"; break;
        case u'<': out += u"&lt;"; break;
        case u'>': out += u"&gt;"; break;
        case u'"': out += u"&quot;"; break;
        case u'\t': out += u"&#9;"; break;
        case u'\n': out += u"&#10;"; break;
        case u'\r': out += u"&#13;"; break;
        default: out += c;
        }
    }
    out += u'"';
}

} // namespace

_bstr_t BuildCommunicationErrorDocument(LONG communicationError, const _bstr_t& tag, const _bstr_t& errorCode,
                                        const _bstr_t& descriptor, const _bstr_t& rootNamespace)
{
    const _bstr_t fdtNamespace(FdtDataTypesNamespace);
    std::u16string xml = u"<FDT";
    if (rootNamespace.length() != 0)
        appendAttribute(xml, u"xmlns", rootNamespace.view());
    appendAttribute(xml, u"xmlns:fdt", fdtNamespace.view());
    xml += u"><fdt:CommunicationError";
    appendAttribute(xml, u"communicationError", CommunicationErrorToString(communicationError).view());
    appendAttribute(xml, u"tag", tag.view());
    if (errorCode.length() != 0)
        appendAttribute(xml, u"errorCode", errorCode.view());
    if (descriptor.length() != 0)
        appendAttribute(xml, u"descriptor", descriptor.view());
    xml += u"/></FDT>\r\n";
    return _bstr_t(std::u16string_view(xml));
}
