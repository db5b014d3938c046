// A pipe client the driver's tests start as a process of its own, also usable by hand:
//   quandrix_pipe_client <pipe name> [command]
//     opens the pipe, sends the command (when given) and prints the first reply. The exit status is
//     the result of opening the pipe (0 opened, 5 refused, 2 no such pipe ...).
//   quandrix_pipe_client <pipe name> <command> <command> ...
//     sends the commands one after the other and prints every message that arrives for each: it
//     waits (up to half a minute) for the command's own answer, then until the driver has been quiet
//     for half a second (four for AutoDetectBusPrms).
//   quandrix_pipe_client --config <file> <host> <port> [network]
//     writes a driver configuration file for a head station without login.
#include "driver/common/DriverConfig.h"
#include "driver/common/StorageNode.h"
#include "platform/win32/MessagePipe.h"
#include "platform/win32/Win32Error.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {

constexpr std::uint32_t QuietMs = 500;
// The bus-parameter detection lets the head station listen 2.5 s before it asks.
constexpr std::uint32_t DetectionQuietMs = 4000;

// How long a command's answer may take on a loaded machine; an idle one answers at once.
constexpr auto AnswerBound = std::chrono::seconds(30);

// The driver answers a command with a message that starts with '#' and the command's name (or says
// it did not understand it); events may come before and after that answer. A quiet time alone is
// not enough to tell that a command is done: a slow scan pauses longer than that between replies.
bool IsAnswerTo(std::string_view reply, std::string_view command)
{
    const std::string_view name = command.substr(0, command.find(' '));
    const auto sameLetters = [](std::string_view a, std::string_view b) {
        return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
                   return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
               });
    };
    if (reply.empty() || reply.front() != '#')
        return false;
    reply.remove_prefix(1);
    return sameLetters(reply.substr(0, name.size()), name) || reply.starts_with("UnknownCommand") ||
           reply.starts_with("Wrongformat");
}

std::uint32_t MillisecondsUntil(std::chrono::steady_clock::time_point deadline)
{
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    return left.count() > 0 ? static_cast<std::uint32_t>(left.count()) : 0;
}

int WriteConfig(int argc, char** argv)
{
    if (argc < 5)
        return 100;
    quandrix::StorageNode config;
    config.SetValue(quandrix::configkey::IpNr, argv[3]);
    config.SetIntValue(quandrix::configkey::PortNr, std::atoi(argv[4]));
    config.SetIntValue(quandrix::configkey::UsePassword, 0);
    config.SetIntValue(quandrix::configkey::Networknr, argc > 5 ? std::atoi(argv[5]) : 0);
    return quandrix::SaveDriverConfig(config, argv[2]) == 0 ? 0 : 1;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2)
        return 100;
    if (std::string_view(argv[1]) == "--config")
        return WriteConfig(argc, argv);
    win32::MessagePipe pipe;
    const std::uint32_t opened = win32::MessagePipe::open(argv[1], pipe, 5000);
    if (opened != win32::ERROR_SUCCESS)
        return static_cast<int>(opened & 0xFF);
    if (argc == 3) {
        std::string reply;
        if (pipe.write(argv[2], 5000) != win32::ERROR_SUCCESS || pipe.readMessage(reply, 5000) != win32::ERROR_SUCCESS)
            return 101;
        std::printf("%s\n", reply.c_str());
        return 0;
    }
    for (int i = 2; i < argc; ++i) {
        std::printf(">> %s\n", argv[i]);
        if (pipe.write(argv[i], 5000) != win32::ERROR_SUCCESS)
            return 101;
        std::string reply;
        const bool detection = std::string_view(argv[i]).starts_with("AutoDetectBusPrms");
        const auto deadline = std::chrono::steady_clock::now() + AnswerBound;
        bool answered = false;
        for (;;) {
            const std::uint32_t wait = answered ? (detection ? DetectionQuietMs : QuietMs) : MillisecondsUntil(deadline);
            if (wait == 0 || pipe.readMessage(reply, wait) != win32::ERROR_SUCCESS)
                break;
            std::printf("<< %s\n", reply.c_str());
            answered = answered || IsAnswerTo(reply.c_str(), argv[i]);
        }
        std::fflush(stdout);
    }
    return 0;
}
