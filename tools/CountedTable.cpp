#include "tools/CountedTable.h"

#include "platform/Clock.h"
#include "platform/LastError.h"

namespace {

// The engine's waits between attempts; after the last one an operation gives up.
constexpr DWORD kSchedule[] = {100, 200, 400, 1000};
constexpr DWORD kScheduleWaits = sizeof kSchedule / sizeof kSchedule[0];

// How many waits of the schedule fit into the time an operation took.
DWORD WaitsWithin(DWORD elapsed)
{
    DWORD waits = 0;
    DWORD total = 0;
    while (waits < kScheduleWaits && total + kSchedule[waits] <= elapsed)
        total += kSchedule[waits++];
    return waits;
}

}  // namespace

void CCountedTable::Begin()
{
    m_retryPosition = 0;
    m_started = Platform::GetTickCount();
}

BOOL CCountedTable::Finish(BOOL done)
{
    const DWORD error = Platform::GetLastError();
    if (done) {
        const DWORD counted = DWORD(m_retryPosition);
        const DWORD timed = WaitsWithin(Platform::GetTickCount() - m_started);
        m_waits += counted > timed ? counted : timed;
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
