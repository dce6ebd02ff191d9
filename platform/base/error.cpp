/*
 * Holds the last error of each thread and translates errno values into Windows codes. The setters
 * all end in QelSetError, which replaces the code and drops the path together, so a path never
 * outlives its error.
 */
#include "platform/base/error.h"

#include <cerrno>

namespace {
thread_local DWORD t_error = 0;
thread_local std::u16string t_errorPath;
} // namespace

void QelSetError(DWORD code)
{
    t_error = code;
    t_errorPath.clear();
}

DWORD QelGetError()
{
    return t_error;
}

// Several errno values can share one code, so the result cannot be turned back into the errno.
DWORD QelWin32ErrorFromErrno(int e)
{
    switch (e) {
    case 0:
        return ERROR_SUCCESS;
    case ENOENT:
        return ERROR_FILE_NOT_FOUND;
    case ENOTDIR:
        return ERROR_PATH_NOT_FOUND;
    case EMFILE:
    case ENFILE:
        return ERROR_TOO_MANY_OPEN_FILES;
    case EACCES:
    case EPERM:
        return ERROR_ACCESS_DENIED;
    case EBADF:
        return ERROR_INVALID_HANDLE;
    case ENOMEM:
        return ERROR_NOT_ENOUGH_MEMORY;
    case EROFS:
        return ERROR_WRITE_PROTECT;
    case EBUSY:
    case ETXTBSY:
        return ERROR_SHARING_VIOLATION;
    case EEXIST:
        return ERROR_FILE_EXISTS;
    case EINVAL:
        return ERROR_INVALID_PARAMETER;
    case ENOSPC:
    case EDQUOT:
        return ERROR_DISK_FULL;
    case ENAMETOOLONG:
        return ERROR_FILENAME_EXCED_RANGE;
    case EISDIR:
        return ERROR_DIRECTORY;
    case ENOTEMPTY:
        return ERROR_DIR_NOT_EMPTY;
    case ENOSYS:
    case EOPNOTSUPP:
        return ERROR_NOT_SUPPORTED;
    case ELOOP:
        return ERROR_INVALID_NAME;
    default:
        return ERROR_IO_DEVICE;
    }
}

void QelSetFileError(int errnoValue)
{
    // ENOENT becomes 2 and is kept as 0x80070002, which keeps it apart from QEL_ERROR_OUTOFMEMORY,
    // also 2.
    QelSetError(static_cast<DWORD>(HRESULT_FROM_WIN32(QelWin32ErrorFromErrno(errnoValue))));
}

void QelSetFileError(int errnoValue, const WCHAR* path)
{
    QelSetFileError(errnoValue);
    // Must follow the call above, which clears the path.
    if (path) t_errorPath = path;
}

std::u16string QelGetErrorPath()
{
    return t_errorPath;
}
