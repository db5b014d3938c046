/*
 * Finds the options by searching one flat text for their names instead of splitting it into
 * arguments. JoinCommandLine makes that text from argv, and ParseDriverOptions runs a separate
 * search for each option, which is why their order does not matter.
 */
#include "driver/core/DriverOptions.h"

#include "driver/core/DriverTexts.h"

#include <cctype>

namespace quandrix {

namespace {

char Lower(char c)
{
    // tolower is undefined for negative values, which a plain char above 127 may have, hence the
    // cast.
    return static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
}

// Position just after the first occurrence of `name` (without regard to case), or npos.
std::size_t FindOption(std::string_view line, std::string_view name)
{
    if (line.size() < name.size())
        return std::string_view::npos;
    for (std::size_t at = 0; at + name.size() <= line.size(); ++at) {
        std::size_t i = 0;
        while (i < name.size() && Lower(line[at + i]) == Lower(name[i]))
            ++i;
        // The position may equal the length of the line when nothing follows the name, so callers
        // test it before reading.
        if (i == name.size())
            return at + name.size();
    }
    return std::string_view::npos;
}

bool IsNameCharacter(char c)
{
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_';
}

} // namespace

DriverOptions ParseDriverOptions(std::string_view commandLine)
{
    DriverOptions options;

    if (std::size_t at = FindOption(commandLine, option::ConfigFile); at != std::string_view::npos) {
        if (at < commandLine.size() && commandLine[at] == '"') {
            std::string_view rest = commandLine.substr(at + 1);
            // Without a closing quote, find gives npos and the path runs to the end of the line.
            options.configPath = std::string(rest.substr(0, rest.find('"')));
        }
    }

    if (std::size_t at = FindOption(commandLine, option::Server); at != std::string_view::npos) {
        options.serverRequested = true;
        // The name ends at the first other character: "-qvmserver_Interface3 -x" gives
        // "interface3".
        while (at < commandLine.size() && IsNameCharacter(commandLine[at]))
            options.serverName += Lower(commandLine[at++]);
    }
    return options;
}

std::string JoinCommandLine(int argc, const char* const* argv)
{
    std::string line;
    for (int i = 1; i < argc; ++i) {
        if (i > 1)
            line += ' ';
        // Arguments are added unchanged, so the quotes around a path must be part of the argument
        // itself.
        line += argv[i];
    }
    return line;
}

} // namespace quandrix
