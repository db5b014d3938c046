#pragma once
// Fixed values of the message pipes.
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace win32::pipe {

// The Win32 prefix of a pipe name; "\\.\pipe\NAME" lives at "<pipe dir>/NAME".
inline constexpr std::string_view kNamePrefix = "\\\\.\\pipe\\";

// After accepting a connection the server answers with one byte before any message: the client
// learns that an instance took it (and not only the kernel's backlog), or that it was refused.
inline constexpr std::uint8_t kAnswerAccepted = 0x01;
inline constexpr std::uint8_t kAnswerRefused = 0x00;

// How long an open waits for a server instance to take the connection before calling the pipe busy.
inline constexpr std::uint32_t kDefaultOpenWaitMs = 500;
// Connections the kernel holds for a server that is not accepting right now.
inline constexpr int kListenBacklog = 16;
// PIPE_UNLIMITED_INSTANCES.
inline constexpr unsigned kUnlimitedInstances = 255;
// Largest message the pipes carry; the socket buffers are sized for it.
inline constexpr std::size_t kMaxMessageBytes = 192 * 1024;

} // namespace win32::pipe
