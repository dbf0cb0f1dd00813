// File handles on Win32's own services. Sharing, byte-range locks and their mandatory effect on
// other handles' transfers are the system's: CreateFile checks the access and share mode of
// every open handle, LockFileEx locks a range for this handle (a lock that overlaps one of this
// handle's own fails as well, and UnlockFileEx must name a range exactly as locked), and
// ReadFile and WriteFile over a range that another handle holds fail with ERROR_LOCK_VIOLATION.
// Wine keeps the locks but does not enforce them on another handle's transfers; the tests say
// where they see that.
//
// Only disk files are opened. A name that the system takes for a device (CON, NUL, COM1, any
// name in the \\.\ namespace, a named pipe) is refused before anything opens it, since opening
// a pipe takes one of its server's instances and a serial port may wait for its line; whatever
// else an open reaches that is no disk file is closed again at once.
#include "platform/FileHandle.h"

#include <atomic>
#include <utility>
#include <vector>

#include "platform/LastError.h"
#include "platform/NativePath.h"
#include "platform/win32/Win32Api.h"

namespace Platform {

namespace {

// Data ranges stay below the same limit as on every other system, so that a table's lock
// offsets mean the same everywhere.
constexpr uint64_t kLargestOffset = 1ULL << 62;

std::atomic<WriteFaultHook> g_writeFaultHook{nullptr};

bool RangeIsValid(uint64_t offset, uint64_t length)
{
    return offset <= kLargestOffset && length <= kLargestOffset - offset;
}

OVERLAPPED At(uint64_t offset)
{
    OVERLAPPED at = {};
    at.Offset = static_cast<WIN32_DWORD>(offset & 0xFFFFFFFFu);
    at.OffsetHigh = static_cast<WIN32_DWORD>(offset >> 32);
    return at;
}

DWORD AskWriteFaultHook(const std::string& path, uint64_t offset, DWORD count)
{
    WriteFaultHook hook = g_writeFaultHook.load();
    return hook ? hook(path, offset, count) : ERROR_SUCCESS;
}

BOOL Fail(DWORD error, DWORD* done)
{
    if (done)
        *done = 0;
    SetLastError(error);
    return FALSE;
}

bool IsSeparator(char c)
{
    return c == '\\' || c == '/';
}

// The names of the devices that every directory holds (CON, NUL.txt, "com1 "): the name before
// its first dot or colon, trailing blanks dropped, compared without regard to case. COM and
// LPT take the digits 1 to 9 and the superscripts 1 to 3 (in code page 1252).
bool IsReservedDeviceName(const std::string& path)
{
    size_t start = path.size();
    while (start > 0 && !IsSeparator(path[start - 1]) && !(start == 2 && path[1] == ':'))
        --start;
    std::string name = path.substr(start, path.find_first_of(".:", start) - start);
    while (!name.empty() && name.back() == ' ')
        name.pop_back();
    for (char& c : name)
        c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
    for (const char* device : {"CON", "PRN", "AUX", "NUL", "CONIN$", "CONOUT$", "CLOCK$"}) {
        if (name == device)
            return true;
    }
    const bool port = name.size() == 4 && (name.compare(0, 3, "COM") == 0 || name.compare(0, 3, "LPT") == 0);
    const char number = port ? name[3] : 0;
    return (number >= '1' && number <= '9') || number == '\xB9' || number == '\xB2' || number == '\xB3';
}

// Names in the device namespace: \\.\anything (pipes, ports, volumes) and \\?\ names other
// than those of a drive path or a UNC path.
bool IsDeviceNamespace(const std::string& path)
{
    if (path.size() < 4 || !IsSeparator(path[0]) || !IsSeparator(path[1]) || !IsSeparator(path[3]))
        return false;
    if (path[2] == '.')
        return true;
    if (path[2] != '?')
        return false;
    const std::string rest = path.substr(4);
    const bool drive = rest.size() >= 3 && rest[1] == ':' && IsSeparator(rest[2]);
    const bool unc = rest.size() >= 4 && (rest.compare(0, 3, "UNC") == 0 || rest.compare(0, 3, "unc") == 0) &&
                     IsSeparator(rest[3]);
    return !drive && !unc;
}

WIN32_DWORD CreationDisposition(Disposition disposition)
{
    switch (disposition) {
    case Disposition::CreateNew:
        return CREATE_NEW;
    case Disposition::CreateAlways:
        return CREATE_ALWAYS;
    case Disposition::OpenAlways:
        return OPEN_ALWAYS;
    case Disposition::OpenExisting:
        break;
    }
    return OPEN_EXISTING;
}

}  // namespace

// The full form is asked of the system as well, which knows its own device names (it gives
// them as \\.\NAME).
bool IsDeviceName(const std::string& path)
{
    if (IsDeviceNamespace(path) || IsReservedDeviceName(path))
        return true;
    char full[MAX_PATH];
    const WIN32_DWORD length = GetFullPathNameA(path.c_str(), sizeof full, full, nullptr);
    return length > 0 && length < sizeof full && IsDeviceNamespace(full);
}

void SetWriteFaultHook(WriteFaultHook hook)
{
    g_writeFaultHook.store(hook);
}

void SetReadHook(ReadHook hook)
{
    // Locks are the system's here: a read makes no look of its own to tell.
    (void)hook;
}

DWORD CheckDeleteSharing(const std::string& nativePath)
{
    // An open for deletion is refused while another handle denies delete sharing.
    HANDLE probe = CreateFileA(nativePath.c_str(), DELETE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                               nullptr, OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_BACKUP_SEMANTICS,
                               nullptr);
    if (probe == INVALID_HANDLE_VALUE)
        return ::GetLastError() == ERROR_SHARING_VIOLATION ? ERROR_SHARING_VIOLATION : ERROR_SUCCESS;
    CloseHandle(probe);
    return ERROR_SUCCESS;
}

CFileHandle::~CFileHandle()
{
    const DWORD saved = GetLastError();
    Close();
    SetLastError(saved);
}

CFileHandle::CFileHandle(CFileHandle&& other) noexcept
    : m_fd(std::exchange(other.m_fd, -1)),
      m_access(std::exchange(other.m_access, 0)),
      m_share(std::exchange(other.m_share, 0)),
      m_position(std::exchange(other.m_position, 0)),
      m_nativePath(std::move(other.m_nativePath))
{
    other.m_nativePath.clear();
}

CFileHandle& CFileHandle::operator=(CFileHandle&& other) noexcept
{
    if (this != &other) {
        const DWORD saved = GetLastError();
        Close();
        SetLastError(saved);
        m_fd = std::exchange(other.m_fd, -1);
        m_access = std::exchange(other.m_access, 0);
        m_share = std::exchange(other.m_share, 0);
        m_position = std::exchange(other.m_position, 0);
        m_nativePath = std::move(other.m_nativePath);
        other.m_nativePath.clear();
    }
    return *this;
}

BOOL CFileHandle::Open(const char* path, DWORD access, DWORD share, Disposition disposition)
{
    Close();
    if (!path || !*path)
        return Fail(ERROR_INVALID_PARAMETER, nullptr);
    std::string native;
    if (!ToNativePath(path, native))
        return FALSE;
    if (IsDeviceName(native))
        return Fail(ERROR_BAD_FILE_TYPE, nullptr);
    WIN32_DWORD desired = 0;
    if (access & ACCESS_READ)
        desired |= GENERIC_READ;
    if (access & ACCESS_WRITE)
        desired |= GENERIC_WRITE;
    WIN32_DWORD shareMode = 0;
    if (share & SHARE_READ)
        shareMode |= FILE_SHARE_READ;
    if (share & SHARE_WRITE)
        shareMode |= FILE_SHARE_WRITE;
    if (share & SHARE_DELETE)
        shareMode |= FILE_SHARE_DELETE;
    HANDLE handle = CreateFileA(native.c_str(), desired, shareMode, nullptr, CreationDisposition(disposition),
                                FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        SetLastErrorFromSystem();
        return FALSE;
    }
    if (GetFileType(handle) != FILE_TYPE_DISK) {
        CloseHandle(handle);
        return Fail(ERROR_BAD_FILE_TYPE, nullptr);
    }
    m_fd = HandleToInt(handle);
    m_access = access;
    m_share = share;
    m_position = 0;
    m_nativePath = native;
    return TRUE;
}

BOOL CFileHandle::Close()
{
    if (m_fd < 0)
        return TRUE;
    // Closing the handle drops its locks with it.
    const BOOL closed = CloseHandle(IntToHandle(m_fd));
    const DWORD error = static_cast<DWORD>(::GetLastError());
    m_fd = -1;
    m_access = 0;
    m_share = 0;
    m_position = 0;
    m_nativePath.clear();
    if (!closed)
        return Fail(error, nullptr);
    return TRUE;
}

BOOL CFileHandle::ReadAt(uint64_t offset, void* buffer, DWORD count, DWORD* done, DWORD ahead)
{
    // The system checks every transfer against the locks itself: there is no look to share.
    (void)ahead;
    if (done)
        *done = 0;
    if (m_fd < 0)
        return Fail(ERROR_INVALID_HANDLE, done);
    if ((m_access & ACCESS_READ) == 0)
        return Fail(ERROR_ACCESS_DENIED, done);
    if (!done || (!buffer && count > 0) || !RangeIsValid(offset, count))
        return Fail(ERROR_INVALID_PARAMETER, done);
    if (count == 0)
        return TRUE;
    auto* bytes = static_cast<char*>(buffer);
    DWORD total = 0;
    while (total < count) {
        OVERLAPPED at = At(offset + total);
        WIN32_DWORD got = 0;
        if (!ReadFile(IntToHandle(m_fd), bytes + total, count - total, &got, &at)) {
            // A positioned read at or past the end reports the end as an error.
            if (::GetLastError() == ERROR_HANDLE_EOF)
                break;
            return Fail(SetLastErrorFromSystem(), done);
        }
        if (got == 0)
            break;
        total += static_cast<DWORD>(got);
    }
    *done = total;
    return TRUE;
}

BOOL CFileHandle::WriteAt(uint64_t offset, const void* buffer, DWORD count, DWORD* done)
{
    if (done)
        *done = 0;
    if (m_fd < 0)
        return Fail(ERROR_INVALID_HANDLE, done);
    if ((m_access & ACCESS_WRITE) == 0)
        return Fail(ERROR_ACCESS_DENIED, done);
    if (!done || (!buffer && count > 0) || !RangeIsValid(offset, count))
        return Fail(ERROR_INVALID_PARAMETER, done);
    if (count == 0)
        return TRUE;
    if (const DWORD fault = AskWriteFaultHook(m_nativePath, offset, count))
        return Fail(fault, done);
    const auto* bytes = static_cast<const char*>(buffer);
    DWORD total = 0;
    while (total < count) {
        OVERLAPPED at = At(offset + total);
        WIN32_DWORD put = 0;
        if (!WriteFile(IntToHandle(m_fd), bytes + total, count - total, &put, &at))
            return Fail(SetLastErrorFromSystem(), done);
        if (put == 0)
            return Fail(ERROR_DISK_FULL, done);
        total += static_cast<DWORD>(put);
    }
    *done = total;
    return TRUE;
}

BOOL CFileHandle::Read(void* buffer, DWORD count, DWORD* done)
{
    if (!ReadAt(m_position, buffer, count, done))
        return FALSE;
    m_position += *done;
    return TRUE;
}

BOOL CFileHandle::Write(const void* buffer, DWORD count, DWORD* done)
{
    if (!WriteAt(m_position, buffer, count, done))
        return FALSE;
    m_position += *done;
    return TRUE;
}

BOOL CFileHandle::Seek(uint64_t offset)
{
    if (m_fd < 0)
        return Fail(ERROR_INVALID_HANDLE, nullptr);
    if (offset > kLargestOffset)
        return Fail(ERROR_INVALID_PARAMETER, nullptr);
    m_position = offset;
    return TRUE;
}

BOOL CFileHandle::SetEndOfFile(uint64_t size)
{
    if (m_fd < 0)
        return Fail(ERROR_INVALID_HANDLE, nullptr);
    if ((m_access & ACCESS_WRITE) == 0)
        return Fail(ERROR_ACCESS_DENIED, nullptr);
    if (size > kLargestOffset)
        return Fail(ERROR_INVALID_PARAMETER, nullptr);
    if (const DWORD fault = AskWriteFaultHook(m_nativePath, size, 0))
        return Fail(fault, nullptr);
    // Set through the handle's information, which leaves the file pointer alone.
    FILE_END_OF_FILE_INFO end = {};
    end.EndOfFile.QuadPart = static_cast<LONGLONG>(size);
    if (!SetFileInformationByHandle(IntToHandle(m_fd), FileEndOfFileInfo, &end, sizeof end)) {
        SetLastErrorFromSystem();
        return FALSE;
    }
    return TRUE;
}

BOOL CFileHandle::Flush()
{
    if (m_fd < 0)
        return Fail(ERROR_INVALID_HANDLE, nullptr);
    if (!FlushFileBuffers(IntToHandle(m_fd))) {
        SetLastErrorFromSystem();
        return FALSE;
    }
    return TRUE;
}

bool GetProcessUser(std::vector<unsigned char>& user)
{
    HANDLE token = nullptr;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token))
        return false;
    user.assign(256, 0);
    WIN32_DWORD needed = 0;
    BOOL known = GetTokenInformation(token, TokenUser, user.data(), static_cast<WIN32_DWORD>(user.size()), &needed);
    if (!known && ::GetLastError() == ERROR_INSUFFICIENT_BUFFER) {
        user.resize(needed);
        known = GetTokenInformation(token, TokenUser, user.data(), needed, &needed);
    }
    const WIN32_DWORD error = ::GetLastError();
    CloseHandle(token);
    ::SetLastError(error);
    return known != FALSE;
}

