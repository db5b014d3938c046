#pragma once
// A matcher for a small pattern language: literal text, named tokens in angle brackets ("<WS>",
// "<Unsigned16>", "<QuotedString>" ...), optional parts in square brackets and alternatives
// separated by "|" inside a token. Every value token stores the text it matched in the next result
// slot, so a caller reads the arguments of a matched line back by index.
//
// The parser is plain: no threads, no files. One instance belongs to one user (a command client, the
// configuration form, the GSD converter).
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace quandrix {

class SyntaxParser {
public:
    // The pattern language's limits. Results are refused once the count would reach MaxResults - 1;
    // a value longer than MaxResultLength fails its token instead of being cut.
    static constexpr std::size_t MaxResults = 300;
    static constexpr std::size_t MaxResultLength = 499;
    static constexpr std::size_t MaxTokens = 100;
    static constexpr std::size_t MaxTokenLength = 199;

    SyntaxParser() = default;
    virtual ~SyntaxParser() = default;
    SyntaxParser(const SyntaxParser&) = default;
    SyntaxParser& operator=(const SyntaxParser&) = default;

    // Matches the pattern from the start of the text with the results cleared first; 0 on a match,
    // -1 otherwise. Text after the last token is not examined.
    int Parse(std::string_view text, std::string_view pattern);

    // Matches from `position`. With reset the results are cleared first; without it a failed match
    // restores the result count it found. On success the position moves past the matched text.
    int Match(std::string_view text, std::string_view pattern, std::size_t& position, bool reset);

    // The matcher proper over an already split pattern. The position moves only on success.
    int MatchTokens(std::string_view text, const std::vector<std::string>& tokens, std::size_t& position,
                    bool reset);

    // Cuts a pattern into tokens; -1 (tokens left empty) for a malformed or too large pattern.
    static int SplitPattern(std::string_view pattern, std::vector<std::string>& tokens);

    void ClearResults();
    int ResultCount() const { return static_cast<int>(results_.size()); }
    // The text of result `index`; the empty text for an index outside the results.
    const std::string& Result(int index) const;
    // The value of result `index` as TextToNumber reads it (0 outside the results).
    long long ResultNumber(int index) const { return TextToNumber(Result(index)); }

    // The element token of "<FixedDataTypeArray>" (for example "<Unsigned8>"); emptied by every reset
    // of the results, so it is set after ClearResults and used with Match without reset.
    void SetElementType(std::string elementType) { elementType_ = std::move(elementType); }
    const std::string& ElementType() const { return elementType_; }

    // Empty text: 0. A leading "-" negates. "0x"/"0X" followed by at least one character reads the
    // rest as hexadecimal (any other character gives 0). Anything else is read as a decimal
    // floating-point number up to the first character that cannot belong to it, truncated towards 0.
    // Results beyond the range of long long saturate.
    static long long TextToNumber(std::string_view text);

    static int HexDigitValue(char c);
    static bool IsDigit(char c) { return c >= '0' && c <= '9'; }
    static bool IsWhiteSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }
    static void InsertChar(std::string& text, char c) { text.insert(text.begin(), c); }
    // Counts `c` outside pairs of `quote`.
    static int CountUnquoted(std::string_view text, char c, char quote);

protected:
    // Hook for tokens of a derived parser. Returns 0 when the token is not its own; any other value
    // means it handled the token (the matcher then counts the token as matched, whatever it stored).
    virtual int MatchCustomToken(std::string_view token, std::string_view text, std::size_t& position);

    // Appends a result; false (nothing stored) when the text is longer than `maxLength` or the table
    // is full.
    bool StoreResult(std::string text, std::size_t maxLength = MaxResultLength);
    // Drops results back to `count`.
    void TruncateResults(int count);

    static bool EqualsNoCase(std::string_view a, std::string_view b);

private:
    int MatchSingleToken(std::string_view text, std::string_view token, std::size_t& position);
    int MatchNamedToken(std::string_view text, std::string_view token, std::size_t& position);
    int MatchDecimalDigits(std::string_view text, std::size_t& position, std::string& digits) const;
    int MatchHexadecimal(std::string_view text, std::size_t& position);
    int MatchDecimal(std::string_view text, std::size_t& position);
    int MatchNumber(std::string_view text, std::size_t& position);
    int MatchRanged(std::string_view text, std::size_t& position, bool isSigned, long long low, long long high);
    int MatchOctetString(std::string_view text, std::size_t& position);
    int MatchFixedDataTypeArray(std::string_view text, std::size_t& position);

    std::vector<std::string> results_;
    std::string elementType_;
    int arrayNesting_ = 0;
};

} // namespace quandrix
