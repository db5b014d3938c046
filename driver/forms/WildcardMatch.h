#pragma once
#include <string_view>

namespace quandrix {

// The traffic viewer's filter: "*" stands for any run of characters, and the pieces between the stars
// must occur in the text in their order, anywhere (a filter without stars matches any text that
// contains it). Case counts; the viewer lower-cases both sides.
bool WildcardMatch(std::string_view text, std::string_view filter);

} // namespace quandrix
