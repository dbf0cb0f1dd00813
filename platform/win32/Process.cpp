#include "platform/Process.h"

#include "platform/win32/Win32Api.h"

namespace Platform {

DWORD GetCurrentProcessId()
{
    return static_cast<DWORD>(::GetCurrentProcessId());
}

}  // namespace Platform
