#pragma once
// The names a frame shows for a DTM's functions document: each "Function" element's name (its
// "name" attribute in any namespace, else its "label"), in document order. A document that is not
// well-formed gives none.
#include <string>
#include <vector>

namespace fdtframe::app {

std::vector<std::string> FunctionNames(const std::u16string& document);

} // namespace fdtframe::app
