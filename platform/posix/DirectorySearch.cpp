/*
 * Lists the directory entries that match a pattern, one per call. FindFirst splits the path into
 * directory and pattern, opens the directory stream and hands over to FindNext, which reads on
 * until an entry matches. The stream and the pattern stay in the object between calls, until Close
 * or the next FindFirst.
 */
#include "platform/DirectorySearch.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/posix/Descriptor.h"
#include "platform/FileSystem.h"
#include "platform/LastError.h"
#include "platform/NativePath.h"

namespace Platform {

CDirectorySearch::~CDirectorySearch()
{
    Close();
}

BOOL CDirectorySearch::FindFirst(const char* pathAndPattern, CFindData& data)
{
    Close();
    if (!pathAndPattern) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    std::string native;
    if (!ToNativePath(pathAndPattern, native))
        return FALSE;
    const size_t slash = native.rfind('/');
    if (slash == std::string::npos) {
        m_directory = ".";
        m_pattern = native;
    } else {
        m_directory = slash == 0 ? "/" : native.substr(0, slash);
        m_pattern = native.substr(slash + 1);
    }
    const int fd = OpenDescriptor(m_directory.c_str(), O_RDONLY | O_DIRECTORY);
    DIR* dir = fd >= 0 ? fdopendir(fd) : nullptr;
    if (!dir) {
        // A successful fdopendir takes over the descriptor, and closedir then closes it; only
        // after a failure is it still ours to close.
        if (fd >= 0)
            close(fd);
        SetLastError(ERROR_PATH_NOT_FOUND);
        return FALSE;
    }
    m_dir = dir;
    if (FindNext(data))
        return TRUE;
    Close();
    // Replaces whatever error FindNext left, and comes after Close so that closing cannot disturb
    // it.
    SetLastError(ERROR_FILE_NOT_FOUND);
    return FALSE;
}

BOOL CDirectorySearch::FindNext(CFindData& data)
{
    if (!m_dir) {
        SetLastError(ERROR_NO_MORE_FILES);
        return FALSE;
    }
    DIR* dir = static_cast<DIR*>(m_dir);
    for (;;) {
        // readdir returns null both at the end and on an error, and only errno tells them apart.
        // It is cleared on each pass because a failed fstatat sets it too.
        errno = 0;
        const struct dirent* entry = readdir(dir);
        if (!entry) {
            SetLastError(errno ? ErrorFromErrno(errno) : ERROR_NO_MORE_FILES);
            return FALSE;
        }
        if (m_pattern.empty() || !MatchPattern(m_pattern.c_str(), entry->d_name))
            continue;
        // An entry removed since it was listed is passed over.
        struct stat info;
        if (fstatat(dirfd(dir), entry->d_name, &info, AT_SYMLINK_NOFOLLOW) != 0)
            continue;
        data.name = entry->d_name;
        data.attributes = AttributesFromMode(info.st_mode);
        data.size = S_ISREG(info.st_mode) ? static_cast<uint64_t>(info.st_size) : 0;
        return TRUE;
    }
}

void CDirectorySearch::Close()
{
    if (m_dir)
        closedir(static_cast<DIR*>(m_dir));
    m_dir = nullptr;
    m_directory.clear();
    m_pattern.clear();
}

}  // namespace Platform
