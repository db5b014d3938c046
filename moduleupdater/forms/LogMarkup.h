#pragma once
// The markup of the main form's coloured log: "<c" + colour name + ">" colours the text that follows,
// "<fbold>", "<funderline>", "<fitalic>" and their "<f/...>" forms switch the style, "<<" is a
// literal "<", and any other tag is dropped. Tags are read without regard to case.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace moduleupdater {

// A colour as the log's markup names it: red in the low byte, blue in the high byte.
using LogColour = std::uint32_t;

struct LogStyle {
    LogColour Colour = 0;
    bool Bold = false;
    bool Italic = false;
    bool Underline = false;
    bool operator==(const LogStyle&) const = default;
};

struct LogRun {
    std::string Text;
    LogStyle Style;
};

// The value of a colour name (aqua, black, ..., yellow), compared without regard to case.
std::optional<LogColour> LogColourByName(std::string_view name);

// Cuts the text into runs of one style each, starting with the colour given and no bold, italic or
// underline. A text without any "<" is one black run. Empty runs are left out.
std::vector<LogRun> ParseLogMarkup(std::string_view text, LogColour startColour);

// The text of a log line as the log shows it, without its tags.
std::string LogPlainText(std::string_view text);

} // namespace moduleupdater
