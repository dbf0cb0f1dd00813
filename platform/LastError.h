// The calling thread's last-error value, with the Win32 numbering.
#pragma once

#include "platform/Types.h"

namespace Platform {

DWORD GetLastError();
void SetLastError(DWORD error);

// The one place where errno values become Win32 codes.
DWORD ErrorFromErrno(int errnoValue);

// Sets the last-error value from errno and returns it.
DWORD SetLastErrorFromErrno();
// The same for a failed operation on nativePath: ENOENT becomes ERROR_PATH_NOT_FOUND when the
// directory that should hold the file is missing, as Win32 tells the two apart.
DWORD SetLastErrorFromErrno(const char* nativePath);

}  // namespace Platform
