#pragma once
// Text operations of the framework and the length-prefixed text form in COM streams: a 32-bit
// little-endian count of bytes (twice the characters), then the UTF-16LE text without terminator.
#include "platform/com/BstrT.h"
#include "platform/com/Stream.h"

#include <vector>

class CStringUtilities {
public:
    // False for different lengths; with ignoreCase letters compare without case.
    static bool IsEqual(const _bstr_t& a, const _bstr_t& b, bool ignoreCase);
    static _bstr_t ToLower(const _bstr_t& text);
    static _bstr_t ToUpper(const _bstr_t& text);
    // Without leading tab, line feed, carriage return and blank.
    static _bstr_t TrimLeft(const _bstr_t& text);
    // Without trailing white space of the same set; a text of white space only keeps its first character.
    static _bstr_t TrimRight(const _bstr_t& text);
    static _bstr_t ReplaceFirst(const _bstr_t& text, const _bstr_t& search, const _bstr_t& replacement);
    // An empty search always occurs.
    static bool Contains(const _bstr_t& text, const _bstr_t& search);
    static bool StartsWith(const _bstr_t& text, const _bstr_t& search);
    static bool EndsWith(const _bstr_t& text, const _bstr_t& search);
    // The text from the second character of the last occurrence of the separator on (for a
    // one-character separator: the text after it); the whole text when there is none.
    static _bstr_t AfterLast(const _bstr_t& text, const _bstr_t& separator);
    // The text before the first of the given characters; the whole text when there is none.
    static _bstr_t BeforeFirst(const _bstr_t& text, const _bstr_t& characters);
    // count characters from start; "" when the text is shorter than start + count.
    static _bstr_t Mid(const _bstr_t& text, unsigned int start, unsigned int count);
    // a + separator + b with exactly one separator between them when neither brings one; when only
    // one of them brings it, a + b; when both do, b's is dropped.
    static _bstr_t JoinWithSeparator(const _bstr_t& a, const _bstr_t& b, const _bstr_t& separator);
    // The pieces between separator characters, empty pieces included ("" gives one empty piece).
    static std::vector<_bstr_t> Split(const _bstr_t& text, const _bstr_t& separators);

    // The caller keeps its reference to the stream.
    // invalid_argument "CStringUtilities::WriteToStream: Stream is null";
    // runtime_error "CStringUtilities::WriteToStream: Failed writing to stream. HRESULT=<hr>".
    static void WriteToStream(const _bstr_t& text, IStream* stream);
    // invalid_argument "CStringUtilities::ReadFromStream: Stream is null"; runtime_error
    // "CStringUtilities::ReadFromStream: Failed writing to stream. HRESULT=<hr>" when a read fails,
    // "... Out of memory", "... Text is longer than the stream" and "... Odd text byte count".
    static _bstr_t ReadFromStream(IStream* stream);
};
