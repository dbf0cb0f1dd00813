// Directory search on FindFirstFile and FindNextFile, which match Windows patterns themselves.
#include "platform/DirectorySearch.h"

#include "platform/LastError.h"
#include "platform/NativePath.h"
#include "platform/win32/Win32Api.h"

namespace Platform {

namespace {

void Fill(const WIN32_FIND_DATAA& found, CFindData& data)
{
    data.name = found.cFileName;
    data.attributes = AttributesOfEntry(found);
    // Directories report size 0. For files the high half is widened before the shift, or its bits
    // would be lost: high 1 and low 5 give 4294967301.
    data.size = (data.attributes & FILE_ATTRIBUTE_DIRECTORY)
                    ? 0
                    : (static_cast<uint64_t>(found.nFileSizeHigh) << 32) | found.nFileSizeLow;
}

}  // namespace

CDirectorySearch::~CDirectorySearch()
{
    Close();
}

BOOL CDirectorySearch::FindFirst(const char* pathAndPattern, CFindData& data)
{
    // Ending the previous search first means that any failure below leaves no search open, so a
    // following FindNext reports ERROR_NO_MORE_FILES. On failure data is left untouched.
    Close();
    if (!pathAndPattern) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    std::string native;
    if (!ToNativePath(pathAndPattern, native))
        return FALSE;
    WIN32_FIND_DATAA found;
    // The basic level omits the short 8.3 name, which Fill does not read.
    HANDLE search = FindFirstFileExA(native.c_str(), FindExInfoBasic, &found, FindExSearchNameMatch, nullptr, 0);
    if (search == INVALID_HANDLE_VALUE) {
        const WIN32_DWORD error = ::GetLastError();
        // Nothing found in a directory that exists, or no directory to look in.
        SetLastError(error == ERROR_FILE_NOT_FOUND || error == ERROR_NO_MORE_FILES ? ERROR_FILE_NOT_FOUND
                                                                                   : ERROR_PATH_NOT_FOUND);
        return FALSE;
    }
    // Stored only once valid, so a null m_dir alone marks that no search is open.
    m_dir = search;
    Fill(found, data);
    return TRUE;
}

BOOL CDirectorySearch::FindNext(CFindData& data)
{
    if (!m_dir) {
        SetLastError(ERROR_NO_MORE_FILES);
        return FALSE;
    }
    WIN32_FIND_DATAA found;
    // The end of the listing also arrives as a failed call. The handle stays open until Close,
    // another FindFirst or the destructor.
    if (!FindNextFileA(static_cast<HANDLE>(m_dir), &found)) {
        SetLastErrorFromSystem();
        return FALSE;
    }
    Fill(found, data);
    return TRUE;
}

void CDirectorySearch::Close()
{
    if (m_dir)
        FindClose(static_cast<HANDLE>(m_dir));
    // Cleared so that a repeated Close, such as the destructor's, does not release the handle
    // twice.
    m_dir = nullptr;
    m_directory.clear();
    m_pattern.clear();
}

}  // namespace Platform
