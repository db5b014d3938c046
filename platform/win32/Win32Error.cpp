/*
 * Maps errno values to Win32 codes in one switch; several values share a code, so the errno cannot
 * be recovered from the result.
 */
#include "platform/win32/Win32Error.h"

#include <cerrno>

namespace win32 {

std::uint32_t errorFromErrno(int error)
{
    switch (error) {
    case 0: return ERROR_SUCCESS;
    case ENOENT: return ERROR_FILE_NOT_FOUND;
    case ENOTDIR: return ERROR_PATH_NOT_FOUND;
    case EACCES:
    case EPERM: return ERROR_ACCESS_DENIED;
    case EBADF: return ERROR_INVALID_HANDLE;
    case ENOMEM: return ERROR_NOT_ENOUGH_MEMORY;
    case EEXIST: return ERROR_ALREADY_EXISTS;
    case EPIPE:
    case ECONNRESET: return ERROR_BROKEN_PIPE;
    case ETIMEDOUT: return WAIT_TIMEOUT;
    case EINVAL:
    case EMSGSIZE: return ERROR_INVALID_PARAMETER;
    case ENOSYS:
    case EOPNOTSUPP: return ERROR_NOT_SUPPORTED;
    // Any errno not listed above ends here, EIO for example, even when the failing call was a
    // read.
    default: return ERROR_WRITE_FAULT;
    }
}

} // namespace win32
