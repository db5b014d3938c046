// A pipe client the driver's tests start as a process of its own, also usable by hand:
//   quandrix_pipe_client <pipe name> [command]
//     opens the pipe, sends the command (when given) and prints the first reply. The exit status is
//     the result of opening the pipe (0 opened, 5 refused, 2 no such pipe ...).
//   quandrix_pipe_client <pipe name> <command> <command> ...
//     sends the commands one after the other and prints every message that arrives for each, until
//     the driver has been quiet for half a second (four for AutoDetectBusPrms).
//   quandrix_pipe_client --config <file> <host> <port> [network]
//     writes a driver configuration file for a head station without login.
#include "driver/common/DriverConfig.h"
#include "driver/common/StorageNode.h"
#include "platform/win32/MessagePipe.h"
#include "platform/win32/Win32Error.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {

constexpr std::uint32_t QuietMs = 500;
// The bus-parameter detection lets the head station listen 2.5 s before it asks.
constexpr std::uint32_t DetectionQuietMs = 4000;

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
        while (pipe.readMessage(reply, detection ? DetectionQuietMs : QuietMs) == win32::ERROR_SUCCESS)
            std::printf("<< %s\n", reply.c_str());
        std::fflush(stdout);
    }
    return 0;
}
