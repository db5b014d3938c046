/*
 * Offers stateless text helpers on _bstr_t values: comparing, case mapping, trimming, searching,
 * cutting, joining and splitting, plus a length-prefixed stream form. They work on single UTF-16
 * code units and compare exact units; only IsEqual can ignore case. A search that finds nothing
 * gives back the whole text in ReplaceFirst, AfterLast and BeforeFirst. WriteToStream and
 * ReadFromStream are a pair that must agree on the byte layout, and they report failures with
 * standard C++ exceptions.
 */
#include "implementation/dtmbaselibrary/StringUtilities.h"

#include "implementation/dtmbaselibrary/Conversions.h"
#include "platform/win32/ByteReader.h"

#include <algorithm>
#include <array>
#include <new>
#include <stdexcept>
#include <string>

namespace {

// Simple case mapping of the scripts the DTM's texts are written in: Latin (Basic, Latin-1,
// Extended-A), Greek and Cyrillic. Other characters stay as they are.
char16_t toLowerChar(char16_t c)
{
    // 0xD7 is the multiplication sign in the middle of the capitals; adding 0x20 would turn it
    // into the division sign 0xF7.
    if ((c >= u'A' && c <= u'Z') || (c >= 0xC0 && c <= 0xDE && c != 0xD7))
        return static_cast<char16_t>(c + 0x20);
    if (c == 0x178)
        return 0xFF;
    // Must come before the pair rule below, which would map 0x130 to the dotless i at 0x131.
    if (c == 0x130) // capital I with dot above
        return u'i';
    // Capitals and small letters alternate here with the capital on the even code: 0x100 becomes
    // 0x101, and 0x101 stays.
    if ((c >= 0x100 && c <= 0x137) || (c >= 0x14A && c <= 0x177))
        return (c % 2 == 0) ? static_cast<char16_t>(c + 1) : c;
    // In these two ranges the capital has the odd code, so the test is reversed: 0x139 becomes
    // 0x13A.
    if ((c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E))
        return (c % 2 == 1) ? static_cast<char16_t>(c + 1) : c;
    // 0x3A2 is an unassigned code between the Greek capitals.
    if ((c >= 0x391 && c <= 0x3AB && c != 0x3A2) || (c >= 0x410 && c <= 0x42F))
        return static_cast<char16_t>(c + 0x20);
    if (c >= 0x400 && c <= 0x40F)
        return static_cast<char16_t>(c + 0x50);
    return c;
}

char16_t toUpperChar(char16_t c)
{
    // The range starts at 0xE0, so the sharp s at 0xDF stays; it has no single-unit capital in
    // these tables.
    if ((c >= u'a' && c <= u'z') || (c >= 0xE0 && c <= 0xFE && c != 0xF7))
        return static_cast<char16_t>(c - 0x20);
    // The capital of 0xFF lies outside Latin-1; subtracting 0x20 would give the sharp s.
    if (c == 0xFF)
        return 0x178;
    // Handled before the pair rule, which would give 0x130. Lowering the result yields a plain i,
    // so this mapping does not round-trip.
    if (c == 0x131) // dotless i
        return u'I';
    if ((c >= 0x100 && c <= 0x137) || (c >= 0x14A && c <= 0x177))
        return (c % 2 == 1) ? static_cast<char16_t>(c - 1) : c;
    if ((c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E))
        return (c % 2 == 0) ? static_cast<char16_t>(c - 1) : c;
    // The final sigma 0x3C2 stays as it is, because subtracting 0x20 would give the unassigned
    // 0x3A2.
    if ((c >= 0x3B1 && c <= 0x3CB && c != 0x3C2) || (c >= 0x430 && c <= 0x44F))
        return static_cast<char16_t>(c - 0x20);
    if (c >= 0x450 && c <= 0x45F)
        return static_cast<char16_t>(c - 0x50);
    return c;
}

// Maps unit by unit, so the length stays the same. Surrogates lie outside the ranges of both case
// maps and pass through unchanged.
template <class Map>
_bstr_t mapped(const _bstr_t& text, Map map)
{
    std::u16string result(text.view());
    std::transform(result.begin(), result.end(), result.begin(), map);
    return _bstr_t(std::u16string_view(result));
}

// Only these four characters count as white space; a no-break space, for example, is kept.
bool isTrimmed(char16_t c)
{
    return c == u'\t' || c == u'\n' || c == u'\r' || c == u' ';
}

_bstr_t textOf(std::u16string_view view)
{
    return _bstr_t(view);
}

[[noreturn]] void failStream(const char* operation, HRESULT hr)
{
    std::string message = std::string("CStringUtilities::") + operation + ": Failed writing to stream. HRESULT={0}";
    message.replace(message.find("{0}"), 3, std::to_string(hr));
    throw std::runtime_error(message);
}

// The text is read in pieces, so a damaged count cannot make us allocate more than the stream holds.
constexpr ULONG ReadPiece = 64 * 1024;

} // namespace