// A protected access list with one entry, the process user's full access: no access is
// inherited from the folder, so nobody else may open the file. It is set through the file's
// name, since the handle itself may lack the right to change the list.
BOOL CFileHandle::RestrictToOwner()
{
    if (m_fd < 0)
        return Fail(ERROR_INVALID_HANDLE, nullptr);
    std::vector<unsigned char> user;
    if (!GetProcessUser(user)) {
        SetLastErrorFromSystem();
        return FALSE;
    }
    PSID owner = reinterpret_cast<TOKEN_USER*>(user.data())->User.Sid;
    std::vector<unsigned char> list(sizeof(ACL) + sizeof(ACCESS_ALLOWED_ACE) + GetLengthSid(owner));
    PACL acl = reinterpret_cast<PACL>(list.data());
    SECURITY_DESCRIPTOR descriptor;
    if (!InitializeAcl(acl, static_cast<WIN32_DWORD>(list.size()), ACL_REVISION) ||
        !AddAccessAllowedAce(acl, ACL_REVISION, FILE_ALL_ACCESS, owner) ||
        !InitializeSecurityDescriptor(&descriptor, SECURITY_DESCRIPTOR_REVISION) ||
        !SetSecurityDescriptorDacl(&descriptor, TRUE, acl, FALSE) ||
        !SetSecurityDescriptorControl(&descriptor, SE_DACL_PROTECTED, SE_DACL_PROTECTED) ||
        !SetFileSecurityA(m_nativePath.c_str(), DACL_SECURITY_INFORMATION, &descriptor)) {
        SetLastErrorFromSystem();
        return FALSE;
    }
    return TRUE;
}

