#pragma once
// Base64 as the station's login requests carry the password.
#include <string>
#include <string_view>

namespace headstation {

// The decoded bytes; *ok false for a length not a multiple of four, a foreign character, or padding
// anywhere but in the last two places.
inline std::string decodeBase64(std::string_view text, bool* ok)
{
    static constexpr std::string_view alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    unsigned bits = 0;
    int held = 0;
    *ok = text.size() % 4 == 0;
    for (std::size_t i = 0; i < text.size() && *ok; ++i) {
        if (text[i] == '=') {
            *ok = i + 2 >= text.size() && text.find_first_not_of('=', i) == std::string_view::npos;
            break;
        }
        const auto value = alphabet.find(text[i]);
        if (value == std::string_view::npos) {
            *ok = false;
            break;
        }
        bits = (bits << 6) | static_cast<unsigned>(value);
        held += 6;
        if (held >= 8) {
            held -= 8;
            out.push_back(static_cast<char>((bits >> held) & 0xFF));
        }
    }
    return out;
}

} // namespace headstation
