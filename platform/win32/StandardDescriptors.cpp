#include "platform/StandardDescriptors.h"

#include <fcntl.h>
#include <io.h>

#include <cstdint>

#include "platform/win32/Win32Api.h"

namespace Platform {

namespace {

// A handle of the C runtime's number fd or of the process's standard handle that is missing:
// a program started without a console or with a handle closed has none there.
bool IsMissing(intptr_t handle)
{
    return handle == -1 || handle == -2 || handle == 0;
}

}  // namespace

void ProtectStandardDescriptors()
{
    static const WIN32_DWORD kStandardHandles[] = {STD_INPUT_HANDLE, STD_OUTPUT_HANDLE, STD_ERROR_HANDLE};
    for (int fd = 0; fd <= 2; ++fd) {
        // The C runtime's number first: taking it over sets the process's standard handle too.
        if (IsMissing(_get_osfhandle(fd))) {
            const int opened = _open("NUL", _O_RDONLY | _O_BINARY);
            if (opened >= 0 && opened != fd) {
                _dup2(opened, fd);
                _close(opened);
            }
        }
        const HANDLE handle = GetStdHandle(kStandardHandles[fd]);
        if (IsMissing(reinterpret_cast<intptr_t>(handle))) {
            const HANDLE null = CreateFileA("NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                            OPEN_EXISTING, 0, nullptr);
            if (null != INVALID_HANDLE_VALUE)
                SetStdHandle(kStandardHandles[fd], null);
        }
    }
}

bool IsTerminal(FILE* stream)
{
    // _isatty also holds for NUL and the other character devices; only a console has a mode.
    WIN32_DWORD mode = 0;
    return stream && GetConsoleMode(reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(stream))), &mode) != 0;
}

}  // namespace Platform
