/*
 * Joins paths as plain text and finds the folder or bare name of a loaded binary from an address
 * inside it. Both module functions rest on modulePath, whose empty result on failure carries
 * through to an empty return value.
 */
#include "implementation/dtmbaselibrary/PathUtilities.h"

#include <dlfcn.h>

#include <filesystem>
#include <string>
#include <system_error>

namespace {

constexpr char16_t Separator = u'/';

bool endsWithSeparator(const _bstr_t& text)
{
    const auto view = text.view();
    return !view.empty() && view.back() == Separator;
}

// The absolute path of the binary that holds the address.
std::string modulePath(const void* addressInModule)
{
    std::string path;
    if (addressInModule == nullptr) {
        path = "/proc/self/exe";
    } else {
        Dl_info info{};
        if (dladdr(addressInModule, &info) == 0 || info.dli_fname == nullptr)
            return {};
        path = info.dli_fname;
    }
    std::error_code error;
    // Resolves symbolic links too, so the folder is that of the real file.
    const auto absolute = std::filesystem::canonical(path, error);
    return error ? std::string() : absolute.string();
}

} // namespace

_bstr_t CombineWithSlash(const _bstr_t& a, const _bstr_t& b)
{
    // An empty a gives "/" + b, a path from the root, unlike CombinePath.
    return endsWithSeparator(a) ? a + b : a + u"/" + b;
}

_bstr_t CombinePath(const _bstr_t& directory, const _bstr_t& file)
{
    const _bstr_t folder = directory.length() == 0 ? _bstr_t("./") : directory;
    return endsWithSeparator(folder) ? folder + file : folder + u"/" + file;
}

_bstr_t GetModuleDirectory(const void* addressInModule)
{
    const std::string path = modulePath(addressInModule);
    const auto slash = path.find_last_of('/');
    // Keeps the slash: "/opt/a/lib.so" has its last one at 6, so 7 characters remain, "/opt/a/".
    return slash == std::string::npos ? _bstr_t() : _bstr_t::fromUtf8(path.substr(0, slash + 1));
}

_bstr_t GetModuleNameWithoutExtension(const void* addressInModule)
{
    std::string name = modulePath(addressInModule);
    const auto slash = name.find_last_of('/');
    if (slash != std::string::npos)
        name.erase(0, slash + 1);
    // Searched after the folder is removed, so a dot in a folder name cannot cut the result;
    // "libx.so.1" becomes "libx.so".
    const auto dot = name.find_last_of('.');
    if (dot != std::string::npos)
        name.erase(dot);
    return _bstr_t::fromUtf8(name);
}
