#include "tools/CountedTable.h"

#include "platform/LastError.h"

namespace {

// Waits of the whole schedule (100, 200, 400 and 1000 ms) before an operation gives up.
constexpr DWORD kScheduleWaits = 4;

}  // namespace

void CCountedTable::Begin()
{
    m_retryPosition = 0;
}

BOOL CCountedTable::Finish(BOOL done)
{
    const DWORD error = Platform::GetLastError();
    if (done) {
        m_waits += DWORD(m_retryPosition);
    } else if (error == ERROR_LOCK_VIOLATION || error == ERROR_SHARING_VIOLATION) {
        // A lock violation comes back only after the whole schedule; sharing is not retried.
        if (error == ERROR_LOCK_VIOLATION)
            m_waits += kScheduleWaits;
        ++m_failures;
        m_lastFailure = error;
    }
    Platform::SetLastError(error);
    return done;
}

BOOL CCountedTable::CountedOpen()
{
    Begin();
    return Finish(Open());
}

BOOL CCountedTable::CountedLock()
{
    Begin();
    return Finish(Lock());
}

BOOL CCountedTable::CountedFirst()
{
    Begin();
    return Finish(First());
}

BOOL CCountedTable::CountedNext()
{
    Begin();
    return Finish(Next());
}

BOOL CCountedTable::CountedGoTo(long record)
{
    Begin();
    return Finish(GoTo(record));
}

BOOL CCountedTable::CountedAppend()
{
    Begin();
    return Finish(Append());
}

BOOL CCountedTable::CountedUpdate()
{
    Begin();
    return Finish(Update());
}

BOOL CCountedTable::CountedDelete()
{
    Begin();
    return Finish(Delete());
}
