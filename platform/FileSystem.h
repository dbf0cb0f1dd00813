// File-system operations with Win32 results. Every path may be a Windows path; it is translated
// by NativePath first. Move and delete respect sharing: while another handle has the file open
// without SHARE_DELETE they fail with ERROR_SHARING_VIOLATION.
#pragma once

#include <cstdint>
#include <string>

#include "platform/Types.h"

namespace Platform {

class CFileHandle;

// File attributes as Win32 reports them.
constexpr DWORD FILE_ATTRIBUTE_READONLY = 0x01;
constexpr DWORD FILE_ATTRIBUTE_HIDDEN = 0x02;
constexpr DWORD FILE_ATTRIBUTE_DIRECTORY = 0x10;
constexpr DWORD FILE_ATTRIBUTE_NORMAL = 0x80;
constexpr DWORD INVALID_FILE_ATTRIBUTES = 0xFFFFFFFFu;

BOOL DeleteFile(const char* path);
// Moves or renames a file or directory; fails with ERROR_ALREADY_EXISTS when the target exists.
BOOL MoveFile(const char* from, const char* to);
// Copies a regular file; with failIfExists an existing target gives ERROR_FILE_EXISTS,
// otherwise it is overwritten.
BOOL CopyFile(const char* from, const char* to, BOOL failIfExists);
BOOL CreateDirectory(const char* path);
BOOL RemoveDirectory(const char* path);
// INVALID_FILE_ATTRIBUTES with the last error set when the path does not exist. A symbolic
// link reports the attributes of the link itself, never of its target, so that recursive
// removal never follows one out of its tree.
DWORD GetFileAttributes(const char* path);
// The attributes that a file of the given st_mode reports (no write permission: READONLY).
DWORD AttributesFromMode(unsigned int mode);
// TRUE for a regular file; a symbolic link is not one, whatever it points to.
BOOL IsRegularFile(const char* path);
// TRUE for a symbolic link (which GetFileAttributes reports as a file).
BOOL IsSymbolicLink(const char* path);

// TRUE for a regular file (not a link, not what one points to) that the process's user owns,
// with the time of its last write in written (100 ns since 1601, UTC); FALSE with
// ERROR_ACCESS_DENIED for another's file or anything else, the system's error when the path
// cannot be looked at. For the removal of files that an earlier run of the program left.
BOOL GetOwnFileWriteTime(const char* path, uint64_t& written);

// The backend of CWholeFileWriter (platform/WholeFileWriter.h), on native paths.
//
// Whether a whole new file may take the place of what is at the path, looked at without opening
// or following it: a missing entry, a regular file or a symbolic link may be replaced; a
// directory (ERROR_ACCESS_DENIED), a FIFO, device or socket (ERROR_BAD_FILE_TYPE) and a
// read-only file (ERROR_ACCESS_DENIED, as Win32 refuses to replace one) may not. mode receives
// the permissions of a regular file there, for the new file to keep; 0 otherwise.
BOOL CheckReplaceableFile(const std::string& nativePath, unsigned int& mode);
// Gives the open file the permissions mode (from CheckReplaceableFile; 0 keeps the default of a
// new file). Windows files keep the access list of their folder: TRUE.
BOOL KeepFileMode(CFileHandle& file, unsigned int mode);
// Puts the file at from in the place of to, in one step that replaces a file or a symbolic link
// there (never what the link points to), and makes the change last: rename and a flush of the
// folder; MoveFileEx with MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH. A target that
// another handle has open without delete sharing stays (ERROR_SHARING_VIOLATION).
BOOL ReplaceFileWith(const std::string& from, const std::string& to);

// Puts the file at from at to, which must name nothing: anything there (a file, a folder, a
// link, even one that leads nowhere) stays as it is and the result is ERROR_ALREADY_EXISTS.
// Made to last as ReplaceFileWith is. rename with RENAME_NOREPLACE, where the file system
// cannot refuse on its own a hard link, and where it has none either a look just before the
// rename; MoveFileEx with MOVEFILE_WRITE_THROUGH alone.
BOOL PlaceNewFile(const std::string& from, const std::string& to);

// Deletes a file that this process made for itself alone and has closed, without looking at
// sharing: a file system that lets go of a closed handle only later (FUSE) would still report
// the process's own handle.
BOOL DeleteOwnClosedFile(const std::string& nativePath);

// Deletion at the next start: Linux has none, so the path joins the pending-deletions list of
// the settings file (section "PendingDeletions"); DeletePendingFiles works the list off and
// keeps the entries that still fail.
BOOL ScheduleDeleteAtNextStart(const char* path);
void DeletePendingFiles();

}  // namespace Platform
