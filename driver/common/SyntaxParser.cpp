/*
 * Walks a text along a pattern and collects the values found on the way. Match cuts the pattern
 * with SplitPattern, MatchTokens goes through the pieces, MatchSingleToken settles optional parts,
 * alternatives and plain text, and MatchNamedToken picks the matcher for a named token; arrays and
 * octet strings go back into Match and MatchTokens for further elements. The matchers share
 * results_: values are appended, and a failed branch is undone by cutting the table back to the
 * count noted before it. Matching never backtracks: pattern "[a]a" fails on the text "a", because
 * the optional part has already taken it.
 */
#include "driver/common/SyntaxParser.h"

#include <charconv>
#include <cmath>
#include <limits>

namespace quandrix {

namespace {

constexpr char SingleQuote = '\'';

// "<FixedDataTypeArray>" matches its element type through Match, and an element type may name the
// array token again; the nesting cap turns that loop into a plain failure.
constexpr int MaxArrayNesting = 8;

std::string_view TokenName(std::string_view token)
{
    if (token.size() >= 2 && token.front() == '<' && token.back() == '>')
        return token.substr(1, token.size() - 2);
    return token;
}

long long Saturate(double value)
{
    if (std::isnan(value))
        return 0;
    // The bound is 2^63, because the highest long long has no exact double. Values from there on
    // must not reach the cast below, which is undefined out of range.
    if (value >= 9.2233720368547758e18)
        return std::numeric_limits<long long>::max();
    if (value <= -9.2233720368547758e18)
        return std::numeric_limits<long long>::min();
    return static_cast<long long>(value);
}

} // namespace

int SyntaxParser::Parse(std::string_view text, std::string_view pattern)
{
    std::size_t position = 0;
    return Match(text, pattern, position, true);
}

int SyntaxParser::Match(std::string_view text, std::string_view pattern, std::size_t& position, bool reset)
{
    if (reset)
        ClearResults();
    const int countBefore = ResultCount();
    std::vector<std::string> tokens;
    if (SplitPattern(pattern, tokens) != 0 || MatchTokens(text, tokens, position, false) != 0) {
        // After a failed match with reset, results stored before the failing token stay in the
        // table: "<Unsigned8><LineEnd>" on "5 x" returns -1 but leaves "5". Callers must go by the
        // return value, not by the result count.
        if (!reset)
            TruncateResults(countBefore);
        return -1;
    }
    return 0;
}

int SyntaxParser::MatchTokens(std::string_view text, const std::vector<std::string>& tokens,
                              std::size_t& position, bool reset)
{
    if (reset)
        ClearResults();
    // The matchers below compute text.size() - position without a check of their own; this test
    // keeps that subtraction from wrapping.
    if (position > text.size())
        return -1;
    std::size_t current = position;
    for (const std::string& token : tokens) {
        if (token.empty())
            break;
        if (MatchSingleToken(text, token, current) != 0)
            return -1;
        // A token that brings the count to 299 fails here although StoreResult accepted it, so 298
        // results are the most that pass. Results are not taken back here; that is left to the
        // caller.
        if (results_.size() + 1 >= MaxResults)
            return -1;
    }
    position = current;
    return 0;
}

// Works in two passes: the first checks bars and brackets over the whole pattern, the second cuts
// it. "SET [<WS>]<Unsigned8>" becomes "SET ", "[<WS>]" and "<Unsigned8>"; the brackets stay on the
// tokens because MatchSingleToken decides by them.
int SyntaxParser::SplitPattern(std::string_view pattern, std::vector<std::string>& tokens)
{
    tokens.clear();
    if (pattern.empty() || pattern.front() == '|')
        return -1;

    bool quoted = false;
    int angleOpen = 0, angleClose = 0, depth = 0, bracketOpen = 0, bracketClose = 0;
    for (char c : pattern) {
        if (c == SingleQuote) {
            quoted = !quoted;
            continue;
        }
        // A bar needs an open square bracket around it. The test stands before the quote check, so
        // it applies to a quoted bar too, while quoted brackets are not counted.
        if (c == '|' && depth == 0)
            return -1;
        if (quoted)
            continue;
        switch (c) {
        case '<': ++angleOpen; break;
        case '>':
            if (++angleClose > angleOpen)
                return -1;
            break;
        case '[': ++depth; ++bracketOpen; break;
        case ']':
            ++bracketClose;
            if (--depth < 0)
                return -1;
            break;
        default: break;
        }
    }
    if (bracketOpen != bracketClose)
        return -1;

    std::size_t i = 0;
    while (i < pattern.size()) {
        const std::size_t start = i;
        const char first = pattern[i];
        bool inQuotes = false;
        if (first == '[' || first == '<') {
            const char closing = first == '[' ? ']' : '>';
            ++i;
            // The token ends at the first unquoted closing character, so square brackets do not
            // nest: "[a[b]]" is cut into "[a[b]" and "]", and MatchSingleToken refuses both for
            // their unequal brackets.
            while (i < pattern.size()) {
                const char c = pattern[i++];
                if (c == SingleQuote)
                    inQuotes = !inQuotes;
                else if (c == closing && !inQuotes)
                    break;
            }
        } else {
            // Plain text runs up to the next unquoted opening bracket and keeps its spaces and
            // quotes.
            while (i < pattern.size()) {
                const char c = pattern[i];
                if (c == SingleQuote)
                    inQuotes = !inQuotes;
                else if ((c == '[' || c == '<') && !inQuotes)
                    break;
                ++i;
            }
        }
        if (i - start > MaxTokenLength || tokens.size() >= MaxTokens) {
            tokens.clear();
            return -1;
        }
        tokens.emplace_back(pattern.substr(start, i - start));
    }
    return 0;
}

void SyntaxParser::ClearResults()
{
    results_.clear();
    elementType_.clear();
}

const std::string& SyntaxParser::Result(int index) const
{
    static const std::string empty;
    if (index < 0 || index >= ResultCount())
        return empty;
    // The reference points into the table, so it holds only until the results are next changed.
    return results_[static_cast<std::size_t>(index)];
}

long long SyntaxParser::TextToNumber(std::string_view text)
{
    if (text.empty())
        return 0;
    bool negative = false;
    // The sign counts only as the very first character. Blanks are skipped after it, not before:
    // "- 5" gives -5, but " -5" gives 0.
    if (text.front() == '-') {
        negative = true;
        text.remove_prefix(1);
    }
    long long value = 0;
    if (text.size() > 2 && (text[1] == 'x' || text[1] == 'X')) {
        if (text[0] != '0')
            return 0;
        unsigned long long hex = 0;
        for (char c : text.substr(2)) {
            const int digit = HexDigitValue(c);
            if (digit < 0)
                return 0;
            // Another shift would push bits out at the top. Once at the maximum the value stays
            // there, yet the remaining characters are still checked, so a bad digit at the end
            // still gives 0.
            if (hex > (std::numeric_limits<unsigned long long>::max() >> 4))
                hex = std::numeric_limits<unsigned long long>::max();
            else
                hex = (hex << 4) | static_cast<unsigned>(digit);
        }
        value = hex > static_cast<unsigned long long>(std::numeric_limits<long long>::max())
                    ? std::numeric_limits<long long>::max()
                    : static_cast<long long>(hex);
    } else {
        std::size_t i = 0;
        while (i < text.size() && IsWhiteSpace(text[i]))
            ++i;
        if (i < text.size() && text[i] == '+')
            ++i;
        // Only digits or a point may start the number: no "inf" or "nan" spellings.
        if (i >= text.size() || !(IsDigit(text[i]) || text[i] == '.'))
            return 0;
        // Decimal text goes through a double, so "1e3" gives 1000 and "2.9" gives 2, and whole
        // numbers above 2^53 may be rounded. The at most 10 digits of a decimal token stay exact.
        double parsed = 0;
        const auto [end, error] =
            std::from_chars(text.data() + i, text.data() + text.size(), parsed, std::chars_format::general);
        if (error == std::errc::result_out_of_range)
            parsed = std::numeric_limits<double>::max();
        else if (error != std::errc())
            return 0;
        (void)end;
        value = Saturate(parsed);
    }
    // The magnitude is limited before the sign is applied, so the lowest value returned is
    // -9223372036854775807.
    if (negative)
        return value == std::numeric_limits<long long>::min() ? std::numeric_limits<long long>::max() : -value;
    return value;
}

int SyntaxParser::HexDigitValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

int SyntaxParser::CountUnquoted(std::string_view text, char c, char quote)
{
    bool quoted = false;
    int count = 0;
    for (char t : text) {
        if (t == quote)
            quoted = !quoted;
        else if (t == c && !quoted)
            ++count;
    }
    return count;
}

int SyntaxParser::MatchCustomToken(std::string_view, std::string_view, std::size_t&)
{
    return 0;
}

bool SyntaxParser::StoreResult(std::string text, std::size_t maxLength)
{
    if (text.size() > maxLength || results_.size() + 1 >= MaxResults)
        return false;
    results_.push_back(std::move(text));
    return true;
}

void SyntaxParser::TruncateResults(int count)
{
    // Only ever shrinks the table. A larger count is ignored, since resizing upwards would add
    // empty results that no token matched.
    if (count >= 0 && static_cast<std::size_t>(count) < results_.size())
        results_.resize(static_cast<std::size_t>(count));
}

bool SyntaxParser::EqualsNoCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    // Folds only the ASCII letters, so the outcome does not depend on the locale.
    for (std::size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z')
            x = static_cast<char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z')
            y = static_cast<char>(y - 'A' + 'a');
        if (x != y)
            return false;
    }
    return true;
}

