#pragma once
// One test client of the pipe test form: it opens any pipe server by name (normally the driver's own
// pipe, where it becomes one more command client), sends commands of the QVM command language with
// their NUL and reads the answers.
#include "platform/win32/MessagePipe.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace quandrix {

class PipeTestClient {
public:
    bool IsOpen() const { return pipe_.isOpen(); }
    // Opens the pipe, waiting up to `waitMs` while every instance is busy; the pipe's error code.
    std::uint32_t Open(std::string_view pipeName, std::uint32_t waitMs);
    void Close() { pipe_.close(); }

    // Writes the text and its NUL as one message: 0, or -1 when it could not be written (also when
    // the client is closed).
    int Write(std::string_view text, std::uint32_t waitMs);
    // Reads one message, waiting up to `waitMs` for one: its length, 0 when none came, -1 on an error
    // (also when the client is closed), -2 when the pipe is broken. The text ends at its first NUL.
    int ReadPipeMessage(std::string& text, std::uint32_t waitMs);

    // Writes the text and waits up to `waitMs` for the answer (empty when none came); `log` gets
    // ">> <text>" and "<< <answer>". 0, or -1 when writing or reading failed.
    int PipeTransaction(std::string_view text, std::string& answer, std::uint32_t waitMs,
                        const std::function<void(const std::string&)>& log = {});

private:
    win32::MessagePipe pipe_;
};

} // namespace quandrix
