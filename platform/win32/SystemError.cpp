/*
 * Copies the system's last error into the platform's own and returns it.
 */
#include "platform/LastError.h"
#include "platform/win32/Win32Api.h"

namespace Platform {

DWORD SetLastErrorFromSystem()
{
    const DWORD error = static_cast<DWORD>(::GetLastError());
    SetLastError(error);
    return error;
}

}  // namespace Platform
