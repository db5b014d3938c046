/*
 * Builds length-prefixed UTF-16 strings on malloc and converts between UTF-8 and UTF-16. The
 * string allocators end in allocateBytes, which puts prefix, payload and terminator in one block;
 * callers hold a pointer just past the prefix, and blockOf steps back over it to free the block or
 * read its length. Decoding to UTF-16 is done here, while the other direction is passed to
 * win32::utf16ToUtf8.
 */
#include "platform/com/Bstr.h"

#include "platform/win32/Utf16.h"

#include <cstdlib>
#include <cstring>
#include <limits>

namespace {

// Layout: [u32 byte count][code units...][u16 zero]; a BSTR points at the first code unit.
constexpr std::size_t prefixBytes = sizeof(std::uint32_t);

BSTR allocateBytes(const void* source, std::size_t byteCount)
{
    // Keeps the count within the 32-bit prefix and the sum below, which adds 7 bytes, from
    // wrapping even with a 32-bit size_t.
    if (byteCount > std::numeric_limits<std::uint32_t>::max() - 16)
        return nullptr;
    // Room for the prefix, the bytes, and a two-byte terminator (one more for odd byte counts).
    auto* block = static_cast<unsigned char*>(std::malloc(prefixBytes + byteCount + 3));
    if (block == nullptr)
        return nullptr;
    const std::uint32_t count = static_cast<std::uint32_t>(byteCount);
    std::memcpy(block, &count, prefixBytes);
    if (source != nullptr)
        std::memcpy(block + prefixBytes, source, byteCount);
    else
        std::memset(block + prefixBytes, 0, byteCount);
    // With 5 payload bytes, the first zero completes the third code unit and the other two form
    // the terminator.
    std::memset(block + prefixBytes + byteCount, 0, 3);
    return reinterpret_cast<BSTR>(block + prefixBytes);
}

unsigned char* blockOf(BSTR text)
{
    return reinterpret_cast<unsigned char*>(text) - prefixBytes;
}

std::size_t terminatedLength(LPCOLESTR text)
{
    std::size_t n = 0;
    while (text[n] != 0)
        ++n;
    return n;
}

} // namespace

BSTR SysAllocString(LPCOLESTR text)
{
    if (text == nullptr)
        return nullptr;
    return SysAllocStringLen(text, static_cast<UINT>(terminatedLength(text)));
}

BSTR SysAllocStringLen(LPCOLESTR text, UINT length)
{
    return allocateBytes(text, std::size_t(length) * sizeof(OLECHAR));
}

BSTR SysAllocStringByteLen(const char* bytes, UINT length)
{
    return allocateBytes(bytes, length);
}

void SysFreeString(BSTR text)
{
    if (text != nullptr)
        std::free(blockOf(text));
}

BOOL SysReAllocString(BSTR* target, LPCOLESTR text)
{
    if (target == nullptr)
        return FALSE;
    // A null text has length 0, so the target receives an allocated empty string, not a null BSTR.
    return SysReAllocStringLen(target, text, text == nullptr ? 0 : static_cast<UINT>(terminatedLength(text)));
}

BOOL SysReAllocStringLen(BSTR* target, LPCOLESTR text, UINT length)
{
    if (target == nullptr)
        return FALSE;
    // Copying before the free also lets text point into the old *target.
    BSTR copy = SysAllocStringLen(text, length);
    if (copy == nullptr)
        return FALSE;
    SysFreeString(*target);
    *target = copy;
    return TRUE;
}

UINT SysStringByteLen(BSTR text)
{
    if (text == nullptr)
        return 0;
    std::uint32_t count = 0;
    std::memcpy(&count, blockOf(text), prefixBytes);
    return count;
}

UINT SysStringLen(BSTR text)
{
    // An odd byte count rounds down: 5 bytes count as 2 code units.
    return SysStringByteLen(text) / sizeof(OLECHAR);
}

void* CoTaskMemAlloc(std::size_t size)
{
    // malloc(0) may return null, which a caller would take for a failed allocation.
    return std::malloc(size == 0 ? 1 : size);
}

void CoTaskMemFree(void* memory)
{
    std::free(memory);
}

namespace com {

std::u16string_view bstrView(BSTR text)
{
    return text == nullptr ? std::u16string_view() : std::u16string_view(text, SysStringLen(text));
}

BSTR allocBstr(std::u16string_view text)
{
    return SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
}

std::u16string utf8ToUtf16(std::string_view text)
{
    std::u16string out;
    out.reserve(text.size());
    std::size_t i = 0;
    const std::size_t n = text.size();
    auto byteAt = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
    while (i < n) {
        const unsigned char lead = byteAt(i);
        char32_t cp = 0xFFFD;
        std::size_t length = 1;
        std::size_t needed = 0;
        char32_t minimum = 0;
        // Stray continuation bytes (0x80 to 0xBF) and the leads 0xC0, 0xC1 and 0xF5 upwards match
        // no branch, so needed stays 0 and each becomes one U+FFFD.
        if (lead < 0x80) {
            cp = lead;
        } else if (lead >= 0xC2 && lead <= 0xDF) {
            needed = 1, minimum = 0x80, cp = lead & 0x1F;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            needed = 2, minimum = 0x800, cp = lead & 0x0F;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            needed = 3, minimum = 0x10000, cp = lead & 0x07;
        }
        if (needed > 0) {
            std::size_t k = 1;
            for (; k <= needed && i + k < n && (byteAt(i + k) & 0xC0) == 0x80; ++k)
                cp = (cp << 6) | (byteAt(i + k) & 0x3F);
            // The minimum rejects overlong forms: E0 80 80 is complete but decodes to 0, below
            // 0x800. ED A0 80 gives 0xD800 and fails as a surrogate.
            if (k == needed + 1 && cp >= minimum && cp <= 0x10FFFF && !(cp >= 0xD800 && cp <= 0xDFFF)) {
                length = needed + 1;
            } else {
                // Skip the lead and the continuation bytes that belonged to it, then resynchronise.
                cp = 0xFFFD;
                // For E2 82 41 the loop stops at k = 2, so two bytes become one U+FFFD and 41 is
                // decoded next as 'A'.
                length = k;
            }
        } else if (lead >= 0x80) {
            cp = 0xFFFD;
        }
        win32::appendUtf16(out, cp);
        i += length;
    }
    return out;
}

std::string utf16ToUtf8(std::u16string_view text)
{
    return win32::utf16ToUtf8(text);
}

} // namespace com
