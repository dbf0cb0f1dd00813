/*
 * Answers questions about the process and its user from system calls, with a fallback where the
 * affinity mask or user name is unavailable.
 */
#include "platform/Process.h"

#include <fcntl.h>
#include <io.h>

#include <cstdio>
#include <string>

#include "platform/win32/Win32Api.h"

namespace Platform {

DWORD GetCurrentProcessId()
{
    return static_cast<DWORD>(::GetCurrentProcessId());
}

DWORD GetUsableProcessorCount()
{
    DWORD_PTR process = 0;
    DWORD_PTR system = 0;
    if (!GetProcessAffinityMask(::GetCurrentProcess(), &process, &system) || process == 0)
        return 1;
    // One bit per usable processor: mask 0x0B gives 3.
    return static_cast<DWORD>(__builtin_popcountll(static_cast<unsigned long long>(process)));
}

void UseBinaryStandardOutput()
{
    // Flushed first, so text already buffered still gets its newline translation.
    fflush(stdout);
    _setmode(_fileno(stdout), _O_BINARY);
}

std::string GetUserName()
{
    // UNLEN is 256. The ANSI form, as every other name the backend hands out.
    char name[257];
    WIN32_DWORD length = sizeof name;
    if (!GetUserNameA(name, &length) || name[0] == 0)
        return "?";
    return name;
}

}  // namespace Platform
