// What the document-file rule looks for in a file's name, beginning and desktop type, the same on
// every system.
#include "platform/DocumentContent.h"

#include <strings.h>

#include <cstring>

#include "platform/DocumentFile.h"
#include "platform/FileHandle.h"
#include "platform/LastError.h"
#include "platform/Shell.h"

namespace Platform {

namespace {

// Types are compared whole, without regard to case, so each spelling of a type needs its own
// entry, as with the two for shell scripts.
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

// A desktop entry's first group is [Desktop Entry]; blank lines and comments may come before it.
bool IsDesktopEntry(const std::string& head)
{
    // A UTF-8 byte order mark is stepped over, since the header would not compare equal with it in
    // front.
    size_t position = head.compare(0, 3, "\xEF\xBB\xBF") == 0 ? 3 : 0;
    while (position < head.size()) {
        size_t end = head.find('\n', position);
        if (end == std::string::npos)
            end = head.size();
        std::string line = head.substr(position, end - position);
        // Trailing blanks and the carriage return of a CRLF line are cut so that the comparison
        // below can be exact; a line of nothing else becomes empty and is skipped.
        while (!line.empty() && (line.back() == '\r' || line.back() == ' ' || line.back() == '\t'))
            line.pop_back();
        const size_t first = line.find_first_not_of(" \t");
        // The first line with content decides: a key such as Name=x ahead of the header gives
        // false, even if the header follows.
        if (first != std::string::npos && line[first] != '#')
            return line.compare(first, std::string::npos, "[Desktop Entry]") == 0;
        position = end + 1;
    }
    return false;
}

}  // namespace

bool EndsWithNoCase(const std::string& text, const char* end)
{
    const size_t length = strlen(end);
    // The length is tested first because the subtraction would wrap for a text shorter than end.
    // For a.desktop and .desktop, 9 - 8 starts the comparison at offset 1.
    return text.size() >= length && strcasecmp(text.c_str() + text.size() - length, end) == 0;
}

bool IsRunnableContent(const std::string& head)
{
    // compare shortens its range to what head holds, so an empty or one-byte file just differs
    // from each signature.
    return head.compare(0, 4, "\x7F" "ELF") == 0 || head.compare(0, 2, "#!") == 0 ||
           head.compare(0, 2, "MZ") == 0 || IsDesktopEntry(head);
}

BOOL IsRunnableDocumentType(const char* mimeType)
{
    for (const char* type : kRunnableTypes) {
        if (mimeType && strcasecmp(mimeType, type) == 0)
            return TRUE;
    }
    return FALSE;
}

BOOL RefuseDocument()
{
    SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
}

BOOL CheckDocumentHeadAndType(CFileHandle& file, const char* typePath)
{
    std::string head(kDocumentHeadBytes, '\0');
    DWORD done = 0;
    if (!file.ReadAt(0, head.data(), kDocumentHeadBytes, &done))
        return FALSE;
    // A file shorter than the buffer leaves zero bytes behind its data; uncut, they would spoil
    // the match of a desktop entry header that ends the file without a newline.
    head.resize(done);
    file.Close();
    if (IsRunnableContent(head))
        return RefuseDocument();
    // Without a registered type (or a way to ask for one) the content and the name decide.
    std::string type;
    if (QueryDocumentType(typePath, type) && IsRunnableDocumentType(type.c_str()))
        return RefuseDocument();
    // Success is set explicitly, because a type query that failed may have left an error although
    // the document is accepted.
    SetLastError(ERROR_SUCCESS);
    return TRUE;
}

}  // namespace Platform