bool CStringUtilities::IsEqual(const _bstr_t& a, const _bstr_t& b, bool ignoreCase)
{
    const auto x = a.view();
    const auto y = b.view();
    // Needed before std::equal, which takes the second range to be as long as the first. It also
    // holds when case is ignored, because the mapping replaces one unit by one unit.
    if (x.size() != y.size())
        return false;
    if (!ignoreCase)
        return x == y;
    return std::equal(x.begin(), x.end(), y.begin(),
                      [](char16_t p, char16_t q) { return toLowerChar(p) == toLowerChar(q); });
}

_bstr_t CStringUtilities::ToLower(const _bstr_t& text)
{
    return mapped(text, toLowerChar);
}

_bstr_t CStringUtilities::ToUpper(const _bstr_t& text)
{
    return mapped(text, toUpperChar);
}

// A text of nothing but white space becomes empty here, whereas TrimRight would leave its first
// character.
_bstr_t CStringUtilities::TrimLeft(const _bstr_t& text)
{
    auto view = text.view();
    while (!view.empty() && isTrimmed(view.front()))
        view.remove_prefix(1);
    return textOf(view);
}

_bstr_t CStringUtilities::TrimRight(const _bstr_t& text)
{
    auto view = text.view();
    // The first character always stays, also when it is white space: callers rely on it.
    while (view.size() > 1 && isTrimmed(view.back()))
        view.remove_suffix(1);
    return textOf(view);
}

_bstr_t CStringUtilities::ReplaceFirst(const _bstr_t& text, const _bstr_t& search, const _bstr_t& replacement)
{
    std::u16string result(text.view());
    // The search runs once, so "a.b.c" with "." replaced by "-" gives "a-b.c". An empty search
    // text matches at 0 and puts the replacement in front.
    const auto at = result.find(search.view());
    if (at == std::u16string::npos)
        return text;
    result.replace(at, search.length(), replacement.view());
    return _bstr_t(std::u16string_view(result));
}

bool CStringUtilities::Contains(const _bstr_t& text, const _bstr_t& search)
{
    // An empty search text is found in any text, and the same holds for StartsWith and EndsWith.
    return text.view().find(search.view()) != std::u16string_view::npos;
}

bool CStringUtilities::StartsWith(const _bstr_t& text, const _bstr_t& search)
{
    return text.view().starts_with(search.view());
}

bool CStringUtilities::EndsWith(const _bstr_t& text, const _bstr_t& search)
{
    return text.view().ends_with(search.view());
}

_bstr_t CStringUtilities::AfterLast(const _bstr_t& text, const _bstr_t& separator)
{
    const auto view = text.view();
    const auto at = view.rfind(separator.view());
    if (at == std::u16string_view::npos)
        return text;
    // An empty separator is found at the very end, where at + 1 would lie past the text and make
    // substr throw; the minimum turns that into an empty result.
    return textOf(view.substr(std::min(view.size(), at + 1)));
}

// The second argument is a set of characters, not a word: "a;b,c" with ",;" gives "a". A text that
// begins with one of them gives an empty result.
_bstr_t CStringUtilities::BeforeFirst(const _bstr_t& text, const _bstr_t& characters)
{
    const auto view = text.view();
    const auto at = view.find_first_of(characters.view());
    return at == std::u16string_view::npos ? text : textOf(view.substr(0, at));
}

_bstr_t CStringUtilities::Mid(const _bstr_t& text, unsigned int start, unsigned int count)
{
    const auto view = text.view();
    // Widening before the addition keeps a large start from wrapping around in 32 bits. A range
    // that is not fully inside gives an empty text, not a shorter one: start 2 and count 2 on
    // "abc" need 4 characters.
    if (view.size() < static_cast<std::size_t>(start) + count)
        return _bstr_t();
    return textOf(view.substr(start, count));
}

// Leaves one separator at the seam: with "/", the pairs "a" and "b", "a/" and "b", and "a/" and
// "/b" all give "a/b". An empty first part still gets the separator in front of the second.
_bstr_t CStringUtilities::JoinWithSeparator(const _bstr_t& a, const _bstr_t& b, const _bstr_t& separator)
{
    if (separator.length() == 0)
        return a + b;
    const bool aEnds = EndsWith(a, separator);
    const bool bStarts = StartsWith(b, separator);
    if (aEnds && bStarts)
        return a + textOf(b.view().substr(separator.length()));
    if (aEnds || bStarts)
        return a + b;
    return a + separator + b;
}

