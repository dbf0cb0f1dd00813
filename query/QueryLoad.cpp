#include "query/QueryLoad.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <utility>

#include "platform/LastError.h"
#include "platform/UserInterface.h"
#include "query/ByteOrder.h"
#include "query/CriteriaGroup.h"
#include "query/ImageFill.h"
#include "query/QueryColumn.h"
#include "query/QueryDefinition.h"
#include "query/QueryResult.h"
#include "query/RecordFilter.h"
#include "query/StatusTexts.h"
#include "storage/DbfTable.h"
#include "storage/KeepError.h"

namespace {

void ShowMessage(const char* text)
{
    Platform::GetUserInterface().MessageBox(text, nullptr, Platform::MB_OK);
}

}  // namespace

CQueryLoad::CQueryLoad(const CQueryDefinition& definition, const std::vector<std::unique_ptr<CQueryColumn>>& columns,
                       const std::vector<std::unique_ptr<CCriteriaGroup>>& groups, CRecordSetDocument* document,
                       CLoadProgress* progress, size_t limit)
    : m_definition(definition), m_columns(columns), m_groups(groups), m_document(document), m_limit(limit),
      m_progress(progress)
{
}

BOOL CQueryLoad::Run()
{
    if (!m_plan.Make(m_definition, m_columns)) {
        m_tableFailed = TRUE;
        m_failedTable = m_plan.GetFailedTable();
        return FALSE;
    }
    m_progress.Begin(m_plan.GetRecordCounts());
    m_bytes = CQueryResult::COLUMN_RECORD_SIZE * m_definition.GetColumnCount();
    BOOL loaded = TRUE;
    const DWORD error = Platform::GetLastError();
    for (size_t t = 0; t < m_definition.GetTableCount() && !m_progress.IsStopped(); ++t) {
        if (!LoadTable(t)) {
            m_tableFailed = TRUE;
            m_failedTable = t;
            loaded = FALSE;
            break;
        }
    }
    const DWORD failure = Platform::GetLastError();
    m_progress.End();
    if (m_progress.IsStopped())
        return FailWith(ERROR_CANCELLED);
    Platform::SetLastError(loaded ? error : failure);
    return loaded;
}

void CQueryLoad::NoteCut(size_t tableIndex, DWORD error)
{
    if (m_cut.cut)
        return;
    m_cut.cut = TRUE;
    m_cut.table = tableIndex;
    m_cut.error = error;
}

BOOL CQueryLoad::LoadTable(size_t tableIndex)
{
    CQueueTable table(m_definition.GetTablePath(tableIndex), Platform::ACCESS_READ, Platform::SHARE_READ_WRITE);
    if (!table.Open())
        return FALSE;
    const CImageLayout& layout = m_plan.GetLayout();
    const CImageFill fill(table, m_columns, layout);
    CRecordFilter filter(table, m_groups);
    const std::unique_ptr<CStatusTexts> status = m_document ? m_document->MakeStatusTexts(table) : nullptr;
    CImageArea area;
    BOOL cutHere = FALSE;

    BOOL found = table.First();
    const uint64_t count = table.GetRecordCount();
    m_progress.BeginTable(tableIndex, count);
    for (; found; found = table.Next()) {
        if (!m_progress.Step(static_cast<uint64_t>(table.GetCurrentRecord()) + 1))
            break;
        if (!filter.Passes(table))
            continue;
        BYTE* image = area.Reserve(static_cast<size_t>(layout.GetLargestSize()), SIZE_MAX);
        const size_t size = image ? fill.Fill(table, static_cast<DWORD>(tableIndex), status.get(), image) : 0;
        // An image that would pass the limit fails as one that finds no memory does.
        if (!image || size > m_limit - std::min(m_bytes, m_limit)) {
            NoteCut(tableIndex, ERROR_OUTOFMEMORY);
            cutHere = TRUE;
            ShowMessage("LocalReAlloc");
            break;
        }
        area.Commit(size);
        m_bytes += size;
    }
    if (!found && !CRecordSet::IsEndOfTable(Platform::GetLastError())) {
        NoteCut(tableIndex, Platform::GetLastError());
        cutHere = TRUE;
    }
    if (!m_progress.IsStopped()) {
        // A scan cut short read up to its current record.
        const uint64_t position = static_cast<uint64_t>(std::max(table.GetCurrentRecord(), -1L) + 1);
        m_progress.EndTable(cutHere ? position : count);
    }
    table.Close();
    area.Trim();
    m_pieces.push_back(std::move(area));
    return TRUE;
}

std::unique_ptr<CQueryResult> CQueryLoad::MakeResult()
{
    const size_t columnCount = m_definition.GetColumnCount();
    try {
        std::vector<BYTE> records(CQueryResult::COLUMN_RECORD_SIZE * columnCount);
        for (size_t i = 0; i < columnCount; ++i) {
            BYTE* record = records.data() + CQueryResult::COLUMN_RECORD_SIZE * i;
            memcpy(record, m_definition.GetColumnRecord(i), CQueryResult::COLUMN_RECORD_SIZE);
            // The copy says what the column keeps; the query file keeps the column's own.
            const DWORD textLength = ReadLittleEndian32(record + CQueryColumn::TEXT_LENGTH_POSITION);
            WriteLittleEndian32(record + CQueryColumn::TEXT_LENGTH_POSITION, m_plan.GetRecordTextLength(i, textLength));
        }
        return std::make_unique<CQueryResult>(std::move(records), m_plan.GetLayout(), std::move(m_pieces));
    } catch (const std::bad_alloc&) {
        // The rows of the result cannot be had: no result, as when a table cannot be read.
        FailWith(ERROR_OUTOFMEMORY);
        return nullptr;
    }
}
