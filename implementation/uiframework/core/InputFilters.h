#pragma once
// What the numeric and packed-ASCII edits let the user type: the numeric filter by value type and
// edit format, the packed-ASCII repertoire, and the pattern dialect both use.
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace uiframework {

// A pattern in the edit filters' dialect: "{...}" a numbered match group (from 0), "(...)" only a
// group, "?", "*", "+", "\d", "\.", "[...]"; "^" at the start anchors, otherwise every start
// position is tried; "$" at the end requires the match to reach the end. Case-sensitive.
class CInputPattern {
public:
    explicit CInputPattern(std::string_view pattern = "\\.*");
    ~CInputPattern();
    CInputPattern(const CInputPattern&) = delete;
    CInputPattern& operator=(const CInputPattern&) = delete;
    // Whether the text matches; `groups` receives the group texts of the first match (empty for a
    // group that took no part).
    bool Match(std::u16string_view text, std::array<std::u16string, 4>* groups = nullptr) const;
    const std::string& GetText() const { return text_; }

private:
    struct Compiled;
    std::string text_;
    std::unique_ptr<Compiled> compiled_;
};

class CNumericInputFilter {
public:
    enum class ValueKind { None, Unsigned, Signed, Floating };
    enum class FormatKind { None, FixedPoint, Decimal, Hexadecimal };

    CNumericInputFilter();
    // Exact type names ("EUInt8" ... "EDouble"); another text changes nothing.
    void SetValueType(std::u16string_view valueType);
    // "%<w>.<p>f", "%<w>d", "%<w>x"/"%<w>X"; a text matching none changes nothing.
    void SetEditFormat(std::u16string_view editFormat);
    // Whether a typed character may go in: `text` the field's text, the selection [start, end).
    // Codes below 32 always go in.
    bool Accepts(std::u16string_view text, int selectionStart, int selectionEnd, char16_t character) const;

    ValueKind GetValueKind() const { return valueKind_; }
    FormatKind GetFormatKind() const { return formatKind_; }
    uint32_t GetMaximumLength() const { return maximumLength_; }
    uint32_t GetDigitWidth() const { return digitWidth_; }
    uint32_t GetIntegerWidth() const { return integerWidth_; }
    uint32_t GetPrecision() const { return precision_; }
    const std::string& GetPattern() const { return pattern_->GetText(); }

private:
    ValueKind valueKind_ = ValueKind::None;
    FormatKind formatKind_ = FormatKind::None;
    uint32_t maximumLength_ = 0;
    uint32_t digitWidth_ = 0;
    uint32_t integerWidth_ = 0;
    uint32_t precision_ = 0;
    std::unique_ptr<CInputPattern> pattern_;
};

// Packed ASCII: codes 32 to 95 and backspace, lower-case letters (shown upper case); nothing else.
class CPackedAsciiTable {
public:
    CPackedAsciiTable();
    bool IsAllowed(char32_t code) const { return code < allowed_.size() && allowed_[code]; }
    // Every character of a pasted text must be allowed.
    bool IsAllowedText(std::u16string_view text) const;

private:
    std::array<bool, 128> allowed_{};
};

// An IPv4 address from dotted text: four decimal octets 0..255, else 0.
uint32_t ParseIpAddressText(std::u16string_view text);
std::u16string FormatIpAddress(uint32_t address);

} // namespace uiframework
