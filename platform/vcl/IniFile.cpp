/*
 * Holds a settings file as plain lines of text and scans them afresh for every lookup, so there is
 * no parsed index to keep in step with edits. The constructor loads the lines, finding a section
 * gives a range of line numbers, and finding a key searches inside that range. Writers and
 * deleters edit the lines directly and mark them changed, and UpdateFile joins them again and
 * passes them to the atomic writer. A range holds positions, so it goes stale as soon as a line is
 * inserted or erased.
 */
#include "platform/vcl/IniFile.h"

#include "platform/vcl/AtomicFile.h"

#include <cerrno>
#include <climits>
#include <cstring>
#include <fstream>
#include <optional>

namespace vcl {

namespace {

constexpr std::size_t kMaxIniFileSize = 16u * 1024u * 1024u;

bool isBlank(char c)
{
    return c == ' ' || c == '\t';
}

// The result is a view into the caller's text, so it lives only as long as that text does.
std::string_view trim(std::string_view text)
{
    while (!text.empty() && isBlank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && isBlank(text.back()))
        text.remove_suffix(1);
    return text;
}

// Folds only the ASCII letters, byte by byte and without the locale. Letters outside ASCII match
// only when their bytes are the same.
bool equalNoCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z')
            x = static_cast<char>(x + 32);
        if (y >= 'A' && y <= 'Z')
            y = static_cast<char>(y + 32);
        if (x != y)
            return false;
    }
    return true;
}

// The name of a "[name]" line.
std::optional<std::string_view> sectionName(std::string_view line)
{
    line = trim(line);
    if (line.empty() || line.front() != '[')
        return std::nullopt;
    // Text after the first "]" is ignored, so "[ Main ] x" names "Main". "[]" gives an empty name,
    // which still counts as a header and ends the section before it.
    const std::size_t close = line.find(']');
    if (close == std::string_view::npos)
        return std::nullopt;
    return trim(line.substr(1, close - 1));
}

// Both views point into the line that was parsed and must not be used once that line is changed or
// erased.
struct Entry {
    std::string_view key;
    std::string_view value;
};

// The key and value of a "key=value" line; comments and other lines have none.
std::optional<Entry> entryOf(std::string_view line)
{
    const std::string_view trimmed = trim(line);
    if (trimmed.empty() || trimmed.front() == ';' || trimmed.front() == '[')
        return std::nullopt;
    // Only the first "=" divides the line: "a=b=c" is the key "a" with the value "b=c".
    const std::size_t equals = trimmed.find('=');
    if (equals == std::string_view::npos)
        return std::nullopt;
    const std::string_view key = trim(trimmed.substr(0, equals));
    if (key.empty())
        return std::nullopt;
    return Entry{key, trim(trimmed.substr(equals + 1))};
}

// The size check keeps a lone quote from being taken as both the opening and the closing one.
std::string_view unquote(std::string_view value)
{
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
        return value.substr(1, value.size() - 2);
    return value;
}

bool hasLineBreakOrNul(std::string_view text)
{
    // The length is given because a NUL would otherwise end the literal and drop out of the set
    // searched for.
    return text.find_first_of(std::string_view("\r\n\0", 3)) != std::string_view::npos;
}

// StrToIntDef's reading: an optional sign, then decimal digits or "$"/"0x" and hexadecimal digits,
// nothing else, within the range of int.
std::optional<int> parseInteger(std::string_view text)
{
    bool negative = false;
    if (!text.empty() && (text.front() == '-' || text.front() == '+')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    unsigned base = 10;
    if (!text.empty() && text.front() == '$') {
        base = 16;
        text.remove_prefix(1);
    } else if (text.size() > 1 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        base = 16;
        text.remove_prefix(2);
    }
    if (text.empty())
        return std::nullopt;
    long long value = 0;
    for (char c : text) {
        int digit;
        if (c >= '0' && c <= '9')
            digit = c - '0';
        else if (base == 16 && c >= 'a' && c <= 'f')
            digit = c - 'a' + 10;
        else if (base == 16 && c >= 'A' && c <= 'F')
            digit = c - 'A' + 10;
        else
            return std::nullopt;
        value = value * base + digit;
        // Checking after every digit keeps the value within 32 bits before the next
        // multiplication, so a long run of digits cannot overflow it.
        if (value > static_cast<long long>(UINT_MAX))
            return std::nullopt;
    }
    // A hexadecimal text may spell a negative number through its top bit, as "$FFFFFFFF" does.
    if (base == 16 && value > INT_MAX)
        value -= 1LL << 32;
    // The sign is applied after the hexadecimal wrap: "-$FFFFFFFF" becomes -1 and then 1.
    // "-2147483648" fits only because the range is checked after negating.
    if (negative)
        value = -value;
    if (value < INT_MIN || value > INT_MAX)
        return std::nullopt;
    return static_cast<int>(value);
}

} // namespace

