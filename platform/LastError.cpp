#include "platform/LastError.h"

#include <sys/stat.h>

#include <cerrno>
#include <string>

namespace Platform {

namespace {
// Every getter of a table scan sets it: the initial-exec model reaches it without a call into
// the dynamic loader. Valid as the library is linked at load time, never opened later.
__attribute__((tls_model("initial-exec"))) thread_local DWORD t_lastError = ERROR_SUCCESS;
}

DWORD GetLastError()
{
    return t_lastError;
}

void SetLastError(DWORD error)
{
    t_lastError = error;
}

DWORD ErrorFromErrno(int errnoValue)
{
    switch (errnoValue) {
    case 0:
        return ERROR_SUCCESS;
    case ENOENT:
        return ERROR_FILE_NOT_FOUND;
    case ENOTDIR:
        return ERROR_PATH_NOT_FOUND;
    case EACCES:
    case EPERM:
    case EISDIR:
    case EROFS:
        return ERROR_ACCESS_DENIED;
    case EBUSY:
    case ETXTBSY:
        // Network file systems report the server's sharing violations as EBUSY.
        return ERROR_SHARING_VIOLATION;
    case EEXIST:
        return ERROR_FILE_EXISTS;
    case ENOSPC:
#ifdef EDQUOT
    case EDQUOT:
#endif
        return ERROR_DISK_FULL;
    case EIO:
        return ERROR_IO_DEVICE;
    case EAGAIN:
#if EWOULDBLOCK != EAGAIN
    // Two numbers in some C libraries (Windows' among them), one meaning.
    case EWOULDBLOCK:
#endif
        return ERROR_LOCK_VIOLATION;
    case EMFILE:
    case ENFILE:
        return ERROR_TOO_MANY_OPEN_FILES;
    case ENOMEM:
        return ERROR_OUTOFMEMORY;
    case EINVAL:
        return ERROR_INVALID_PARAMETER;
    case ENAMETOOLONG:
        return ERROR_FILENAME_EXCED_RANGE;
    case ENOTEMPTY:
        return ERROR_DIR_NOT_EMPTY;
    case EBADF:
        return ERROR_INVALID_HANDLE;
    case ELOOP:
        // Too many symbolic links on the way: a loop, so the name leads nowhere.
        return ERROR_CANT_RESOLVE_FILENAME;
    default:
        return ERROR_GEN_FAILURE;
    }
}

DWORD SetLastErrorFromErrno()
{
    DWORD error = ErrorFromErrno(errno);
    SetLastError(error);
    return error;
}

DWORD SetLastErrorFromErrno(const char* nativePath)
{
    const int saved = errno;
    DWORD error = ErrorFromErrno(saved);
    if (saved == ENOENT && nativePath) {
        std::string directory = nativePath;
        while (directory.size() > 1 && directory.back() == '/')
            directory.pop_back();
        const size_t slash = directory.rfind('/');
        directory = slash == std::string::npos ? "." : slash == 0 ? "/" : directory.substr(0, slash);
        struct stat info;
        if (stat(directory.c_str(), &info) != 0 || !S_ISDIR(info.st_mode))
            error = ERROR_PATH_NOT_FOUND;
    }
    SetLastError(error);
    errno = saved;
    return error;
}

}  // namespace Platform
