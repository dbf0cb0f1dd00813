// A lock file: a file of its own whose first byte one handle at a time holds locked, so that
// writers of another file take turns even while that file is replaced by a rename (a lock on
// the file itself would stay with the old file). Locks go with the handle: a process that dies
// holding one lets it go.
#pragma once

#include "platform/FileHandle.h"
#include "platform/Types.h"

class CLockFile {
public:
    CLockFile() = default;
    ~CLockFile();
    CLockFile(const CLockFile&) = delete;
    CLockFile& operator=(const CLockFile&) = delete;

    // Opens path (made when missing) and takes its lock, trying again every few milliseconds
    // for up to wait milliseconds while another handle holds it. FALSE with the last error:
    // ERROR_LOCK_VIOLATION when the wait ran out, the file's own error when it cannot be opened.
    BOOL Lock(const char* path, DWORD wait);
    // Lets the lock go and closes the file. TRUE when nothing was locked.
    BOOL Unlock();
    BOOL IsLocked() const { return m_locked; }

private:
    Platform::CFileHandle m_file;
    BOOL m_locked = FALSE;
};
