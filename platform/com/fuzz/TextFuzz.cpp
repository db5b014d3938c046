// Outside text through the conversions: UTF-8 decoding, GUID texts and VARIANT text conversions.
#include "platform/com/Guid.h"
#include "platform/com/Variant.h"

#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const std::u16string text = com::utf8ToUtf16(bytes);
    // Decoding never yields lone surrogates, so a second trip through UTF-8 changes nothing.
    if (com::utf8ToUtf16(com::utf16ToUtf8(text)) != text)
        std::abort();
    com::parseGuid(bytes);
    com::parseGuid(std::u16string_view(text));

    VARIANT source;
    VariantInit(&source);
    source.vt = VT_BSTR;
    source.bstrVal = com::allocBstr(text);
    for (VARTYPE type : {VT_I1, VT_UI1, VT_I2, VT_UI2, VT_I4, VT_UI4, VT_I8, VT_UI8, VT_INT, VT_UINT, VT_R4, VT_R8,
                         VT_CY, VT_BOOL, VT_DATE, VT_EMPTY}) {
        VARIANT result;
        VariantInit(&result);
        if (SUCCEEDED(VariantChangeType(&result, &source, 0, type))) {
            VARIANT back;
            VariantInit(&back);
            VariantChangeType(&back, &result, 0, VT_BSTR);
            VariantClear(&back);
        }
        VariantClear(&result);
    }
    VariantClear(&source);
    return 0;
}
