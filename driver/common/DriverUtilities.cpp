/*
 * Stateless free functions for hex text, the tick count and program-relative paths; each call
 * stands alone.
 */
#include "driver/common/DriverUtilities.h"

#include "platform/win32/Clock.h"

#include <system_error>

namespace quandrix {

void HexText(std::string& text, std::span<const std::uint8_t> bytes, std::string_view separator, int bytesPerLine,
             std::string_view lineBreak)
{
    static constexpr char digits[] = "0123456789ABCDEF";
    const std::size_t indent = text.size();
    // The cast comes before the addition, so even the largest int cannot overflow. The default 16
    // gives 17 bytes a line; a negative count gives one.
    const std::size_t perLine = bytesPerLine < 0 ? 1 : static_cast<std::size_t>(bytesPerLine) + 1;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        text += digits[bytes[i] >> 4];
        text += digits[bytes[i] & 0x0F];
        text += separator;
        if ((i + 1) % perLine == 0 && i + 1 < bytes.size()) {
            text += lineBreak;
            text.append(indent, ' ');
        }
    }
}

unsigned int TickCount()
{
    return win32::Clock::system().tickCount();
}

std::filesystem::path ProgramFilePath(std::string_view name)
{
    std::error_code ec;
    const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", ec);
    // If the link cannot be read, the current folder is used; if that fails too, the folder is
    // empty and the result is the bare name.
    return (ec ? std::filesystem::current_path(ec) : program.parent_path()) / name;
}

} // namespace quandrix
