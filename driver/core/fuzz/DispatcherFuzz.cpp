// Feeds arbitrary pipe messages to one command client's dispatcher: each line of the input is one
// command, so parameter edits, checks and head-station commands meet in every order.
#include "driver/core/QvmCommandDispatcher.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::string_view input(reinterpret_cast<const char*>(data), size);
    quandrix::QvmCommandDispatcher dispatcher("/dev/null/none.cfg", [](std::string_view) { return 0; });
    // Nothing is written: the dump folder cannot be created below /dev/null.
    dispatcher.SetDumpFolder("/dev/null/dumps");
    while (!input.empty()) {
        const std::size_t end = input.find('\n');
        std::string_view command = input.substr(0, end);
        dispatcher.OnMessage(command.substr(0, command.find('\0')));
        dispatcher.OnIdle1();
        dispatcher.OnIdle2();
        input = end == std::string_view::npos ? std::string_view() : input.substr(end + 1);
    }
    return 0;
}
