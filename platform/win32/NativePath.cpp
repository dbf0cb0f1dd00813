// Paths on Windows are native as they are stored: drive letters and UNC names are the system's
// own. The network name of a mapped drive comes from WNetGetConnection.
#include "platform/NativePath.h"

#include <mutex>
#include <vector>

#include "platform/LastError.h"
#include "platform/win32/Win32Api.h"

namespace Platform {

namespace {

// Guards g_settingsFile, which the two settings-path functions below set and read. An empty
// g_settingsFile means that no path was set, and the default is then worked out on each call.
std::mutex g_settingsMutex;
std::string g_settingsFile;

bool IsSeparator(char c)
{
    return c == '\\' || c == '/';
}

// True for a name that starts with a backslash followed by either separator. path[1] is looked at
// only after a first backslash, so an empty string is not read past its terminator.
bool IsUncPath(const char* path)
{
    return path[0] == '\\' && IsSeparator(path[1]);
}

std::string Backslashes(std::string path)
{
    for (char& c : path) {
        if (c == '/')
            c = '\\';
    }
    return path;
}

// The absolute form, with "." and ".." worked out and every separator a backslash.
bool FullPath(const char* path, std::string& full)
{
    std::vector<char> buffer(MAX_PATH);
    for (;;) {
        const WIN32_DWORD length = GetFullPathNameA(path, static_cast<WIN32_DWORD>(buffer.size()), buffer.data(), nullptr);
        if (length == 0) {
            SetLastErrorFromSystem();
            return false;
        }
        // On success the length leaves out the terminator and so is below the buffer size. When
        // the buffer is too small it is the size needed, and the loop asks again with that much
        // room.
        if (length < buffer.size()) {
            full.assign(buffer.data(), length);
            return true;
        }
        buffer.resize(length + 1);
    }
}

std::string ModulePath(HMODULE module)
{
    std::vector<char> buffer(MAX_PATH);
    for (;;) {
        const WIN32_DWORD length = ::GetModuleFileNameA(module, buffer.data(), static_cast<WIN32_DWORD>(buffer.size()));
        if (length == 0)
            return std::string();
        if (length < buffer.size())
            return std::string(buffer.data(), length);
        // A name that does not fit is cut off and reported as the buffer size, not as the size
        // needed, so the buffer grows by doubling: 260, 520, 1040.
        buffer.resize(buffer.size() * 2);
    }
}

}  // namespace

BOOL ToNativePath(const char* path, std::string& native)
{
    if (!path) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    native = path;
    return TRUE;
}

BOOL GetResolvedPath(const char* path, std::string& resolved)
{
    std::string native;
    if (!path || !ToNativePath(path, native))
        return FALSE;
    // Opened for no access, so that sharing never refuses it; directories need backup semantics.
    HANDLE handle = CreateFileA(native.empty() ? "." : native.c_str(), 0,
                                FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        SetLastErrorFromSystem();
        return FALSE;
    }
    std::vector<char> buffer(MAX_PATH);
    WIN32_DWORD length = 0;
    for (;;) {
        length = GetFinalPathNameByHandleA(handle, buffer.data(), static_cast<WIN32_DWORD>(buffer.size()),
                                           FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
        if (length == 0 || length < buffer.size())
            break;
        buffer.resize(length + 1);
    }
    // Taken before CloseHandle, which may change the system's error; it counts only when length is
    // 0.
    const DWORD error = static_cast<DWORD>(::GetLastError());
    CloseHandle(handle);
    if (length == 0) {
        SetLastError(error);
        return FALSE;
    }
    resolved.assign(buffer.data(), length);
    // The final name comes in its long form: \\?\C:\... or \\?\UNC\server\share\...
    if (resolved.compare(0, 8, "\\\\?\\UNC\\") == 0)
        resolved = "\\\\" + resolved.substr(8);
    else if (resolved.compare(0, 4, "\\\\?\\") == 0)
        resolved.erase(0, 4);
    return TRUE;
}

// Gives the UNC form of a path: a UNC name comes back unchanged, and on a mapped drive the share
// takes the place of the drive letter. With X: connected to \\server\share, "X:\docs\..\a.txt" is
// first worked out to "X:\a.txt" and then becomes "\\server\share\a.txt". Each failure is reported
// as ERROR_BAD_NETPATH and leaves unc empty.
BOOL GetNetworkName(const char* path, std::string& unc)
{
    unc.clear();
    if (!path || !*path) {
        SetLastError(ERROR_BAD_NETPATH);
        return FALSE;
    }
    if (IsUncPath(path)) {
        unc = path;
        return TRUE;
    }
    std::string full;
    if (!FullPath(path, full) || full.size() < 2 || full[1] != ':') {
        SetLastError(ERROR_BAD_NETPATH);
        return FALSE;
    }
    if (IsUncPath(full.c_str())) {
        unc = full;
        return TRUE;
    }
    const char drive[3] = {full[0], ':', 0};
    std::vector<char> remote(MAX_PATH);
    WIN32_DWORD size = static_cast<WIN32_DWORD>(remote.size());
    WIN32_DWORD result = WNetGetConnectionA(drive, remote.data(), &size);
    // size now holds the room the name needs; the call is repeated once with it.
    if (result == ERROR_MORE_DATA) {
        remote.resize(size);
        result = WNetGetConnectionA(drive, remote.data(), &size);
    }
    if (result != NO_ERROR) {
        // A local drive, or a connection that is gone.
        SetLastError(ERROR_BAD_NETPATH);
        return FALSE;
    }
    unc = Backslashes(remote.data());
    // The rest of the path brings its own leading backslash, so the share must not end in one; the
    // bound of 2 spares the leading pair.
    while (unc.size() > 2 && unc.back() == '\\')
        unc.pop_back();
    const std::string rest = full.substr(2);
    if (!rest.empty() && rest != "\\")
        unc += rest[0] == '\\' ? rest : "\\" + rest;
    return TRUE;
}

void SetMountTableFile(const char*)
{
    // Windows names network files by their UNC names itself; there is no mount table to read.
}

// Null and an empty path both drop the setting, so that GetSettingsFilePath goes back to the
// default.
void SetSettingsFilePath(const char* path)
{
    std::lock_guard<std::mutex> guard(g_settingsMutex);
    g_settingsFile = path ? path : "";
}

std::string GetSettingsFilePath()
{
    {
        std::lock_guard<std::mutex> guard(g_settingsMutex);
        if (!g_settingsFile.empty())
            return g_settingsFile;
    }
    std::string path = GetProgramPath();
    const size_t separator = path.find_last_of("\\/");
    const size_t dot = path.rfind('.');
    // Only a dot inside the last part of the path starts an extension. In "C:\app\fax.exe" the
    // separator is at 6 and the dot at 10, which gives "C:\app\fax.ini"; in "C:\v1.2\fax" the dot
    // at 5 lies before the separator at 7, so nothing is cut.
    if (dot != std::string::npos && (separator == std::string::npos || dot > separator + 1))
        path.erase(dot);
    return path + ".ini";
}

std::string GetProgramPath()
{
    return ModulePath(nullptr);
}

std::string GetProgramDirectory()
{
    const std::string program = GetProgramPath();
    const size_t separator = program.find_last_of("\\/");
    if (separator == std::string::npos)
        return ".";
    // The root of a drive keeps its backslash ("C:\").
    return program.substr(0, separator == 2 && program[1] == ':' ? 3 : separator);
}

std::string GetTempDirectory()
{
    std::vector<char> buffer(MAX_PATH + 1);
    const WIN32_DWORD length = GetTempPathA(static_cast<WIN32_DWORD>(buffer.size()), buffer.data());
    // A length of 0 is a failure, and one at or above the buffer size means the path did not fit;
    // both fall back to the current directory.
    std::string directory = length > 0 && length < buffer.size() ? std::string(buffer.data(), length) : ".";
    // Stops at three characters, so that a drive root such as "C:\" keeps its backslash.
    while (directory.size() > 3 && IsSeparator(directory.back()))
        directory.pop_back();
    return directory;
}

}  // namespace Platform
