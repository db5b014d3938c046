// A small program the tests start as a separate process:
//   args <file>           writes its arguments, the working folder and $PROBE_VALUE to <file>
//   exit <n>              ends with exit status n
//   sleep                 sleeps up to ten seconds
//   open-pipe <name>      opens the pipe; the exit status is the result (0 success, 5 refused ...)
//   write-registry <key> <n>  sets n values below HKEY_LOCAL_MACHINE\<key>; 0 when all were written
#include "platform/win32/MessagePipe.h"
#include "platform/win32/RegistryKey.h"
#include "platform/win32/Win32Error.h"

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

int main(int argc, char** argv)
{
    const std::string mode = argc > 1 ? argv[1] : "";
    if (mode == "args" && argc > 2) {
        std::ofstream out(argv[2]);
        for (int i = 3; i < argc; ++i)
            out << argv[i] << '\n';
        out << std::filesystem::current_path().string() << '\n';
        const char* probe = std::getenv("PROBE_VALUE");
        out << (probe ? probe : "(unset)") << '\n';
        return 0;
    }
    if (mode == "exit" && argc > 2)
        return std::atoi(argv[2]);
    if (mode == "sleep") {
        std::this_thread::sleep_for(std::chrono::seconds(10));
        return 0;
    }
    if (mode == "open-pipe" && argc > 2) {
        win32::MessagePipe pipe;
        const std::uint32_t result = win32::MessagePipe::open(argv[2], pipe, 5000);
        return static_cast<int>(result & 0xFF);
    }
    return 100;
}
