// Opening and printing a document through the file associations of Windows: ShellExecuteEx with
// the verb on the file's full path, never a command line and never parameters, so a name can
// only ever be the document handed to its associated application. The application is given the
// start wait to report a failure through its exit code; one that runs on is not waited for.
#include "platform/Shell.h"

#include <vector>

#include "platform/LastError.h"
#include "platform/NativePath.h"
#include "platform/win32/Win32Api.h"

namespace Platform {

namespace {

DWORD g_startWaitMs = 1500;

// The shell's result for a failed ShellExecuteEx: its own code where it gave one, otherwise
// the code of the system error.
int FailureResult(const SHELLEXECUTEINFOA& info, DWORD error)
{
    const INT_PTR code = reinterpret_cast<INT_PTR>(info.hInstApp);
    if (code >= 0 && code <= 32)
        return static_cast<int>(code);
    switch (error) {
    case ERROR_FILE_NOT_FOUND:
        return SE_ERR_FNF;
    case ERROR_PATH_NOT_FOUND:
        return SE_ERR_PNF;
    case ERROR_NO_ASSOCIATION:
        return SE_ERR_NOASSOC;
    case ERROR_BAD_FORMAT:
    case ERROR_BAD_EXE_FORMAT:
        return SE_ERR_BAD_FORMAT;
    case ERROR_NOT_ENOUGH_MEMORY:
    case ERROR_OUTOFMEMORY:
        return SE_ERR_OUT_OF_RESOURCES;
    default:
        return SE_ERR_ACTION_FAILED;
    }
}

// The full name of an existing file as it is on disk, or the shell's code for a missing one.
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

// Waits the start wait for the application; one that ends with a failure in that time failed
// the action.
int WatchApplication(HANDLE process)
{
    if (!process)
        return SHELL_SUCCESS;
    int result = SHELL_SUCCESS;
    WIN32_DWORD exitCode = 0;
    if (WaitForSingleObject(process, g_startWaitMs) == WAIT_OBJECT_0 &&
        GetExitCodeProcess(process, &exitCode) && exitCode != 0)
        result = SE_ERR_ACTION_FAILED;
    CloseHandle(process);
    return result;
}

}  // namespace

int ShellExecuteDocument(ShellVerb verb, const char* path)
{
    std::string absolute;
    const int resolved = ResolveDocument(path, absolute);
    if (resolved != SHELL_SUCCESS)
        return resolved;
    // The shell's handlers may be COM objects; they want a single-threaded apartment.
    const HRESULT com = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);
    SHELLEXECUTEINFOA info = {};
    info.cbSize = sizeof info;
    info.fMask = SEE_MASK_NOCLOSEPROCESS | SEE_MASK_FLAG_NO_UI | SEE_MASK_NOASYNC;
    info.lpVerb = verb == ShellVerb::Print ? "print" : "open";
    info.lpFile = absolute.c_str();
    info.nShow = verb == ShellVerb::Print ? SW_SHOWMINIMIZED : SW_SHOWNORMAL;
    const BOOL started = ShellExecuteExA(&info);
    const DWORD error = static_cast<DWORD>(::GetLastError());
    if (SUCCEEDED(com))
        CoUninitialize();
    if (!started) {
        SetLastError(error);
        return FailureResult(info, error);
    }
    return WatchApplication(info.hProcess);
}

BOOL QueryDocumentType(const char* nativePath, std::string& type)
{
    const std::string path = nativePath ? nativePath : "";
    const size_t dot = path.find_last_of(".\\/:");
    if (dot == std::string::npos || path[dot] != '.') {
        SetLastError(ERROR_NO_ASSOCIATION);
        return FALSE;
    }
    const std::string extension = path.substr(dot);
    std::vector<char> value(256);
    WIN32_DWORD size = static_cast<WIN32_DWORD>(value.size());
    LSTATUS status = RegGetValueA(HKEY_CLASSES_ROOT, extension.c_str(), "Content Type", RRF_RT_REG_SZ, nullptr,
                                  value.data(), &size);
    if (status == ERROR_MORE_DATA) {
        value.resize(size);
        status = RegGetValueA(HKEY_CLASSES_ROOT, extension.c_str(), "Content Type", RRF_RT_REG_SZ, nullptr,
                              value.data(), &size);
    }
    const std::string line = status == ERROR_SUCCESS ? std::string(value.data()) : std::string();
    // A type is "major/minor"; anything else is no answer.
    if (line.find('/') == std::string::npos || line.find_first_of(" \t") != std::string::npos) {
        SetLastError(ERROR_NO_ASSOCIATION);
        return FALSE;
    }
    type = line;
    return TRUE;
}

void SetShellWaits(DWORD startMs, DWORD)
{
    g_startWaitMs = startMs;
}

}  // namespace Platform
