#pragma once
// Writes language files the way a translator's editor would: the text in one of the file encodings,
// optionally with its signature, then every byte i XOR-ed with the low byte of i + the scramble key.
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace fixture {

enum class Encoding { Utf8Signature, EightBit, Utf16LE, Utf16BE };

// text is UTF-8; EightBit writes each character as one Windows-1252 byte (characters of Latin-1 only).
std::vector<std::uint8_t> EncodeLanguageFile(std::string_view text, Encoding encoding, bool signature, bool scramble);

std::filesystem::path WriteLanguageFile(const std::filesystem::path& path, std::string_view text, Encoding encoding,
                                        bool signature, bool scramble);
std::filesystem::path WriteBytes(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes);

} // namespace fixture