int SyntaxParser::MatchSingleToken(std::string_view text, std::string_view token, std::size_t& position)
{
    const int bars = CountUnquoted(token, '|', SingleQuote);
    const int opens = CountUnquoted(token, '[', SingleQuote);
    const int closes = CountUnquoted(token, ']', SingleQuote);
    if (opens != closes)
        return -1;

    const int countBefore = ResultCount();

    // Optional part: tried once, skipped without a trace when it does not match.
    if (opens == 1 && token.front() == '[' && token.back() == ']') {
        // The attempt runs on a copy of the position, and results stored by a failed attempt are
        // cut off, so a later token sees neither.
        std::size_t p = position;
        if (MatchSingleToken(text, token.substr(1, token.size() - 2), p) == 0)
            position = p;
        else
            TruncateResults(countBefore);
        // Success is returned either way, which makes bracketed alternatives optional as well:
        // "[a|b]" passes on a text with neither and does not move.
        return 0;
    }

    if (bars > 0) {
        bool quoted = false;
        std::size_t pieceStart = 0;
        // The index runs one past the end so that the last alternative, which no bar closes, is
        // tried too. The first match wins, not the longest: "a|ab" on "ab" takes "a". An empty
        // alternative matches at once, so those after it are not reached.
        for (std::size_t i = 0; i <= token.size(); ++i) {
            if (i < token.size() && token[i] == SingleQuote)
                quoted = !quoted;
            if (i < token.size() && (token[i] != '|' || quoted))
                continue;
            std::size_t p = position;
            if (MatchSingleToken(text, token.substr(pieceStart, i - pieceStart), p) == 0) {
                position = p;
                return 0;
            }
            TruncateResults(countBefore);
            pieceStart = i + 1;
        }
        return -1;
    }

    if (token.empty())
        return 0;
    if (token.front() == '<' || token.front() == '[' || token.front() == SingleQuote)
        return MatchNamedToken(text, token, position);

    // Plain text must match in exact case, unlike quoted text, which MatchNamedToken compares
    // without regard to case.
    if (text.size() - position < token.size() || text.substr(position, token.size()) != token)
        return -1;
    position += token.size();
    return 0;
}

