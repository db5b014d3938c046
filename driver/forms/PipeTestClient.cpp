/*
 * Carries commands and answers over one message pipe and reduces the pipe's error codes to small
 * return numbers. PipeTransaction chains Write and ReadPipeMessage.
 */
#include "driver/forms/PipeTestClient.h"

#include "driver/forms/FormTexts.h"
#include "platform/win32/Win32Error.h"

namespace quandrix {

std::uint32_t PipeTestClient::Open(std::string_view pipeName, std::uint32_t waitMs)
{
    // An earlier connection is given up first, even when the new open then fails.
    pipe_.close();
    return win32::MessagePipe::open(pipeName, pipe_, waitMs);
}

int PipeTestClient::Write(std::string_view text, std::uint32_t waitMs)
{
    if (!pipe_.isOpen())
        return -1;
    std::string message(text);
    // The NUL counts as part of the message: "InitCore" goes out as 9 bytes.
    message += '\0';
    return pipe_.write(message, waitMs) == win32::ERROR_SUCCESS ? 0 : -1;
}

int PipeTestClient::ReadPipeMessage(std::string& text, std::uint32_t waitMs)
{
    text.clear();
    if (!pipe_.isOpen())
        return -1;
    std::uint32_t result = pipe_.waitForMessage(waitMs);
    if (result == win32::WAIT_TIMEOUT)
        return 0;
    // The wait has already seen a message, so the read itself need not wait.
    if (result == win32::ERROR_SUCCESS)
        result = pipe_.readMessage(text, 0);
    if (result == win32::ERROR_BROKEN_PIPE)
        return -2;
    if (result != win32::ERROR_SUCCESS)
        return -1;
    // Taken before the cut, so it counts the NUL and what follows: "OK" with its NUL gives 3 while
    // text keeps 2.
    const int length = static_cast<int>(text.size());
    if (const std::size_t end = text.find('\0'); end != std::string::npos)
        text.resize(end);
    return length;
}

int PipeTestClient::PipeTransaction(std::string_view text, std::string& answer, std::uint32_t waitMs,
                                    const std::function<void(const std::string&)>& log)
{
    answer.clear();
    if (Write(text, forms::pipetest::WriteWaitMs) != 0)
        return -1;
    if (log)
        log(std::string(forms::pipetest::Sent) + std::string(text));
    const int read = ReadPipeMessage(answer, waitMs);
    if (log)
        log(std::string(forms::pipetest::Received) + answer);
    // A timeout reads as 0 and so counts as success with an empty answer.
    return read < 0 ? -1 : 0;
}

} // namespace quandrix
