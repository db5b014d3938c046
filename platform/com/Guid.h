#pragma once
// 128-bit identifiers of interfaces and classes, and their text form "{8-4-4-4-12}".
#include "platform/com/WinTypes.h"

#include <array>
#include <cstddef>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

struct GUID {
    std::uint32_t Data1 = 0;
    std::uint16_t Data2 = 0;
    std::uint16_t Data3 = 0;
    std::array<std::uint8_t, 8> Data4{};

    friend constexpr bool operator==(const GUID&, const GUID&) = default;
    friend constexpr auto operator<=>(const GUID&, const GUID&) = default;
};

using IID = GUID;
using CLSID = GUID;
using REFGUID = const GUID&;
using REFIID = const IID&;
using REFCLSID = const CLSID&;

inline constexpr GUID GUID_NULL{};

constexpr bool IsEqualGUID(REFGUID a, REFGUID b) { return a == b; }
constexpr bool IsEqualIID(REFIID a, REFIID b) { return a == b; }
constexpr bool IsEqualCLSID(REFCLSID a, REFCLSID b) { return a == b; }

namespace com {

namespace detail {
constexpr int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Parses "{xxxxxxxx-xxxx-xxxx-xxxx-xxxxxxxxxxxx}" (braces required); characters are taken as given,
// so the same code serves narrow and UTF-16 texts.
template <class Char>
constexpr std::optional<GUID> parseGuidText(std::basic_string_view<Char> text)
{
    if (text.size() != 38 || text[0] != Char('{') || text[37] != Char('}'))
        return std::nullopt;
    std::array<std::uint8_t, 16> bytes{};
    std::size_t pos = 1;
    int byteIndex = 0;
    for (int group : {4, 2, 2, 2, 6}) {
        for (int i = 0; i < group; ++i) {
            const Char hi = text[pos], lo = text[pos + 1];
            if (hi > 0x7F || lo > 0x7F)
                return std::nullopt;
            const int h = hexValue(static_cast<char>(hi)), l = hexValue(static_cast<char>(lo));
            if (h < 0 || l < 0)
                return std::nullopt;
            bytes[byteIndex++] = static_cast<std::uint8_t>(h * 16 + l);
            pos += 2;
        }
        if (pos < 37) {
            if (text[pos] != Char('-'))
                return std::nullopt;
            ++pos;
        }
    }
    GUID g;
    g.Data1 = (std::uint32_t(bytes[0]) << 24) | (std::uint32_t(bytes[1]) << 16) | (std::uint32_t(bytes[2]) << 8) | bytes[3];
    g.Data2 = static_cast<std::uint16_t>((bytes[4] << 8) | bytes[5]);
    g.Data3 = static_cast<std::uint16_t>((bytes[6] << 8) | bytes[7]);
    for (int i = 0; i < 8; ++i)
        g.Data4[i] = bytes[8 + i];
    return g;
}
} // namespace detail

// A GUID written in the source; a malformed text fails the build.
consteval GUID guid(const char* text)
{
    std::size_t n = 0;
    while (text[n] != 0)
        ++n;
    const auto parsed = detail::parseGuidText(std::string_view(text, n));
    if (!parsed)
        throw std::invalid_argument("malformed GUID text");
    return *parsed;
}

std::optional<GUID> parseGuid(std::string_view text);
std::optional<GUID> parseGuid(std::u16string_view text);
// Upper-case hexadecimal in braces, as the registry and the FDT documents write it.
std::string formatGuid(REFGUID g);
std::u16string formatGuidU16(REFGUID g);

// The identifier of an interface type; each interface states its own with ZX_COM_INTERFACE_ID, so an
// interface that forgets to is a compile error rather than answering with its base's identifier.
template <class Interface>
struct InterfaceId;

template <class Interface>
constexpr const IID& uuidOf()
{
    return InterfaceId<Interface>::value;
}

} // namespace com

// Use at global scope: ZX_COM_INTERFACE_ID(IDtm, "{036D1481-387B-11D4-86E1-00E0987270B9}")
#define ZX_COM_INTERFACE_ID(Interface, text)                        \
    template <>                                                     \
    struct com::InterfaceId<Interface> {                            \
        static constexpr IID value = ::com::guid(text);             \
    }

template <>
struct std::hash<GUID> {
    std::size_t operator()(const GUID& g) const noexcept
    {
        std::size_t h = g.Data1 ^ (std::size_t(g.Data2) << 16) ^ (std::size_t(g.Data3) << 32);
        for (auto b : g.Data4)
            h = h * 131 + b;
        return h;
    }
};

// The original entry points on texts: S_OK, or CO_E_CLASSSTRING for a malformed text.
HRESULT IIDFromString(LPCOLESTR text, IID* out);
HRESULT CLSIDFromString(LPCOLESTR text, CLSID* out);
// Writes "{...}" with its terminator; returns the characters written including it, 0 when too small.
int StringFromGUID2(REFGUID g, LPOLESTR buffer, int size);
// The registry form "{...}" in task memory for the caller (CoTaskMemFree).
HRESULT StringFromCLSID(REFCLSID clsid, LPOLESTR* text);
// A new random (version 4) GUID.
HRESULT CoCreateGuid(GUID* out);