int SyntaxParser::MatchNamedToken(std::string_view text, std::string_view token, std::size_t& position)
{
    {
        std::size_t p = position;
        // The hook comes before the built-in names, so a derived parser can replace one of them.
        // It gets the token with its brackets and works on a copy of the position, which is
        // dropped when it declines.
        if (MatchCustomToken(token, text, p) != 0) {
            // A position past the end is pulled back, since later tokens subtract it from the text
            // size.
            position = p <= text.size() ? p : text.size();
            return 0;
        }
    }

    const std::string_view name = TokenName(token);
    const std::size_t remaining = text.size() - position;
    std::size_t p = position;

    // Reached both by "'abc'" and by "<'abc'>", as TokenName strips only the angle brackets.
    // Nothing is stored for a literal.
    if (name.size() >= 2 && name.front() == SingleQuote && name.back() == SingleQuote) {
        const std::string_view literal = name.substr(1, name.size() - 2);
        if (remaining < literal.size() || !EqualsNoCase(text.substr(p, literal.size()), literal))
            return -1;
        position = p + literal.size();
        return 0;
    }
    if (EqualsNoCase(name, "WS")) {
        while (p < text.size() && IsWhiteSpace(text[p]))
            ++p;
        if (p == position)
            return -1;
        position = p;
        return 0;
    }
    // Means the end of the whole text, not of one line: line breaks count as white space, and
    // anything else after them fails the token.
    if (EqualsNoCase(name, "LineEnd")) {
        while (p < text.size() && IsWhiteSpace(text[p]))
            ++p;
        if (p != text.size())
            return -1;
        position = p;
        return 0;
    }
    if (EqualsNoCase(name, "QuotedString")) {
        if (remaining < 2 || text[p] != '"')
            return -1;
        // There are no escapes: the next double quote closes the string. Two quotes in a row store
        // an empty result, so the indexes of later results do not shift.
        const std::size_t close = text.find('"', p + 1);
        if (close == std::string_view::npos || !StoreResult(std::string(text.substr(p + 1, close - p - 1))))
            return -1;
        position = close + 1;
        return 0;
    }
    if (EqualsNoCase(name, "Decimal"))
        return MatchDecimal(text, position);
    if (EqualsNoCase(name, "Hexadecimal"))
        return MatchHexadecimal(text, position);
    if (EqualsNoCase(name, "Number"))
        return MatchNumber(text, position);
    if (EqualsNoCase(name, "Unsigned8"))
        return MatchRanged(text, position, false, 0, 255);
    if (EqualsNoCase(name, "Signed8"))
        return MatchRanged(text, position, true, -128, 127);
    if (EqualsNoCase(name, "Unsigned16"))
        return MatchRanged(text, position, false, 0, 65535);
    if (EqualsNoCase(name, "Signed16"))
        return MatchRanged(text, position, true, -32768, 32767);
    if (EqualsNoCase(name, "Unsigned32"))
        return MatchRanged(text, position, false, 0, 4294967295LL);
    if (EqualsNoCase(name, "Signed32"))
        return MatchRanged(text, position, true, -2147483648LL, 2147483647LL);
    if (EqualsNoCase(name, "OctetString"))
        return MatchOctetString(text, position);
    if (EqualsNoCase(name, "FixedDataTypeArray"))
        return MatchFixedDataTypeArray(text, position);
    // These names stand for the two characters that the pattern language itself uses to mark
    // optional parts.
    if (EqualsNoCase(name, "bracketopen") || EqualsNoCase(name, "bracketclose")) {
        const char wanted = EqualsNoCase(name, "bracketopen") ? '[' : ']';
        if (remaining < 1 || text[p] != wanted)
            return -1;
        position = p + 1;
        return 0;
    }
    return -1;
}

