// File-system operations on Win32's own calls, which already give the results the callers
// expect: MoveFileEx without MOVEFILE_REPLACE_EXISTING refuses an existing target, and move and
// delete fail with ERROR_SHARING_VIOLATION while another handle denies delete sharing.
#include "platform/FileSystem.h"

#include <vector>

#include "platform/LastError.h"
#include "platform/NativePath.h"
#include "platform/PendingDeletions.h"
#include "platform/win32/Win32Api.h"

namespace Platform {

namespace {

BOOL Fail(DWORD error)
{
    SetLastError(error);
    return FALSE;
}

// Hands a Win32 result through and, on failure, records the system's error straight away, before a
// later call can overwrite it.
BOOL Succeeded(BOOL result)
{
    if (!result) {
        SetLastErrorFromSystem();
        return FALSE;
    }
    return TRUE;
}

// The shared first step for functions that take a caller's path: null gives
// ERROR_INVALID_PARAMETER, otherwise the result is ToNativePath's. Callers return their failure
// value without setting an error of their own.
BOOL Native(const char* path, std::string& native)
{
    if (!path)
        return Fail(ERROR_INVALID_PARAMETER);
    return ToNativePath(path, native);
}

// The entry itself, not what a link points to: FindFirstFile reports the link and its tag.
bool FindEntry(const std::string& native, WIN32_FIND_DATAA& data)
{
    // After a failed search no other call runs here, so GetOwnFileWriteTime and
    // CheckReplaceableFile can still read its system error.
    HANDLE search = FindFirstFileA(native.c_str(), &data);
    if (search == INVALID_HANDLE_VALUE)
        return false;
    FindClose(search);
    return true;
}

}  // namespace

BOOL DeleteFile(const char* path)
{
    std::string native;
    if (!Native(path, native))
        return FALSE;
    // A link to a directory is itself a directory entry and goes with RemoveDirectory.
    WIN32_FIND_DATAA data;
    // A link to a file, or a name that cannot be found, falls through to DeleteFileA, which then
    // supplies the result and the error.
    if (FindEntry(native, data) && IsLinkReparsePoint(data) && (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
        return Succeeded(RemoveDirectoryA(native.c_str()));
    return Succeeded(DeleteFileA(native.c_str()));
}

BOOL MoveFile(const char* from, const char* to)
{
    std::string source, target;
    // The source is converted first, so when both paths are bad the error is the source's and the
    // target is not looked at.
    if (!Native(from, source) || !Native(to, target))
        return FALSE;
    if (!MoveFileExA(source.c_str(), target.c_str(), MOVEFILE_COPY_ALLOWED)) {
        const DWORD error = SetLastErrorFromSystem();
        // Across volumes a copy that finds the target there reports the file as existing.
        return Fail(error == ERROR_FILE_EXISTS ? ERROR_ALREADY_EXISTS : error);
    }
    return TRUE;
}

BOOL CopyFile(const char* from, const char* to, BOOL failIfExists)
{
    std::string source, target;
    if (!Native(from, source) || !Native(to, target))
        return FALSE;
    return Succeeded(CopyFileA(source.c_str(), target.c_str(), failIfExists));
}

BOOL CreateDirectory(const char* path)
{
    std::string native;
    if (!Native(path, native))
        return FALSE;
    return Succeeded(CreateDirectoryA(native.c_str(), nullptr));
}

BOOL RemoveDirectory(const char* path)
{
    std::string native;
    if (!Native(path, native))
        return FALSE;
    return Succeeded(RemoveDirectoryA(native.c_str()));
}

DWORD GetFileAttributes(const char* path)
{
    std::string native;
    if (!Native(path, native))
        return INVALID_FILE_ATTRIBUTES;
    const WIN32_DWORD attributes = GetFileAttributesA(native.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        SetLastErrorFromSystem();
        return INVALID_FILE_ATTRIBUTES;
    }
    WIN32_FIND_DATAA data;
    // The plain attributes do not tell which kind of reparse point this is, so the answer is built
    // from the directory entry. If that lookup fails, the plain attributes are returned.
    if ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) && FindEntry(native, data))
        return AttributesOfEntry(data);
    // A zero mask is reported as FILE_ATTRIBUTE_NORMAL, so success does not return 0.
    return attributes ? static_cast<DWORD>(attributes) : FILE_ATTRIBUTE_NORMAL;
}

BOOL IsRegularFile(const char* path)
{
    std::string native;
    // Null is simply "no" here and sets no error, unlike in the functions that go through Native.
    if (!path || !ToNativePath(path, native))
        return FALSE;
    const WIN32_DWORD attributes = GetFileAttributesA(native.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES &&
           (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DEVICE)) == 0;
}

BOOL IsSymbolicLink(const char* path)
{
    std::string native;
    if (!path || !ToNativePath(path, native))
        return FALSE;
    WIN32_FIND_DATAA data;
    return FindEntry(native, data) && IsLinkReparsePoint(data);
}

// Sets written only on success. ERROR_ACCESS_DENIED covers both an entry that is not a plain file
// and a file owned by someone else.
BOOL GetOwnFileWriteTime(const char* path, uint64_t& written)
{
    std::string native;
    if (!Native(path, native))
        return FALSE;
    WIN32_FIND_DATAA data;
    if (!FindEntry(native, data)) {
        SetLastErrorFromSystem();
        return FALSE;
    }
    if (data.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DEVICE))
        return Fail(ERROR_ACCESS_DENIED);
    // The owner recorded in the file's security descriptor, against the process's user.
    WIN32_DWORD needed = 0;
    // With no buffer this call is expected to fail; it is made only to learn the size in needed.
    GetFileSecurityA(native.c_str(), OWNER_SECURITY_INFORMATION, nullptr, 0, &needed);
    // At least one byte keeps data() usable when no size came back; the second call then reports
    // the failure.
    std::vector<unsigned char> descriptor(needed ? needed : 1);
    PSID owner = nullptr;
    BOOL defaulted = FALSE;
    std::vector<unsigned char> user;
    if (!GetFileSecurityA(native.c_str(), OWNER_SECURITY_INFORMATION, descriptor.data(),
                          static_cast<WIN32_DWORD>(descriptor.size()), &needed) ||
        !GetSecurityDescriptorOwner(descriptor.data(), &owner, &defaulted) || !owner ||
        !GetProcessUser(user)) {
        SetLastErrorFromSystem();
        return FALSE;
    }
    // owner points into descriptor, so that buffer must stay alive and unchanged until this
    // comparison is done.
    if (!EqualSid(owner, reinterpret_cast<TOKEN_USER*>(user.data())->User.Sid))
        return Fail(ERROR_ACCESS_DENIED);
    // The high half is widened before the shift, as shifting a 32-bit value by 32 is undefined.
    // High 1 and low 5 give 4294967301.
    written = (static_cast<uint64_t>(data.ftLastWriteTime.dwHighDateTime) << 32) | data.ftLastWriteTime.dwLowDateTime;
    return TRUE;
}

