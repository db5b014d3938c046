// A pipe client the driver's tests start as a process of its own:
//   quandrix_pipe_client <pipe name> [command]
// opens the pipe, sends the command (when given) and prints the first reply. The exit status is the
// result of opening the pipe (0 opened, 5 refused, 2 no such pipe ...).
#include "platform/win32/MessagePipe.h"
#include "platform/win32/Win32Error.h"

#include <cstdio>
#include <string>

int main(int argc, char** argv)
{
    if (argc < 2)
        return 100;
    win32::MessagePipe pipe;
    const std::uint32_t opened = win32::MessagePipe::open(argv[1], pipe, 5000);
    if (opened != win32::ERROR_SUCCESS)
        return static_cast<int>(opened & 0xFF);
    if (argc > 2) {
        std::string reply;
        if (pipe.write(argv[2], 5000) != win32::ERROR_SUCCESS || pipe.readMessage(reply, 5000) != win32::ERROR_SUCCESS)
            return 101;
        std::printf("%s\n", reply.c_str());
    }
    return 0;
}