// Leading zeros are reduced to one ("007" reads as "07"), then 1 to `maxDigits` digits follow.
int SyntaxParser::MatchDecimalDigits(std::string_view text, std::size_t& position, std::string& digits) const
{
    std::size_t p = position;
    // The last zero of a run is kept, so "000" yields "0" and not an empty match.
    while (p + 1 < text.size() && text[p] == '0' && text[p + 1] == '0')
        ++p;
    const std::size_t start = p;
    while (p < text.size() && IsDigit(text[p]))
        ++p;
    // Ten digits are enough for 4294967295, the highest value a ranged token accepts. The kept
    // zero counts too, so "01234567890" is refused.
    if (p == start || p - start > 10)
        return -1;
    digits.assign(text.substr(start, p - start));
    position = p;
    return 0;
}

int SyntaxParser::MatchDecimal(std::string_view text, std::size_t& position)
{
    std::size_t p = position;
    std::string digits;
    if (MatchDecimalDigits(text, p, digits) != 0 || !StoreResult(std::move(digits)))
        return -1;
    position = p;
    return 0;
}

int SyntaxParser::MatchHexadecimal(std::string_view text, std::size_t& position)
{
    std::size_t p = position;
    if (text.size() - p < 3 || text[p] != '0' || (text[p + 1] != 'x' && text[p + 1] != 'X'))
        return -1;
    p += 2;
    // Zeros are reduced as for decimals, and the prefix is always stored in lower case: "0X00FF"
    // is stored as "0x0FF". The limit of 8 digits below includes the kept zero.
    while (p + 1 < text.size() && text[p] == '0' && text[p + 1] == '0')
        ++p;
    const std::size_t start = p;
    while (p < text.size() && HexDigitValue(text[p]) >= 0)
        ++p;
    if (p - start > 8 || !StoreResult("0x" + std::string(text.substr(start, p - start))))
        return -1;
    position = p;
    return 0;
}

