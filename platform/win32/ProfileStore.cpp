/*
 * Reads a whole file in chunks and appends it to the caller's text; a missing file or directory
 * counts as success and adds nothing.
 */
#include "platform/ProfileStore.h"

#include "platform/LastError.h"
#include "platform/win32/Win32Api.h"

namespace Platform {

namespace {

constexpr WIN32_DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

}  // namespace

BOOL ReadProfileFile(const std::string& native, std::string& text)
{
    // Shared every way, so that a writer can replace the file while it is read.
    HANDLE file = CreateFileA(native.c_str(), GENERIC_READ, kShareAll, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        const WIN32_DWORD error = ::GetLastError();
        if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND)
            return TRUE;
        SetLastError(static_cast<DWORD>(error));
        return FALSE;
    }
    char chunk[8192];
    for (;;) {
        WIN32_DWORD got = 0;
        // On a failed read, text keeps the chunks already appended.
        if (!ReadFile(file, chunk, sizeof chunk, &got, nullptr)) {
            SetLastErrorFromSystem();
            CloseHandle(file);
            return FALSE;
        }
        // A successful read of zero bytes marks the end of the file.
        if (got == 0)
            break;
        // The count is needed because chunk has no terminator.
        text.append(chunk, got);
    }
    CloseHandle(file);
    return TRUE;
}

}  // namespace Platform
