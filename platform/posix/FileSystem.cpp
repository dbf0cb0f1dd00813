/*
 * Carries out Win32-style file calls with POSIX ones and reports failure as FALSE, or an invalid
 * value, plus a last-error code. Calls that take a const char* path first turn it into a native
 * path with ToNativePath; those that take a std::string use the path as it stands. Types are read
 * with lstat, so a symbolic link is judged as itself and not as its target. Moves try a rename
 * that refuses an existing target and fall back by stages where the file system or a volume
 * boundary rules that out.
 */
#include "platform/FileSystem.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <vector>

#include "platform/posix/Descriptor.h"
#include "platform/FileHandle.h"
#include "platform/LastError.h"
#include "platform/NativePath.h"
#include "platform/PendingDeletions.h"

namespace Platform {

namespace {

constexpr DWORD kCopyChunk = 64 * 1024;

BOOL Fail(DWORD error)
{
    SetLastError(error);
    return FALSE;
}

BOOL FailFromErrno(const std::string& path)
{
    SetLastErrorFromErrno(path.c_str());
    return FALSE;
}

// Moves a regular file that rename cannot place without replacing: a hard link refuses an
// existing target.
BOOL MoveByLink(const std::string& from, const std::string& to)
{
    // link fails with EEXIST when the target name is taken, so the test and the creation are one
    // step. Until the unlink below, both names refer to the same file.
    if (link(from.c_str(), to.c_str()) != 0) {
        if (errno == EEXIST)
            return Fail(ERROR_ALREADY_EXISTS);
        return FailFromErrno(to);
    }
    if (unlink(from.c_str()) != 0) {
        // The undoing unlink may overwrite errno, so the reason for the first failure is kept
        // across it.
        const int saved = errno;
        unlink(to.c_str());
        errno = saved;
        return FailFromErrno(from);
    }
    return TRUE;
}

// A new name lasts only once its folder is written; a folder that cannot be flushed (some file
// systems refuse) still holds the file.
void SyncFolderOf(const std::string& path)
{
    // Gives "/a" for "/a/b", "/" for "/a" and "." for a bare "a".
    const size_t slash = path.rfind('/');
    const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
    const int fd = OpenDescriptor(folder.c_str(), O_RDONLY | O_DIRECTORY);
    if (fd >= 0) {
        fsync(fd);
        close(fd);
    }
}

// Reads and writes at explicit offsets until a read returns no bytes. With full reads, 150000
// bytes go as 65536, 65536 and 18928, and a fourth read of 0 ends the loop. On failure the last
// error is left for CopyFile to pick up.
BOOL CopyContents(CFileHandle& source, CFileHandle& target)
{
    std::vector<char> chunk(kCopyChunk);
    uint64_t offset = 0;
    for (;;) {
        DWORD got = 0;
        if (!source.ReadAt(offset, chunk.data(), kCopyChunk, &got))
            return FALSE;
        if (got == 0)
            return TRUE;
        DWORD put = 0;
        if (!target.WriteAt(offset, chunk.data(), got, &put))
            return FALSE;
        offset += got;
    }
}

}  // namespace

DWORD AttributesFromMode(unsigned int mode)
{
    DWORD attributes = 0;
    if (S_ISDIR(mode))
        attributes |= FILE_ATTRIBUTE_DIRECTORY;
    // Read-only means that nobody has a write bit: 0444 counts, 0644 does not, and neither does
    // 0464, even if the caller itself may not write.
    if ((mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0)
        attributes |= FILE_ATTRIBUTE_READONLY;
    // FILE_ATTRIBUTE_NORMAL stands only alone, when neither of the other bits is set.
    return attributes ? attributes : FILE_ATTRIBUTE_NORMAL;
}

BOOL DeleteFile(const char* path)
{
    std::string native;
    if (!path)
        return Fail(ERROR_INVALID_PARAMETER);
    if (!ToNativePath(path, native))
        return FALSE;
    struct stat info;
    if (lstat(native.c_str(), &info) != 0)
        return FailFromErrno(native);
    if (S_ISDIR(info.st_mode))
        return Fail(ERROR_ACCESS_DENIED);
    // unlink removes a link itself and leaves its target alone, so sharing is checked only for
    // what is not a link.
    if (!S_ISLNK(info.st_mode)) {
        if (const DWORD sharing = CheckDeleteSharing(native))
            return Fail(sharing);
    }
    if (unlink(native.c_str()) != 0)
        return FailFromErrno(native);
    return TRUE;
}

BOOL MoveFile(const char* from, const char* to)
{
    std::string source, target;
    if (!from || !to)
        return Fail(ERROR_INVALID_PARAMETER);
    if (!ToNativePath(from, source) || !ToNativePath(to, target))
        return FALSE;
    struct stat info;
    if (lstat(source.c_str(), &info) != 0)
        return FailFromErrno(source);
    const bool regular = S_ISREG(info.st_mode);
    if (regular) {
        if (const DWORD sharing = CheckDeleteSharing(source))
            return Fail(sharing);
    }
    // RENAME_NOREPLACE makes the kernel refuse an existing target within the rename, which leaves
    // no gap between looking and moving.
    if (renameat2(AT_FDCWD, source.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) == 0)
        return TRUE;
    if (errno == EEXIST)
        return Fail(ERROR_ALREADY_EXISTS);
    // Only regular files are copied across file systems; a directory or link falls through and
    // fails with the EXDEV error.
    if (errno == EXDEV && regular) {
        // Another file system: copy, then remove the original, as Win32 moves across volumes.
        if (!CopyFile(source.c_str(), target.c_str(), TRUE))
            return FALSE;
        if (!DeleteFile(source.c_str())) {
            // Saved before the copy is removed, so the caller learns why the original could not be
            // deleted. Removing the copy leaves the file only at its old place.
            const DWORD error = GetLastError();
            unlink(target.c_str());
            return Fail(error);
        }
        return TRUE;
    }
    // The source was found by lstat above, so ENOENT here most likely concerns the target's
    // folder.
    if (errno != EINVAL && errno != ENOSYS)
        return FailFromErrno(errno == ENOENT ? target : source);
    // The file system cannot refuse to replace on its own.
    if (regular)
        return MoveByLink(source, target);
    struct stat existing;
    if (lstat(target.c_str(), &existing) == 0)
        return Fail(ERROR_ALREADY_EXISTS);
    if (rename(source.c_str(), target.c_str()) != 0)
        return FailFromErrno(target);
    return TRUE;
}

// The source is opened first, so a missing source fails before the target is created or emptied.
// Permission bits are copied too, through the open descriptor.
BOOL CopyFile(const char* from, const char* to, BOOL failIfExists)
{
    if (!from || !to)
        return Fail(ERROR_INVALID_PARAMETER);
    CFileHandle source;
    if (!source.Open(from, ACCESS_READ, SHARE_READ | SHARE_WRITE | SHARE_DELETE, Disposition::OpenExisting))
        return FALSE;
    struct stat info;
    if (fstat(source.GetDescriptor(), &info) != 0) {
        SetLastErrorFromErrno();
        return FALSE;
    }
    CFileHandle target;
    if (!target.Open(to, ACCESS_WRITE, 0, failIfExists ? Disposition::CreateNew : Disposition::CreateAlways))
        return FALSE;
    // Holds the first failure, since closing and unlinking below may set other errors.
    DWORD error = ERROR_SUCCESS;
    if (!CopyContents(source, target))
        error = GetLastError();
    else if (fchmod(target.GetDescriptor(), info.st_mode & 07777) != 0)
        error = ErrorFromErrno(errno);
    if (error != ERROR_SUCCESS) {
        // A half-copied file is worth nothing; do not leave it looking like a copy.
        const std::string partial = target.GetNativePath();
        target.Close();
        unlink(partial.c_str());
        return Fail(error);
    }
    // Closing can still report a write failure, so its result is the result of the copy.
    return target.Close();
}

BOOL CreateDirectory(const char* path)
{
    std::string native;
    if (!path)
        return Fail(ERROR_INVALID_PARAMETER);
    if (!ToNativePath(path, native))
        return FALSE;
    // The umask narrows 0777, and missing parent folders are not created.
    if (mkdir(native.c_str(), 0777) != 0) {
        if (errno == EEXIST)
            return Fail(ERROR_ALREADY_EXISTS);
        return FailFromErrno(native);
    }
    return TRUE;
}

BOOL RemoveDirectory(const char* path)
{
    std::string native;
    if (!path)
        return Fail(ERROR_INVALID_PARAMETER);
    if (!ToNativePath(path, native))
        return FALSE;
    if (rmdir(native.c_str()) != 0) {
        // POSIX lets rmdir report a folder with entries by either of these codes.
        if (errno == ENOTEMPTY || errno == EEXIST)
            return Fail(ERROR_DIR_NOT_EMPTY);
        // ENOTDIR can mean that the path names a file or that a parent of it is one. lstat
        // succeeds only in the first case, which gets ERROR_DIRECTORY.
        if (errno == ENOTDIR) {
            struct stat info;
            if (lstat(native.c_str(), &info) == 0)
                return Fail(ERROR_DIRECTORY);
        }
        return FailFromErrno(native);
    }
    return TRUE;
}

DWORD GetFileAttributes(const char* path)
{
    std::string native;
    if (!path) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return INVALID_FILE_ATTRIBUTES;
    }
    if (!ToNativePath(path, native))
        return INVALID_FILE_ATTRIBUTES;
    struct stat info;
    if (lstat(native.c_str(), &info) != 0) {
        SetLastErrorFromErrno(native.c_str());
        return INVALID_FILE_ATTRIBUTES;
    }
    return AttributesFromMode(info.st_mode);
}

BOOL IsRegularFile(const char* path)
{
    std::string native;
    if (!path || !ToNativePath(path, native))
        return FALSE;
    struct stat info;
    return lstat(native.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

BOOL IsSymbolicLink(const char* path)
{
    std::string native;
    if (!path || !ToNativePath(path, native))
        return FALSE;
    struct stat info;
    return lstat(native.c_str(), &info) == 0 && S_ISLNK(info.st_mode);
}

BOOL GetOwnFileWriteTime(const char* path, uint64_t& written)
{
    std::string native;
    if (!path)
        return Fail(ERROR_INVALID_PARAMETER);
    if (!ToNativePath(path, native))
        return FALSE;
    struct stat info;
    if (lstat(native.c_str(), &info) != 0)
        return FailFromErrno(native);
    if (!S_ISREG(info.st_mode) || info.st_uid != geteuid())
        return Fail(ERROR_ACCESS_DENIED);
    // File times count 100 ns from 1601, 11644473600 seconds before 1970.
    constexpr uint64_t kSecondsFrom1601 = 11644473600ULL;
    // Modification second 0 with 500 ns gives 116444736000000005. A time before 1970 wraps in the
    // cast, and the addition wraps it back, so second -1 becomes 11644473599 before scaling.
    written = (static_cast<uint64_t>(info.st_mtim.tv_sec) + kSecondsFrom1601) * 10000000ULL +
              static_cast<uint64_t>(info.st_mtim.tv_nsec) / 100;
    return TRUE;
}

// Success with mode 0 means there are no permissions to carry over: the name is free or is a link,
// which a rename replaces itself. A regular file that passes has at least one write bit, so its
// mode is never 0, and KeepFileMode can treat 0 as nothing to do.
BOOL CheckReplaceableFile(const std::string& nativePath, unsigned int& mode)
{
    mode = 0;
    struct stat info;
    if (lstat(nativePath.c_str(), &info) != 0)
        return errno == ENOENT ? TRUE : FailFromErrno(nativePath);
    if (S_ISLNK(info.st_mode))
        return TRUE;
    if (S_ISDIR(info.st_mode))
        return Fail(ERROR_ACCESS_DENIED);
    if (!S_ISREG(info.st_mode))
        return Fail(ERROR_BAD_FILE_TYPE);
    if (AttributesFromMode(info.st_mode) & FILE_ATTRIBUTE_READONLY)
        return Fail(ERROR_ACCESS_DENIED);
    mode = info.st_mode & 07777;
    return TRUE;
}

BOOL KeepFileMode(CFileHandle& file, unsigned int mode)
{
    if (mode != 0 && fchmod(file.GetDescriptor(), static_cast<mode_t>(mode)) != 0)
        return FailFromErrno(file.GetNativePath());
    return TRUE;
}

// Replaces the target in one rename, so other processes see either the old file or the new one.
// Both paths must lie on one file system, as there is no copying fallback.
BOOL ReplaceFileWith(const std::string& from, const std::string& to)
{
    struct stat info;
    if (lstat(to.c_str(), &info) == 0 && S_ISREG(info.st_mode)) {
        if (const DWORD sharing = CheckDeleteSharing(to))
            return Fail(sharing);
    }
    if (rename(from.c_str(), to.c_str()) != 0)
        return FailFromErrno(errno == ENOENT ? from : to);
    SyncFolderOf(to);
    return TRUE;
}

BOOL PlaceNewFile(const std::string& from, const std::string& to)
{
    // Tries the refusing rename, then a hard link, then a look followed by a plain rename, moving
    // on only when the error says that the step is unsupported. An existing target ends it with
    // ERROR_ALREADY_EXISTS.
    if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) != 0) {
        if (errno == EEXIST)
            return Fail(ERROR_ALREADY_EXISTS);
        if (errno != EINVAL && errno != ENOSYS)
            return FailFromErrno(errno == ENOENT ? from : to);
        // The file system cannot refuse to replace on its own (FUSE without it).
        if (!MoveByLink(from, to)) {
            if (errno != EPERM && errno != ENOSYS && errno != EOPNOTSUPP)
                return FALSE;
            // Nor make a hard link: the name is looked at just before the rename.
            struct stat existing;
            if (lstat(to.c_str(), &existing) == 0)
                return Fail(ERROR_ALREADY_EXISTS);
            if (rename(from.c_str(), to.c_str()) != 0)
                return FailFromErrno(errno == ENOENT ? from : to);
        }
    }
    SyncFolderOf(to);
    return TRUE;
}

// Unlinks without the sharing check that DeleteFile makes.
BOOL DeleteOwnClosedFile(const std::string& nativePath)
{
    return unlink(nativePath.c_str()) == 0 ? TRUE : FailFromErrno(nativePath);
}

BOOL ScheduleDeleteAtNextStart(const char* path)
{
    std::string native;
    if (!path)
        return Fail(ERROR_INVALID_PARAMETER);
    if (!ToNativePath(path, native))
        return FALSE;
    return AddPendingDeletion(native);
}

}  // namespace Platform
