/*
 * Decides from the bytes received so far whether a whole answer has arrived and, once it has,
 * strips the header and any chunk framing in place. The header block is parsed anew on each call,
 * then the body is judged by its chunk sizes or by its announced length. The buffer is changed
 * only when the result is Complete, so after Incomplete the caller can append bytes and test again
 * from the start. Percent decoding is a separate in-place pass that shares no state with the test.
 */
#include "monitor/core/HttpMessage.h"

#include "monitor/core/DataServerProtocol.h"
#include "monitor/base/TextUtilities.h"

#include <cstring>
#include <string_view>
#include <vector>

namespace monitor {

namespace {

// Header names and values are ASCII: letters compared without the locale's case rules.
char asciiLower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool equalsIgnoringCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (asciiLower(a[i]) != asciiLower(b[i]))
            return false;
    return true;
}

bool containsIgnoringCase(std::string_view text, std::string_view word)
{
    // Adding the word's size to i, rather than subtracting it from the text's, keeps the unsigned
    // arithmetic from wrapping when the word is longer than the text.
    for (std::size_t i = 0; i + word.size() <= text.size(); ++i)
        if (equalsIgnoringCase(text.substr(i, word.size()), word))
            return true;
    return false;
}

std::string_view trimmed(std::string_view text)
{
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t'))
        text.remove_suffix(1);
    return text;
}

// What the header block says about the body's framing. contentLength means something only when
// hasLength is set and lengthTooLarge is not.
struct Headers {
    bool chunked = false;
    bool hasLength = false;
    bool lengthTooLarge = false;
    std::size_t contentLength = 0;
};

// Reads the header lines after the status line; limit bounds a Content-Length worth reading.
Headers readHeaders(std::string_view block, std::size_t limit)
{
    Headers headers;
    // The first line break ends the status line, so the loop starts with the first header.
    std::size_t start = block.find("\r\n");
    while (start != std::string_view::npos) {
        start += 2;
        std::size_t end = block.find("\r\n", start);
        const std::string_view line = block.substr(start, end == std::string_view::npos ? end : end - start);
        // Advanced before the colon test, so that a line without a colon is skipped instead of
        // being read forever. The last line has no line break after it, and npos then ends the
        // loop.
        start = end;
        const std::size_t colon = line.find(':');
        if (colon == std::string_view::npos)
            continue;
        const std::string_view name = trimmed(line.substr(0, colon));
        const std::string_view value = trimmed(line.substr(colon + 1));
        if (equalsIgnoringCase(name, "Transfer-Encoding") && containsIgnoringCase(value, "chunked")) {
            // A chunked body takes precedence: the caller looks at this flag first and then
            // ignores any length.
            headers.chunked = true;
        } else if (equalsIgnoringCase(name, "Content-Length") && !headers.hasLength) {
            std::size_t length = 0;
            std::size_t digits = 0;
            while (digits < value.size() && value[digits] >= '0' && value[digits] <= '9') {
                length = length * 10 + static_cast<std::size_t>(value[digits] - '0');
                // Checked after every digit, so the number stops growing before it can overflow.
                // With a limit of 500, "5000" passes 5, 50 and 500 and stops at 5000.
                if (length > limit) {
                    headers.lengthTooLarge = true;
                    break;
                }
                ++digits;
            }
            headers.hasLength = true;
            headers.contentLength = length;
        }
    }
    return headers;
}

// The size of a chunk from its size line; a line with anything but hexadecimal digits reads as 0.
// Returns false when the size exceeds limit.
bool chunkSize(std::string_view line, std::size_t limit, std::size_t& size)
{
    size = 0;
    for (char c : line) {
        const int digit = HexDigitValue(c);
        if (digit < 0) {
            size = 0;
            return true;
        }
        // "1A" gives 1, then 1 * 16 + 10 = 26. The limit is checked per digit here too, for the
        // same reason.
        size = size * 16 + static_cast<std::size_t>(digit);
        if (size > limit)
            return false;
    }
    return true;
}

// Where one chunk's data lies, as an offset from the start of the buffer and a byte count.
struct Chunk {
    std::size_t start;
    std::size_t length;
};

} // namespace

