/*
 * Turns typed values into tagged bytes in memory and back, and moves such byte blocks to and from
 * disk whole. The writer only appends to its buffer; the reader walks a buffer by position and
 * holds just a view, so the buffer must outlive it. Values have to be read in the order and with
 * the types they were written. A typed read that fails puts the position back, so the caller may
 * try another type.
 */
#include "driver/common/StorageRecord.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace quandrix {

namespace {

std::uint16_t ReadU16le(std::span<const std::uint8_t> b)
{
    return static_cast<std::uint16_t>(b[0] | (b[1] << 8));
}

std::uint32_t ReadU32le(std::span<const std::uint8_t> b)
{
    return static_cast<std::uint32_t>(b[0]) | (static_cast<std::uint32_t>(b[1]) << 8) |
           (static_cast<std::uint32_t>(b[2]) << 16) | (static_cast<std::uint32_t>(b[3]) << 24);
}

// Closes a descriptor on every path out.
struct Descriptor {
    int fd = -1;
    ~Descriptor()
    {
        if (fd >= 0)
            ::close(fd);
    }
};

} // namespace

int StorageRecordWriter::WriteTag(std::uint8_t tag)
{
    bytes_.push_back(tag);
    return 0;
}

int StorageRecordWriter::WriteInt16(std::uint16_t value)
{
    bytes_.push_back(storagetag::Int16);
    bytes_.push_back(static_cast<std::uint8_t>(value));
    bytes_.push_back(static_cast<std::uint8_t>(value >> 8));
    return 0;
}

int StorageRecordWriter::WriteInt32(std::uint32_t value)
{
    bytes_.push_back(storagetag::Int32);
    for (int shift = 0; shift < 32; shift += 8)
        bytes_.push_back(static_cast<std::uint8_t>(value >> shift));
    return 0;
}

// The length counts the closing NUL: "abc" becomes 25 04 00 61 62 63 00. A NUL inside the text is
// refused because ReadString ends the text at the first one. The check comes before any byte is
// appended, so a refusal leaves the record as it was.
int StorageRecordWriter::WriteString(std::string_view text)
{
    if (text.size() > storagetag::MaxStringLength || text.find('\0') != std::string_view::npos)
        return -1;
    const auto n = static_cast<std::uint16_t>(text.size() + 1);
    bytes_.push_back(storagetag::String);
    bytes_.push_back(static_cast<std::uint8_t>(n));
    bytes_.push_back(static_cast<std::uint8_t>(n >> 8));
    bytes_.insert(bytes_.end(), text.begin(), text.end());
    bytes_.push_back(0);
    return 0;
}

int StorageRecordWriter::WriteBlob(std::span<const std::uint8_t> bytes)
{
    if (bytes.size() > 0xFFFFFFFFu)
        return -1;
    const auto n = static_cast<std::uint32_t>(bytes.size());
    bytes_.push_back(storagetag::Blob);
    for (int shift = 0; shift < 32; shift += 8)
        bytes_.push_back(static_cast<std::uint8_t>(n >> shift));
    bytes_.insert(bytes_.end(), bytes.begin(), bytes.end());
    return 0;
}

bool StorageRecordReader::Take(std::size_t n, std::span<const std::uint8_t>& out)
{
    // Comparing with the bytes left, instead of adding n to the position, cannot overflow for a
    // huge length.
    if (n > BytesLeft())
        return false;
    out = bytes_.subspan(position_, n);
    position_ += n;
    return true;
}

bool StorageRecordReader::ExpectTag(std::uint8_t tag)
{
    if (BytesLeft() < 1 || bytes_[position_] != tag)
        return false;
    ++position_;
    return true;
}

int StorageRecordReader::ReadTag(std::uint8_t& tag)
{
    std::span<const std::uint8_t> b;
    if (!Take(1, b))
        return -1;
    tag = b[0];
    return 0;
}

int StorageRecordReader::ReadInt16(std::uint16_t& value)
{
    const std::size_t start = position_;
    std::span<const std::uint8_t> b;
    // The tag may already be consumed when the value proves too short, so the position goes back
    // to the start of the field.
    if (!ExpectTag(storagetag::Int16) || !Take(2, b)) {
        position_ = start;
        return -1;
    }
    value = ReadU16le(b);
    return 0;
}

