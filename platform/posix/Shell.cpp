#include "platform/Shell.h"

#include <cerrno>
#include <vector>

#include "platform/posix/ChildProcess.h"
#include "platform/LastError.h"
#include "platform/NativePath.h"

namespace Platform {

namespace {

DWORD g_startWaitMs = 1500;
DWORD g_queryWaitMs = 5000;

// xdg-open's documented exit statuses.
constexpr int kXdgMissingFile = 2;
constexpr int kXdgMissingTool = 3;

// The first line of a program's output without surrounding blanks.
std::string FirstLine(const std::string& output)
{
    std::string line = output.substr(0, output.find('\n'));
    const size_t first = line.find_first_not_of(" \t\r");
    if (first == std::string::npos)
        return std::string();
    const size_t last = line.find_last_not_of(" \t\r");
    return line.substr(first, last - first + 1);
}

// The shell's result for a program that could not be started.
int StartFailure()
{
    switch (GetLastError()) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
        return SE_ERR_NOASSOC;
    case ERROR_NOT_ENOUGH_MEMORY:
    case ERROR_OUTOFMEMORY:
    case ERROR_TOO_MANY_OPEN_FILES:
        return SE_ERR_OUT_OF_RESOURCES;
    default:
        return SE_ERR_BAD_FORMAT;
    }
}

// Runs a query program to its end within the query wait; FALSE when it cannot be started, does
// not end in time (it is killed) or fails.
BOOL RunQuery(const std::vector<std::string>& argv, std::string& line)
{
    CChildProcess child;
    if (!child.Start(argv, CChildProcess::kCaptureOutput))
        return FALSE;
    int exitCode = 0;
    if (!child.WaitForExit(g_queryWaitMs, exitCode)) {
        child.Kill();
        SetLastError(ERROR_CAN_NOT_COMPLETE);
        return FALSE;
    }
    if (exitCode != 0) {
        SetLastError(ERROR_NO_ASSOCIATION);
        return FALSE;
    }
    line = FirstLine(child.GetOutput());
    return TRUE;
}

// The path of an existing file with every link and ".." resolved, the one the document rule
// judged (DocumentFile.h), or the shell's code for one that is missing.
int ResolveDocument(const char* path, std::string& absolute)
{
    if (!path || !*path)
        return SE_ERR_FNF;
    std::string native;
    if (!ToNativePath(path, native))
        return SE_ERR_PNF;
    if (!GetResolvedPath(native.c_str(), absolute))
        return GetLastError() == ERROR_PATH_NOT_FOUND ? SE_ERR_PNF : SE_ERR_FNF;
    return SHELL_SUCCESS;
}

// Starts a program on the document; a failure it reports within the start wait is the result,
// otherwise it runs on and is reaped in the background.
int StartOnDocument(const std::vector<std::string>& argv, BOOL isXdgOpen)
{
    CChildProcess child;
    if (!child.Start(argv, CChildProcess::kOwnSession))
        return StartFailure();
    int exitCode = 0;
    if (!child.WaitForExit(g_startWaitMs, exitCode)) {
        child.Detach();
        return SHELL_SUCCESS;
    }
    if (exitCode == 0)
        return SHELL_SUCCESS;
    if (isXdgOpen && exitCode == kXdgMissingFile)
        return SE_ERR_FNF;
    if (isXdgOpen && exitCode == kXdgMissingTool)
        return SE_ERR_NOASSOC;
    return SE_ERR_ACTION_FAILED;
}

int OpenDocument(const std::string& path)
{
    std::string type;
    if (!QueryDocumentType(path.c_str(), type))
        return GetLastError() == ERROR_FILE_NOT_FOUND ? SE_ERR_NOASSOC : SE_ERR_ASSOCINCOMPLETE;
    std::string application;
    if (!RunQuery({"xdg-mime", "query", "default", type}, application))
        return GetLastError() == ERROR_FILE_NOT_FOUND ? SE_ERR_NOASSOC : SE_ERR_ASSOCINCOMPLETE;
    if (application.empty())
        return SE_ERR_NOASSOC;
    return StartOnDocument({"xdg-open", path}, TRUE);
}

}  // namespace

int ShellExecuteDocument(ShellVerb verb, const char* path)
{
    std::string absolute;
    const int resolved = ResolveDocument(path, absolute);
    if (resolved != SHELL_SUCCESS)
        return resolved;
    if (verb == ShellVerb::Print)
        return StartOnDocument({"lp", "--", absolute}, FALSE);
    return OpenDocument(absolute);
}

BOOL QueryDocumentType(const char* nativePath, std::string& type)
{
    std::string line;
    if (!RunQuery({"xdg-mime", "query", "filetype", nativePath ? nativePath : ""}, line))
        return FALSE;
    // A type is "major/minor"; anything else is no answer.
    if (line.find('/') == std::string::npos || line.find_first_of(" \t") != std::string::npos) {
        SetLastError(ERROR_NO_ASSOCIATION);
        return FALSE;
    }
    type = line;
    return TRUE;
}

void SetShellWaits(DWORD startMs, DWORD queryMs)
{
    g_startWaitMs = startMs;
    g_queryWaitMs = queryMs;
}

}  // namespace Platform
