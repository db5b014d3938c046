/*
 * Gathers the system's answers once, at construction, and later only formats them. The default
 * constructor asks uname and reads the distribution's name from an os-release text; the other
 * constructor takes ready answers. Both end in Describe, which stores the answers, parses the
 * release into three numbers and sets the flag that both text getters check first. The getters
 * therefore touch neither the system nor a file.
 */
#include "implementation/dtmbaselibrary/WinOSInfo.h"

#include <sys/utsname.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string_view>

namespace {

// Files that name the distribution, the first one present wins.
constexpr const char* kOsReleaseFiles[] = {"/etc/os-release", "/usr/lib/os-release"};
// An os-release file is a few hundred bytes; anything beyond this is not read.
constexpr std::size_t kOsReleaseLimit = 64 * 1024;
constexpr std::string_view kPrettyNameKey = "PRETTY_NAME=";

// Processor width of uname's machine names.
constexpr std::string_view k64BitMachines[] = {"x86_64", "aarch64", "arm64", "ppc64", "ppc64le", "s390x",
                                              "riscv64", "mips64", "loongarch64", "sparc64", "alpha"};
constexpr std::string_view k32BitMachines[] = {"i386", "i486", "i586", "i686", "armv6l", "armv7l",
                                              "armv8l", "arm", "ppc", "mips", "riscv32", "s390"};

template <std::size_t N>
bool contains(const std::string_view (&names)[N], std::string_view name)
{
    for (std::string_view candidate : names)
        if (candidate == name)
            return true;
    return false;
}

std::string readOsRelease()
{
    // The first file that opens decides, even if it holds no name; the second is then not tried.
    for (const char* path : kOsReleaseFiles) {
        std::ifstream in(path, std::ios::binary);
        if (!in)
            continue;
        std::string text;
        text.resize(kOsReleaseLimit);
        in.read(text.data(), static_cast<std::streamsize>(text.size()));
        // A file shorter than the limit puts the stream into a failed state, yet gcount still
        // tells how many bytes arrived, so the text is cut to these.
        text.resize(static_cast<std::size_t>(in.gcount()));
        return text;
    }
    return {};
}

// The leading decimal numbers of a release text, separated by ".": "6.1.0-18" gives 6, 1, 0.
std::array<unsigned long, 3> versionNumbersOf(std::string_view release)
{
    // Numbers the text does not supply stay 0: "6.1-rc2" gives 6, 1, 0.
    std::array<unsigned long, 3> numbers{};
    std::size_t position = 0;
    for (unsigned long& number : numbers) {
        if (position >= release.size() || release[position] < '0' || release[position] > '9')
            break;
        unsigned long value = 0;
        while (position < release.size() && release[position] >= '0' && release[position] <= '9') {
            // Bounds the value to nine digits, which fit a 32-bit unsigned long: "1234567890"
            // gives 123456789. Further digits are still skipped, so the next number is found at
            // its place.
            if (value < 100000000ul)
                value = value * 10 + static_cast<unsigned long>(release[position] - '0');
            ++position;
        }
        number = value;
        if (position >= release.size() || release[position] != '.')
            break;
        ++position;
    }
    return numbers;
}

} // namespace

CWinOSInfo::CWinOSInfo()
{
    try {
        utsname names{};
        if (uname(&names) != 0)
            return;
        Describe({names.sysname, names.release, names.machine, PrettyNameOf(readOsRelease())});
    } catch (...) {
        valid = false;
    }
}

CWinOSInfo::CWinOSInfo(const SystemQuery& query)
{
    Describe(query);
}

void CWinOSInfo::Describe(const SystemQuery& query)
{
    system = query;
    versionNumbers = versionNumbersOf(query.release);
    valid = !query.systemName.empty();
}

std::string CWinOSInfo::PrettyNameOf(const std::string& osRelease)
{
    std::size_t start = 0;
    while (start < osRelease.size()) {
        std::size_t end = osRelease.find('\n', start);
        if (end == std::string::npos)
            end = osRelease.size();
        std::string_view line(osRelease.data() + start, end - start);
        // Advanced before the key is tested, so that continue moves to the next line. After a last
        // line without a line feed it lies past the end and the loop stops.
        start = end + 1;
        if (line.substr(0, kPrettyNameKey.size()) != kPrettyNameKey)
            continue;
        line.remove_prefix(kPrettyNameKey.size());
        // Must go before the quotes are looked at, or the carriage return would hide the closing
        // one.
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        // The minimum of two keeps a lone quote from counting as both the opening and the closing
        // one.
        if (line.size() >= 2 && (line.front() == '"' || line.front() == '\'') && line.back() == line.front())
            line = line.substr(1, line.size() - 2);
        std::string value;
        for (std::size_t i = 0; i < line.size(); ++i) {
            // A backslash is dropped and the character after it taken as it stands, so \" gives a
            // plain quote; a backslash at the very end is kept.
            if (line[i] == '\\' && i + 1 < line.size())
                ++i;
            value += line[i];
        }
        return value;
    }
    return {};
}

_bstr_t CWinOSInfo::GetOSName() const
{
    if (!valid)
        return _bstr_t();
    std::string text = system.systemName;
    if (!system.distribution.empty())
        text += " " + system.distribution;
    // A machine name in neither list adds no width to the text.
    if (contains(k64BitMachines, system.machine))
        text += ", 64-bit";
    else if (contains(k32BitMachines, system.machine))
        text += ", 32-bit";
    return _bstr_t::fromUtf8(text);
}

_bstr_t CWinOSInfo::GetOSVersion() const
{
    if (!valid)
        return _bstr_t();
    char text[96];
    std::snprintf(text, sizeof text, "%lu.%lu.%lu build %lu", versionNumbers[0], versionNumbers[1],
                  versionNumbers[2], versionNumbers[2]);
    return _bstr_t(text);
}
