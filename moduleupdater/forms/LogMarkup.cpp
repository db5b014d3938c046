/*
 * Turns log text with inline tags into runs of uniformly styled text, or into plain text. The
 * parser walks the text once and hands characters and style changes to a writer, which closes a
 * run whenever the style changes. Colour and font switches add up until another tag changes them,
 * and nothing carries over from one call to the next.
 */
#include "moduleupdater/forms/LogMarkup.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <utility>

namespace moduleupdater {

namespace {

// Names have to be in lower case here, because the lookup lowers only the name it is given.
constexpr std::array<std::pair<std::string_view, LogColour>, 23> kColours {{
    {"aqua", 0xFFFF00}, {"black", 0x000000}, {"blue", 0xFF0000}, {"cream", 0xF0FBFF}, {"cyan", 0xFFFF00},
    {"dkgray", 0x808080}, {"fuchsia", 0xFF00FF}, {"gray", 0x808080}, {"green", 0x008000}, {"lime", 0x00FF00},
    {"ltgray", 0xC0C0C0}, {"maroon", 0x000080}, {"medgray", 0xA4A0A0}, {"moneygreen", 0xC0DCC0},
    {"navy", 0x800000}, {"olive", 0x008080}, {"purple", 0x800080}, {"red", 0x0000FF}, {"silver", 0xC0C0C0},
    {"skyblue", 0xF0CAA6}, {"teal", 0x808000}, {"white", 0xFFFFFF}, {"yellow", 0x00FFFF},
}};

// The lambda takes unsigned char because std::tolower is undefined for negative values, which a
// plain char above 127 can have.
std::string Lower(std::string_view text)
{
    std::string lower(text);
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return lower;
}

class RunWriter {
public:
    explicit RunWriter(LogColour colour) { style_.Colour = colour; }
    void Append(std::string_view text) { pending_ += text; }
    void Append(char c) { pending_ += c; }
    // Ends the run collected so far; the next text gets the style changed by change.
    template <typename Change>
    void Restyle(Change change)
    {
        // The collected text has to be stored before the change, or it would take on the new
        // style.
        Flush();
        change(style_);
    }
    std::vector<LogRun> Finish()
    {
        Flush();
        return std::move(runs_);
    }

private:
    void Flush()
    {
        if (pending_.empty())
            return;
        // A tag that changes nothing does not split the text: "<cred>a<cred>b" gives one run "ab".
        if (!runs_.empty() && runs_.back().Style == style_)
            runs_.back().Text += pending_;
        else
            runs_.push_back({pending_, style_});
        pending_.clear();
    }

    LogStyle style_;
    std::string pending_;
    std::vector<LogRun> runs_;
};

void ApplyFontTag(std::string_view tag, RunWriter& writer)
{
    static constexpr std::pair<std::string_view, bool LogStyle::*> kSwitches[] = {
        {"bold", &LogStyle::Bold}, {"underline", &LogStyle::Underline}, {"italic", &LogStyle::Italic}};
    // A leading slash switches off: "/bold" clears Bold, "bold" sets it. A name that matches none
    // of the three leaves the style as it was.
    const bool off = !tag.empty() && tag.front() == '/';
    if (off)
        tag.remove_prefix(1);
    for (const auto& [name, member] : kSwitches) {
        if (tag == name) {
            writer.Restyle([&, member = member](LogStyle& style) { style.*member = !off; });
            return;
        }
    }
}

} // namespace

std::optional<LogColour> LogColourByName(std::string_view name)
{
    const std::string lower = Lower(name);
    for (const auto& [colourName, value] : kColours) {
        if (lower == colourName)
            return value;
    }
    return std::nullopt;
}

std::vector<LogRun> ParseLogMarkup(std::string_view text, LogColour startColour)
{
    // Without a tag the start colour is not used; the run gets the default style.
    if (text.find('<') == std::string_view::npos) {
        if (text.empty())
            return {};
        return {LogRun {std::string(text), LogStyle {}}};
    }
    RunWriter writer(startColour);
    std::size_t i = 0;
    while (i < text.size()) {
        if (text[i] != '<') {
            writer.Append(text[i++]);
            continue;
        }
        // The doubled sign is tested before the tag search, which would otherwise take the second
        // "<" as part of a tag.
        if (i + 1 < text.size() && text[i + 1] == '<') {
            writer.Append('<');
            i += 2;
            continue;
        }
        // A tag runs to the next '>'; one that never closes runs to the end of the text.
        const std::size_t close = text.find('>', i + 1);
        const std::size_t end = close == std::string_view::npos ? text.size() : close;
        const std::string tag = Lower(text.substr(i + 1, end - i - 1));
        const std::size_t next = close == std::string_view::npos ? text.size() : close + 1;
        if (!tag.empty() && tag.front() == 'c') {
            // The name is what follows the "c", so "<cRed>" looks up "red".
            if (const auto colour = LogColourByName(std::string_view(tag).substr(1))) {
                writer.Restyle([&](LogStyle& style) { style.Colour = *colour; });
                i = next;
            } else {
                // An unknown colour: only "<c" goes, the rest of the tag stays as text.
                i += 2;
            }
            continue;
        }
        // Font tags and unknown tags both end at next, so neither shows in the text.
        if (!tag.empty() && tag.front() == 'f')
            ApplyFontTag(std::string_view(tag).substr(1), writer);
        i = next;
    }
    return writer.Finish();
}

// The start colour does not matter, since only the text of the runs is kept: "<cred>Failed" gives
// "Failed".
std::string LogPlainText(std::string_view text)
{
    std::string plain;
    for (const LogRun& run : ParseLogMarkup(text, 0))
        plain += run.Text;
    return plain;
}

} // namespace moduleupdater
