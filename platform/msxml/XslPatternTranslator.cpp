/*
 * Translates a pattern in two steps: tokenize() cuts it into tokens and drops the white space,
 * then translate() goes over them once from left to right and builds the XPath text. Two pieces of
 * state steer that pass: whether an operand is expected, which separates names from operators, and
 * the axis last named, which tells what kind of node a name stands for. nameTest() rewrites the
 * names, and bare integer predicates are shifted by one. Everything else is copied through,
 * malformed input included.
 */
#include "platform/msxml/XslPatternTranslator.h"

#include <cctype>
#include <vector>

namespace msxml {
namespace {

// "and", "or", "div" and "mod" leave the tokenizer as Name, since only their position tells
// whether they are operators; translate() decides.
enum class Kind { Name, Star, Number, Literal, Variable, Operator, Other, End };

struct Token {
    Kind kind;
    std::string text;
};

// Bytes from 0x80 up count as letters, which keeps UTF-8 names in one piece. The cast is needed
// because isalpha() is undefined for negative values.
bool isNameStart(char c) {
    return std::isalpha(static_cast<unsigned char>(c)) || c == '_' || static_cast<unsigned char>(c) >= 0x80;
}
bool isNameChar(char c) {
    return isNameStart(c) || std::isdigit(static_cast<unsigned char>(c)) || c == '-' || c == '.';
}

// Splits the expression into XPath tokens; a QName ("p:name", "p:*") is one token.
std::vector<Token> tokenize(std::string_view s) {
    std::vector<Token> out;
    std::size_t i = 0;
    while (i < s.size()) {
        const char c = s[i];
        if (c == ' ' || c == '\t' || c == '\r' || c == '\n') {
            ++i;
        } else if (c == '"' || c == '\'') {
            // A literal without its closing quote runs to the end of the input.
            const auto end = s.find(c, i + 1);
            const std::size_t stop = end == std::string_view::npos ? s.size() : end + 1;
            out.push_back({Kind::Literal, std::string(s.substr(i, stop - i))});
            i = stop;
        } else if (std::isdigit(static_cast<unsigned char>(c)) ||
                   (c == '.' && i + 1 < s.size() && std::isdigit(static_cast<unsigned char>(s[i + 1])))) {
            std::size_t j = i;
            while (j < s.size() && (std::isdigit(static_cast<unsigned char>(s[j])) || s[j] == '.')) ++j;
            out.push_back({Kind::Number, std::string(s.substr(i, j - i))});
            i = j;
        } else if (isNameStart(c)) {
            std::size_t j = i;
            while (j < s.size() && isNameChar(s[j])) ++j;
            // Only a single colon joins a prefix to a name: "p:a" is one token, while "child::a"
            // becomes "child", "::" and "a".
            if (j + 1 < s.size() && s[j] == ':' && s[j + 1] != ':') {
                if (s[j + 1] == '*') {
                    j += 2;
                } else if (isNameStart(s[j + 1])) {
                    j += 1;
                    while (j < s.size() && isNameChar(s[j])) ++j;
                }
            }
            out.push_back({Kind::Name, std::string(s.substr(i, j - i))});
            i = j;
        } else if (c == '*') {
            out.push_back({Kind::Star, "*"});
            ++i;
        } else if (c == '$') {
            std::size_t j = i + 1;
            while (j < s.size() && (isNameChar(s[j]) || s[j] == ':')) ++j;
            out.push_back({Kind::Variable, std::string(s.substr(i, j - i))});
            i = j;
        } else {
            // The pairs are tried before single characters, or "//" would come out as two "/"
            // tokens.
            static const char* const twoChar[] = {"//", "::", "..", "!=", "<=", ">="};
            bool matched = false;
            for (const char* op : twoChar) {
                if (s.substr(i, 2) == op) {
                    out.push_back({Kind::Operator, op});
                    i += 2;
                    matched = true;
                    break;
                }
            }
            if (!matched) {
                out.push_back({Kind::Operator, std::string(1, c)});
                ++i;
            }
        }
    }
    return out;
}

bool isOperatorName(const std::string& t) { return t == "and" || t == "or" || t == "div" || t == "mod"; }

using Unprefixed = XslPatternTranslator::UnprefixedElements;

// Gives the XPath test for one name. An unbound prefix is compared with the name as written: "q:a"
// becomes "*[name()='q:a']" and "q:*" becomes "*[starts-with(name(),'q:')]". After an "@" already
// emitted, the first reads "@*[name()='q:a']", so the same form serves attributes.
std::string nameTest(const std::string& qname, bool attribute, const XslPatternTranslator::PrefixBound& isBound,
                     const Unprefixed& unprefixed, bool& usesUnprefixed) {
    const auto colon = qname.find(':');
    if (colon == std::string::npos) {
        // An attribute without prefix lies in no namespace, so the plain name is exact. Returning
        // here also keeps it from setting usesUnprefixed.
        if (attribute) return qname;
        usesUnprefixed = true;
        switch (unprefixed.test) {
        case Unprefixed::Test::NoNamespace: return qname;
        case Unprefixed::Test::InNamespace: return unprefixed.prefix + ":" + qname;
        case Unprefixed::Test::ByWrittenName: break;
        }
        return "*[name()='" + qname + "']";
    }
    const std::string prefix = qname.substr(0, colon);
    if (prefix == "xml" || isBound(prefix)) return qname;
    if (qname.substr(colon + 1) == "*") return "*[starts-with(name(),'" + prefix + ":')]";
    return "*[name()='" + qname + "']";
}

} // namespace

std::string XslPatternTranslator::translate(std::string_view pattern, const PrefixBound& isBound) {
    return translate(pattern, isBound, UnprefixedElements{});
}

std::string XslPatternTranslator::translate(std::string_view pattern, const PrefixBound& isBound,
                                            const UnprefixedElements& unprefixed, bool* usesUnprefixed) {
    bool unprefixedSeen = false;
    if (usesUnprefixed != nullptr) *usesUnprefixed = false;
    const std::vector<Token> tokens = tokenize(pattern);
    std::string out;
    std::string axis;          // the axis named just before the current step, if any
    bool expectOperand = true; // XPath's rule for telling a name test from an operator name
    // Puts back a space where two tokens would run together, since the tokenizer dropped them all.
    // Without it "5 mod 2" would become "5mod2", and the subtraction "$a - 1" would lose the break
    // after the variable name.
    auto emit = [&](const std::string& text) {
        if (!out.empty() && !text.empty() && isNameChar(out.back()) && isNameChar(text.front())) out += ' ';
        out += text;
    };
    for (std::size_t i = 0; i < tokens.size(); ++i) {
        const Token& t = tokens[i];
        const Token* next = i + 1 < tokens.size() ? &tokens[i + 1] : nullptr;
        auto followedBy = [&](const char* op) { return next && next->kind == Kind::Operator && next->text == op; };
        switch (t.kind) {
        case Kind::Name:
            // After an operand these words are operators; elsewhere, as in "/div", they are
            // element names.
            if (!expectOperand && isOperatorName(t.text)) {
                emit(t.text);
                expectOperand = true;
            } else if (followedBy("::")) {
                axis = t.text;
                emit(t.text);
            } else if (followedBy("(")) {
                emit(t.text); // function call or node-type test
                axis.clear();
            } else {
                const bool attribute = (i > 0 && tokens[i - 1].text == "@") || axis == "attribute";
                // Names on the namespace axis are themselves prefixes, so they are not rewritten.
                emit(axis == "namespace" ? t.text : nameTest(t.text, attribute, isBound, unprefixed, unprefixedSeen));
                axis.clear();
                expectOperand = false;
            }
            break;
        case Kind::Star:
            emit(t.text);
            axis.clear();
            // A star that was expected as an operand is a name test and completes it; otherwise it
            // multiplies and needs another operand. In "* * 2" the first does the former, the
            // second the latter.
            expectOperand = !expectOperand;
            break;
        case Kind::Number:
        case Kind::Literal:
        case Kind::Variable:
            emit(t.text);
            expectOperand = false;
            break;
        default:
            // Only a lone integer in brackets is an index: "[3]" becomes "[4]", while "[1.5]" and
            // "[position()=3]" keep their numbers. The limit of 18 digits keeps both stoull() and
            // the addition in range.
            if (t.text == "[" && i + 2 < tokens.size() && tokens[i + 1].kind == Kind::Number &&
                tokens[i + 2].text == "]" && tokens[i + 1].text.find('.') == std::string::npos &&
                tokens[i + 1].text.size() < 19) {
                // An index counts from 0 here and from 1 in XPath.
                emit("[" + std::to_string(std::stoull(tokens[i + 1].text) + 1) + "]");
                i += 2;
                expectOperand = false;
                break;
            }
            emit(t.text);
            // "::" and "@" stand between an axis and its name, so they must not clear it.
            if (t.text != "::" && t.text != "@") axis.clear();
            // These four end an operand, so in "a[0] and b" the "and" after "]" is read as an
            // operator.
            expectOperand = !(t.text == ")" || t.text == "]" || t.text == "." || t.text == "..");
            break;
        }
    }
    if (usesUnprefixed != nullptr) *usesUnprefixed = unprefixedSeen;
    return out;
}

} // namespace msxml
