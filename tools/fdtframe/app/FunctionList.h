#pragma once
// What a frame reads from a DTM's functions document. A document that is not well-formed gives
// nothing.
#include <string>
#include <vector>

namespace fdtframe::app {

// The names a frame shows: each "Function" element's name (its "name" attribute in any namespace,
// else its "label"), in document order.
std::vector<std::string> FunctionNames(const std::u16string& document);

// One entry of the menu: a "Function" or "StandardFunction" element with a "functionId".
struct FunctionEntry {
    long id = 0;
    std::string name;     // its name, else its label, else its application id, else "function <id>"
    bool enabled = true;  // its Status: enabled="0" disables it
    bool hidden = false;  // hidden="1" hides it
    bool operator==(const FunctionEntry&) const = default;
};
std::vector<FunctionEntry> FunctionEntries(const std::u16string& document);

} // namespace fdtframe::app
