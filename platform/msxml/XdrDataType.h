#pragma once
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace msxml {

// The value checks of the XDR data types (dt:type): "string", "number", "int", "i1".."i8",
// "ui1".."ui8", "r4", "r8", "float", "fixed.14.4", "boolean", "enumeration", "id", "idref",
// "idrefs", "nmtoken", "nmtokens", "uri", "uuid", "char", "bin.hex", "bin.base64", "date",
// "time", "dateTime" (and the ".tz" forms). Unknown types accept every value.
class XdrDataType {
public:
    static bool isValid(std::string_view type, std::string_view value, const std::vector<std::string>& enumValues);
    // The length that dt:minLength and dt:maxLength bound, for the types that have one: the
    // characters (UTF-16 code units) of a "string" or untyped value and of a "number", the bytes
    // of a "bin.hex" or "bin.base64" value. None for every other type. Expects a valid value.
    static std::optional<std::size_t> length(std::string_view type, std::string_view value);
};

} // namespace msxml
