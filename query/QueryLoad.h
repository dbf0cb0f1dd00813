// One load of a query's tables into a new result: the columns planned once over the tables,
// then each table, in the definition's order, scanned for the records that the criteria
// accept, whose images go into pieces of the result in record order. A table that cannot be
// opened fails the load; a read that fails after the table's retries, or memory that cannot be
// had, cuts that table short, and the tables after it are still read.
//
// A table of more than one read-ahead block is read in parts, one to a processor that the
// process may use: each part reads a range of whole blocks through a handle of its own, block
// by block exactly as one scan reads them (one positioned read each, the lock checks and the
// retry schedule), tests each record in place and fills a piece of its own; the pieces are
// joined in record order. So the result is the one a single scan gives: a part cut short by a
// read or by memory cuts the table there, the parts after it are let go, and the earliest cut
// wins; the table is read to the count its header had when its reading began.
#pragma once

#include <cstddef>
#include <memory>
#include <vector>

#include "platform/Types.h"
#include "query/ColumnPlan.h"
#include "query/ImageArea.h"
#include "query/RecordSet.h"
#include "query/ScanProgress.h"
#include "query/TablePart.h"
#include "storage/Outcome.h"

class CCriteriaGroup;
class CQueryColumn;
class CQueryDefinition;
class CPartWorkers;
class CQueryResult;
class CQueueTable;

class CQueryLoad {
public:
    // limit: the most bytes the result's column records and images may take.
    // mostParts: the most parts a table is read in.
    CQueryLoad(const CQueryDefinition& definition, const std::vector<std::unique_ptr<CQueryColumn>>& columns,
               const std::vector<std::unique_ptr<CCriteriaGroup>>& groups, CRecordSetDocument* document,
               CLoadProgress* progress, size_t limit, size_t mostParts);

    // Reads the tables, the progress told from the start to the end. FALSE, the error kept,
    // when a table cannot be opened (IsTableFailed) or the progress stopped the load
    // (WasStopped, ERROR_CANCELLED).
    BOOL Run();
    // The result of the tables read; null (ERROR_OUTOFMEMORY) when the memory for its rows
    // cannot be had.
    std::unique_ptr<CQueryResult> MakeResult();

    const CRecordSet::CLoadCut& GetCut() const { return m_cut; }
    BOOL WasStopped() const { return m_progress.IsStopped(); }
    BOOL IsTableFailed() const { return m_tableFailed; }
    size_t GetFailedTable() const { return m_failedTable; }
    // The most parts a table was read in.
    size_t GetMostParts() const { return m_partsUsed; }
    // What the load could not keep, in order (CLoadText::NoRoomForRecords): a table whose images
    // the result could not hold, or the result's rows. Once the result is made (or not).
    std::vector<COutcome> TakeNotices();

private:
    // Reads one table; FALSE when it cannot be opened.
    BOOL LoadTable(size_t tableIndex);
    // Reads the table's records in parts, one to each of the workers.
    void ReadParts(CPartWorkers& workers, CQueueTable& table, size_t tableIndex, std::vector<CTablePart>& parts);
    // The parts' pieces, in record order, up to the earliest cut of the table (a part's, or the
    // first image that the result cannot take); where the reading of the table stopped.
    void JoinParts(std::vector<CTablePart>& parts, size_t tableIndex, uint64_t count);
    void NoteCut(size_t tableIndex, DWORD error);
    // The memory for the records ran out reading table tableIndex (NO_TABLE: making the
    // result's rows).
    static constexpr size_t NO_TABLE = SIZE_MAX;
    void NoteNoRoom(size_t tableIndex);

    const CQueryDefinition& m_definition;
    const std::vector<std::unique_ptr<CQueryColumn>>& m_columns;
    const std::vector<std::unique_ptr<CCriteriaGroup>>& m_groups;
    CRecordSetDocument* m_document;
    size_t m_limit;
    size_t m_mostParts;
    size_t m_partsUsed = 0;
    CScanProgress m_progress;
    CColumnPlan m_plan;
    std::vector<CImageArea> m_pieces;
    size_t m_bytes = 0;  // of the column records and the images so far
    CRecordSet::CLoadCut m_cut;
    BOOL m_tableFailed = FALSE;
    size_t m_failedTable = 0;
    std::vector<size_t> m_noRoom;  // the tables of the notices to make
};
