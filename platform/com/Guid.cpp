/*
 * Converts GUIDs to and from their braced text and makes new random ones. Both parseGuid overloads
 * end in the one template parser, detail::parseGuidText, and formatGuid produces the text for
 * every output function. The global functions wrap these with null checks, result codes and the
 * caller's buffer or task memory.
 */
#include "platform/com/Guid.h"

#include "platform/com/Bstr.h"
#include "platform/com/HResults.h"

#include <cstdio>
#include <random>

namespace com {

std::optional<GUID> parseGuid(std::string_view text)
{
    return detail::parseGuidText(text);
}

std::optional<GUID> parseGuid(std::u16string_view text)
{
    return detail::parseGuidText(text);
}

std::string formatGuid(REFGUID g)
{
    // The text always has 38 characters, so with its terminator it takes 39 of these 40.
    char buffer[40];
    std::snprintf(buffer, sizeof buffer, "{%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}", g.Data1,
                  g.Data2, g.Data3, g.Data4[0], g.Data4[1], g.Data4[2], g.Data4[3], g.Data4[4], g.Data4[5],
                  g.Data4[6], g.Data4[7]);
    return buffer;
}

std::u16string formatGuidU16(REFGUID g)
{
    const std::string narrow = formatGuid(g);
    // Widening each char by itself is enough because the text holds only ASCII digits, letters,
    // hyphens and braces.
    return std::u16string(narrow.begin(), narrow.end());
}

} // namespace com

namespace {
HRESULT guidFromText(LPCOLESTR text, GUID* out)
{
    if (out == nullptr)
        return E_POINTER;
    // Must come before the view is built, which reads the text up to its terminator.
    if (text == nullptr)
        return CO_E_CLASSSTRING;
    const auto parsed = com::parseGuid(std::u16string_view(text));
    if (!parsed)
        return CO_E_CLASSSTRING;
    *out = *parsed;
    return S_OK;
}
} // namespace

HRESULT IIDFromString(LPCOLESTR text, IID* out)
{
    return guidFromText(text, out);
}

HRESULT CLSIDFromString(LPCOLESTR text, CLSID* out)
{
    return guidFromText(text, out);
}

int StringFromGUID2(REFGUID g, LPOLESTR buffer, int size)
{
    const std::u16string text = com::formatGuidU16(g);
    if (buffer == nullptr || size < static_cast<int>(text.size()) + 1)
        return 0;
    std::copy(text.begin(), text.end(), buffer);
    buffer[text.size()] = 0;
    return static_cast<int>(text.size()) + 1;
}

HRESULT StringFromCLSID(REFCLSID clsid, LPOLESTR* text)
{
    if (text == nullptr)
        return E_INVALIDARG;
    // 39 is the 38 characters plus the terminator, the smallest size StringFromGUID2 accepts.
    auto* buffer = static_cast<LPOLESTR>(CoTaskMemAlloc(39 * sizeof(OLECHAR)));
    *text = buffer;
    if (buffer == nullptr)
        return E_OUTOFMEMORY;
    StringFromGUID2(clsid, buffer, 39);
    return S_OK;
}

HRESULT CoCreateGuid(GUID* out)
{
    if (out == nullptr)
        return E_POINTER;
    thread_local std::mt19937_64 engine{std::random_device{}()};
    const std::uint64_t a = engine(), b = engine();
    out->Data1 = static_cast<std::uint32_t>(a >> 32);
    out->Data2 = static_cast<std::uint16_t>(a >> 16);
    // The top four bits carry the version, 4: low bits 0xFABC of a become 0x4ABC.
    out->Data3 = static_cast<std::uint16_t>((a & 0x0FFF) | 0x4000);
    for (int i = 0; i < 8; ++i)
        out->Data4[i] = static_cast<std::uint8_t>(b >> (56 - 8 * i));
    // The top two bits become the variant, binary 10, so this byte ends up between 0x80 and 0xBF:
    // 0xFF becomes 0xBF.
    out->Data4[0] = static_cast<std::uint8_t>((out->Data4[0] & 0x3F) | 0x80);
    return S_OK;
}
