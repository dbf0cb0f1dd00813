#include "storage/LockFile.h"

#include "platform/Clock.h"
#include "platform/LastError.h"

namespace {

constexpr DWORD kPoll = 10;

}  // namespace

CLockFile::~CLockFile()
{
    Unlock();
}

BOOL CLockFile::Lock(const char* path, DWORD wait)
{
    Unlock();
    if (!m_file.Open(path, Platform::ACCESS_READ | Platform::ACCESS_WRITE,
                     Platform::SHARE_READ_WRITE | Platform::SHARE_DELETE, Platform::Disposition::OpenAlways))
        return FALSE;
    const DWORD start = Platform::GetTickCount();
    for (;;) {
        if (m_file.Lock(0, 1)) {
            m_locked = TRUE;
            return TRUE;
        }
        const DWORD error = Platform::GetLastError();
        if (error != ERROR_LOCK_VIOLATION || Platform::GetTickCount() - start >= wait) {
            m_file.Close();
            Platform::SetLastError(error);
            return FALSE;
        }
        Platform::Sleep(kPoll);
    }
}

BOOL CLockFile::Unlock()
{
    BOOL unlocked = TRUE;
    if (m_locked)
        unlocked = m_file.Unlock(0, 1);
    m_locked = FALSE;
    m_file.Close();
    return unlocked;
}
