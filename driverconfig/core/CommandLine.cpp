/*
 * Takes the path from the first argument that begins with the option, so later ones have no
 * effect.
 */
#include "driverconfig/core/CommandLine.h"

#include "driverconfig/core/RostavelTexts.h"

#include <algorithm>
#include <cctype>

namespace rostavel {
namespace {

bool StartsWithNoCase(std::string_view text, std::string_view prefix)
{
    return text.size() >= prefix.size() &&
           std::equal(prefix.begin(), prefix.end(), text.begin(), [](char a, char b) {
               // tolower is defined only for EOF and unsigned char values, so a negative char is
               // cast first.
               return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
           });
}

} // namespace

std::string ConfigFilePath(const std::vector<std::string>& arguments)
{
    for (const std::string& argument : arguments) {
        if (!StartsWithNoCase(argument, texts::ConfigFileOption))
            continue;
        std::string_view rest = std::string_view(argument).substr(texts::ConfigFileOption.size());
        if (!rest.empty() && rest.front() == '"') {
            rest.remove_prefix(1);
            // With no closing quote find gives npos, and substr then keeps the whole rest.
            rest = rest.substr(0, rest.find('"'));
        }
        return std::string(rest);
    }
    return {};
}

} // namespace rostavel
