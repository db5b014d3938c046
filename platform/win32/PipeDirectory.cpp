/*
 * Turns a pipe name into the path of its socket and vets the folder that holds it. socketPath
 * checks the name, has folder choose, create if missing and check the directory, and then checks
 * the length of the joined path.
 */
#include "platform/win32/PipeDirectory.h"

#include "platform/win32/PipeConstants.h"
#include "platform/win32/RegistryStore.h"
#include "platform/win32/Win32Error.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace win32 {

namespace {

std::filesystem::path chosenFolder()
{
    if (const char* dir = std::getenv("ZANDROLIX_PIPE_DIR"); dir && *dir)
        return dir;
    // A relative XDG_RUNTIME_DIR is passed over, as it would depend on the working directory.
    if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime && *runtime == '/')
        return std::filesystem::path(runtime) / "zandrolix";
    return "/tmp/zandrolix-" + std::to_string(::geteuid());
}

} // namespace

std::uint32_t PipeDirectory::folder(std::filesystem::path& path)
{
    path = chosenFolder();
    struct stat info {};
    // lstat does not follow a symbolic link, so a link in the folder's place fails the S_ISDIR
    // test below.
    if (::lstat(path.c_str(), &info) != 0) {
        if (errno != ENOENT)
            return errorFromErrno(errno);
        std::error_code error;
        std::filesystem::create_directories(path.parent_path(), error);
        // EEXIST means someone else created it after the lstat above; the second lstat gets its
        // details for the same checks. A failure to create the parents shows up here as well.
        if (::mkdir(path.c_str(), 0700) != 0 && errno != EEXIST)
            return errorFromErrno(errno);
        if (::lstat(path.c_str(), &info) != 0)
            return errorFromErrno(errno);
    }
    if (!S_ISDIR(info.st_mode) || (info.st_uid != ::geteuid() && info.st_uid != 0)) {
        std::fprintf(stderr, "pipes: refusing the pipe folder %s: not a folder of this user\n", path.c_str());
        return ERROR_ACCESS_DENIED;
    }
    // Where others may create entries, one of them could put its own socket under a pipe's name.
    if ((info.st_mode & (S_IWGRP | S_IWOTH)) != 0) {
        std::fprintf(stderr, "pipes: refusing the pipe folder %s: others may write into it\n", path.c_str());
        return ERROR_ACCESS_DENIED;
    }
    return ERROR_SUCCESS;
}

std::uint32_t PipeDirectory::socketPath(std::string_view pipeName, std::filesystem::path& path)
{
    // The prefix is optional and matches in any case. The prefix alone leaves an empty name, which
    // is refused below.
    if (pipeName.size() >= pipe::kNamePrefix.size() && equalsIgnoringCase(pipeName.substr(0, pipe::kNamePrefix.size()), pipe::kNamePrefix))
        pipeName.remove_prefix(pipe::kNamePrefix.size());
    if (pipeName.empty() || pipeName == "." || pipeName == ".." || pipeName.find('/') != std::string_view::npos
        || pipeName.find('\0') != std::string_view::npos)
        return ERROR_INVALID_PARAMETER;
    std::filesystem::path dir;
    if (const std::uint32_t result = folder(dir); result != ERROR_SUCCESS)
        return result;
    // The name holds no "/" by now, so it cannot leave `dir` or replace it as an absolute path
    // would.
    path = dir / std::string(pipeName);
    // The >= keeps one byte for the NUL: with a sun_path of 108 bytes, the longest path accepted
    // is 107.
    if (path.native().size() >= sizeof(sockaddr_un::sun_path))
        return ERROR_INVALID_PARAMETER;
    return ERROR_SUCCESS;
}

} // namespace win32
