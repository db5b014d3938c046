#include "driver/core/PipeClientHandlerThread.h"

#include "driver/common/QvmLanguage.h"
#include "driver/core/DriverTexts.h"
#include "driver/core/PipeServerThread.h"
#include "platform/win32/Win32Error.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <thread>

namespace quandrix {

namespace {

// The read loop's poll: a message is taken as soon as it arrives, and the idle hooks run about once a
// millisecond while none does.
constexpr std::uint32_t PollMs = 1;

bool EqualsNoCase(std::string_view a, std::string_view b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

} // namespace

PipeClientHandlerThread::PipeClientHandlerThread(bool createSuspended)
    : BaseThread(createSuspended), log_(pipelimit::LogQueueLines)
{
    log_.SetFlags(FifoHandler::FlagLinePrefix);
}

PipeClientHandlerThread::~PipeClientHandlerThread()
{
    StopThread();
}

void PipeClientHandlerThread::Attach(PipeServerThread* server, win32::MessagePipe pipe)
{
    server_ = server;
    pipe_ = std::move(pipe);
}

void PipeClientHandlerThread::StopThread()
{
    Terminated = true;
    wake_.wake();
    StopAndWait();
    Join();
}

int PipeClientHandlerThread::SendReply(std::string_view text)
{
    if (text.empty())
        return 0;
    std::string message(text);
    message += '\0';
    if (const std::uint32_t result = pipe_.write(message, WriteTimeoutMs, &wake_); result != win32::ERROR_SUCCESS)
        return static_cast<int>(result);
    print_message(&log_, "<< %.*s", static_cast<int>(text.size()), text.data());
    return 0;
}

int PipeClientHandlerThread::OnMessage(std::string_view text)
{
    if (EqualsNoCase(text, "GetQVMVersion"))
        SendReply(reply::GetQVMVersionDefault);
    else
        SendReply(reply::UnknownCommand(text));
    return 0;
}

void PipeClientHandlerThread::RefuseMessage(const std::vector<std::uint8_t>& message)
{
    const std::string_view text(reinterpret_cast<const char*>(message.data()), message.size());
    print_message(&log_, logtext::MessageTooLong.data(), message.size());
    SendReply(driverreply::MessageTooLong(text));
}

void PipeClientHandlerThread::Execute()
{
    std::vector<std::uint8_t> message;
    while (!Terminated) {
        const std::uint32_t result = lost_ == 0 ? pipe_.readMessage(message, PollMs, &wake_) : win32::ERROR_BROKEN_PIPE;
        if (result == win32::ERROR_SUCCESS && !message.empty()) {
            if (message.size() >= pipelimit::RefusedMessageBytes) {
                RefuseMessage(message);
            } else {
                std::string_view text(reinterpret_cast<const char*>(message.data()), message.size());
                text = text.substr(0, text.find('\0'));
                print_message(&log_, ">> %.*s", static_cast<int>(text.size()), text.data());
                OnMessage(text);
            }
        } else if (result != win32::ERROR_SUCCESS && result != win32::WAIT_TIMEOUT &&
                   result != win32::ERROR_OPERATION_ABORTED) {
            if (lost_ == 0) {
                lost_ = -1;
                log_.AddLine(logtext::ConnectionLost);
                if (OnPipeLost() < 0)
                    break;
            } else {
                // The loss is reported once; a handler that goes on keeps its idle hooks running.
                std::this_thread::sleep_for(std::chrono::milliseconds(PollMs));
            }
        }
        OnIdle1();
        OnIdle2();
    }
    pipe_.close();
    Finished = true;
    if (server_)
        server_->RemoveClient(this);
}

} // namespace quandrix
