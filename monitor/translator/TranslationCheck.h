#pragma once
// What a translation must keep of its English key, and the escapes of language-file texts.
#include <string>
#include <string_view>

namespace monitor {

// True when the translation has the key's markup tags in the same order, the key's printf specifiers
// character for character in the same order ("%%" counts as none), and as many leading and as many
// trailing blanks as the key.
bool TranslationStructureMatches(std::string_view key, std::string_view translation);

// "\n", "\"" and "\r" become a line feed, a double quote and a carriage return. The first backslash
// followed by anything else, or ending the text, ends the decoding: it and the rest stay as they are.
std::string DecodeEscapes(std::string_view text);

} // namespace monitor
