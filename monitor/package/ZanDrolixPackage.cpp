/*
 * Loads a package from a file or stream in one pass and keeps the result for the life of the
 * object. Both constructors run Read, which stops at the first failed check, and then Report,
 * which hands the code and its translated text to the caller. Read fills the members as it goes,
 * so after a failure some of them may hold data. The getters for content therefore test ErrorCode
 * first and give null, zero or an empty string unless it is 0.
 */
#include "monitor/package/ZanDrolixPackage.h"

#include "monitor/base/Checksum.h"
#include "monitor/base/TextTranslation.h"
#include "platform/win32/ByteReader.h"

#include "monitor/package/FilePackageCheck.h"
#include "monitor/package/PackageCodec.h"
#include "monitor/package/PackageFormat.h"

#include <cstdio>
#include <fstream>

namespace package {

namespace {

// Reads up to count bytes; returns how many came.
std::size_t readUpTo(std::istream& in, std::uint8_t* into, std::size_t count)
{
    in.read(reinterpret_cast<char*>(into), static_cast<std::streamsize>(count));
    // A short read sets the stream's fail state, but gcount still tells how many bytes arrived. It
    // must be asked before the next input call, which resets it.
    return static_cast<std::size_t>(in.gcount());
}

} // namespace

ZanDrolixPackage::ZanDrolixPackage(const std::string& fileName, int* errorCode, std::string* errorText)
    : FileName(fileName)
{
    std::ifstream in(fileName, std::ios::binary);
    ErrorCode = in.is_open() ? Read(in) : kUnableToOpen;
    Report(errorCode, errorText);
}

ZanDrolixPackage::ZanDrolixPackage(std::istream& in, const std::string& fileName, int* errorCode,
    std::string* errorText)
    : FileName(fileName)
{
    ErrorCode = Read(in);
    Report(errorCode, errorText);
}

// Consumes the stream strictly in file order: length, check value, image, file package. Each step
// relies on the checks before it, so their order also decides which code a file with several
// defects gets.
int ZanDrolixPackage::Read(std::istream& in)
{
    std::uint8_t start[kImageOffset];
    if (readUpTo(in, start, 4) < 4)
        return kUnableToRead;
    const std::span<const std::uint8_t> startBytes(start);
    // Only the first four bytes of the buffer are filled at this point, so nothing but the length
    // may be read from it yet.
    const std::uint32_t imageLength = *win32::readU32le(startBytes, kImageLengthOffset);
    // Images of 0x8001 to 0x8003 bytes leave no room for the application's leading sum and are
    // refused like the shorter ones.
    if (imageLength > kMaxImageLength || imageLength < kMinImageLength)
        return kInvalidApplicationSize;
    if (readUpTo(in, start + 4, 2) < 2)
        return kUnableToRead;
    const std::uint16_t checkValue = *win32::readU16le(startBytes, kImageCheckOffset);

    // The length was limited above before it sizes this buffer; a damaged field such as 0xFFFFFFFF
    // would otherwise ask for nearly 4 GiB.
    std::vector<std::uint8_t> image(imageLength);
    if (readUpTo(in, image.data(), imageLength) < imageLength)
        return kUnableToRead;
    unscrambleImage(image);
    // The check value belongs to the plain image, so this has to follow the unscrambling.
    if (imageCheckValue(image) != checkValue)
        return kInvalidApplicationChecksum;
    Application = prepareApplication(image);

    // The vector keeps its full size afterwards. FilePackageLength, not size(), says how much of
    // it came from the file.
    FilePackage.resize(kMaxFilePackageLength);
    const std::size_t packageLength = readUpTo(in, FilePackage.data(), kMaxFilePackageLength);
    // A file package beyond the largest one a head station takes would otherwise be cut silently.
    const bool moreBytes = packageLength == kMaxFilePackageLength && in.peek() != std::char_traits<char>::eof();
    FilePackageLength = static_cast<std::uint32_t>(packageLength);
    if (moreBytes)
        return kInvalidPackageSize;
    const std::span<const std::uint8_t> package(FilePackage.data(), packageLength);
    // An empty or short file package also gets this far, as the read above accepts any count;
    // refusing it is left to this check.
    if (const PackageError check = checkFilePackage(package, FilePackageRules::Strict); check != kNoError)
        return check;

    // High byte first, unlike the length and check value at the start of the file: 0x10 and 0x09
    // give 0x1009.
    Version = static_cast<std::uint16_t>(package[kVersionHighOffset] << 8 | package[kVersionLowOffset]);
    char text[32];
    // The top four bits are the major number and the other twelve the minor, both printed in
    // decimal: 0x1009 becomes V1.9 and 0x1234 becomes V1.564.
    std::snprintf(text, sizeof text, "V%u.%u", static_cast<unsigned>(Version >> 12), static_cast<unsigned>(Version & 0xFFF));
    VersionText = text;
    ApplicationLength = static_cast<std::uint32_t>(Application.size());
    return kNoError;
}

void ZanDrolixPackage::Report(int* errorCode, std::string* errorText) const
{
    if (errorCode)
        *errorCode = ErrorCode;
    if (errorText)
        GetErrorText(errorText);
}

std::string ZanDrolixPackage::ErrorTextOf(int code)
{
    switch (code) {
    case kNoError: return "No error";
    case kUnableToOpen: return "Unable to open file";
    case kUnableToRead: return "Unable to read file";
    case kInvalidApplicationSize: return "Invalid application size";
    case kInvalidApplicationChecksum: return "Invalid application checksum";
    case kInvalidPackageSize: return "Invalid package size";
    case kInvalidPackageHeader: return "Invalid package header";
    case kInvalidPackageChecksum: return "Invalid package checksum";
    case kInvalidFileCount: return "Invalid package file count";
    case kInvalidFileSize: return "Invalid package file size";
    case kInvalidFileHeader: return "Invalid package file header";
    case kInvalidFileChecksum: return "Invalid package file checksum";
    // GetErrorText compares against this exact text to know that a number must be filled in, so
    // the two have to change together.
    default: return "Unknown error (%d)";
    }
}

// Returns the code even when text is null.
int ZanDrolixPackage::GetErrorText(std::string* text) const
{
    if (text) {
        const std::string english = ErrorTextOf(ErrorCode);
        if (english == "Unknown error (%d)") {
            char formatted[128];
            // The format is translated before the number goes in, so the translator sees a fixed
            // text and not one for each code.
            std::snprintf(formatted, sizeof formatted, monitor::TranslateUiFormat("Unknown error (%d)").c_str(), ErrorCode);
            *text = formatted;
        } else {
            *text = monitor::TranslateUiText(english);
        }
    }
    return ErrorCode;
}

std::string ZanDrolixPackage::GetVersionText() const { return ErrorCode == 0 ? VersionText : std::string(); }
std::uint16_t ZanDrolixPackage::GetVersion() const { return ErrorCode == 0 ? Version : 0; }
// The pointer refers to this object's own buffer and is valid only as long as the object is.
const std::uint8_t* ZanDrolixPackage::GetApplication() const { return ErrorCode == 0 ? Application.data() : nullptr; }
std::uint32_t ZanDrolixPackage::GetApplicationLength() const { return ErrorCode == 0 ? ApplicationLength : 0; }
const std::uint8_t* ZanDrolixPackage::GetFilePackage() const { return ErrorCode == 0 ? FilePackage.data() : nullptr; }
std::uint32_t ZanDrolixPackage::GetFilePackageLength() const { return ErrorCode == 0 ? FilePackageLength : 0; }

std::uint32_t ZanDrolixPackage::GetApplicationCrc() const
{
    return ErrorCode == 0 ? monitor::Crc32(Application.data(), ApplicationLength, 0) : 0;
}

std::uint32_t ZanDrolixPackage::GetFilePackageCrc() const
{
    // Uses the stored length because the buffer is longer than the package, and its unused tail
    // would change the result.
    return ErrorCode == 0 ? monitor::Crc32(FilePackage.data(), FilePackageLength, 0) : 0;
}

} // namespace package
