// zd-mkpkg: writes a head-station package with made-up content, and optionally the bytes a head
// station must receive from it, for tests and demonstrations.
//   zd-mkpkg OUT.pkg [--image-length N] [--files N] [--version 0xHHLL] [--seed N] [--expect DIR]
#include "monitor/package/PackageCodec.h"
#include "monitor/package/PackageWriter.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

bool writeFile(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // A failed open leaves the stream in its fail state and the write does not clear it, so this
    // one test covers both.
    return static_cast<bool>(out);
}

// Accepts the whole text or nothing: empty text, trailing characters and values above max are
// refused. Base 0 lets the prefix choose, so 0x10 is 16 and 010 is 8. On refusal value may already
// be overwritten, so the caller must not go on with it.
bool parseNumber(const char* text, unsigned long max, unsigned long& value)
{
    char* end = nullptr;
    // strtoul sets errno on overflow but does not clear it on success, so an old error would look
    // like a bad number.
    errno = 0;
    value = std::strtoul(text, &end, 0);
    return errno == 0 && end != text && *end == '\0' && value <= max;
}

int usage()
{
    std::fprintf(stderr,
        "usage: zd-mkpkg OUT.pkg [--image-length N] [--files N] [--version 0xHHLL] [--seed N] [--expect DIR]\n");
    return 2;
}

} // namespace

// Exit codes: 0 when everything was written, 1 when a file could not be written, 2 for wrong
// arguments.
int main(int argc, char** argv)
{
    if (argc < 2)
        return usage();
    std::string out = argv[1];
    unsigned long imageLength = 0x9000, files = 3, version = 0x1009, seed = 1;
    std::string expectDir;
    // Options come in pairs of name and value, so a name left without a value ends in the usage
    // text.
    for (int i = 2; i < argc; i += 2) {
        if (i + 1 >= argc)
            return usage();
        const std::string option = argv[i];
        bool ok = true;
        if (option == "--image-length")
            ok = parseNumber(argv[i + 1], 0xFFFFFFFFul, imageLength);
        else if (option == "--files")
            ok = parseNumber(argv[i + 1], 10000, files);
        else if (option == "--version")
            ok = parseNumber(argv[i + 1], 0xFFFF, version);
        else if (option == "--seed")
            ok = parseNumber(argv[i + 1], 0xFFFFFFFFul, seed);
        else if (option == "--expect")
            expectDir = argv[i + 1];
        else
            return usage();
        if (!ok) {
            std::fprintf(stderr, "zd-mkpkg: bad value for %s: %s\n", option.c_str(), argv[i + 1]);
            return 2;
        }
    }
    auto content = package::PackageWriter::sample(static_cast<std::uint32_t>(imageLength), files,
        static_cast<std::uint32_t>(seed));
    // Set after sample(), which leaves the default version in place and does not draw it from the
    // seed.
    content.version = static_cast<std::uint16_t>(version);
    if (!writeFile(out, package::PackageWriter::package(content))) {
        std::fprintf(stderr, "zd-mkpkg: cannot write %s\n", out.c_str());
        return 1;
    }
    if (!expectDir.empty()) {
        std::error_code ec;
        // A failure here is not tested, because the first write into the folder then fails and
        // reports it.
        std::filesystem::create_directories(expectDir, ec);
        // Made with the same function the reader applies to the unscrambled image, so the file
        // equals what GetApplication returns for this package.
        if (!writeFile(std::filesystem::path(expectDir) / "application.bin", package::prepareApplication(content.plainImage))
            || !writeFile(std::filesystem::path(expectDir) / "filepackage.bin", package::PackageWriter::filePackage(content))) {
            std::fprintf(stderr, "zd-mkpkg: cannot write into %s\n", expectDir.c_str());
            return 1;
        }
    }
    return 0;
}
