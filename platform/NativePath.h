// Translation between the Windows paths that stored files carry and native paths.
//   \\server\share\rest  -> the mount point of the CIFS/SMB mount of //server/share (server and
//                           share compared without regard to case) + rest; none: ERROR_BAD_NETPATH
//   X:\rest              -> the directory that the settings file maps drive X to (section
//                           "Drives", key the letter) + rest; none: ERROR_PATH_NOT_FOUND
//   anything else        -> "\" becomes "/"
// Windows peers name files in any case: below the share or the drive's directory, a drive or
// UNC path that does not exist as written is looked up a component at a time without regard to
// (ASCII) case. One entry that matches is used, for files that are opened and for files and
// folders that are created alike (an existing "attach" serves for "ATTACH"); two that match
// make the name ambiguous: ERROR_CANT_RESOLVE_FILENAME. From the first component that matches
// nothing on, the path stays as written. Native paths keep their case.
#pragma once

#include <string>

#include "platform/Types.h"

namespace Platform {

BOOL ToNativePath(const char* path, std::string& native);

// The network name of a path: a native path below a CIFS/SMB mount, or a drive path mapped
// onto one, becomes \\server\share\rest with backslashes. Anything else fails
// (ERROR_BAD_NETPATH) and leaves unc empty. A path already in UNC form is returned unchanged.
BOOL GetNetworkName(const char* path, std::string& unc);

// The absolute native path with every symbolic link and "." / ".." resolved; the path must
// exist (the system's error otherwise).
BOOL GetResolvedPath(const char* path, std::string& resolved);

// The mount table to read (default /proc/self/mountinfo); tests give their own.
void SetMountTableFile(const char* path);

// The settings file that maps drive letters and keeps pending deletions (default: the program
// file with its extension replaced by ".ini").
void SetSettingsFilePath(const char* path);
std::string GetSettingsFilePath();

// The program's own file (/proc/self/exe) and the directory that holds it.
std::string GetProgramPath();
std::string GetProgramDirectory();

// The user's directory for temporary files (TMPDIR or /tmp), without a trailing separator.
std::string GetTempDirectory();

}  // namespace Platform