MessageTestResult TestHttpMessage(char* buffer, std::size_t received, std::size_t capacity)
{
    MessageTestResult result;
    const std::string_view bytes(buffer, received);
    const std::size_t headerEnd = bytes.find("\r\n\r\n");
    if (headerEnd == std::string_view::npos)
        return result;
    const std::size_t bodyStart = headerEnd + 4;
    // Cannot wrap: bodyStart is at most received, which is below capacity. The one byte taken off
    // is for the terminating zero.
    const std::size_t room = capacity - 1 - bodyStart; // body bytes the buffer can ever hold
    const Headers headers = readHeaders(bytes.substr(0, headerEnd), room);

    if (!headers.chunked) {
        if (headers.lengthTooLarge) {
            result.state = MessageState::TooLong;
            return result;
        }
        if (!headers.hasLength || received - bodyStart < headers.contentLength)
            return result;
        // Bytes past the announced length are kept: they belong to the same answer.
        result.bodyLength = received - bodyStart;
        std::memmove(buffer, buffer + bodyStart, result.bodyLength);
        buffer[result.bodyLength] = '\0';
        result.state = MessageState::Complete;
        return result;
    }

    // Chunks are only noted while walking. Moving data before the last chunk is seen would destroy
    // the framing that the next call has to parse again.
    std::vector<Chunk> chunks;
    std::size_t position = bodyStart;
    for (;;) {
        const std::string_view reach = bytes.substr(position, ChunkSizeLineLength + 2);
        const std::size_t lineEnd = reach.find("\r\n");
        if (lineEnd == std::string_view::npos)
            return result;
        std::size_t size = 0;
        if (!chunkSize(reach.substr(0, lineEnd), room, size)) {
            result.state = MessageState::TooLong;
            return result;
        }
        // For a body of "4", CRLF, "Wiki", CRLF, "0", CRLF at offset p, the data starts at p + 3
        // and ends at p + 7, and the next size line is read at p + 9, where size 0 ends the walk.
        const std::size_t dataStart = position + lineEnd + 2;
        if (size == 0)
            break;
        if (received - dataStart < size)
            return result;
        const std::size_t dataEnd = dataStart + size;
        // Both bytes of the closing line break must have arrived before they are compared;
        // otherwise stale buffer content could pass for a framing error.
        if (received - dataEnd < 2)
            return result;
        if (buffer[dataEnd] != '\r' || buffer[dataEnd + 1] != '\n') {
            result.state = MessageState::Broken;
            return result;
        }
        chunks.push_back({dataStart, size});
        position = dataEnd + 2;
    }

    // The chunks only ever move towards the start, so copying them in order is safe.
    std::size_t length = 0;
    for (const Chunk& chunk : chunks) {
        std::memmove(buffer + length, buffer + chunk.start, chunk.length);
        length += chunk.length;
    }
    buffer[length] = '\0';
    result.bodyLength = length;
    result.state = MessageState::Complete;
    return result;
}

std::size_t DecodePercentEscapes(char* text, std::size_t length)
{
    // Writing never overtakes reading, since three characters become one byte. "a%20b" of length 5
    // becomes "a b" and returns 3, while a "%4" at the very end is copied unchanged.
    std::size_t out = 0;
    for (std::size_t in = 0; in < length; ++in) {
        unsigned char byte = 0;
        if (text[in] == '%' && in + 2 < length && HexPairToByte(text[in + 1], text[in + 2], &byte) == 0) {
            text[out++] = static_cast<char>(byte);
            in += 2;
        } else {
            text[out++] = text[in];
        }
    }
    if (out < length)
        text[out] = '\0';
    return out;
}

} // namespace monitor
