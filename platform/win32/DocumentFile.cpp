// The document-file rule on Windows. Windows decides what to do with a file by its name's
// extension, so beside the content and the registered type the extension is judged: every one
// the system runs (the command extensions of PATHEXT and the launchers, scripts and installers
// Explorer starts). A name the system reads differently from how it is written (an alternate
// data stream after a colon, trailing dots or blanks, which the system drops, or a reference to
// an environment variable, which Wine's ShellExecuteEx expands in every name it is given) is
// refused too, and the rule looks at the file's final name on disk, which is the one handed to
// the shell.
#include "platform/DocumentFile.h"

#include <cstdlib>
#include <string>
#include <vector>

#include "platform/DocumentContent.h"
#include "platform/FileHandle.h"
#include "platform/LastError.h"
#include "platform/NativePath.h"
#include "platform/Shell.h"
#include "platform/win32/Win32Api.h"

namespace Platform {

namespace {

// Extensions the shell runs rather than opens, beside those of PATHEXT.
constexpr const char* kRunnableExtensions[] = {
    ".exe", ".com", ".bat", ".cmd", ".pif", ".scr", ".cpl", ".msc", ".msi", ".msp", ".msu",
    ".lnk", ".url", ".scf", ".shs", ".hta", ".vb", ".vbs", ".vbe", ".js", ".jse", ".ws",
    ".wsf", ".wsc", ".wsh", ".ps1", ".psm1", ".jar", ".reg", ".inf", ".application",
    ".appref-ms", ".gadget", ".library-ms", ".settingcontent-ms", ".desktop", ".dll", ".sys",
};

// The last component of a path, after its last separator or drive colon.
std::string LastComponent(const std::string& path)
{
    const size_t separator = path.find_last_of("\\/");
    std::string name = separator == std::string::npos ? path : path.substr(separator + 1);
    if (separator == std::string::npos && name.size() >= 2 && name[1] == ':')
        name.erase(0, 2);
    return name;
}

bool HasRunnableExtension(const std::string& name)
{
    for (const char* extension : kRunnableExtensions) {
        if (EndsWithNoCase(name, extension))
            return true;
    }
    const char* commands = getenv("PATHEXT");
    const std::string list = commands ? commands : "";
    size_t start = 0;
    while (start <= list.size()) {
        size_t end = list.find(';', start);
        if (end == std::string::npos)
            end = list.size();
        const std::string extension = list.substr(start, end - start);
        if (extension.size() > 1 && extension[0] == '.' && EndsWithNoCase(name, extension.c_str()))
            return true;
        start = end + 1;
    }
    return false;
}

// A name whose meaning the system changes: a stream after a colon, or trailing dots and blanks.
bool IsAmbiguousName(const std::string& name)
{
    return name.empty() || name.find(':') != std::string::npos || name.back() == '.' || name.back() == ' ';
}

// A path that names another file once its environment references (%NAME%) are expanded.
bool NamesVariables(const std::string& path)
{
    if (path.find('%') == std::string::npos)
        return false;
    std::vector<char> expanded(32768);
    const WIN32_DWORD length =
        ExpandEnvironmentStringsA(path.c_str(), expanded.data(), static_cast<WIN32_DWORD>(expanded.size()));
    return length == 0 || length > expanded.size() || path != expanded.data();
}

}  // namespace

BOOL CheckDocumentFile(const char* path)
{
    if (!path || !*path) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return FALSE;
    }
    std::string native;
    if (!ToNativePath(path, native))
        return FALSE;
    if (IsAmbiguousName(LastComponent(native)) || NamesVariables(native))
        return RefuseDocument();
    // Opened first: a device or pipe name is refused by the open without being touched.
    CFileHandle file;
    if (!file.Open(native.c_str(), ACCESS_READ, SHARE_READ | SHARE_WRITE, Disposition::OpenExisting))
        return GetLastError() == ERROR_BAD_FILE_TYPE ? RefuseDocument() : FALSE;
    // A symbolic link or junction is not the file itself, as on every other system.
    const WIN32_DWORD attributes = GetFileAttributesA(native.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES ||
        (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DEVICE)))
        return RefuseDocument();
    std::string onDisk;
    if (!GetResolvedPath(native.c_str(), onDisk))
        return FALSE;
    const std::string name = LastComponent(onDisk);
    if (IsAmbiguousName(name) || NamesVariables(onDisk) || HasRunnableExtension(name) ||
        HasRunnableExtension(LastComponent(native)))
        return RefuseDocument();

    return CheckDocumentHeadAndType(file, onDisk.c_str());
}

}  // namespace Platform