IniFile::IniFile(std::filesystem::path path) : path_(std::move(path))
{
    std::ifstream file(path_, std::ios::binary);
    if (!file) {
        // A file that does not exist is no failure: the object starts empty and the first
        // UpdateFile creates the file.
        if (errno != ENOENT) {
            readFailed_ = true;
            lastError_ = "cannot read " + path_.string() + ": " + std::strerror(errno);
        }
        return;
    }
    std::string content;
    char chunk[65536];
    // Cleared so that the message below reports only a code set while reading.
    errno = 0;
    while (file) {
        file.read(chunk, sizeof chunk);
        // The last read usually comes up short and ends the loop, but its bytes still count, so
        // they are appended before the stream is tested again.
        content.append(chunk, static_cast<std::size_t>(file.gcount()));
        if (content.size() > kMaxIniFileSize) {
            readFailed_ = true;
            lastError_ = path_.string() + " is too large for a settings file";
            return;
        }
    }
    if (file.bad()) {
        readFailed_ = true;
        lastError_ = "cannot read " + path_.string() + (errno != 0 ? std::string(": ") + std::strerror(errno) : "");
        return;
    }
    if (content.starts_with("\xEF\xBB\xBF")) {
        byteOrderMark_ = true;
        content.erase(0, 3);
    }
    // One CRLF anywhere makes every line end in CRLF when written back. A file without any line
    // break keeps the default.
    if (content.find("\r\n") == std::string::npos && content.find('\n') != std::string::npos)
        lineEnd_ = "\n";
    std::size_t start = 0;
    while (start < content.size()) {
        std::size_t end = content.find('\n', start);
        if (end == std::string::npos)
            end = content.size();
        std::string line = content.substr(start, end - start);
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        lines_.push_back(std::move(line));
        // A final line break leaves start at the end of the content, so "a\n" gives one line, not
        // an extra empty one.
        start = end + 1;
    }
}

IniFile::~IniFile()
{
    if (dirty_)
        UpdateFile();
}

// The first section of that name wins, and its range runs to the next header or the last line. The
// range is left unset when the result is false.
bool IniFile::FindSection(std::string_view section, Range& range) const
{
    for (std::size_t i = 0; i < lines_.size(); ++i) {
        const auto name = sectionName(lines_[i]);
        if (!name || !equalNoCase(*name, trim(section)))
            continue;
        range.header = i;
        range.end = i + 1;
        while (range.end < lines_.size() && !sectionName(lines_[range.end]))
            ++range.end;
        return true;
    }
    return false;
}

// The first of several equal keys wins.
std::size_t IniFile::FindKey(const Range& range, std::string_view key) const
{
    for (std::size_t i = range.header + 1; i < range.end; ++i) {
        const auto entry = entryOf(lines_[i]);
        if (entry && equalNoCase(entry->key, trim(key)))
            return i;
    }
    return range.end;
}

std::string IniFile::ReadString(std::string_view section, std::string_view key, std::string_view defaultValue) const
{
    Range range;
    if (!FindSection(section, range))
        return std::string(defaultValue);
    const std::size_t line = FindKey(range, key);
    if (line == range.end)
        return std::string(defaultValue);
    // The entry is certain to exist, since FindKey returns only a line that has one or range.end.
    // A key with nothing after "=" gives an empty text, not the default.
    return std::string(unquote(entryOf(lines_[line])->value));
}

int IniFile::ReadInteger(std::string_view section, std::string_view key, int defaultValue) const
{
    if (!ValueExists(section, key))
        return defaultValue;
    return parseInteger(ReadString(section, key, "")).value_or(defaultValue);
}

// A text such as "true" is no integer and so gives the default, while "-1" reads as true.
bool IniFile::ReadBool(std::string_view section, std::string_view key, bool defaultValue) const
{
    return ReadInteger(section, key, defaultValue ? 1 : 0) != 0;
}

