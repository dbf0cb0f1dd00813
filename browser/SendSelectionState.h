// What the selected outgoing faxes are now, as their tables hold them: the record list's context
// menu enables Delete, Cancel and Resubmit by it, judged over the whole selection, since those
// commands act on every selected fax. Each table is opened once and each record read once.
#pragma once

#include <vector>

#include "platform/Types.h"

class CPxQueueDoc;
class CResultRow;

class CSendSelectionState {
public:
    // Reads COMP_DATE/TIME and STATUS of each row's record. A record that cannot be read counts
    // as not completed, as a record object without its table reads an empty completion date.
    CSendSelectionState(const CPxQueueDoc& document, const std::vector<const CResultRow*>& rows);

    // Some selected fax is not completed (pending: may be cancelled, not deleted).
    BOOL HasPending() const { return m_pending; }
    // Some selected fax is completed (sent or failed: may be deleted, not cancelled).
    BOOL HasCompleted() const { return m_completed; }
    // Every selected fax is completed with a STATUS above 0 (failed: may be resubmitted).
    BOOL AllFailed() const { return m_allFailed; }

private:
    BOOL m_pending = FALSE;
    BOOL m_completed = FALSE;
    BOOL m_allFailed = FALSE;
};
