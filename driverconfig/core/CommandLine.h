#pragma once
// Rostavel's command line: the option -qvmcfgfile_ followed by the configuration file's path.
#include <string>
#include <string_view>
#include <vector>

namespace rostavel {

// The configuration file's path from the program's arguments (without the program name). The option
// is found in any case; the path keeps its own. When the path follows in double quotes it runs to the
// closing quote or to the end of the argument; a shell usually takes the quotes away, and then the
// rest of the argument is the path. Empty without the option.
std::string ConfigFilePath(const std::vector<std::string>& arguments);

} // namespace rostavel
