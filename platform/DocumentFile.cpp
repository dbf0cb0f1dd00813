#include "platform/DocumentFile.h"

#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <string>

#include "platform/FileHandle.h"
#include "platform/LastError.h"
#include "platform/NativePath.h"
#include "platform/Shell.h"

namespace Platform {

namespace {

// Enough of the file's beginning for every signature below and a desktop entry's comments.
constexpr DWORD kHeadBytes = 4096;

constexpr const char* kRunnableTypes[] = {
    "application/x-executable",
    "application/x-pie-executable",
    "application/x-sharedlib",
    "application/x-shared-library-la",
    "application/x-object",
    "application/x-core",
    "application/x-shellscript",
    "text/x-shellscript",
    "application/x-csh",
    "application/x-perl",
    "text/x-perl",
    "text/x-python",
    "text/x-python3",
    "application/x-python-code",
    "application/x-ruby",
    "text/x-tcl",
    "application/x-desktop",
    "application/x-dosexec",
    "application/x-ms-dos-executable",
    "application/x-msdownload",
    "application/x-msdos-program",
    "application/vnd.microsoft.portable-executable",
    "application/x-ms-shortcut",
    "application/x-bat",
    "application/x-java-archive",
    "application/x-java-jnlp-file",
    "application/x-appimage",
    "application/vnd.appimage",
    "application/vnd.flatpak",
    "application/vnd.flatpak.ref",
    "application/vnd.debian.binary-package",
    "application/x-rpm",
    "application/x-msi",
};

BOOL Refuse()
{
    SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
}

bool EndsWithNoCase(const std::string& text, const char* end)
{
    const size_t length = strlen(end);
    return text.size() >= length && strcasecmp(text.c_str() + text.size() - length, end) == 0;
}

// A desktop entry's first group is [Desktop Entry]; blank lines and comments may come before it.
bool IsDesktopEntry(const std::string& head)
{
    size_t position = head.compare(0, 3, "\xEF\xBB\xBF") == 0 ? 3 : 0;
    while (position < head.size()) {
        size_t end = head.find('\n', position);
        if (end == std::string::npos)
            end = head.size();
        std::string line = head.substr(position, end - position);
        while (!line.empty() && (line.back() == '\r' || line.back() == ' ' || line.back() == '\t'))
            line.pop_back();
        const size_t first = line.find_first_not_of(" \t");
        if (first != std::string::npos && line[first] != '#')
            return line.compare(first, std::string::npos, "[Desktop Entry]") == 0;
        position = end + 1;
    }
    return false;
}

// Programs, scripts and libraries by their first bytes.
bool IsRunnableContent(const std::string& head)
{
    return head.compare(0, 4, "\x7F" "ELF") == 0 || head.compare(0, 2, "#!") == 0 ||
           head.compare(0, 2, "MZ") == 0 || IsDesktopEntry(head);
}

}  // namespace

BOOL IsRunnableDocumentType(const char* mimeType)
{
    for (const char* type : kRunnableTypes) {
        if (mimeType && strcasecmp(mimeType, type) == 0)
            return TRUE;
    }
    return FALSE;
}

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
    std::string head(kHeadBytes, '\0');
    DWORD done = 0;
    if (!file.ReadAt(0, head.data(), kHeadBytes, &done))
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
