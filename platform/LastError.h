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

}  // namespace Platform
