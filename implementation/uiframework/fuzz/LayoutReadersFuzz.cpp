// Layout descriptions and ControlData texts from the DTM through the readers of the framework's
// core: every attribute reader on every element, the input filters with the element's value type,
// edit format and value, and the address parser. Failures must be conversion or COM errors;
// nothing may crash or read past its input.
#include "implementation/uiframework/core/ControlAttributes.h"
#include "implementation/uiframework/core/InputFilters.h"
#include "implementation/uiframework/core/XmlHelpers.h"
#include "platform/com/Bstr.h"
#include "platform/com/ComError.h"
#include "platform/msxml/XmlNodeList.h"

#include <cstdint>
#include <stdexcept>
#include <string>

using namespace uiframework;

namespace {

template <class Work>
void tolerated(Work&& work)
{
    try {
        work();
    } catch (const _com_error&) {
    } catch (const std::invalid_argument&) {
    } catch (const std::runtime_error&) {
    }
}

void readElement(const msxml::XmlNode& element)
{
    tolerated([&] { GetControlIdAttribute(element); });
    tolerated([&] { GetEnabledAttribute(element); });
    tolerated([&] { GetLocationAttribute(element); });
    tolerated([&] { GetNewRowAttribute(element); });
    tolerated([&] { GetColumnAttribute(element); });
    tolerated([&] { GetImageSizeAttribute(element); });
    tolerated([&] { GetActionIdAttribute(element); });
    tolerated([&] { GetOverwriteWidthAttribute(element); });
    tolerated([&] { GetOverwriteHeightAttribute(element); });
    tolerated([&] { GetLabelLinesAttribute(element); });
    tolerated([&] { GetStringLengthAttribute(element); });
    tolerated([&] { GetGroupTypeAttribute(element); });
    tolerated([&] { GetEnableIconTooltipAttribute(element); });
    tolerated([&] { GetChoiceList(element).FindByTag(GetTagAttribute(element)); });
    tolerated([&] { GetBitEnumeratorList(element).GetAt(0); });
    tolerated([&] {
        CNumericInputFilter filter;
        filter.SetValueType(ReadXPathValue(element, "./@valueType", u""));
        filter.SetEditFormat(ReadXPathValue(element, "./@editFormat", u""));
        const std::u16string value = ReadXPathValue(element, "./@value", u"");
        for (size_t i = 0; i < value.size() && i < 64; ++i)
            filter.Accepts(value.substr(0, i), static_cast<int>(i), static_cast<int>(i), value[i]);
        ParseIpAddressText(value);
        CPackedAsciiTable().IsAllowedText(value);
    });
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::u16string text = com::utf8ToUtf16(std::string(reinterpret_cast<const char*>(data), size));
    ParseIpAddressText(text);
    tolerated([&] {
        CNumericInputFilter filter;
        filter.SetEditFormat(text);
    });
    const auto document = LoadXmlText(text);
    if (!document)
        return 0;
    tolerated([&] {
        for (const msxml::XmlNode& element : document->selectNodes("//*"))
            readElement(element);
    });
    return 0;
}