int StorageRecordReader::ReadInt32(std::uint32_t& value)
{
    const std::size_t start = position_;
    std::span<const std::uint8_t> b;
    if (!ExpectTag(storagetag::Int32) || !Take(4, b)) {
        position_ = start;
        return -1;
    }
    value = ReadU32le(b);
    return 0;
}

int StorageRecordReader::ReadString(std::string& text)
{
    const std::size_t start = position_;
    std::span<const std::uint8_t> b;
    if (!ExpectTag(storagetag::String) || !Take(2, b)) {
        position_ = start;
        return -1;
    }
    // A length of 0x8000 or more turns negative here and is refused along with 0. An empty text
    // has length 1, for its NUL.
    const auto n = static_cast<std::int16_t>(ReadU16le(b));
    std::span<const std::uint8_t> chars;
    if (n <= 0 || !Take(static_cast<std::size_t>(n), chars)) {
        position_ = start;
        return -1;
    }
    // The whole field is consumed even if the text ends early: length 5 holding "ab", NUL, "x",
    // NUL gives "ab".
    std::size_t length = 0;
    while (length < chars.size() && chars[length] != 0)
        ++length;
    if (length == chars.size()) {
        position_ = start;
        return -1;
    }
    text.assign(chars.begin(), chars.begin() + static_cast<std::ptrdiff_t>(length));
    return 0;
}

int StorageRecordReader::ReadBlob(std::vector<std::uint8_t>& bytes)
{
    const std::size_t start = position_;
    std::span<const std::uint8_t> b, data;
    // The order matters: b holds the length only after the second Take, and the third checks that
    // length against the remaining bytes before anything is allocated.
    if (!ExpectTag(storagetag::Blob) || !Take(4, b) || !Take(ReadU32le(b), data)) {
        position_ = start;
        return -1;
    }
    bytes.assign(data.begin(), data.end());
    return 0;
}

int WriteFileReplacing(const std::filesystem::path& path, std::span<const std::uint8_t> bytes,
                       std::filesystem::perms mode)
{
    if (path.empty())
        return -1;
    // The temporary lies in the target's directory, so the rename stays within one file system and
    // replaces the target in one step.
    std::string temporary = path.string() + ".XXXXXX";
    Descriptor file;
    file.fd = ::mkstemp(temporary.data());
    if (file.fd < 0)
        return -1;
    // mkstemp creates the file for its owner only; fchmod then sets the requested mode without the
    // umask taking part.
    bool ok = ::fchmod(file.fd, static_cast<mode_t>(mode) & 07777) == 0;
    std::size_t written = 0;
    while (ok && written < bytes.size()) {
        const ssize_t n = ::write(file.fd, bytes.data() + written, bytes.size() - written);
        if (n < 0 && errno == EINTR)
            continue;
        ok = n > 0;
        if (ok)
            written += static_cast<std::size_t>(n);
    }
    // The data is flushed before the rename, so the new name does not appear ahead of its content.
    ok = ok && ::fsync(file.fd) == 0;
    const int fd = file.fd;
    // The guard gives up the descriptor so it is not closed twice. The close stands first in its
    // condition, so it also runs after an earlier failure.
    file.fd = -1;
    ok = (::close(fd) == 0) && ok;
    if (!ok || ::rename(temporary.c_str(), path.c_str()) != 0) {
        ::unlink(temporary.c_str());
        return -1;
    }
    return 0;
}

int ReadWholeFile(const std::filesystem::path& path, std::uintmax_t maxSize, std::vector<std::uint8_t>& bytes)
{
    Descriptor file;
    file.fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (file.fd < 0)
        return -1;
    struct stat info {};
    if (::fstat(file.fd, &info) != 0 || !S_ISREG(info.st_mode) || static_cast<std::uintmax_t>(info.st_size) > maxSize)
        return -1;
    bytes.assign(static_cast<std::size_t>(info.st_size), 0);
    std::size_t got = 0;
    while (got < bytes.size()) {
        const ssize_t n = ::read(file.fd, bytes.data() + got, bytes.size() - got);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        got += static_cast<std::size_t>(n);
    }
    // Drops the zero-filled rest when the file became shorter after fstat.
    bytes.resize(got);
    return 0;
}

} // namespace quandrix
