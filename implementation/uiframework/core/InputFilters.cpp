/*
 * Decides, keystroke by keystroke, whether text may enter a numeric or packed-ASCII edit, and
 * converts IPv4 addresses to and from dotted text. SetValueType and SetEditFormat each install a
 * pattern; Accepts then builds the text as it would stand after the keystroke, matches it and
 * checks its length or that of the captured groups. Patterns use a small dialect that Translate
 * rewrites for std::regex. Both setters replace the same pattern, so the later successful call
 * decides it, while the format kind stays in force.
 */
#include "implementation/uiframework/core/InputFilters.h"

#include "implementation/uiframework/core/Conversions.h"
#include "implementation/uiframework/core/TextHelpers.h"

#include <algorithm>
#include <regex>
#include <vector>

namespace uiframework {

namespace {

// The dialect as an ECMAScript expression: braces capture, parentheses only group.
std::string Translate(std::string_view pattern)
{
    std::string out;
    for (size_t i = 0; i < pattern.size(); ++i) {
        const char c = pattern[i];
        // An escaped pair is copied whole, so an escaped brace stays literal. Unescaped braces
        // become captures, so repeat counts such as {3} cannot be written. For example ^(-)?{\d+}$
        // turns into ^(?:-)?(\d+)$, which makes the digits group 0 and leaves the sign out of it.
        if (c == '\\' && i + 1 < pattern.size()) {
            out += c;
            out += pattern[++i];
        } else if (c == '{') {
            out += '(';
        } else if (c == '}') {
            out += ')';
        } else if (c == '(') {
            out += "(?:";
        } else {
            out += c;
        }
    }
    return out;
}

// The length counts characters, sign included: EInt8 allows 4, enough for -128. It does not bound
// the value, so 999 passes as EUInt8.
struct ValueType {
    std::u16string_view name;
    CNumericInputFilter::ValueKind kind;
    const char* pattern;
    uint32_t maximumLength;
};

constexpr const char* kUnsignedPattern = "^{\\d+}$";
constexpr const char* kSignedPattern = "^(-)?{\\d+}$";
// Without a closing "$" a half-typed number such as "12." still matches through its "12". The two
// patterns differ in the exponent: up to two digits here, up to three for doubles.
constexpr const char* kFloatPattern = "(-)?{\\d+}(\\.{\\d+})?([eE](-)?(\\d)?\\d)?";
constexpr const char* kDoublePattern = "(-)?{\\d+}(\\.{\\d+})?([eE](-)?(\\d)?(\\d)?\\d)?";
constexpr const char* kHexPattern = "^{[0-9A-Fa-f]+}$";

using Kind = CNumericInputFilter::ValueKind;
constexpr ValueType kValueTypes[] = {
    {u"EUInt8", Kind::Unsigned, kUnsignedPattern, 3},   {u"EUInt16", Kind::Unsigned, kUnsignedPattern, 5},
    {u"EUInt24", Kind::Unsigned, kUnsignedPattern, 8},  {u"EUInt32", Kind::Unsigned, kUnsignedPattern, 10},
    {u"EInt8", Kind::Signed, kSignedPattern, 4},        {u"EInt16", Kind::Signed, kSignedPattern, 6},
    {u"EInt24", Kind::Signed, kSignedPattern, 8},       {u"EInt32", Kind::Signed, kSignedPattern, 11},
    {u"EFloat", Kind::Floating, kFloatPattern, 40},     {u"EDouble", Kind::Floating, kDoublePattern, 310},
};

// Stores a group's number unless the group is empty.
void StoreWidth(const std::u16string& group, uint32_t& width)
{
    // A format without a width, such as "%d", leaves the limit alone; a limit of 0 means unlimited
    // in Accepts.
    if (group.empty())
        return;
    try {
        width = CConversions::to_unsigned_long(group, 10);
    } catch (const std::exception&) {
        // A width beyond 32 bits leaves the limit as it was.
    }
}

} // namespace

struct CInputPattern::Compiled {
    std::regex expression;
    bool anchored;
};

CInputPattern::CInputPattern(std::string_view pattern) : text_(pattern), compiled_(std::make_unique<Compiled>())
{
    compiled_->anchored = !pattern.empty() && pattern.front() == '^';
    compiled_->expression = std::regex(Translate(pattern), std::regex::ECMAScript);
}

// Defined here because unique_ptr can delete Compiled only where that type is complete.
CInputPattern::~CInputPattern() = default;

bool CInputPattern::Match(std::u16string_view text, std::array<std::u16string, 4>* groups) const
{
    // Characters outside ASCII never match the patterns; they stand as DEL in the narrow text.
    const std::string narrow = NarrowAscii(text);
    // The match holds iterators into narrow, so narrow has to be a named string that outlives it.
    std::smatch match;
    if (!std::regex_search(narrow, match, compiled_->expression))
        return false;
    // Entry 0 of the match is the whole hit, so the dialect's group 0 is entry 1. When nothing
    // matches, the caller's groups are left untouched.
    if (groups != nullptr)
        for (size_t i = 0; i < groups->size(); ++i)
            (*groups)[i] =
                i + 1 < match.size() && match[i + 1].matched ? WidenBytes(match[i + 1].str()) : std::u16string();
    return true;
}

// Zero dots are enough for this pattern, so it matches whatever is typed. Printable characters are
// still refused until a type or format is set, because maximumLength_ starts at 0.
CNumericInputFilter::CNumericInputFilter() : pattern_(std::make_unique<CInputPattern>("\\.*")) {}

void CNumericInputFilter::SetValueType(std::u16string_view valueType)
{
    for (const ValueType& type : kValueTypes)
        if (type.name == valueType) {
            valueKind_ = type.kind;
            pattern_ = std::make_unique<CInputPattern>(type.pattern);
            maximumLength_ = type.maximumLength;
            return;
        }
}

void CNumericInputFilter::SetEditFormat(std::u16string_view editFormat)
{
    // The three formats exclude each other by their last letter. "%6.2f" gives integer width 6 and
    // precision 2; "%.3f" sets only the precision.
    static const CInputPattern fixedFormat("^%{\\d*}(\\.{\\d+})?f$");
    static const CInputPattern decimalFormat("^%{\\d*}d$");
    static const CInputPattern hexFormat("^%{\\d*}[xX]$");
    std::array<std::u16string, 4> groups;
    if (fixedFormat.Match(editFormat, &groups)) {
        formatKind_ = FormatKind::FixedPoint;
        pattern_ = std::make_unique<CInputPattern>(kDoublePattern);
        StoreWidth(groups[0], integerWidth_);
        StoreWidth(groups[1], precision_);
    } else if (decimalFormat.Match(editFormat, &groups)) {
        formatKind_ = FormatKind::Decimal;
        pattern_ = std::make_unique<CInputPattern>(kSignedPattern);
        StoreWidth(groups[0], digitWidth_);
    } else if (hexFormat.Match(editFormat, &groups)) {
        formatKind_ = FormatKind::Hexadecimal;
        pattern_ = std::make_unique<CInputPattern>(kHexPattern);
        StoreWidth(groups[0], digitWidth_);
    }
}

bool CNumericInputFilter::Accepts(std::u16string_view text, int selectionStart, int selectionEnd,
                                  char16_t character) const
{
    if (character < 32)
        return true;
    const auto size = static_cast<int>(text.size());
    // The selection may arrive reversed or outside the text; ordering and clamping keep substr and
    // insert within bounds.
    const int start = std::clamp(std::min(selectionStart, selectionEnd), 0, size);
    const int end = std::clamp(std::max(selectionStart, selectionEnd), 0, size);
    std::u16string candidate(text.substr(0, static_cast<size_t>(start)));
    candidate += text.substr(static_cast<size_t>(end));

    std::u16string upper = candidate;
    for (char16_t& c : upper)
        if (c >= u'a' && c <= u'z')
            c = static_cast<char16_t>(c - u'a' + u'A');
    const bool signedOrFloat = valueKind_ == ValueKind::Signed || valueKind_ == ValueKind::Floating;
    // This and the next two cases admit beginnings of a number that the pattern or a limit could
    // refuse, such as a lone "-", "1e" or "1e-". They return before the pattern and the length
    // limits are checked.
    if (signedOrFloat && upper.empty() && character == u'-')
        return true;
    if (valueKind_ == ValueKind::Floating && upper.find(u'E') == std::u16string::npos &&
        (character == u'e' || character == u'E'))
        return true;
    if (valueKind_ == ValueKind::Floating && character == u'-' && !upper.empty() && upper.back() == u'E')
        return true;

    // The character takes the place of the removed selection: typing 9 over [1, 3) of "1234" gives
    // "194".
    candidate.insert(static_cast<size_t>(start), 1, character);
    std::array<std::u16string, 4> groups;
    if (!pattern_->Match(candidate, &groups))
        return false;
    switch (formatKind_) {
    case FormatKind::None:
        return candidate.size() <= maximumLength_;
    // Only captured digits count here, not sign, point or exponent. With "%3.2f", "-123.45" passes
    // with 3 and 2 digits, while "123.456" fails on its third decimal.
    case FormatKind::FixedPoint:
        return (integerWidth_ == 0 || groups[0].size() <= integerWidth_) &&
               (precision_ == 0 || groups[1].size() <= precision_);
    case FormatKind::Decimal:
    case FormatKind::Hexadecimal:
        return digitWidth_ == 0 || groups[0].size() <= digitWidth_;
    }
    return false;
}

CPackedAsciiTable::CPackedAsciiTable()
{
    allowed_[8] = true;
    // Code 96 lies between the two ranges and stays refused, as do 123 to 127.
    for (char32_t c = 32; c <= 95; ++c)
        allowed_[c] = true;
    for (char32_t c = 97; c <= 122; ++c)
        allowed_[c] = true;
}

bool CPackedAsciiTable::IsAllowedText(std::u16string_view text) const
{
    for (char16_t c : text)
        if (!IsAllowed(c))
            return false;
    return true;
}

uint32_t ParseIpAddressText(std::u16string_view text)
{
    std::vector<std::u16string> parts;
    SplitText(text, u'.', parts);
    if (parts.size() != 4)
        return 0;
    uint32_t address = 0;
    try {
        for (const std::u16string& part : parts)
            address = (address << 8) | CConversions::to_unsigned_char(part, 10);
    } catch (const std::exception&) {
        return 0;
    }
    return address;
}

std::u16string FormatIpAddress(uint32_t address)
{
    std::string text;
    // Runs from the top byte down, matching the parser's order; shift must be signed, as the loop
    // ends at -8.
    for (int shift = 24; shift >= 0; shift -= 8) {
        if (!text.empty())
            text += '.';
        text += std::to_string((address >> shift) & 0xFFu);
    }
    return WidenBytes(text);
}

} // namespace uiframework
