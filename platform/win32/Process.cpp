#include "platform/Process.h"

#include <fcntl.h>
#include <io.h>

#include <cstdio>

#include "platform/win32/Win32Api.h"

namespace Platform {

DWORD GetCurrentProcessId()
{
    return static_cast<DWORD>(::GetCurrentProcessId());
}

void UseBinaryStandardOutput()
{
    fflush(stdout);
    _setmode(_fileno(stdout), _O_BINARY);
}

}  // namespace Platform
