// How far a reading of the query's tables (a load or an extract) has come, for the progress:
// the records of the tables already read, deleted ones included, of the sum of their counts.
// The progress hears of it every STEP live records, which costs a scan one decrement and branch
// per record.
//
// A table read in parts: each part counts the records it has read of its range and, every STEP
// live records, publishes the count and looks whether the reading is to stop. Only the thread
// that runs the reading tells the progress (the document hands each step on to the interface
// thread from there, in order), from its own part's steps and, once its part is done, while it waits
// for the others (Report).
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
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
    // follows a table that grew since it was planned. parts: the parts it is read in.
    void BeginTable(size_t index, uint64_t count, size_t parts = 1);
    // Before each live record of a one-part scan is used, position being the records of the
    // table read up to it; FALSE when the progress asks to stop, the records read then counted
    // up to this one.
    BOOL Step(uint64_t position)
    {
        if (!m_progress || --m_untilStep != 0)
            return TRUE;
        return Tell(position);
    }

    // A part's count of the live records it used since its last step; reset by each part.
    struct CPartStep {
        DWORD untilStep = STEP;
    };
    // Before each live record that part uses, read being the records of its range read up to
    // it; FALSE once the reading is to stop. Part 0 runs on the reading's thread and tells the
    // progress.
    BOOL PartStep(size_t part, CPartStep& step, uint64_t read)
    {
        if (--step.untilStep != 0)
            return TRUE;
        step.untilStep = STEP;
        return PublishStep(part, read);
    }
    // The reading's thread, waiting for the other parts: tells the progress when they have read
    // another STEP records since it last did.
    void Report();

    // The scan of the table ended (not stopped) having read records of it.
    void EndTable(uint64_t records);
    // The reading ended, however it ended.
    void End();
    BOOL IsStopped() const { return m_stopped.load(std::memory_order_relaxed); }

private:
    BOOL Tell(uint64_t position);
    BOOL PublishStep(size_t part, uint64_t read);
    // Tells the progress that the parts have read records of the table; a stop counts them.
    void TellParts(uint64_t read);
    uint64_t PartsRead() const;

    CLoadProgress* m_progress;
    uint64_t m_read = 0;
    uint64_t m_total = 0;
    std::vector<DWORD> m_counts;
    uint64_t m_tableCount = 0;  // the count of the table being scanned
    DWORD m_untilStep = STEP;
    BOOL m_begun = FALSE;  // the progress was told of the reading
    std::atomic<BOOL> m_stopped{FALSE};
    // The records each part of the table being scanned has read, as it last published them,
    // and their sum when the progress was last told.
    std::unique_ptr<std::atomic<uint64_t>[]> m_partRead;
    size_t m_parts = 0;
    uint64_t m_told = 0;
};
