#pragma once
// The shell services the programs use: opening a web page or a file with the desktop's program for
// it (ShellExecute "open"), the special folders, and debugger output.
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

namespace win32 {

enum class SpecialFolder {
    ApplicationData,       // the user's: $XDG_DATA_HOME, else ~/.local/share
    CommonApplicationData, // the machine's: $ZANDROLIX_COMMON_DATA_DIR, else /var/lib
    ProgramFolder,         // the folder of the running program
};

// How long an opener is watched for a failure. xdg-open finds out within moments whether it has a
// program for the target; one still running after this shows the target (some desktops keep it
// running as long as the browser it started), so the caller is not held any longer.
inline constexpr std::chrono::milliseconds kOpenerFailureWindow{1500};

class Shell {
public:
    // Hands `target` (a URL or a file) to xdg-open as its one argument. A target that starts with
    // "-" could pass for an option of xdg-open: a file of that name is handed on as an absolute
    // path, anything else is refused with ERROR_INVALID_PARAMETER. ERROR_FILE_NOT_FOUND when
    // xdg-open is missing. An opener that ends with an error within `failureWindow` is a failure:
    // ERROR_FILE_NOT_FOUND (no such file), ERROR_NO_ASSOCIATION (no program for the target) or
    // ERROR_GEN_FAILURE, with what the opener wrote to its standard error (else its exit status) in
    // `message`. One that ends well or still runs then counts as showing the target; it is not waited
    // for any further.
    static std::uint32_t open(std::string_view target, std::string& message,
                              std::chrono::milliseconds failureWindow = kOpenerFailureWindow);
    static std::uint32_t open(std::string_view target);
    // The folder, without creating it; empty when it cannot be found out.
    static std::filesystem::path specialFolder(SpecialFolder folder);
    // OutputDebugString: the text goes to standard error as it is.
    static void debugOutput(std::string_view text);
};

} // namespace win32
