/*
 * Decides whether the text of an attribute or element fits a named data type, and measures it for
 * the length bounds. isValid picks a small predicate by type name; the predicates work on views of
 * the UTF-8 bytes and keep no state. Surrounding whitespace is trimmed once in isValid, so the
 * numeric, date and uuid predicates expect a bare value. length assumes that isValid has accepted
 * the value, since it counts symbols without checking them again.
 */
#include "platform/msxml/XdrDataType.h"

#include <cctype>
#include <charconv>
#include <algorithm>
#include <cstdint>
#include <limits>

namespace msxml {
namespace {

std::string_view trim(std::string_view v) {
    const auto isSpace = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    while (!v.empty() && isSpace(v.front())) v.remove_prefix(1);
    while (!v.empty() && isSpace(v.back())) v.remove_suffix(1);
    return v;
}

// An empty text fails with the default min of 1. The cast to unsigned char is needed because
// isdigit is undefined for the negative values that UTF-8 bytes above 0x7F can have as char.
bool digits(std::string_view v, std::size_t min = 1, std::size_t max = std::string_view::npos) {
    if (v.size() < min || v.size() > max) return false;
    for (char c : v)
        if (!std::isdigit(static_cast<unsigned char>(c))) return false;
    return true;
}

// A number beyond int64_t makes from_chars report an error in ec, so it fails instead of wrapping.
// The end pointer test rejects trailing text: "12a" stops at the a and gives false.
bool signedInRange(std::string_view v, int64_t lo, int64_t hi) {
    if (!v.empty() && v.front() == '+') v.remove_prefix(1);
    int64_t x = 0;
    const auto [p, ec] = std::from_chars(v.data(), v.data() + v.size(), x);
    return ec == std::errc() && p == v.data() + v.size() && !v.empty() && x >= lo && x <= hi;
}

bool unsignedInRange(std::string_view v, uint64_t hi) {
    if (!v.empty() && v.front() == '+') v.remove_prefix(1);
    if (!digits(v)) return false;
    uint64_t x = 0;
    const auto [p, ec] = std::from_chars(v.data(), v.data() + v.size(), x);
    return ec == std::errc() && p == v.data() + v.size() && x <= hi;
}

// [sign] digits [. digits] [(e|E) [sign] digits]
bool isNumber(std::string_view v, bool allowExponent = true) {
    std::size_t i = 0;
    if (i < v.size() && (v[i] == '+' || v[i] == '-')) ++i;
    std::size_t intDigits = 0, fracDigits = 0;
    while (i < v.size() && std::isdigit(static_cast<unsigned char>(v[i]))) ++i, ++intDigits;
    if (i < v.size() && v[i] == '.') {
        ++i;
        while (i < v.size() && std::isdigit(static_cast<unsigned char>(v[i]))) ++i, ++fracDigits;
    }
    // Either side of the point may be empty but not both: "5." and ".5" pass, "." and "+" fail.
    if (intDigits + fracDigits == 0) return false;
    if (allowExponent && i < v.size() && (v[i] == 'e' || v[i] == 'E')) {
        ++i;
        if (i < v.size() && (v[i] == '+' || v[i] == '-')) ++i;
        // Demands at least one exponent digit. The slice holds at most four characters; the loop
        // below consumes longer exponents and the final test catches what follows them.
        if (!digits(v.substr(i, std::min<std::size_t>(v.size() - i, 4)))) return false;
        while (i < v.size() && std::isdigit(static_cast<unsigned char>(v[i]))) ++i;
    }
    return i == v.size();
}

// Up to 14 digits before the point and 4 after it, zeros included. For "-12.3456" the sign goes,
// dot is 2, intPart is 2 and fracPart is 7 - 2 - 1 = 4, so it passes.
bool isFixed144(std::string_view v) {
    if (!isNumber(v, false)) return false;
    if (v.front() == '+' || v.front() == '-') v.remove_prefix(1);
    const auto dot = v.find('.');
    const std::size_t intPart = dot == std::string_view::npos ? v.size() : dot;
    const std::size_t fracPart = dot == std::string_view::npos ? 0 : v.size() - dot - 1;
    return intPart <= 14 && fracPart <= 4;
}

// Bytes from 0x80 up belong to multi-byte UTF-8 characters and are accepted without being decoded,
// so names outside ASCII pass.
bool isNameChar(unsigned char c) { return std::isalnum(c) || c == '_' || c == '-' || c == '.' || c == ':' || c >= 0x80; }
bool isName(std::string_view v) {
    if (v.empty()) return false;
    const auto c0 = static_cast<unsigned char>(v.front());
    if (!(std::isalpha(c0) || c0 == '_' || c0 == ':' || c0 >= 0x80)) return false;
    for (char c : v)
        if (!isNameChar(static_cast<unsigned char>(c))) return false;
    return true;
}
bool isNmtoken(std::string_view v) {
    if (v.empty()) return false;
    for (char c : v)
        if (!isNameChar(static_cast<unsigned char>(c))) return false;
    return true;
}

// Hands the whitespace-separated tokens to check and stops at the first it refuses. A text without
// a token gives false, so an empty list is not a valid idrefs, entities or nmtokens value.
template <typename Check>
bool eachToken(std::string_view v, Check check) {
    bool any = false;
    std::size_t i = 0;
    while (i < v.size()) {
        while (i < v.size() && (v[i] == ' ' || v[i] == '\t' || v[i] == '\r' || v[i] == '\n')) ++i;
        std::size_t j = i;
        while (j < v.size() && v[j] != ' ' && v[j] != '\t' && v[j] != '\r' && v[j] != '\n') ++j;
        if (j > i) {
            if (!check(v.substr(i, j - i))) return false;
            any = true;
        }
        i = j;
    }
    return any;
}

bool isHex(std::string_view v) {
    for (char c : v)
        if (!std::isxdigit(static_cast<unsigned char>(c))) return false;
    return true;
}

// The braces are optional but must come as a pair. The size is tested before the fixed positions
// are read; 8 + 4 + 4 + 4 + 12 digits and 4 hyphens make the 36 characters.
bool isUuid(std::string_view v) {
    if (v.size() == 38 && v.front() == '{' && v.back() == '}') v = v.substr(1, 36);
    return v.size() == 36 && v[8] == '-' && v[13] == '-' && v[18] == '-' && v[23] == '-' &&
           isHex(v.substr(0, 8)) && isHex(v.substr(9, 4)) && isHex(v.substr(14, 4)) && isHex(v.substr(19, 4)) &&
           isHex(v.substr(24, 12));
}

bool isBase64(std::string_view v) {
    std::size_t count = 0;
    for (char c : v) {
        if (std::isalnum(static_cast<unsigned char>(c)) || c == '+' || c == '/' || c == '=') ++count;
        else if (c != ' ' && c != '\t' && c != '\r' && c != '\n') return false;
    }
    return count % 4 == 0;
}

// Callers test digits first, since from_chars would also take a minus sign.
bool inRange(std::string_view v, int lo, int hi) {
    int x = 0;
    const auto [p, ec] = std::from_chars(v.data(), v.data() + v.size(), x);
    return ec == std::errc() && p == v.data() + v.size() && x >= lo && x <= hi;
}

// YYYY-MM-DD
bool isDate(std::string_view v) {
    return v.size() == 10 && digits(v.substr(0, 4)) && v[4] == '-' && digits(v.substr(5, 2)) && v[7] == '-' &&
           digits(v.substr(8, 2)) && inRange(v.substr(5, 2), 1, 12) && inRange(v.substr(8, 2), 1, 31);
}

// hh:mm[:ss[.fff]] with an optional zone (Z or +hh:mm) when `zone` is allowed
bool isTime(std::string_view v, bool zone) {
    // The zone is cut from the end first, so the rest parses the same with and without one. For
    // "12:30+01:00" the size is 11, index 5 holds the plus, z is "01:00" and v becomes "12:30".
    if (zone) {
        if (!v.empty() && v.back() == 'Z') v.remove_suffix(1);
        else if (v.size() > 6 && (v[v.size() - 6] == '+' || v[v.size() - 6] == '-')) {
            const auto z = v.substr(v.size() - 5);
            if (!(digits(z.substr(0, 2)) && z[2] == ':' && digits(z.substr(3, 2)))) return false;
            v.remove_suffix(6);
        }
    }
    if (v.size() < 5 || !digits(v.substr(0, 2)) || v[2] != ':' || !digits(v.substr(3, 2))) return false;
    if (!inRange(v.substr(0, 2), 0, 24) || !inRange(v.substr(3, 2), 0, 59)) return false;
    v.remove_prefix(5);
    if (v.empty()) return true;
    if (v.size() < 3 || v[0] != ':' || !digits(v.substr(1, 2)) || !inRange(v.substr(1, 2), 0, 60)) return false;
    v.remove_prefix(3);
    if (v.empty()) return true;
    return v[0] == '.' && digits(v.substr(1), 1, 9);
}

// Ten characters can be nothing but a bare date, so the time is optional. More than 11 means that
// at least one character follows the T, which isTime then checks.
bool isDateTime(std::string_view v, bool zone) {
    if (v.size() == 10) return isDate(v);
    return v.size() > 11 && isDate(v.substr(0, 10)) && v[10] == 'T' && isTime(v.substr(11), zone);
}

// UTF-16 code units of UTF-8 text: one per character, two for those beyond the basic plane.
std::size_t utf16Units(std::string_view v) {
    std::size_t units = 0;
    for (char c : v) {
        const auto b = static_cast<unsigned char>(c);
        // Continuation bytes (10xxxxxx) add nothing; a lead byte from 0xF0 starts a four-byte
        // character, which takes a surrogate pair.
        if ((b & 0xC0) != 0x80) units += b >= 0xF0 ? 2 : 1;
    }
    return units;
}

std::size_t base64Bytes(std::string_view v) {
    std::size_t symbols = 0, padding = 0;
    for (char c : v) {
        if (c == '=') ++padding;
        else if (c != ' ' && c != '\t' && c != '\r' && c != '\n') ++symbols;
    }
    // Four symbols carry three bytes, less one for each padding sign: "TWE=" gives 4 / 4 * 3 - 1 =
    // 2. The value must have passed isBase64; with padding but fewer than four symbols in all, the
    // unsigned subtraction would wrap.
    return (symbols + padding) / 4 * 3 - std::min<std::size_t>(padding, 2);
}

} // namespace

std::optional<std::size_t> XdrDataType::length(std::string_view type, std::string_view raw) {
    if (type.empty() || type == "string") return utf16Units(raw);
    if (type == "number") return trim(raw).size();
    if (type == "bin.hex") return trim(raw).size() / 2;
    if (type == "bin.base64") return base64Bytes(raw);
    return std::nullopt;
}

bool XdrDataType::isValid(std::string_view type, std::string_view raw, const std::vector<std::string>& enumValues) {
    if (type.empty() || type == "string") return true;
    // string is answered above because its whitespace counts; the types below are tested on the
    // trimmed value, except char, which looks at raw.
    const std::string_view v = trim(raw);
    if (type == "number" || type == "r8" || type == "float") return isNumber(v);
    if (type == "r4") return isNumber(v);
    if (type == "fixed.14.4") return isFixed144(v);
    if (type == "int" || type == "i4") return signedInRange(v, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max());
    if (type == "i1") return signedInRange(v, -128, 127);
    if (type == "i2") return signedInRange(v, -32768, 32767);
    if (type == "i8") return signedInRange(v, std::numeric_limits<int64_t>::min(), std::numeric_limits<int64_t>::max());
    if (type == "ui1") return unsignedInRange(v, 0xFF);
    if (type == "ui2") return unsignedInRange(v, 0xFFFF);
    if (type == "ui4") return unsignedInRange(v, 0xFFFFFFFFull);
    if (type == "ui8") return unsignedInRange(v, std::numeric_limits<uint64_t>::max());
    if (type == "boolean") return v == "0" || v == "1";
    if (type == "enumeration") {
        for (const auto& e : enumValues)
            if (e == v) return true;
        return false;
    }
    if (type == "id" || type == "idref" || type == "entity") return isName(v) && v.find(':') == std::string_view::npos;
    if (type == "idrefs" || type == "entities") return eachToken(v, [](std::string_view t) { return isName(t); });
    if (type == "nmtoken") return isNmtoken(v);
    if (type == "nmtokens") return eachToken(v, isNmtoken);
    if (type == "uri") return v.find_first_of(" \t\r\n") == std::string_view::npos;
    if (type == "uuid") return isUuid(v);
    if (type == "char") return !raw.empty() && (raw.size() == 1 || (static_cast<unsigned char>(raw[0]) >= 0xC0 && raw.size() <= 4));
    if (type == "bin.hex") return v.size() % 2 == 0 && isHex(v);
    if (type == "bin.base64") return isBase64(v);
    if (type == "date" || type == "date.tz") return isDate(v);
    if (type == "time") return isTime(v, false);
    if (type == "time.tz") return isTime(v, true);
    if (type == "dateTime") return isDateTime(v, false);
    if (type == "dateTime.tz") return isDateTime(v, true);
    return true;
}

} // namespace msxml
