// What the selected outgoing faxes are now: the record list's context menu enables Delete, Cancel
// and Resubmit by it, judged over the whole selection, since those commands act on every
// selected fax. Records are read as the commands read them: a record counts only while it is
// still the listed fax (CListedFax), and it is completed when it has a completion date
// (CSendRecord::IsCompleted). One that is no longer the listed fax, or that cannot be read now
// (its table locked by another process, gone, damaged), counts as the list shows it, by the
// row's own completion date and status; the command then finds out and says so. Each table is
// opened once and each record read once; a table that fails a read is not read again.
#pragma once

#include <vector>

#include "platform/Types.h"

class CPxQueueDoc;
class CResultRow;

class CSendSelectionState {
public:
    CSendSelectionState(const CPxQueueDoc& document, const std::vector<const CResultRow*>& rows);

    // Some selected fax is not completed (pending: may be cancelled, not deleted).
    BOOL HasPending() const { return m_pending; }
    // Some selected fax is completed (sent or failed: may be deleted, not cancelled).
    BOOL HasCompleted() const { return m_completed; }
    // Every selected fax is completed with a STATUS above 0 (failed: may be resubmitted).
    BOOL AllFailed() const { return m_allFailed; }

private:
    // The row's completion and status as the list shows them.
    static void ReadRow(const CResultRow& row, BOOL& completed, long& status);

    BOOL m_pending = FALSE;
    BOOL m_completed = FALSE;
    BOOL m_allFailed = FALSE;
};
