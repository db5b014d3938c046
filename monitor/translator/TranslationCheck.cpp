/*
 * Compares the structure of a translation with that of its key and decodes the escapes of
 * language-file texts. Small scanners each extract one feature from a text, and
 * TranslationStructureMatches demands that all of them agree. The scanners work on views, so
 * nothing is copied.
 */
#include "monitor/translator/TranslationCheck.h"

#include "monitor/translator/TranslatorFormat.h"

#include <vector>

namespace monitor {

namespace {

// A '<' that starts no known tag is stepped over by one character. Where several tags fit, the
// first in kMarkupTags wins.
std::vector<std::string_view> markupTags(std::string_view text)
{
    std::vector<std::string_view> tags;
    for (std::size_t at = text.find('<'); at != std::string_view::npos; at = text.find('<', at)) {
        std::size_t next = at + 1;
        for (const std::string_view tag : langfile::kMarkupTags) {
            if (text.substr(at, tag.size()) == tag) {
                tags.push_back(tag);
                next = at + tag.size();
                break;
            }
        }
        at = next;
    }
    return tags;
}

std::vector<std::string_view> formatSpecifiers(std::string_view text)
{
    std::vector<std::string_view> specifiers;
    for (std::size_t at = text.find('%'); at != std::string_view::npos; at = text.find('%', at)) {
        if (at + 1 < text.size() && text[at + 1] == '%') {
            at += 2;
            continue;
        }
        // A specifier runs up to and including the first end character. Without one it takes the
        // rest of the text, so "100%" yields the specifier "%".
        const std::size_t end = text.find_first_of(langfile::kSpecifierEnds, at + 1);
        const std::size_t length = end == std::string_view::npos ? text.size() - at : end + 1 - at;
        specifiers.push_back(text.substr(at, length));
        at += length;
    }
    return specifiers;
}

// A text of blanks alone counts in full here and in trailingBlanks: three blanks give 3 and 3.
std::size_t leadingBlanks(std::string_view text)
{
    const std::size_t first = text.find_first_not_of(' ');
    return first == std::string_view::npos ? text.size() : first;
}

std::size_t trailingBlanks(std::string_view text)
{
    const std::size_t last = text.find_last_not_of(' ');
    return last == std::string_view::npos ? text.size() : text.size() - 1 - last;
}

} // namespace

bool TranslationStructureMatches(std::string_view key, std::string_view translation)
{
    return markupTags(key) == markupTags(translation)
        && formatSpecifiers(key) == formatSpecifiers(translation)
        && leadingBlanks(key) == leadingBlanks(translation)
        && trailingBlanks(key) == trailingBlanks(translation);
}

std::string DecodeEscapes(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (std::size_t at = 0; at < text.size(); ++at) {
        if (text[at] != '\\') {
            out += text[at];
            continue;
        }
        // A backslash at the very end gets '\0' here and so falls into the last branch, which
        // copies it unchanged.
        const char next = at + 1 < text.size() ? text[at + 1] : '\0';
        if (next == 'n') {
            out += '\n';
        } else if (next == '"') {
            out += '"';
        } else if (next == 'r') {
            out += '\r';
        } else {
            out.append(text.substr(at));
            break;
        }
        // Skips the escape letter; the loop's own step skips the backslash.
        ++at;
    }
    return out;
}

} // namespace monitor
