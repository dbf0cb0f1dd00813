// One load of a query's tables into a new result: the columns planned once over the tables,
// then each table, in the definition's order, scanned for the records that the criteria
// accept, whose images go into pieces of the result in record order. A table that cannot be
// opened fails the load; a read that fails after the table's retries, or memory that cannot be
// had, cuts that table short, and the tables after it are still read.
#pragma once

#include <cstddef>
#include <memory>
#include <vector>

#include "platform/Types.h"
#include "query/ColumnPlan.h"
#include "query/ImageArea.h"
#include "query/RecordSet.h"
#include "query/ScanProgress.h"

class CCriteriaGroup;
class CQueryColumn;
class CQueryDefinition;
class CQueryResult;

class CQueryLoad {
public:
    // limit: the most bytes the result's column records and images may take.
    CQueryLoad(const CQueryDefinition& definition, const std::vector<std::unique_ptr<CQueryColumn>>& columns,
               const std::vector<std::unique_ptr<CCriteriaGroup>>& groups, CRecordSetDocument* document,
               CLoadProgress* progress, size_t limit);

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

private:
    // Reads one table; FALSE when it cannot be opened.
    BOOL LoadTable(size_t tableIndex);
    void NoteCut(size_t tableIndex, DWORD error);

    const CQueryDefinition& m_definition;
    const std::vector<std::unique_ptr<CQueryColumn>>& m_columns;
    const std::vector<std::unique_ptr<CCriteriaGroup>>& m_groups;
    CRecordSetDocument* m_document;
    size_t m_limit;
    CScanProgress m_progress;
    CColumnPlan m_plan;
    std::vector<CImageArea> m_pieces;
    size_t m_bytes = 0;  // of the column records and the images so far
    CRecordSet::CLoadCut m_cut;
    BOOL m_tableFailed = FALSE;
    size_t m_failedTable = 0;
};