bool IniFile::WriteString(std::string_view section, std::string_view key, std::string_view value)
{
    section = trim(section);
    key = trim(key);
    // Checked before any edit. Such texts would read back as something else: a key "a=b" would
    // return as the key "a".
    if (section.empty() || key.empty() || hasLineBreakOrNul(section) || hasLineBreakOrNul(key) ||
        hasLineBreakOrNul(value) || section.find(']') != std::string_view::npos ||
        key.find('=') != std::string_view::npos || key.front() == '[' || key.front() == ';')
        return false;

    Range range;
    if (!FindSection(section, range)) {
        // Sets a new section off with a blank line unless the file is empty or already ends in
        // one.
        if (!lines_.empty() && !trim(lines_.back()).empty())
            lines_.emplace_back();
        lines_.push_back("[" + std::string(section) + "]");
        lines_.push_back(std::string(key) + "=" + std::string(value));
        Changed();
        return true;
    }
    const std::size_t line = FindKey(range, key);
    if (line != range.end) {
        // Keeps the file's own spelling of the key, but the line is rebuilt: " Port = 80" set to
        // 81 through "port" becomes "Port=81".
        const std::string existingKey(entryOf(lines_[line])->key);
        lines_[line] = existingKey + "=" + std::string(value);
    } else {
        std::size_t insertAt = range.header + 1;
        for (std::size_t i = range.header + 1; i < range.end; ++i)
            if (entryOf(lines_[i]))
                insertAt = i + 1;
        lines_.insert(lines_.begin() + static_cast<std::ptrdiff_t>(insertAt), std::string(key) + "=" + std::string(value));
    }
    Changed();
    return true;
}

bool IniFile::WriteInteger(std::string_view section, std::string_view key, int value)
{
    return WriteString(section, key, std::to_string(value));
}

bool IniFile::WriteBool(std::string_view section, std::string_view key, bool value)
{
    return WriteString(section, key, value ? "1" : "0");
}

bool IniFile::SectionExists(std::string_view section) const
{
    Range range;
    return FindSection(section, range);
}

bool IniFile::ValueExists(std::string_view section, std::string_view key) const
{
    Range range;
    return FindSection(section, range) && FindKey(range, key) != range.end;
}

std::vector<std::string> IniFile::ReadSection(std::string_view section) const
{
    std::vector<std::string> keys;
    Range range;
    if (!FindSection(section, range))
        return keys;
    for (std::size_t i = range.header + 1; i < range.end; ++i) {
        const auto entry = entryOf(lines_[i]);
        // Lists a repeated key once, at the line ReadString would read.
        if (entry && FindKey(range, entry->key) == i)
            keys.emplace_back(entry->key);
    }
    return keys;
}

std::vector<std::string> IniFile::ReadSections() const
{
    std::vector<std::string> sections;
    for (const auto& line : lines_) {
        const auto name = sectionName(line);
        if (!name)
            continue;
        // Sections repeated under one name, whatever their case, are listed once in the first
        // spelling.
        bool known = false;
        for (const auto& seen : sections)
            known = known || equalNoCase(seen, *name);
        if (!known)
            sections.emplace_back(*name);
    }
    return sections;
}

std::vector<std::string> IniFile::ReadSectionValues(std::string_view section) const
{
    std::vector<std::string> values;
    // Values pass through ReadString, so a line 'a = "b"' is returned as "a=b".
    for (const auto& key : ReadSection(section))
        values.push_back(key + "=" + ReadString(section, key, ""));
    return values;
}

void IniFile::DeleteKey(std::string_view section, std::string_view key)
{
    Range range;
    if (!FindSection(section, range))
        return;
    for (std::size_t line; (line = FindKey(range, key)) != range.end; --range.end) {
        lines_.erase(lines_.begin() + static_cast<std::ptrdiff_t>(line));
        Changed();
    }
}

void IniFile::EraseSection(std::string_view section)
{
    Range range;
    // Searches again after each erase, as the positions have shifted, until no section of that
    // name is left to come into view.
    while (FindSection(section, range)) {
        lines_.erase(lines_.begin() + static_cast<std::ptrdiff_t>(range.header),
                     lines_.begin() + static_cast<std::ptrdiff_t>(range.end));
        Changed();
    }
}

bool IniFile::UpdateFile()
{
    if (!dirty_)
        return true;
    if (readFailed_)
        return false;  // lastError_ says why the file was not read
    std::string content = byteOrderMark_ ? "\xEF\xBB\xBF" : "";
    for (const auto& line : lines_)
        content += line + lineEnd_;
    std::string error;
    // On failure the changes stay marked, so a later call or the destructor tries again.
    if (!WriteFileAtomically(path_, content, &error)) {
        lastError_ = error;
        return false;
    }
    dirty_ = false;
    lastError_.clear();
    return true;
}

} // namespace vcl
