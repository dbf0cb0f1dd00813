// What the document-file rule looks for in a file's name, beginning and desktop type, the same on
// every system.
#include "platform/DocumentContent.h"

#include <strings.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/DesktopEntryHead.h"
#include "platform/DocumentFile.h"
#include "platform/FileHandle.h"
#include "platform/LastError.h"
#include "platform/MimeDatabase.h"
#include "platform/Shell.h"

namespace Platform {

namespace {

// The types of programs, scripts, libraries, launchers, installers and application bundles,
// by their canonical names. Every type whose ancestry in the shared MIME database holds one of
// them is refused as well (text/x-python and text/x-lua are subclasses of
// application/x-executable, application/x-theme of application/x-desktop); listed here are
// the heads of those families and the script types the database files only under text/plain.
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
    "text/tcl",
    "text/x-tcl",
    "text/x-lua",
    "application/ecmascript",
    "application/javascript",
    "text/vbscript",
    "application/x-php",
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
    "application/vnd.snap",
    "application/vnd.flatpak",
    "application/vnd.flatpak.ref",
    "application/vnd.flatpak.repo",
    "application/vnd.debian.binary-package",
    "application/x-rpm",
    "application/x-msi",
};

// Data written in a script's syntax: the database files JSON under application/javascript,
// but nothing runs a JSON document. The walk up a type's ancestry stops at these.
const std::vector<std::string> kDataTypes = {
    "application/json",
};

// How far a desktop entry's first group is looked for behind its comments; a file that is
// nothing but comments and blank lines for longer is no document anyone sends.
constexpr uint64_t kMostCommentBytes = 16u << 20;
constexpr DWORD kCommentReadBytes = 64u << 10;

bool IsRunnableName(const CMimeDatabase& database, const std::string& type)
{
    for (const char* listed : kRunnableTypes) {
        if (strcasecmp(type.c_str(), listed) == 0 || database.GetCanonical(listed) == type)
            return true;
    }
    return false;
}

// The desktop-entry verdict of a file whose head left it undecided: its comments read on, a
// bounded piece at a time. A read that fails is FALSE with its error.
BOOL ReadPastComments(CFileHandle& file, uint64_t offset, CDesktopEntryHead& entry,
                      CDesktopEntryHead::Verdict& verdict)
{
    std::string piece(kCommentReadBytes, '\0');
    while (verdict == CDesktopEntryHead::Verdict::Undecided) {
        if (offset >= kMostCommentBytes) {
            // Refused as a launcher could be.
            verdict = CDesktopEntryHead::Verdict::Entry;
            break;
        }
        DWORD done = 0;
        if (!file.ReadAt(offset, piece.data(), kCommentReadBytes, &done))
            return FALSE;
        verdict = done == 0 ? entry.Finish() : entry.Feed(piece.data(), done);
        offset += done;
    }
    return TRUE;
}

}  // namespace

bool EndsWithNoCase(const std::string& text, const char* end)
{
    const size_t length = strlen(end);
    // The length is tested first because the subtraction would wrap for a text shorter than end.
    // For a.desktop and .desktop, 9 - 8 starts the comparison at offset 1.
    return text.size() >= length && strcasecmp(text.c_str() + text.size() - length, end) == 0;
}

bool IsRunnableSignature(const std::string& head)
{
    return head.compare(0, 4, "\x7F" "ELF") == 0 || head.compare(0, 2, "#!") == 0 || head.compare(0, 2, "MZ") == 0;
}

BOOL IsRunnableDocumentType(const char* mimeType)
{
    if (!mimeType || !*mimeType)
        return FALSE;
    const CMimeDatabase database = CMimeDatabase::FromEnvironment();
    for (const std::string& type : database.GetAncestry(mimeType, kDataTypes)) {
        if (IsRunnableName(database, type))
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
    head.resize(done);
    if (IsRunnableSignature(head))
        return RefuseDocument();
    CDesktopEntryHead entry;
    CDesktopEntryHead::Verdict verdict = entry.Feed(head.data(), done);
    if (done < kDocumentHeadBytes)
        verdict = entry.Finish();
    else if (!ReadPastComments(file, done, entry, verdict))
        return FALSE;
    file.Close();
    if (verdict == CDesktopEntryHead::Verdict::Entry)
        return RefuseDocument();
    // Without a registered type (or a way to ask for one) the content and the name decide.
    std::string type;
    if (QueryDocumentType(typePath, type) && IsRunnableDocumentType(type.c_str()))
        return RefuseDocument();
    SetLastError(ERROR_SUCCESS);
    return TRUE;
}

}  // namespace Platform
