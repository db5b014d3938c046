#pragma once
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
};

} // namespace msxml
