#pragma once
#include <string>
#include <string_view>

// Conversions between the UTF-16 texts of the COM world and the UTF-8 texts of libxml2.
namespace msxml {

// Ill-formed input (a lone surrogate, a broken UTF-8 sequence) becomes U+FFFD; nothing is dropped silently.
std::string toUtf8(std::u16string_view text);
std::u16string toUtf16(std::string_view text);
// Number of UTF-16 code units the UTF-8 text takes.
std::size_t utf16Length(std::string_view text);

} // namespace msxml
