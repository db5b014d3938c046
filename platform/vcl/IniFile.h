#pragma once
// A Windows INI file with TIniFile's behaviour: sections and keys are found without regard to case,
// values are trimmed and lose one pair of enclosing quotes, integers are read as StrToIntDef reads them
// (decimal, or hexadecimal after "$" or "0x") and booleans as any non-zero integer. Comments, blank
// lines and lines the reader does not understand stay where they are when the file is written back;
// a changed key keeps its place and a new key goes after the last key of its section.
//
// Changes are kept in memory and written by UpdateFile (and by the destructor, when UpdateFile was not
// called since the last change), always as a whole new file that replaces the old one in one step.
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace vcl {

class IniFile {
public:
    explicit IniFile(std::filesystem::path path);
    ~IniFile();
    IniFile(const IniFile&) = delete;
    IniFile& operator=(const IniFile&) = delete;

    const std::filesystem::path& FileName() const { return path_; }

    std::string ReadString(std::string_view section, std::string_view key, std::string_view defaultValue) const;
    int ReadInteger(std::string_view section, std::string_view key, int defaultValue) const;
    bool ReadBool(std::string_view section, std::string_view key, bool defaultValue) const;

    // False, and nothing changed, for a text the file cannot hold: a line break or NUL anywhere, an
    // empty section or key, "]" in a section, "=" in a key or a key starting with "[" or ";".
    bool WriteString(std::string_view section, std::string_view key, std::string_view value);
    bool WriteInteger(std::string_view section, std::string_view key, int value);
    bool WriteBool(std::string_view section, std::string_view key, bool value);  // "1" or "0"

    bool SectionExists(std::string_view section) const;
    bool ValueExists(std::string_view section, std::string_view key) const;
    // The keys of a section, in file order.
    std::vector<std::string> ReadSection(std::string_view section) const;
    std::vector<std::string> ReadSections() const;
    // "key=value" for every key of a section.
    std::vector<std::string> ReadSectionValues(std::string_view section) const;

    void DeleteKey(std::string_view section, std::string_view key);
    // Removes the section with everything in it.
    void EraseSection(std::string_view section);

    // Writes pending changes. False when the file could not be written (or could not be read at the
    // start, so that writing it would lose what it holds); LastError then says why.
    bool UpdateFile();
    const std::string& LastError() const { return lastError_; }

private:
    struct Range {
        std::size_t header;  // the section's header line
        std::size_t end;     // one past its last line
    };
    bool FindSection(std::string_view section, Range& range) const;
    // The line of the key inside the section, or range.end.
    std::size_t FindKey(const Range& range, std::string_view key) const;
    void Changed() { dirty_ = true; }

    std::filesystem::path path_;
    std::vector<std::string> lines_;
    std::string lineEnd_ = "\r\n";
    bool byteOrderMark_ = false;
    bool readFailed_ = false;
    bool dirty_ = false;
    std::string lastError_;
};

} // namespace vcl
