#pragma once
// Small text helpers of the user-interface framework (UTF-16 texts of the COM world).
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

} // namespace uiframework
