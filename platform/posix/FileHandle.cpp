#include "platform/FileHandle.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <utility>

#include "platform/posix/Descriptor.h"
#include "platform/LastError.h"
#include "platform/NativePath.h"

namespace Platform {

namespace {

// Sharing records live on single bytes far beyond any data. Data ranges (locks and transfers)
// must stay below them.
constexpr uint64_t kSentinelBase = 1ULL << 62;
enum SentinelByte : uint64_t {
    kOpenForRead = 0,
    kOpenForWrite = 1,
    kDeniesRead = 2,
    kDeniesWrite = 3,
    kDeniesDelete = 4,
    kGate = 5,
};

// The gate is held for the few system calls of an open; waiting up to this long for it covers a
// busy machine, after which the open goes on, which stays safe (see TakeSharing).
constexpr int kGateAttempts = 2000;
constexpr long kGateWaitNanoseconds = 50000;

std::atomic<WriteFaultHook> g_writeFaultHook{nullptr};
std::atomic<ReadHook> g_readHook{nullptr};

void TellReadHook(const std::string& path, ReadStage stage, uint64_t offset, uint64_t length)
{
    if (ReadHook hook = g_readHook.load(std::memory_order_relaxed))
        hook(path, stage, offset, length);
}

struct flock MakeLock(short type, uint64_t offset, uint64_t length)
{
    struct flock lock = {};
    lock.l_type = type;
    lock.l_whence = SEEK_SET;
    lock.l_start = static_cast<off_t>(offset);
    lock.l_len = static_cast<off_t>(length);
    lock.l_pid = 0;
    return lock;
}

int SetLock(int fd, short type, uint64_t offset, uint64_t length)
{
    struct flock lock = MakeLock(type, offset, length);
    int rc;
    do
        rc = fcntl(fd, F_OFD_SETLK, &lock);
    while (rc != 0 && errno == EINTR);
    return rc;
}

// On an open descriptor, EACCES and EAGAIN from a transfer mean that the range is locked: a
// network file system reports the server's lock conflicts that way.
DWORD TransferError(int errnoValue)
{
    return errnoValue == EACCES || errnoValue == EAGAIN ? ERROR_LOCK_VIOLATION : ErrorFromErrno(errnoValue);
}

// A file system without OFD locks cannot keep sharing records; its files are opened without
// them rather than not at all.
bool LocksUnsupported(int errnoValue)
{
    return errnoValue == ENOLCK || errnoValue == EOPNOTSUPP || errnoValue == EINVAL;
}

// Whether another open file description holds a lock over the range that conflicts with a lock
// of the given type: a read-type probe finds write locks, a write-type probe finds any lock.
bool OtherHolds(int fd, short type, uint64_t offset, uint64_t length)
{
    struct flock lock = MakeLock(type, offset, length);
    if (fcntl(fd, F_OFD_GETLK, &lock) != 0)
        return false;
    return lock.l_type != F_UNLCK;
}

bool OtherHoldsSentinel(int fd, SentinelByte byte)
{
    return OtherHolds(fd, F_WRLCK, kSentinelBase + byte, 1);
}

bool TakeGate(int fd)
{
    for (int attempt = 0; attempt < kGateAttempts; ++attempt) {
        if (SetLock(fd, F_WRLCK, kSentinelBase + kGate, 1) == 0)
            return true;
        if (errno != EAGAIN && errno != EACCES)
            return false;
        struct timespec wait = {0, kGateWaitNanoseconds};
        nanosleep(&wait, nullptr);
    }
    return false;
}

// Records the handle's access and denials, then looks for conflicts with every other handle.
// Taking before looking means that of two opens racing past each other at least one sees the
// other, with or without the gate; the gate only spares them from both failing.
DWORD TakeSharing(int fd, DWORD access, DWORD share)
{
    const bool read = (access & ACCESS_READ) != 0;
    const bool write = (access & ACCESS_WRITE) != 0;
    const struct {
        bool holds;
        SentinelByte byte;
    } records[] = {
        {read, kOpenForRead},
        {write, kOpenForWrite},
        {(share & SHARE_READ) == 0, kDeniesRead},
        {(share & SHARE_WRITE) == 0, kDeniesWrite},
        {(share & SHARE_DELETE) == 0, kDeniesDelete},
    };
    for (const auto& record : records) {
        if (record.holds && SetLock(fd, F_RDLCK, kSentinelBase + record.byte, 1) != 0)
            return LocksUnsupported(errno) ? ERROR_SUCCESS : ErrorFromErrno(errno);
    }
    if ((read && OtherHoldsSentinel(fd, kDeniesRead)) || (write && OtherHoldsSentinel(fd, kDeniesWrite)) ||
        ((share & SHARE_READ) == 0 && OtherHoldsSentinel(fd, kOpenForRead)) ||
        ((share & SHARE_WRITE) == 0 && OtherHoldsSentinel(fd, kOpenForWrite)))
        return ERROR_SHARING_VIOLATION;
    return ERROR_SUCCESS;
}

// Opened without blocking, so that a FIFO or a device named as a file is looked at and refused
// rather than waited on; the flag is cleared again once the file is known to be regular.
int OpenForAccess(const std::string& path, DWORD access, int createFlags)
{
    const int flags = O_NONBLOCK | createFlags;
    int fd = OpenDescriptor(path.c_str(), O_RDWR | flags, 0666);
    // A handle that only reads still gets a read-write descriptor where the file allows it, so
    // that it can lock ranges; where it does not, reading is enough.
    if (fd < 0 && (access & ACCESS_WRITE) == 0 && (errno == EACCES || errno == EROFS || errno == EPERM || errno == ETXTBSY))
        fd = OpenDescriptor(path.c_str(), O_RDONLY | flags, 0666);
    return fd;
}

// ERROR_SUCCESS for a regular file; what a handle cannot be opened on otherwise.
DWORD CheckFileType(const struct stat& info)
{
    if (S_ISREG(info.st_mode))
        return ERROR_SUCCESS;
    // As on Win32, a directory cannot be opened as a file.
    return S_ISDIR(info.st_mode) ? ERROR_ACCESS_DENIED : ERROR_BAD_FILE_TYPE;
}

bool RangeIsValid(uint64_t offset, uint64_t length)
{
    return offset <= kSentinelBase && length <= kSentinelBase - offset;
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

}  // namespace

void SetWriteFaultHook(WriteFaultHook hook)
{
    g_writeFaultHook.store(hook);
}

void SetReadHook(ReadHook hook)
{
    g_readHook.store(hook);
}

DWORD CheckDeleteSharing(const std::string& nativePath)
{
    const int fd = OpenDescriptor(nativePath.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0)
        return ERROR_SUCCESS;
    const bool denied = OtherHoldsSentinel(fd, kDeniesDelete);
    close(fd);
    return denied ? ERROR_SHARING_VIOLATION : ERROR_SUCCESS;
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
      m_nativePath(std::move(other.m_nativePath)),
      m_locks(std::move(other.m_locks)),
      m_checkedAhead(std::exchange(other.m_checkedAhead, CLockedRange{0, 0}))
{
    other.m_nativePath.clear();
    other.m_locks.clear();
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
        m_locks = std::move(other.m_locks);
        m_checkedAhead = std::exchange(other.m_checkedAhead, CLockedRange{0, 0});
        other.m_nativePath.clear();
        other.m_locks.clear();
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

    int createFlags = 0;
    switch (disposition) {
    case Disposition::OpenExisting:
        break;
    case Disposition::CreateNew:
        createFlags = O_CREAT | O_EXCL;
        break;
    case Disposition::CreateAlways:
    case Disposition::OpenAlways:
        createFlags = O_CREAT;
        break;
    }
    const int fd = OpenForAccess(native, access, createFlags);
    if (fd < 0) {
        SetLastErrorFromErrno(native.c_str());
        return FALSE;
    }
    struct stat info;
    const DWORD type = fstat(fd, &info) != 0 ? ErrorFromErrno(errno) : CheckFileType(info);
    if (type != ERROR_SUCCESS || fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0) {
        const DWORD error = type != ERROR_SUCCESS ? type : ErrorFromErrno(errno);
        close(fd);
        return Fail(error, nullptr);
    }
    // An open without read or write access takes part in sharing neither way, as on Win32.
    if (access & (ACCESS_READ | ACCESS_WRITE)) {
        const bool writable = (fcntl(fd, F_GETFL) & O_ACCMODE) != O_RDONLY;
        const bool gated = writable && TakeGate(fd);
        const DWORD sharing = TakeSharing(fd, access, share);
        if (gated)
            SetLock(fd, F_UNLCK, kSentinelBase + kGate, 1);
        if (sharing != ERROR_SUCCESS) {
            close(fd);
            return Fail(sharing, nullptr);
        }
    }
    // Truncation waits until sharing allowed the open, so a refused open changes nothing.
    if (disposition == Disposition::CreateAlways && ftruncate(fd, 0) != 0) {
        SetLastErrorFromErrno();
        close(fd);
        return FALSE;
    }
    m_fd = fd;
    m_access = access;
    m_share = share;
    m_position = 0;
    m_nativePath = native;
    m_locks.clear();
    m_checkedAhead = {0, 0};
    return TRUE;
}

BOOL CFileHandle::Close()
{
    if (m_fd < 0)
        return TRUE;
    // Closing the descriptor drops its sharing records and its locks with it.
    const int rc = close(m_fd);
    m_fd = -1;
    m_access = 0;
    m_share = 0;
    m_position = 0;
    m_nativePath.clear();
    m_locks.clear();
    m_checkedAhead = {0, 0};
    if (rc != 0 && errno != EINTR) {
        SetLastErrorFromErrno();
        return FALSE;
    }
    return TRUE;
}

BOOL CFileHandle::ReadAt(uint64_t offset, void* buffer, DWORD count, DWORD* done, DWORD ahead)
{
    if (done)
        *done = 0;
    const CLockedRange checked = std::exchange(m_checkedAhead, CLockedRange{0, 0});
    if (m_fd < 0)
        return Fail(ERROR_INVALID_HANDLE, done);
    if ((m_access & ACCESS_READ) == 0)
        return Fail(ERROR_ACCESS_DENIED, done);
    if (!done || (!buffer && count > 0) || !RangeIsValid(offset, count))
        return Fail(ERROR_INVALID_PARAMETER, done);
    if (count == 0)
        return TRUE;
    // Locks are mandatory: a range another handle holds cannot be read. The look after the
    // transfer catches a lock taken while the read ran, so that no half-changed bytes are
    // handed out; the one before it a lock let go while it ran. The look before is the last
    // read's look after, when that one covered these bytes and nothing came between.
    const bool own = HoldsRange(offset, count);
    const bool lookedAt = offset >= checked.offset && offset + count <= checked.offset + checked.length;
    if (!own && !lookedAt && OthersLockRead(offset, count))
        return Fail(ERROR_LOCK_VIOLATION, done);
    auto* bytes = static_cast<char*>(buffer);
    DWORD total = 0;
    while (total < count) {
        const ssize_t got = pread(m_fd, bytes + total, count - total, static_cast<off_t>(offset + total));
        if (got < 0) {
            if (errno == EINTR)
                continue;
            return Fail(TransferError(errno), done);
        }
        if (got == 0)
            break;
        total += static_cast<DWORD>(got);
    }
    TellReadHook(m_nativePath, ReadStage::Transferred, offset, total);
    if (!own && !CheckAfterRead(offset, count, ahead))
        return Fail(ERROR_LOCK_VIOLATION, done);
    *done = total;
    return TRUE;
}

BOOL CFileHandle::CheckAfterRead(uint64_t offset, DWORD count, DWORD ahead)
{
    // Asked together, the look after this read and the look before the next one are one
    // request: on a share, one round trip where they were two.
    if (ahead == 0 || !RangeIsValid(offset, uint64_t(count) + ahead))
        return !OthersLockRead(offset, count);
    if (!OthersLockRead(offset, uint64_t(count) + ahead)) {
        m_checkedAhead = {offset + count, ahead};
        return TRUE;
    }
    return !OthersLockRead(offset, count);
}

BOOL CFileHandle::WriteAt(uint64_t offset, const void* buffer, DWORD count, DWORD* done)
{
    if (done)
        *done = 0;
    m_checkedAhead = {0, 0};
    if (m_fd < 0)
        return Fail(ERROR_INVALID_HANDLE, done);
    if ((m_access & ACCESS_WRITE) == 0)
        return Fail(ERROR_ACCESS_DENIED, done);
    if (!done || (!buffer && count > 0) || !RangeIsValid(offset, count))
        return Fail(ERROR_INVALID_PARAMETER, done);
    if (count == 0)
        return TRUE;
    if (!HoldsRange(offset, count) && OthersLock(offset, count))
        return Fail(ERROR_LOCK_VIOLATION, done);
    if (const DWORD fault = AskWriteFaultHook(m_nativePath, offset, count))
        return Fail(fault, done);
    const auto* bytes = static_cast<const char*>(buffer);
    DWORD total = 0;
    while (total < count) {
        const ssize_t put = pwrite(m_fd, bytes + total, count - total, static_cast<off_t>(offset + total));
        if (put < 0) {
            if (errno == EINTR)
                continue;
            return Fail(TransferError(errno), done);
        }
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
    if (offset > kSentinelBase)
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
    if (size > kSentinelBase)
        return Fail(ERROR_INVALID_PARAMETER, nullptr);
    if (const DWORD fault = AskWriteFaultHook(m_nativePath, size, 0))
        return Fail(fault, nullptr);
    int rc;
    do
        rc = ftruncate(m_fd, static_cast<off_t>(size));
    while (rc != 0 && errno == EINTR);
    if (rc != 0) {
        SetLastErrorFromErrno();
        return FALSE;
    }
    return TRUE;
}

BOOL CFileHandle::Flush()
{
    if (m_fd < 0)
        return Fail(ERROR_INVALID_HANDLE, nullptr);
    if (fdatasync(m_fd) != 0) {
        SetLastErrorFromErrno();
        return FALSE;
    }
    return TRUE;
}

BOOL CFileHandle::RestrictToOwner()
{
    if (m_fd < 0)
        return Fail(ERROR_INVALID_HANDLE, nullptr);
    if (fchmod(m_fd, S_IRUSR | S_IWUSR) != 0)
        return Fail(ErrorFromErrno(errno), nullptr);
    return TRUE;
}

BOOL CFileHandle::GetSize(uint64_t* size) const
{
    if (m_fd < 0)
        return Fail(ERROR_INVALID_HANDLE, nullptr);
    if (!size)
        return Fail(ERROR_INVALID_PARAMETER, nullptr);
    struct stat info;
    if (fstat(m_fd, &info) != 0) {
        SetLastErrorFromErrno();
        return FALSE;
    }
    *size = static_cast<uint64_t>(info.st_size);
    return TRUE;
}

BOOL CFileHandle::Lock(uint64_t offset, uint64_t length)
{
    m_checkedAhead = {0, 0};
    if (m_fd < 0)
        return Fail(ERROR_INVALID_HANDLE, nullptr);
    if (length == 0 || !RangeIsValid(offset, length))
        return Fail(ERROR_INVALID_PARAMETER, nullptr);
    // Locks of one descriptor merge and split, so a range of our own is never locked again.
    for (const CLockedRange& range : m_locks) {
        if (offset < range.offset + range.length && range.offset < offset + length)
            return Fail(ERROR_LOCK_VIOLATION, nullptr);
    }
    if (SetLock(m_fd, F_WRLCK, offset, length) != 0) {
        if (errno == EAGAIN || errno == EACCES)
            return Fail(ERROR_LOCK_VIOLATION, nullptr);
        // A descriptor opened for reading only cannot hold write locks.
        return Fail(errno == EBADF ? ERROR_ACCESS_DENIED : ErrorFromErrno(errno), nullptr);
    }
    m_locks.push_back({offset, length});
    return TRUE;
}

BOOL CFileHandle::Unlock(uint64_t offset, uint64_t length)
{
    m_checkedAhead = {0, 0};
    if (m_fd < 0)
        return Fail(ERROR_INVALID_HANDLE, nullptr);
    for (auto range = m_locks.begin(); range != m_locks.end(); ++range) {
        if (range->offset == offset && range->length == length) {
            if (SetLock(m_fd, F_UNLCK, offset, length) != 0) {
                SetLastErrorFromErrno();
                return FALSE;
            }
            m_locks.erase(range);
            return TRUE;
        }
    }
    return Fail(ERROR_NOT_LOCKED, nullptr);
}

BOOL CFileHandle::HoldsRange(uint64_t offset, uint64_t length) const
{
    // Our ranges never overlap, but neighbours together may cover the transfer.
    uint64_t covered = offset;
    const uint64_t end = offset + length;
    bool advanced = true;
    while (covered < end && advanced) {
        advanced = false;
        for (const CLockedRange& range : m_locks) {
            if (range.offset <= covered && covered < range.offset + range.length) {
                covered = range.offset + range.length;
                advanced = true;
            }
        }
    }
    return covered >= end;
}

BOOL CFileHandle::OthersLock(uint64_t offset, uint64_t length) const
{
    return OtherHolds(m_fd, F_RDLCK, offset, length);
}

BOOL CFileHandle::OthersLockRead(uint64_t offset, uint64_t length) const
{
    TellReadHook(m_nativePath, ReadStage::LockCheck, offset, length);
    return OthersLock(offset, length);
}

}  // namespace Platform
