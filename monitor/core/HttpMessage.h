#pragma once
// Whether the bytes received so far hold a whole data-server answer, and its body once they do.
// The head station sends either a Content-Length or a chunked body; anything else never completes.
#include <cstddef>

namespace monitor {

enum class MessageState {
    Incomplete, // wait for more bytes
    Complete,   // the body now stands at the start of the buffer, ended by a zero byte
    Broken,     // a chunked body whose framing is wrong
    TooLong,    // the answer announces more than the buffer can ever hold
};

struct MessageTestResult {
    MessageState state = MessageState::Incomplete;
    std::size_t bodyLength = 0;
};

// Tests the received bytes buffer[0..received) of a buffer of capacity bytes (received < capacity).
// Header names are matched without regard to case, and only within the header block.
MessageTestResult TestHttpMessage(char* buffer, std::size_t received, std::size_t capacity);

// Decodes every "%" followed by two hexadecimal digits in text[0..length) into the byte they name,
// in place; a "%" without two digits after it stays as it is. Returns the new length (the text is
// ended by a zero byte when room is left).
std::size_t DecodePercentEscapes(char* text, std::size_t length);

} // namespace monitor