BOOL CFileHandle::GetSize(uint64_t* size) const
{
    if (m_fd < 0)
        return Fail(ERROR_INVALID_HANDLE, nullptr);
    if (!size)
        return Fail(ERROR_INVALID_PARAMETER, nullptr);
    LARGE_INTEGER length;
    if (!GetFileSizeEx(IntToHandle(m_fd), &length)) {
        SetLastErrorFromSystem();
        return FALSE;
    }
    *size = static_cast<uint64_t>(length.QuadPart);
    return TRUE;
}

BOOL CFileHandle::Lock(uint64_t offset, uint64_t length)
{
    if (m_fd < 0)
        return Fail(ERROR_INVALID_HANDLE, nullptr);
    if (length == 0 || !RangeIsValid(offset, length))
        return Fail(ERROR_INVALID_PARAMETER, nullptr);
    OVERLAPPED at = At(offset);
    if (!LockFileEx(IntToHandle(m_fd), LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0,
                    static_cast<WIN32_DWORD>(length & 0xFFFFFFFFu), static_cast<WIN32_DWORD>(length >> 32), &at)) {
        const DWORD error = static_cast<DWORD>(::GetLastError());
        // The callers retry a lock violation; a lock that would have to wait is one.
        return Fail(error == ERROR_IO_PENDING ? ERROR_LOCK_VIOLATION : error, nullptr);
    }
    return TRUE;
}

BOOL CFileHandle::Unlock(uint64_t offset, uint64_t length)
{
    if (m_fd < 0)
        return Fail(ERROR_INVALID_HANDLE, nullptr);
    OVERLAPPED at = At(offset);
    if (!UnlockFileEx(IntToHandle(m_fd), 0, static_cast<WIN32_DWORD>(length & 0xFFFFFFFFu),
                      static_cast<WIN32_DWORD>(length >> 32), &at)) {
        SetLastErrorFromSystem();
        return FALSE;
    }
    return TRUE;
}

}  // namespace Platform
