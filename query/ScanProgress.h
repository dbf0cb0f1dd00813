// How far a reading of the query's tables (a load or an extract) has come, for the progress:
// the records of the tables already read, deleted ones included, of the sum of their counts.
// The progress hears of it every STEP live records, which costs a scan one decrement and branch
// per record.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/Types.h"
#include "query/RecordSet.h"

class CLoadProgress;

class CScanProgress {
public:
    static constexpr DWORD STEP = CRecordSet::PROGRESS_STEP;

    // listener: told of the reading; null: nobody is.
    explicit CScanProgress(CLoadProgress* listener) : m_progress(listener) {}

    // The reading begins, with each table's record count as planned.
    void Begin(const std::vector<DWORD>& counts);
    // The scan of table index goes to count records, the count its start read: the total
    // follows a table that grew since it was planned.
    void BeginTable(size_t index, uint64_t count);
    // Before each live record of the scan is used, position being the records of the table
    // read up to it; FALSE when the progress asks to stop, the records read then counted up to
    // this one.
    BOOL Step(uint64_t position)
    {
        if (!m_progress || --m_untilStep != 0)
            return TRUE;
        return Tell(position);
    }
    // The scan of the table ended (not stopped) having read records of it.
    void EndTable(uint64_t records);
    // The reading ended, however it ended.
    void End();
    BOOL IsStopped() const { return m_stopped; }

private:
    BOOL Tell(uint64_t position);

    CLoadProgress* m_progress;
    uint64_t m_read = 0;
    uint64_t m_total = 0;
    std::vector<DWORD> m_counts;
    uint64_t m_tableCount = 0;  // the count of the table being scanned
    DWORD m_untilStep = STEP;
    BOOL m_begun = FALSE;  // the progress was told of the reading
    BOOL m_stopped = FALSE;
};
