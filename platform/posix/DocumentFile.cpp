#include "platform/DocumentFile.h"

#include <sys/stat.h>

#include <string>

#include "platform/DocumentContent.h"
#include "platform/FileHandle.h"
#include "platform/LastError.h"
#include "platform/NativePath.h"
#include "platform/Shell.h"

namespace Platform {

BOOL CheckDocumentFile(const char* path)
{
    std::string native;
    if (!path || !*path) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return FALSE;
    }
    if (!ToNativePath(path, native))
        return FALSE;
    struct stat status;
    if (lstat(native.c_str(), &status) != 0) {
        SetLastErrorFromErrno(native.c_str());
        return FALSE;
    }
    if (!S_ISREG(status.st_mode))
        return RefuseDocument();
    // The file by its own path: a directory link or ".." would let a program that reads the
    // path as text (GIO drops "dir/.." without looking) reach another file than this one.
    std::string resolved;
    if (!GetResolvedPath(native.c_str(), resolved))
        return FALSE;
    if (EndsWithNoCase(resolved, ".desktop"))
        return RefuseDocument();

    CFileHandle file;
    if (!file.Open(resolved.c_str(), ACCESS_READ, SHARE_READ | SHARE_WRITE, Disposition::OpenExisting))
        return FALSE;
    // The entry may have been replaced since it was looked at.
    struct stat opened;
    if (fstat(file.GetDescriptor(), &opened) != 0 || !S_ISREG(opened.st_mode) || opened.st_dev != status.st_dev ||
        opened.st_ino != status.st_ino)
        return RefuseDocument();
    return CheckDocumentHeadAndType(file, resolved.c_str());
}

}  // namespace Platform
