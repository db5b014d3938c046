#pragma once
// Where the pipes live: $ZANDROLIX_PIPE_DIR, else $XDG_RUNTIME_DIR/zandrolix, else
// /tmp/zandrolix-<uid>. A missing folder is created with mode 0700; a folder owned by another user
// (other than root), one that group or others may write into, or one that is not a plain folder is
// refused, so no one else can put a socket in place of a pipe.
#include <cstdint>
#include <filesystem>
#include <string_view>

namespace win32 {

class PipeDirectory {
public:
    // ERROR_SUCCESS with the folder, or ERROR_ACCESS_DENIED / the error of creating it.
    static std::uint32_t folder(std::filesystem::path& path);
    // The socket of a pipe name ("\\.\pipe\NAME" or plain "NAME"). ERROR_INVALID_PARAMETER for a
    // name that is empty, ".", "..", holds "/" or a NUL, or is too long for a socket address.
    static std::uint32_t socketPath(std::string_view pipeName, std::filesystem::path& path);
};

} // namespace win32