// Decides beforehand whether a path may be replaced. A missing file passes, and mode is 0 on every
// return, since KeepFileMode ignores it here.
BOOL CheckReplaceableFile(const std::string& nativePath, unsigned int& mode)
{
    mode = 0;
    if (IsDeviceName(nativePath))
        return Fail(ERROR_BAD_FILE_TYPE);
    WIN32_FIND_DATAA data;
    if (!FindEntry(nativePath, data)) {
        const WIN32_DWORD error = ::GetLastError();
        // Only a missing last name is acceptable; a missing parent directory gives
        // ERROR_PATH_NOT_FOUND and fails.
        return error == ERROR_FILE_NOT_FOUND ? TRUE : Fail(static_cast<DWORD>(error));
    }
    // Comes before the directory test because a link to a directory carries the directory
    // attribute too.
    if (IsLinkReparsePoint(data))
        return TRUE;
    if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
        return Fail(ERROR_ACCESS_DENIED);
    if (data.dwFileAttributes & FILE_ATTRIBUTE_DEVICE)
        return Fail(ERROR_BAD_FILE_TYPE);
    // MoveFileEx will not replace a read-only file, so the refusal comes here, before any move is
    // tried.
    if (data.dwFileAttributes & FILE_ATTRIBUTE_READONLY)
        return Fail(ERROR_ACCESS_DENIED);
    return TRUE;
}

BOOL KeepFileMode(CFileHandle&, unsigned int)
{
    return TRUE;
}

BOOL ReplaceFileWith(const std::string& from, const std::string& to)
{
    // Without MOVEFILE_COPY_ALLOWED a target on another volume fails instead of being copied, so
    // both paths must be on one volume.
    return Succeeded(MoveFileExA(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH));
}

BOOL PlaceNewFile(const std::string& from, const std::string& to)
{
    // No replace flag is given, so an existing target makes the move fail and stays untouched.
    if (MoveFileExA(from.c_str(), to.c_str(), MOVEFILE_WRITE_THROUGH))
        return TRUE;
    const DWORD error = SetLastErrorFromSystem();
    // Gives callers a single code for an existing target, as MoveFile does.
    return Fail(error == ERROR_FILE_EXISTS ? ERROR_ALREADY_EXISTS : error);
}

BOOL DeleteOwnClosedFile(const std::string& nativePath)
{
    return Succeeded(DeleteFileA(nativePath.c_str()));
}

BOOL ScheduleDeleteAtNextStart(const char* path)
{
    std::string native;
    if (!Native(path, native))
        return FALSE;
    // The system's own list needs an administrator; everyone else keeps the program's.
    if (MoveFileExA(native.c_str(), nullptr, MOVEFILE_DELAY_UNTIL_REBOOT))
        return TRUE;
    const WIN32_DWORD error = ::GetLastError();
    // Only a lack of rights leads to the program's own list; other errors go back to the caller
    // and nothing is scheduled.
    if (error != ERROR_ACCESS_DENIED && error != ERROR_PRIVILEGE_NOT_HELD)
        return Fail(static_cast<DWORD>(error));
    return AddPendingDeletion(native);
}

}  // namespace Platform
