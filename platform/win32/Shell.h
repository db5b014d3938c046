#pragma once
// The shell services the programs use: opening a web page or a file with the desktop's program for
// it (ShellExecute "open"), the special folders, and debugger output.
#include <cstdint>
#include <filesystem>
#include <string_view>

namespace win32 {

enum class SpecialFolder {
    ApplicationData,       // the user's: $XDG_DATA_HOME, else ~/.local/share
    CommonApplicationData, // the machine's: $ZANDROLIX_COMMON_DATA_DIR, else /var/lib
    ProgramFolder,         // the folder of the running program
};

class Shell {
public:
    // Hands `target` (a URL or a file) to xdg-open as its one argument. A target that starts with
    // "-" could pass for an option of xdg-open: a file of that name is handed on as an absolute
    // path, anything else is refused with ERROR_INVALID_PARAMETER. ERROR_FILE_NOT_FOUND when
    // xdg-open is missing. Does not wait for the program that shows the target.
    static std::uint32_t open(std::string_view target);
    // The folder, without creating it; empty when it cannot be found out.
    static std::filesystem::path specialFolder(SpecialFolder folder);
    // OutputDebugString: the text goes to standard error as it is.
    static void debugOutput(std::string_view text);
};

} // namespace win32
