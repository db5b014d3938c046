#pragma once
// Small helpers of the driver: hex text of byte blocks, the millisecond tick count and the names of
// files beside the driver program.
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>

namespace quandrix {

// Appends two upper-case hex digits and the separator for every byte. After every bytesPerLine + 1
// bytes (when more follow) it appends the line break and indents by the length the text had at the
// start. The reply handler passes an empty separator and a huge line, so the bytes stand back to back.
void HexText(std::string& text, std::span<const std::uint8_t> bytes, std::string_view separator = " ",
             int bytesPerLine = 16, std::string_view lineBreak = "\n");

// The system's millisecond tick count (wraps after 49.7 days).
unsigned int TickCount();

// `name` in the folder of the running program.
std::filesystem::path ProgramFilePath(std::string_view name);

} // namespace quandrix
