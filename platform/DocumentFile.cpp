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

namespace {

BOOL Refuse()
{
    SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
}

}  // namespace

BOOL CheckDocumentFile(const char* path)
{
    std::string native;
    if (!path || !*path) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return FALSE;
    }
    if (!ToNativePath(path, native))
        return FALSE;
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
    if (!S_ISREG(status.st_mode) || EndsWithNoCase(native, ".desktop"))
        return Refuse();

    CFileHandle file;
    if (!file.Open(native.c_str(), ACCESS_READ, SHARE_READ | SHARE_WRITE, Disposition::OpenExisting))
        return FALSE;
    // The entry may have been replaced since it was looked at.
    if (fstat(file.GetDescriptor(), &status) != 0 || !S_ISREG(status.st_mode))
        return Refuse();
    std::string head(kDocumentHeadBytes, '\0');
    DWORD done = 0;
    if (!file.ReadAt(0, head.data(), kDocumentHeadBytes, &done))
        return FALSE;
    head.resize(done);
    file.Close();
    if (IsRunnableContent(head))
        return Refuse();

    // Without xdg-mime the desktop cannot tell the type either; the content decides.
    std::string type;
    if (QueryDocumentType(native.c_str(), type) && IsRunnableDocumentType(type.c_str()))
        return Refuse();
    SetLastError(ERROR_SUCCESS);
    return TRUE;
}

}  // namespace Platform
