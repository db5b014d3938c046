#pragma once
// BSTR: UTF-16 text allocated with its length in front (a 32-bit byte count before the first code
// unit) and a terminating zero after it, so it may hold zeros inside. A null BSTR is the empty text.
#include "platform/com/WinTypes.h"

#include <string>
#include <string_view>

BSTR SysAllocString(LPCOLESTR text);
// Copies `length` code units (or leaves them zero when text is null).
BSTR SysAllocStringLen(LPCOLESTR text, UINT length);
// A BSTR of `length` bytes (the byte form some callers use for binary payloads).
BSTR SysAllocStringByteLen(const char* bytes, UINT length);
void SysFreeString(BSTR text);
// Replaces *target by a copy of text; FALSE when out of memory (the old text then stays).
BOOL SysReAllocString(BSTR* target, LPCOLESTR text);
BOOL SysReAllocStringLen(BSTR* target, LPCOLESTR text, UINT length);
UINT SysStringLen(BSTR text);
UINT SysStringByteLen(BSTR text);

// Task memory: what the callee allocates and the caller frees (texts handed out as LPOLESTR).
void* CoTaskMemAlloc(std::size_t size);
void CoTaskMemFree(void* memory);

namespace com {

// UTF-8 <-> UTF-16. Malformed input never fails: an invalid byte sequence or a lone surrogate
// becomes U+FFFD, so text read from outside can always be shown.
std::u16string utf8ToUtf16(std::string_view text);
std::string utf16ToUtf8(std::u16string_view text);

// A BSTR's code units (null gives an empty view).
std::u16string_view bstrView(BSTR text);
BSTR allocBstr(std::u16string_view text);

} // namespace com
