/*
 * Judges a path in steps, and the first failing step ends the check. The path is made absolute,
 * the directory entry is examined, then the file is opened, examined again through its descriptor
 * and passed to CheckDocumentHeadAndType.
 */
#include "platform/DocumentFile.h"

#include <sys/stat.h>
#include <unistd.h>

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
    // The type query gets this full name too: docs/a.txt in /home/u becomes /home/u/docs/a.txt.
    if (native[0] != '/') {
        char directory[4096];
        if (!getcwd(directory, sizeof directory))
            return FALSE;
        native = std::string(directory) + "/" + native;
    }
    struct stat status;
    if (lstat(native.c_str(), &status) != 0) {
        SetLastErrorFromErrno(native.c_str());
        return FALSE;
    }
    // lstat describes a link itself, so even a link to a regular file is refused here.
    if (!S_ISREG(status.st_mode) || EndsWithNoCase(native, ".desktop"))
        return RefuseDocument();

    CFileHandle file;
    if (!file.Open(native.c_str(), ACCESS_READ, SHARE_READ | SHARE_WRITE, Disposition::OpenExisting))
        return FALSE;
    // The entry may have been replaced since it was looked at.
    if (fstat(file.GetDescriptor(), &status) != 0 || !S_ISREG(status.st_mode))
        return RefuseDocument();
    return CheckDocumentHeadAndType(file, native.c_str());
}

}  // namespace Platform
