// A queue table that counts what sharing cost it: the retry waits its locks, scans and moves
// needed to ride over other processes, and the operations that still failed after the whole
// retry schedule (a lock or sharing violation at the end). For the fax server simulator and the
// load tests, which report these figures.
//
// The engine keeps the schedule position of the last step that retried, which an operation of
// several steps (Append: lock, header, slot search, write) resets as it goes on; the waits of
// such an operation are then told by the time it took, each wait of the schedule being longer
// than any transfer.
#pragma once

#include "platform/Types.h"
#include "storage/DbfTable.h"

class CCountedTable : public CQueueTable {
public:
    using CQueueTable::CQueueTable;

    // The table operations, counted.
    BOOL CountedOpen();
    BOOL CountedLock();
    BOOL CountedFirst();
    BOOL CountedNext();
    BOOL CountedGoTo(long record);
    BOOL CountedAppend();
    BOOL CountedUpdate();
    BOOL CountedDelete();

    DWORD GetWaits() const { return m_waits; }
    DWORD GetFailures() const { return m_failures; }
    // The last error of the last counted failure after the whole schedule (0 for none).
    DWORD GetLastFailure() const { return m_lastFailure; }

private:
    // Starts a count: the engine keeps the schedule position of its last retried step.
    void Begin();
    BOOL Finish(BOOL done);

    DWORD m_started = 0;
    DWORD m_waits = 0;
    DWORD m_failures = 0;
    DWORD m_lastFailure = 0;
};