// Each character of the second argument separates on its own, and empty pieces are kept, so the
// result has one piece more than there are separators: "a,,b" gives "a", "" and "b". An empty text
// gives one empty piece.
std::vector<_bstr_t> CStringUtilities::Split(const _bstr_t& text, const _bstr_t& separators)
{
    std::vector<_bstr_t> pieces;
    const auto view = text.view();
    const auto separatorSet = separators.view();
    std::size_t begin = 0;
    for (std::size_t i = 0; i < view.size(); ++i) {
        if (separatorSet.find(view[i]) != std::u16string_view::npos) {
            pieces.push_back(textOf(view.substr(begin, i - begin)));
            begin = i + 1;
        }
    }
    pieces.push_back(textOf(view.substr(begin)));
    return pieces;
}

// "AB" is written as 04 00 00 00 41 00 42 00, with no terminator. Count and characters go out in
// separate calls, so when the second fails the count is already in the stream.
void CStringUtilities::WriteToStream(const _bstr_t& text, IStream* stream)
{
    if (stream == nullptr)
        throw std::invalid_argument("CStringUtilities::WriteToStream: Stream is null");
    const auto view = text.view();
    const std::uint32_t byteCount = static_cast<std::uint32_t>(view.size() * 2);
    std::vector<BYTE> bytes;
    bytes.reserve(4 + static_cast<std::size_t>(byteCount));
    for (int shift = 0; shift < 32; shift += 8)
        bytes.push_back(static_cast<BYTE>(byteCount >> shift));
    ULONG written = 0;
    HRESULT hr = stream->Write(bytes.data(), 4, &written);
    if (FAILED(hr) || written < 4)
        failStream("WriteToStream", hr);
    if (byteCount == 0)
        return;
    bytes.clear();
    for (const char16_t c : view) {
        bytes.push_back(static_cast<BYTE>(c & 0xFF));
        bytes.push_back(static_cast<BYTE>(c >> 8));
    }
    hr = stream->Write(bytes.data(), byteCount, &written);
    if (FAILED(hr) || written < byteCount)
        failStream("WriteToStream", hr);
}

// The count is in bytes and must be even, as each character takes two. After a failure the stream
// stays where reading stopped; a caller that wants to try again has to restore the position
// itself.
_bstr_t CStringUtilities::ReadFromStream(IStream* stream)
{
    if (stream == nullptr)
        throw std::invalid_argument("CStringUtilities::ReadFromStream: Stream is null");
    std::array<BYTE, 4> countBytes{};
    ULONG read = 0;
    HRESULT hr = stream->Read(countBytes.data(), 4, &read);
    if (FAILED(hr))
        failStream("ReadFromStream", hr);
    if (read < 4)
        throw std::runtime_error("CStringUtilities::ReadFromStream: Text is longer than the stream");
    const std::uint32_t byteCount = win32::ByteReader(countBytes).readU32le();
    if (byteCount % 2 != 0)
        throw std::runtime_error("CStringUtilities::ReadFromStream: Odd text byte count");
    try {
        std::vector<BYTE> bytes;
        std::uint32_t done = 0;
        while (done < byteCount) {
            const ULONG piece = std::min<std::uint32_t>(ReadPiece, byteCount - done);
            // The buffer grows only as data arrives. A count of 0xFFFFFFFE on a stream with 10
            // bytes left allocates one piece of 65536 bytes and then fails on the short read.
            bytes.resize(static_cast<std::size_t>(done) + piece);
            hr = stream->Read(bytes.data() + done, piece, &read);
            if (FAILED(hr))
                failStream("ReadFromStream", hr);
            if (read < piece)
                throw std::runtime_error("CStringUtilities::ReadFromStream: Text is longer than the stream");
            done += piece;
        }
        win32::ByteReader reader(bytes);
        std::u16string text(byteCount / 2, u'\0');
        for (char16_t& c : text)
            c = static_cast<char16_t>(reader.readU16le());
        return _bstr_t(std::u16string_view(text));
    } catch (const std::bad_alloc&) {
        // Gives callers the same exception type as the other read failures; those thrown inside
        // the block are not caught here and pass through.
        throw std::runtime_error("CStringUtilities::ReadFromStream: Out of memory");
    }
}
