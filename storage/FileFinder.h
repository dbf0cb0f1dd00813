// A directory search that skips "." and "..".
#pragma once

#include "platform/DirectorySearch.h"

class CFileFinder {
public:
    // TRUE with an invalid finder when nothing matches (an empty directory).
    BOOL FindFirst(const char* directory, const char* pattern);
    // At the end the finder closes itself, becomes invalid and gives TRUE; FALSE on any other
    // error.
    BOOL FindNext();
    BOOL IsValid() const { return m_valid; }
    const char* GetName() const { return m_data.name.c_str(); }
    DWORD GetAttributes() const { return m_data.attributes; }
    void Close();

private:
    BOOL SkipDots();

    BOOL m_valid = FALSE;
    Platform::CFindData m_data;
    Platform::CDirectorySearch m_search;
};