int SyntaxParser::MatchNumber(std::string_view text, std::size_t& position)
{
    const int countBefore = ResultCount();
    // Hexadecimal has to be tried first: a decimal match on "0x1F" would take the "0" and leave
    // "x1F" behind.
    if (MatchHexadecimal(text, position) == 0)
        return 0;
    TruncateResults(countBefore);
    return MatchDecimal(text, position);
}

// Matches the number without its sign, puts the sign into the stored text and only then checks the
// range, so a refused number has to be taken out of the table again.
int SyntaxParser::MatchRanged(std::string_view text, std::size_t& position, bool isSigned, long long low,
                              long long high)
{
    const int countBefore = ResultCount();
    std::size_t p = position;
    const bool minus = isSigned && p < text.size() && text[p] == '-';
    if (minus)
        ++p;
    if (MatchNumber(text, p) != 0)
        return -1;
    // A successful MatchNumber has just stored its text, so the last result is this number. The
    // reference must not be used once the table is cut back.
    std::string& stored = results_.back();
    if (minus)
        InsertChar(stored, '-');
    // Hexadecimal is read as a plain magnitude, not as two's complement: for Signed8 "-0x80" is
    // -128 and fits, while "0xFF" is 255 and is refused.
    const long long value = TextToNumber(stored);
    if (stored.size() > MaxResultLength || value < low || value > high) {
        TruncateResults(countBefore);
        return -1;
    }
    position = p;
    return 0;
}

// Each byte takes a result slot of its own. The list ends before the first part that does not fit:
// "1,2,300" stores "1" and "2" and leaves ",300" for the next token.
int SyntaxParser::MatchOctetString(std::string_view text, std::size_t& position)
{
    static const std::vector<std::string> nextByte = {"[<WS>]", ",", "[<WS>]", "<Unsigned8>"};
    std::size_t p = position;
    if (MatchRanged(text, p, false, 0, 255) != 0)
        return -1;
    for (;;) {
        // MatchTokens does not take results back on failure, so each round notes the count. It
        // moves p only on success, so p stays behind the last complete byte.
        const int countBefore = ResultCount();
        if (MatchTokens(text, nextByte, p, false) == 0)
            continue;
        TruncateResults(countBefore);
        // A byte that is only refused because the result table is full fails the token, so a long
        // octet string is never cut short silently.
        SyntaxParser probe;
        std::size_t probePosition = p;
        if (probe.MatchTokens(text, nextByte, probePosition, true) == 0)
            return -1;
        break;
    }
    position = p;
    return 0;
}

int SyntaxParser::MatchFixedDataTypeArray(std::string_view text, std::size_t& position)
{
    // The element type must have been set since the last reset of the results. With a cap of 8,
    // the ninth nested call is refused.
    if (elementType_.empty() || arrayNesting_ >= MaxArrayNesting)
        return -1;
    // Lowers the depth on every return, so a failed array does not use up nesting for later ones.
    struct NestingGuard {
        int& depth;
        explicit NestingGuard(int& d) : depth(d) { ++depth; }
        ~NestingGuard() { --depth; }
    } guard(arrayNesting_);

    // Match may reset nothing, but the element type is copied in case a nested token changes it.
    const std::string element = elementType_;
    std::size_t p = position;
    if (Match(text, element, p, false) != 0)
        return -1;
    // The element goes through SplitPattern like any other pattern, so its own brackets keep their
    // meaning, and blanks are allowed on both sides of the comma.
    const std::string next = "[<WS>],[<WS>]" + element;
    // Each round takes at least the comma, so the loop comes to an end. The failing round restores
    // the result count and leaves p alone: with "<Unsigned8>" the text "1, 2,x" keeps ",x" unread.
    while (Match(text, next, p, false) == 0) {
    }
    position = p;
    return 0;
}

} // namespace quandrix
