// File-system operations with Win32 results. Every path may be a Windows path; it is translated
// by NativePath first. Move and delete respect sharing: while another handle has the file open
// without SHARE_DELETE they fail with ERROR_SHARING_VIOLATION.
#pragma once

#include <string>

#include "platform/Types.h"

namespace Platform {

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

// Deletion at the next start: Linux has none, so the path joins the pending-deletions list of
// the settings file (section "PendingDeletions"); DeletePendingFiles works the list off and
// keeps the entries that still fail.
BOOL ScheduleDeleteAtNextStart(const char* path);
void DeletePendingFiles();

}  // namespace Platform
