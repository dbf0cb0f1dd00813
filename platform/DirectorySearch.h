// Directory search with Windows patterns: "*.*" matches every entry, "?" one character, "*" any
// run; names are matched without regard to case.
#pragma once

#include <string>

#include "platform/Types.h"

namespace Platform {

struct CFindData {
    std::string name;     // the entry's name, without its directory
    DWORD attributes = 0; // FILE_ATTRIBUTE_* (a symbolic link reports as a file)
    uint64_t size = 0;
};

class CDirectorySearch {
public:
    CDirectorySearch() = default;
    ~CDirectorySearch();
    CDirectorySearch(const CDirectorySearch&) = delete;
    CDirectorySearch& operator=(const CDirectorySearch&) = delete;

    // Searches "directory\pattern" (or "directory/pattern"). TRUE with the first matching entry
    // in data; FALSE with ERROR_FILE_NOT_FOUND when nothing matches, ERROR_PATH_NOT_FOUND when
    // the directory cannot be listed. "." and ".." are reported like any entry, as Win32 does.
    BOOL FindFirst(const char* pathAndPattern, CFindData& data);
    // FALSE with ERROR_NO_MORE_FILES at the end.
    BOOL FindNext(CFindData& data);
    void Close();

private:
    void* m_dir = nullptr;
    std::string m_directory;
    std::string m_pattern;
};

// Whether name matches the Windows pattern, without regard to case.
BOOL MatchPattern(const char* pattern, const char* name);

}  // namespace Platform
