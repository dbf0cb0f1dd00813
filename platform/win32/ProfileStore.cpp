/*
 * Reads a profile file whole and replaces it whole. A replacement is written to a temporary file
 * in the same folder, flushed, and only then moved over the old file, so a failed write leaves the
 * old content in place. Failures reach the caller as FALSE with the platform's last error set.
 */
#include "platform/ProfileStore.h"

#include <algorithm>
#include <vector>

#include "platform/LastError.h"
#include "platform/win32/Win32Api.h"

namespace Platform {

namespace {

constexpr WIN32_DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

bool WriteAll(HANDLE file, const std::string& bytes)
{
    size_t done = 0;
    while (done < bytes.size()) {
        WIN32_DWORD put = 0;
        const WIN32_DWORD chunk = static_cast<WIN32_DWORD>(std::min<size_t>(bytes.size() - done, 1u << 20));
        // Writes go out in pieces of at most 1 MiB, so 2.5 MiB takes at least three. A write that
        // succeeds but takes no bytes counts as a failure, since the loop would otherwise never
        // end.
        if (!WriteFile(file, bytes.data() + done, chunk, &put, nullptr) || put == 0)
            return false;
        done += put;
    }
    return true;
}

}  // namespace

// Appends the file's bytes to text without clearing it first. A missing file or folder is a
// success that adds nothing; a read that fails midway leaves the bytes read so far in text.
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
        if (!ReadFile(file, chunk, sizeof chunk, &got, nullptr)) {
            SetLastErrorFromSystem();
            CloseHandle(file);
            return FALSE;
        }
        if (got == 0)
            break;
        text.append(chunk, got);
    }
    CloseHandle(file);
    return TRUE;
}

BOOL ReplaceProfileFile(const std::string& native, const std::string& bytes)
{
    // The temporary file goes beside its target because the move is made without
    // MOVEFILE_COPY_ALLOWED and so cannot cross volumes.
    const size_t separator = native.find_last_of("\\/");
    const std::string directory = separator == std::string::npos ? "." : native.substr(0, separator);
    char temporary[MAX_PATH];
    // With 0 as the number, the call picks a unique name and creates the file, so each failure
    // from here on has to delete it.
    if (!GetTempFileNameA(directory.c_str(), "ini", 0, temporary)) {
        // A missing folder is ERROR_DIRECTORY here; a write of the file itself would report it as
        // the path not found.
        const DWORD error = SetLastErrorFromSystem();
        if (error == ERROR_DIRECTORY)
            SetLastError(ERROR_PATH_NOT_FOUND);
        return FALSE;
    }
    HANDLE file = CreateFileA(temporary, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        SetLastErrorFromSystem();
        DeleteFileA(temporary);
        return FALSE;
    }
    const bool written = WriteAll(file, bytes) && FlushFileBuffers(file);
    // Kept for a failed write or flush, as CloseHandle may change it; the handle must be closed
    // before the move, because it was opened without sharing.
    const DWORD error = static_cast<DWORD>(::GetLastError());
    CloseHandle(file);
    if (!written || !MoveFileExA(temporary, native.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        const DWORD failure = written ? static_cast<DWORD>(::GetLastError()) : error;
        DeleteFileA(temporary);
        SetLastError(failure);
        return FALSE;
    }
    return TRUE;
}

}  // namespace Platform
