// The Windows headers for the Win32 backend, made to live beside the platform's own types.
//
// The platform headers define DWORD as a 32-bit unsigned int, SYSTEMTIME as our own date record
// and the error codes, attributes and message-box values as constants of the same values as
// Win32's. <windows.h> declares DWORD as unsigned long and defines those names as macros, and
// maps names such as DeleteFile or MessageBox onto their A and W forms. Included after the
// platform headers (it includes the ones that define such constants first), this header gives
// <windows.h> its own names for the two types (WIN32_DWORD, WIN32_SYSTEMTIME) and removes the
// macros that would rename the platform's functions, so the backend calls the A functions by
// their full names.
#pragma once

#include <string>
#include <vector>

#include "platform/FileSystem.h"
#include "platform/Types.h"
#include "platform/UserInterface.h"

#define DWORD WIN32_DWORD
#define SYSTEMTIME WIN32_SYSTEMTIME
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#include <shellapi.h>
#include <winnetwk.h>
#include <winver.h>
#include <aclapi.h>
#undef DWORD
#undef SYSTEMTIME

#undef CopyFile
#undef CreateDirectory
#undef DeleteFile
#undef GetFileAttributes
#undef GetModuleFileName
#undef GetProfileInt
#undef GetProfileString
#undef GetUserName
#undef MessageBox
#undef MoveFile
#undef RemoveDirectory
#undef WriteProfileString

namespace Platform {

// A HANDLE kept in the int of a file handle: kernel handles carry 32 significant bits, on 64-bit
// Windows too, so that they survive a round trip through a 32-bit value (HandleToLong).
inline int HandleToInt(HANDLE handle)
{
    return static_cast<int>(HandleToLong(handle));
}

inline HANDLE IntToHandle(int value)
{
    return LongToHandle(value);
}

// Symbolic links and junctions are the reparse points of these two tags (a search reports the
// tag of an entry in dwReserved0).
inline bool IsLinkReparsePoint(const WIN32_FIND_DATAA& data)
{
    return (data.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) &&
           (data.dwReserved0 == IO_REPARSE_TAG_SYMLINK || data.dwReserved0 == IO_REPARSE_TAG_MOUNT_POINT);
}

// The attributes of a found entry as the platform reports them: a link as a file, so that a
// recursive removal never follows one out of its tree.
inline DWORD AttributesOfEntry(const WIN32_FIND_DATAA& data)
{
    DWORD attributes = static_cast<DWORD>(data.dwFileAttributes);
    if (IsLinkReparsePoint(data))
        attributes &= ~static_cast<DWORD>(FILE_ATTRIBUTE_DIRECTORY);
    return attributes ? attributes : static_cast<DWORD>(FILE_ATTRIBUTE_NORMAL);
}

// TRUE when the system would open a device, not a file, for the native path (CON, NUL, COM1,
// \\.\NAME).
bool IsDeviceName(const std::string& path);

// The process's user (a TOKEN_USER record) in user; false with the system's last error.
bool GetProcessUser(std::vector<unsigned char>& user);

// The last Win32 error as the platform's last-error value, returned for convenience.
DWORD SetLastErrorFromSystem();

}  // namespace Platform
