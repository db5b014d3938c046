/*
 * Walks the entries of a binary language file and collects the whole ones, stopping at the first
 * that does not fit. Each length is checked against the file size before the units it announces
 * are read, so a false length cannot cause a huge allocation.
 */
#include "implementation/dtmbaselibrary/BinaryLanguageFile.h"

#include "platform/win32/ByteReader.h"

namespace {

constexpr std::uint64_t kLanguageIdSize = 4;
constexpr std::uint64_t kLengthSize = 4;
constexpr std::uint64_t kTerminatorSize = 2;

std::u16string readUtf16(win32::ByteReader& reader, std::uint64_t units)
{
    std::u16string text;
    text.reserve(static_cast<std::size_t>(units));
    for (std::uint64_t i = 0; i < units && reader.ok(); ++i)
        text.push_back(static_cast<char16_t>(reader.readU16le()));
    return text;
}

} // namespace

BinaryLanguageFile ParseBinaryLanguageFile(std::span<const std::uint8_t> bytes)
{
    BinaryLanguageFile file;
    const std::uint64_t size = bytes.size();
    if (size <= kLanguageIdSize)
        return file;
    win32::ByteReader reader(bytes);
    file.languageId = reader.readU32le();

    // An entry counts only when its key and its text lie inside the file with at least one byte
    // after each of them (where the terminator stands).
    std::uint64_t position = kLanguageIdSize;
    while (position < size) {
        // Stays false if a check below breaks out, and is set back once the entry is stored.
        file.complete = false;
        if (position + kLengthSize >= size)
            break;
        reader.seek(position);
        const std::uint64_t keyUnits = reader.readU32le();
        if (position + kLengthSize + 2 * keyUnits >= size)
            break;
        std::u16string key = readUtf16(reader, keyUnits);
        const std::uint64_t textPosition = position + kLengthSize + 2 * keyUnits + kTerminatorSize;
        if (textPosition + kLengthSize >= size)
            break;
        reader.seek(textPosition);
        const std::uint64_t textUnits = reader.readU32le();
        if (textPosition + kLengthSize + 2 * textUnits >= size)
            break;
        std::u16string text = readUtf16(reader, textUnits);
        if (!reader.ok())
            break;
        file.entries.emplace_back(std::move(key), std::move(text));
        file.complete = true;
        // For an entry at 4 with a 1-unit key and a 2-unit text, the text length is at 12 and the
        // next entry at 22. A file of 21 bytes still passes, since one byte follows the text.
        position = textPosition + kLengthSize + 2 * textUnits + kTerminatorSize;
    }
    return file;
}
