#pragma once
// Small text helpers of the user-interface framework (UTF-16 texts of the COM world).
#include "platform/win32/RegistryKey.h"

#include <string>
#include <string_view>
#include <vector>

namespace uiframework {

// Removes tab, line feed, carriage return and space at both ends.
std::u16string TrimWhiteSpace(std::u16string_view text);
std::u16string ReplaceFirstOccurrence(std::u16string_view text, std::u16string_view search,
                                      std::u16string_view replacement);
// Appends the pieces between separators; "" gives one empty piece, a trailing separator an empty last one.
void SplitText(std::u16string_view text, char16_t separator, std::vector<std::u16string>& pieces);
bool StartsWith(std::u16string_view text, std::u16string_view prefix);
// The text in 8-bit characters for the C and regular-expression parsers: ASCII stays, any other
// code unit becomes DEL (0x7F), which no number format or filter pattern accepts.
std::string NarrowAscii(std::u16string_view text);
// Each byte as one UTF-16 code unit (the ASCII texts of exceptions and of pattern matches).
std::u16string WidenBytes(std::string_view text);

// The folder of the library (or program) that holds the address, absolute and ending with "/";
// empty when the address lies in no loaded module.
std::u16string GetModuleFolder(const void* addressInModule);
// A string value of the registry store; empty when the key does not open, the value cannot be read
// or it is longer than 255 UTF-16 characters.
std::u16string ReadRegistryString(win32::Hive root, std::string_view subKey, std::string_view valueName);

} // namespace uiframework
