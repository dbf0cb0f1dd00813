#include "platform/WholeFileWriter.h"

#include <algorithm>
#include <cstdio>

#include "platform/Clock.h"
#include "platform/FileSystem.h"
#include "platform/LastError.h"
#include "platform/NativePath.h"
#include "platform/Process.h"

namespace Platform {

namespace {

// Names that are taken are skipped; this many in a row means something else is wrong.
constexpr int kNameAttempts = 100;
// The part of the target's name that the temporary name repeats, so that it stays within the
// 255 bytes a name may have.
constexpr size_t kNameKept = 200;
constexpr DWORD kLargestWrite = 1u << 30;

// Numbers of temporary names: different in every process and for every file of one.
DWORD NextNumber()
{
    static DWORD counter = GetTickCount() ^ (GetCurrentProcessId() << 16);
    return counter++;
}

}  // namespace

CWholeFileWriter::~CWholeFileWriter()
{
    Discard();
}

std::string CWholeFileWriter::TemporaryName(const std::string& name, DWORD number)
{
    char digits[9];
    snprintf(digits, sizeof digits, "%08X", number);
    return "." + name.substr(0, kNameKept) + "." + digits + ".tmp";
}

BOOL CWholeFileWriter::Begin(const char* path, DWORD options)
{
    Discard();
    m_error = ERROR_SUCCESS;
    m_options = options;
    if (!path || !*path) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    std::string native;
    if (!ToNativePath(path, native))
        return FALSE;
    unsigned int mode = 0;
    if (!(options & kNewFile) && !CheckReplaceableFile(native, mode))
        return FALSE;
    const size_t separator = native.find_last_of("/\\");
    const std::string directory = separator == std::string::npos ? std::string() : native.substr(0, separator + 1);
    const std::string name = separator == std::string::npos ? native : native.substr(separator + 1);
    if (name.empty()) {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    if (!CreateTemporary(directory, name))
        return FALSE;
    // Before any byte is written, the file gets the permissions it will keep.
    const BOOL permitted = (options & kOwnerOnly) ? m_file.RestrictToOwner() : KeepFileMode(m_file, mode);
    if (!permitted) {
        const DWORD error = GetLastError();
        Discard();
        SetLastError(error);
        return FALSE;
    }
    m_target = native;
    return TRUE;
}

BOOL CWholeFileWriter::CreateTemporary(const std::string& directory, const std::string& name)
{
    for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
        const std::string temporary = directory + TemporaryName(name, NextNumber());
        // An exclusive create follows no link: a name someone else placed is only skipped.
        if (m_file.Open(temporary.c_str(), ACCESS_READ | ACCESS_WRITE, 0, Disposition::CreateNew)) {
            m_temporary = m_file.GetNativePath();
            return TRUE;
        }
        const DWORD error = GetLastError();
        if (error != ERROR_FILE_EXISTS && error != ERROR_ALREADY_EXISTS)
            return FALSE;
    }
    return FALSE;
}

BOOL CWholeFileWriter::Write(const void* data, size_t count)
{
    if (m_error != ERROR_SUCCESS) {
        SetLastError(m_error);
        return FALSE;
    }
    if (!m_file.IsOpen()) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    const auto* bytes = static_cast<const char*>(data);
    while (count > 0) {
        const DWORD piece = static_cast<DWORD>(std::min<size_t>(count, kLargestWrite));
        DWORD done = 0;
        if (!m_file.Write(bytes, piece, &done)) {
            Fail(GetLastError());
            return FALSE;
        }
        if (done != piece) {
            Fail(ERROR_DISK_FULL);
            return FALSE;
        }
        bytes += piece;
        count -= piece;
    }
    return TRUE;
}

void CWholeFileWriter::Fail(DWORD error)
{
    if (m_error == ERROR_SUCCESS)
        m_error = error != ERROR_SUCCESS ? error : ERROR_WRITE_FAULT;
    SetLastError(m_error);
}

BOOL CWholeFileWriter::Commit()
{
    if (!Finish())
        return FALSE;
    const bool newFile = (m_options & kNewFile) != 0;
    if (!(newFile ? PlaceNewFile(m_temporary, m_target) : ReplaceFileWith(m_temporary, m_target))) {
        const DWORD error = GetLastError();
        // The finished file waits for another name.
        if (newFile && error == ERROR_ALREADY_EXISTS)
            return FALSE;
        return Abandon(error);
    }
    m_temporary.clear();
    m_target.clear();
    return TRUE;
}

BOOL CWholeFileWriter::CommitAs(const char* path)
{
    if (!(m_options & kNewFile)) {
        SetLastError(ERROR_INVALID_FUNCTION);
        return FALSE;
    }
    if (!path || !*path)
        return Abandon(ERROR_INVALID_PARAMETER);
    std::string native;
    if (!ToNativePath(path, native))
        return Abandon(GetLastError());
    if (!m_temporary.empty())
        m_target = native;
    return Commit();
}

BOOL CWholeFileWriter::Finish()
{
    if (!m_file.IsOpen() && m_temporary.empty()) {
        SetLastError(m_error != ERROR_SUCCESS ? m_error : ERROR_INVALID_HANDLE);
        return FALSE;
    }
    if (m_file.IsOpen()) {
        // A file system that keeps writes back reports a full disk at the flush or the close.
        if (m_error == ERROR_SUCCESS && !m_file.Flush())
            Fail(GetLastError());
        if (!m_file.Close() && m_error == ERROR_SUCCESS)
            Fail(GetLastError());
    }
    return m_error == ERROR_SUCCESS ? TRUE : Abandon(m_error);
}

BOOL CWholeFileWriter::Abandon(DWORD error)
{
    Fail(error);
    const DWORD first = m_error;
    Discard();
    SetLastError(first);
    return FALSE;
}

void CWholeFileWriter::Discard()
{
    const DWORD saved = GetLastError();
    m_file.Close();
    if (!m_temporary.empty())
        DeleteOwnClosedFile(m_temporary);
    m_temporary.clear();
    m_target.clear();
    SetLastError(saved);
}

}  // namespace Platform
