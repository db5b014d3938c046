/*
 * Finds a version record stored as an ELF note and turns it into numbers and name/value strings. A
 * module address is resolved to its file, the file is mapped read-only, and parseElf collects the
 * note ranges from the section or program headers. Each range is then searched until one yields a
 * record or an error, and parseDescriptor decodes the record's bytes. The byte order read from the
 * ELF header is handed down through every step. The entry points clear the record first, so no
 * result of an earlier call survives a failure.
 */
#include "platform/win32/VersionReader.h"

#include "platform/win32/ByteReader.h"
#include "platform/win32/RegistryStore.h"
#include "platform/win32/UniqueFd.h"
#include "platform/win32/VersionRecordFormat.h"
#include "platform/win32/Win32Error.h"

#include <cerrno>
#include <dlfcn.h>
#include <fcntl.h>
#include <link.h>
#include <sys/mman.h>
#include <sys/stat.h>

namespace win32 {

namespace {

constexpr std::uint32_t kElfNote = 7; // SHT_NOTE and PT_NOTE alike
constexpr std::uint32_t kProgramNote = 4;

struct NoteRange {
    std::uint64_t offset;
    std::uint64_t size;
};

// Rounds up to a multiple of four: 5 becomes 8, and 8 stays 8. Working in 64 bits keeps a 32-bit
// size close to its limit from wrapping to zero.
std::uint64_t alignUp4(std::uint64_t value)
{
    return (value + 3) & ~std::uint64_t(3);
}

// Looks through the notes in [offset, offset + size) for the version record: ERROR_SUCCESS,
// ERROR_RESOURCE_TYPE_NOT_FOUND when none is there, or the error of a damaged record.
std::uint32_t searchNotes(std::span<const std::uint8_t> image, NoteRange range, bool bigEndian, VersionRecord& record)
{
    // The size is compared with what is left after the offset, because offset + size could wrap
    // around in 64 bits and pass for a small number.
    if (range.offset > image.size() || range.size > image.size() - range.offset)
        return ERROR_BAD_FORMAT;
    ByteReader notes(image.subspan(static_cast<std::size_t>(range.offset), static_cast<std::size_t>(range.size)));
    // A note starts with three 32-bit words, so fewer than 12 bytes left cannot hold another one
    // and end the search without an error.
    while (notes.remaining() >= 12) {
        const std::uint32_t nameSize = notes.readU32(bigEndian);
        const std::uint32_t descSize = notes.readU32(bigEndian);
        const std::uint32_t type = notes.readU32(bigEndian);
        const std::string_view name = notes.readText(nameSize);
        notes.skip(alignUp4(nameSize) - nameSize);
        const auto descriptor = notes.readBytes(descSize);
        const bool whole = notes.ok();
        notes.skip(alignUp4(descSize) - descSize); // the last note may go without its padding
        if (!whole)
            return ERROR_BAD_FORMAT;
        // The stored name counts its terminating zero, hence the extra byte in the length and the
        // check of the last character. The first match decides the result, even when its
        // descriptor is damaged.
        if (type == versionnote::kType && name.size() == versionnote::kName.size() + 1
            && name.substr(0, versionnote::kName.size()) == versionnote::kName && name.back() == '\0')
            return VersionReader::parseDescriptor(descriptor, bigEndian, record);
    }
    return ERROR_RESOURCE_TYPE_NOT_FOUND;
}

// Owns the mapping of one file, so a span from bytes() is valid only after a successful open and
// while this object lives. The descriptor can close when open returns, since a mapping does not
// depend on it.
class MappedFile {
public:
    ~MappedFile()
    {
        if (data_ != MAP_FAILED && data_ != nullptr)
            ::munmap(data_, size_);
    }
    std::uint32_t open(const std::filesystem::path& file)
    {
        UniqueFd fd(::open(file.c_str(), O_RDONLY | O_CLOEXEC));
        if (!fd.valid())
            return errorFromErrno(errno);
        struct stat info {};
        if (::fstat(fd.get(), &info) != 0)
            return errorFromErrno(errno);
        // Opening a directory for reading succeeds, so it has to be turned away here.
        if (!S_ISREG(info.st_mode))
            return ERROR_BAD_FORMAT;
        size_ = static_cast<std::size_t>(info.st_size);
        // mmap refuses a length of zero, so an empty file is answered as a bad format before it
        // gets there.
        if (size_ == 0)
            return ERROR_BAD_FORMAT;
        data_ = ::mmap(nullptr, size_, PROT_READ, MAP_PRIVATE, fd.get(), 0);
        return data_ == MAP_FAILED ? errorFromErrno(errno) : ERROR_SUCCESS;
    }
    std::span<const std::uint8_t> bytes() const { return {static_cast<const std::uint8_t*>(data_), size_}; }

private:
    void* data_ = nullptr;
    std::size_t size_ = 0;
};

} // namespace

// With duplicate names the first one wins. The pointer leads into strings and holds only until
// that vector changes.
const std::string* VersionRecord::string(std::string_view name) const
{
    for (const auto& [key, value] : strings)
        if (equalsIgnoringCase(key, name))
            return &value;
    return nullptr;
}

std::uint32_t VersionReader::parseDescriptor(std::span<const std::uint8_t> descriptor, bool bigEndian, VersionRecord& record)
{
    record = VersionRecord{};
    if (descriptor.size() > versionnote::kMaxDescriptorBytes)
        return ERROR_INVALID_DATA;
    ByteReader reader(descriptor);
    for (auto& part : record.fileVersion)
        part = reader.readU16(bigEndian);
    for (auto& part : record.productVersion)
        part = reader.readU16(bigEndian);
    record.language = reader.readU16(bigEndian);
    record.codePage = reader.readU16(bigEndian);
    // One check covers all ten 16-bit numbers, 20 bytes in total.
    if (!reader.ok())
        return ERROR_INVALID_DATA;
    const std::string_view rest = reader.readText(reader.remaining());
    std::vector<std::string_view> texts;
    std::size_t start = 0;
    // Splits the rest at its zero bytes: "A", zero, "1", zero gives the texts "A" and "1". Two
    // zeros in a row give an empty text, which is allowed as a value but not as a name.
    while (start < rest.size()) {
        const std::size_t end = rest.find('\0', start);
        if (end == std::string_view::npos)
            return ERROR_INVALID_DATA; // a last text without its terminator
        texts.push_back(rest.substr(start, end - start));
        start = end + 1;
    }
    if (texts.size() % 2 != 0)
        return ERROR_INVALID_DATA;
    for (std::size_t i = 0; i < texts.size(); i += 2) {
        if (texts[i].empty())
            return ERROR_INVALID_DATA;
        record.strings.emplace_back(std::string(texts[i]), std::string(texts[i + 1]));
    }
    return ERROR_SUCCESS;
}

// The section table is preferred; program headers are consulted only when there is no usable
// section table.
std::uint32_t VersionReader::parseElf(std::span<const std::uint8_t> image, VersionRecord& record)
{
    record = VersionRecord{};
    ByteReader header(image);
    const auto ident = header.readBytes(16);
    if (!header.ok() || ident[0] != 0x7F || ident[1] != 'E' || ident[2] != 'L' || ident[3] != 'F')
        return ERROR_BAD_FORMAT;
    // Class 2 means 64-bit, which makes addresses and offsets 8 bytes instead of 4; data encoding
    // 2 means big-endian.
    const bool wide = ident[4] == 2;
    const bool bigEndian = ident[5] == 2;
    if ((ident[4] != 1 && ident[4] != 2) || (ident[5] != 1 && ident[5] != 2))
        return ERROR_BAD_FORMAT;
    const auto readAddress = [&](ByteReader& r) { return wide ? r.readU64(bigEndian) : r.readU32(bigEndian); };

    header.skip(2 + 2 + 4); // type, machine, version
    readAddress(header);    // entry
    const std::uint64_t programOffset = readAddress(header);
    const std::uint64_t sectionOffset = readAddress(header);
    header.skip(4 + 2); // flags, header size
    const std::uint16_t programEntrySize = header.readU16(bigEndian);
    const std::uint16_t programCount = header.readU16(bigEndian);
    const std::uint16_t sectionEntrySize = header.readU16(bigEndian);
    std::uint64_t sectionCount = header.readU16(bigEndian);
    if (!header.ok())
        return ERROR_BAD_FORMAT;

    // These are the standard entry sizes. Larger entries are accepted, since the loops step by the
    // size the header gives and read only the known fields.
    const std::uint64_t minSection = wide ? 64 : 40;
    const std::uint64_t minProgram = wide ? 56 : 32;
    std::vector<NoteRange> ranges;
    if (sectionOffset != 0 && sectionEntrySize >= minSection) {
        ByteReader sections(image);
        if (sectionCount == 0) {
            // More sections than the header can count: the real count is the first entry's size.
            sections.seek(sectionOffset + (wide ? 32 : 20));
            sectionCount = readAddress(sections);
        }
        // A failed read ends the loop, so an overlarge count does not keep it running past the
        // image.
        for (std::uint64_t i = 0; i < sectionCount && sections.ok(); ++i) {
            sections.seek(sectionOffset + i * sectionEntrySize);
            sections.skip(4);
            const std::uint32_t type = sections.readU32(bigEndian);
            sections.skip(wide ? 16 : 8); // flags, address
            const std::uint64_t offset = readAddress(sections);
            const std::uint64_t size = readAddress(sections);
            if (sections.ok() && type == kElfNote)
                ranges.push_back({offset, size});
        }
        // A damaged table rejects the file even when note ranges were already collected.
        if (!sections.ok())
            return ERROR_BAD_FORMAT;
    } else if (programOffset != 0 && programEntrySize >= minProgram) {
        // A file without section headers still carries its notes in PT_NOTE segments.
        ByteReader programs(image);
        for (std::uint64_t i = 0; i < programCount && programs.ok(); ++i) {
            programs.seek(programOffset + i * programEntrySize);
            const std::uint32_t type = programs.readU32(bigEndian);
            // The 64-bit layout has its flags here, before the offset; the 32-bit one has them
            // after the sizes.
            if (wide)
                programs.skip(4);
            const std::uint64_t offset = readAddress(programs);
            programs.skip(wide ? 16 : 8); // virtual and physical address
            const std::uint64_t size = readAddress(programs);
            if (programs.ok() && type == kProgramNote)
                ranges.push_back({offset, size});
        }
        if (!programs.ok())
            return ERROR_BAD_FORMAT;
    }
    for (const NoteRange& range : ranges) {
        const std::uint32_t result = searchNotes(image, range, bigEndian, record);
        // Only "not found" moves on to the next range; a record or any damage settles the result.
        if (result != ERROR_RESOURCE_TYPE_NOT_FOUND)
            return result;
    }
    return ERROR_RESOURCE_TYPE_NOT_FOUND;
}

std::uint32_t VersionReader::readFile(const std::filesystem::path& file, VersionRecord& record)
{
    record = VersionRecord{};
    MappedFile mapped;
    if (const std::uint32_t result = mapped.open(file); result != ERROR_SUCCESS)
        return result;
    // The mapping must last through this call. The record keeps its own copies of the strings, so
    // it stays usable afterwards.
    return parseElf(mapped.bytes(), record);
}

std::filesystem::path VersionReader::moduleFile(const void* addressInModule)
{
    Dl_info info{};
    link_map* map = nullptr;
    if (::dladdr1(addressInModule, &info, reinterpret_cast<void**>(&map), RTLD_DL_LINKMAP) == 0 || !map)
        return {};
    // The program itself has no name in its link map.
    const bool program = map->l_prev == nullptr || !map->l_name || !*map->l_name;
    std::error_code error;
    if (program) {
        auto path = std::filesystem::read_symlink("/proc/self/exe", error);
        return error ? std::filesystem::path() : path;
    }
    // A relative name is resolved against the working directory at the time of this call.
    auto path = std::filesystem::absolute(map->l_name, error);
    return error ? std::filesystem::path() : path;
}

// Reads the module's file from disk rather than its loaded image, because section headers need not
// be in memory.
std::uint32_t VersionReader::readModule(const void* addressInModule, VersionRecord& record)
{
    record = VersionRecord{};
    const std::filesystem::path file = moduleFile(addressInModule);
    if (file.empty())
        return ERROR_INVALID_HANDLE;
    return readFile(file, record);
}

} // namespace win32
