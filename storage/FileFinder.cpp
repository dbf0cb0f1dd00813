/*
 * Walks a directory's entries, holding one at a time in m_data. Both search calls also give TRUE
 * when the entries run out, so a loop has to test IsValid before it uses the name.
 */
#include "storage/FileFinder.h"

#include <cstring>

#include "platform/LastError.h"
#include "storage/KeepError.h"
#include "storage/Path.h"

namespace {

bool IsDotEntry(const char* name)
{
    return strcmp(name, ".") == 0 || strcmp(name, "..") == 0;
}

}  // namespace

BOOL CFileFinder::FindFirst(const char* directory, const char* pattern)
{
    Close();
    CPath search(directory);
    search.Append(pattern ? pattern : "*.*");
    if (!m_search.FindFirst(search.GetText(), m_data)) {
        // Close restores the last error, so the test below still sees the search's own.
        Close();
        return Platform::GetLastError() == ERROR_FILE_NOT_FOUND;
    }
    m_valid = TRUE;
    return SkipDots();
}

BOOL CFileFinder::FindNext()
{
    if (!m_valid)
        return FailWith(ERROR_NO_MORE_FILES);
    do {
        if (!m_search.FindNext(m_data)) {
            const DWORD error = Platform::GetLastError();
            Close();
            return error == ERROR_NO_MORE_FILES;
        }
    } while (IsDotEntry(m_data.name.c_str()));
    return TRUE;
}

void CFileFinder::Close()
{
    const DWORD error = Platform::GetLastError();
    m_search.Close();
    m_valid = FALSE;
    m_data = Platform::CFindData();
    Platform::SetLastError(error);
}

BOOL CFileFinder::SkipDots()
{
    // With only dot entries, FindNext runs to the end and leaves the finder invalid.
    return IsDotEntry(m_data.name.c_str()) ? FindNext() : TRUE;
}
