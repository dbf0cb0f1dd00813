// An open file with Win32 sharing, byte-range locks and mandatory-lock behaviour among every
// process that uses this layer.
//
// Sharing: each open records its access and its denials as shared OFD locks on sentinel bytes far
// beyond any data; an open that conflicts with another handle's access or denials fails with
// ERROR_SHARING_VIOLATION. Locks are OFD write locks owned by the handle, as Win32 locks are: two
// handles of one process conflict, and closing one handle leaves the other's locks alone. A
// positioned read or write over a range that another handle has locked fails with
// ERROR_LOCK_VIOLATION. Paths may be Windows paths (drive letters, UNC names, backslashes); they
// are translated by NativePath. Only regular files are opened: a directory gives
// ERROR_ACCESS_DENIED, a FIFO, device or socket ERROR_BAD_FILE_TYPE (looked at without waiting
// on it), a symbolic-link loop ERROR_CANT_RESOLVE_FILENAME. A handle that only reads opens a
// file it may not write for reading alone. Its descriptor is never 0, 1 or 2.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/Types.h"

namespace Platform {

// Desired access (GENERIC_READ, GENERIC_WRITE).
constexpr DWORD ACCESS_READ = 0x80000000u;
constexpr DWORD ACCESS_WRITE = 0x40000000u;

// Share mode (FILE_SHARE_READ, FILE_SHARE_WRITE, FILE_SHARE_DELETE).
constexpr DWORD SHARE_READ = 0x1u;
constexpr DWORD SHARE_WRITE = 0x2u;
constexpr DWORD SHARE_DELETE = 0x4u;
// The sharing of every queue table and query file: others may read and write beside us.
constexpr DWORD SHARE_READ_WRITE = SHARE_READ | SHARE_WRITE;

// Creation disposition.
enum class Disposition {
    OpenExisting,  // fails with ERROR_FILE_NOT_FOUND when the file is missing
    CreateNew,     // exclusive create; fails with ERROR_FILE_EXISTS when it exists
    CreateAlways,  // creates or truncates
    OpenAlways,    // opens, creating when missing
};

class CFileHandle {
public:
    CFileHandle() = default;
    ~CFileHandle();
    CFileHandle(const CFileHandle&) = delete;
    CFileHandle& operator=(const CFileHandle&) = delete;
    CFileHandle(CFileHandle&& other) noexcept;
    CFileHandle& operator=(CFileHandle&& other) noexcept;

    // Opens or creates the file; closes a file this handle had open first.
    BOOL Open(const char* path, DWORD access, DWORD share, Disposition disposition);
    BOOL IsOpen() const { return m_fd >= 0; }
    // Whether the handle is open for writing (a file the user may only read is opened without).
    BOOL CanWrite() const { return IsOpen() && (m_access & ACCESS_WRITE) != 0; }
    // Closes the handle, releasing its sharing records and locks. TRUE when nothing was open.
    BOOL Close();

    // Positioned transfers. *done receives the bytes moved (0 on failure). A read at or past the
    // end gives TRUE with *done 0, as Win32 does; callers decide what a short transfer means.
    // ahead: the bytes right after this read's that a scan reads next on this handle. Where
    // locks are emulated (below), a read looks for another handle's lock over its range before
    // its transfer and again after it; with ahead, the look after it covers those next bytes
    // too, in the same request, and stands for the next read's look before its transfer when
    // that read comes next and asks for those bytes. A lock found there is looked for again over
    // this read's range alone, so a lock on the next bytes never fails this read.
    BOOL ReadAt(uint64_t offset, void* buffer, DWORD count, DWORD* done, DWORD ahead = 0);
    BOOL WriteAt(uint64_t offset, const void* buffer, DWORD count, DWORD* done);

    // Transfers at the file pointer, which they advance.
    BOOL Read(void* buffer, DWORD count, DWORD* done);
    BOOL Write(const void* buffer, DWORD count, DWORD* done);
    BOOL Seek(uint64_t offset);
    uint64_t GetPosition() const { return m_position; }

    // Sets the file's length to size (cuts or extends with zeros).
    BOOL SetEndOfFile(uint64_t size);
    BOOL Flush();
    BOOL GetSize(uint64_t* size) const;
    // Lets only the file's owner read and write it (temporary files holding others' data).
    BOOL RestrictToOwner();

    // Byte-range lock of this handle; fails at once with ERROR_LOCK_VIOLATION when another
    // handle holds any part of the range. Unlock must name a range exactly as locked
    // (ERROR_NOT_LOCKED otherwise).
    BOOL Lock(uint64_t offset, uint64_t length);
    BOOL Unlock(uint64_t offset, uint64_t length);

    const std::string& GetNativePath() const { return m_nativePath; }
    int GetDescriptor() const { return m_fd; }

private:
    struct CLockedRange {
        uint64_t offset;
        uint64_t length;
    };

    BOOL HoldsRange(uint64_t offset, uint64_t length) const;
    BOOL OthersLock(uint64_t offset, uint64_t length) const;
    // OthersLock for a read, told to the read hook.
    BOOL OthersLockRead(uint64_t offset, uint64_t length) const;
    // The look for locks after a read's transfer (with the next bytes when there are).
    BOOL CheckAfterRead(uint64_t offset, DWORD count, DWORD ahead);

    int m_fd = -1;
    DWORD m_access = 0;
    DWORD m_share = 0;
    uint64_t m_position = 0;
    std::string m_nativePath;
    std::vector<CLockedRange> m_locks;
    // The bytes that the last read found free of other handles' locks after its transfer, for
    // the read that comes next; empty (length 0) once anything else happened on the handle.
    CLockedRange m_checkedAhead = {0, 0};
};

// Whether another handle has the file at nativePath open without SHARE_DELETE, which forbids
// moving or deleting it: ERROR_SHARING_VIOLATION then, ERROR_SUCCESS otherwise (also when the
// file cannot be opened to look).
DWORD CheckDeleteSharing(const std::string& nativePath);

// Test-only view of the emulated lock checks of reads: while a hook is set, every look for
// another handle's lock that a ReadAt makes tells it (LockCheck, with the range looked at), and
// so does every transfer once its bytes are read (Transferred, with the range read), before the
// look after it. A test takes or lets go of locks there, at the moments a read meets them. Set
// it before the threads that read start.
enum class ReadStage { LockCheck, Transferred };
using ReadHook = void (*)(const std::string& nativePath, ReadStage stage, uint64_t offset, uint64_t length);
void SetReadHook(ReadHook hook);

// Test-only fault injection: while a hook is set, every WriteAt, Write and SetEndOfFile asks it
// first (count 0 for SetEndOfFile, offset then the new size); a non-zero answer fails the call
// with that error (ERROR_DISK_FULL, ERROR_IO_DEVICE, ...) and leaves the file untouched. Null
// removes the hook. Set it before the threads that write start.
using WriteFaultHook = DWORD (*)(const std::string& nativePath, uint64_t offset, DWORD count);
void SetWriteFaultHook(WriteFaultHook hook);

}  // namespace Platform
