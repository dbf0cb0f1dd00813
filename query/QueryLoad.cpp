#include "query/QueryLoad.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <utility>

#include "platform/LastError.h"
#include "query/ByteOrder.h"
#include "query/CriteriaGroup.h"
#include "query/ImageFill.h"
#include "query/LoadText.h"
#include "query/PartWorkers.h"
#include "query/QueryColumn.h"
#include "query/QueryDefinition.h"
#include "query/QueryResult.h"
#include "query/RecordFilter.h"
#include "query/StatusTexts.h"
#include "storage/DbfTable.h"
#include "storage/KeepError.h"

namespace {

// While the other parts read, the reading's thread looks at their progress this often.
constexpr int PROGRESS_WAIT_MS = 20;
// A part reads at least this many blocks and records: fewer are not worth a thread and a
// handle of their own, and the part on the reading's thread is to tell the progress several
// times.
constexpr size_t FEWEST_PART_BLOCKS = 2;
constexpr size_t FEWEST_PART_RECORDS = 4 * CRecordSet::PROGRESS_STEP;

}  // namespace

CQueryLoad::CQueryLoad(const CQueryDefinition& definition, const std::vector<std::unique_ptr<CQueryColumn>>& columns,
                       const std::vector<std::unique_ptr<CCriteriaGroup>>& groups, CRecordSetDocument* document,
                       CLoadProgress* progress, size_t limit, size_t mostParts)
    : m_definition(definition), m_columns(columns), m_groups(groups), m_document(document), m_limit(limit),
      m_mostParts(std::max<size_t>(mostParts, 1)), m_progress(progress)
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
    try {
        m_noRoom.reserve(m_definition.GetTableCount() + 1);
    } catch (const std::bad_alloc&) {
    }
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

void CQueryLoad::NoteNoRoom(size_t tableIndex)
{
    // Room for the note was set aside as the load began; without it, the load's cut or failure
    // still says why.
    try {
        m_noRoom.push_back(tableIndex);
    } catch (const std::bad_alloc&) {
    }
}

std::vector<COutcome> CQueryLoad::TakeNotices()
{
    // The texts are made now, not when the memory ran out: then even they might not be had.
    std::vector<COutcome> notices;
    for (const size_t table : m_noRoom) {
        try {
            notices.push_back(CLoadText::NoRoomForRecords(table == NO_TABLE ? nullptr : m_definition.GetTablePath(table)));
        } catch (const std::bad_alloc&) {
        }
    }
    m_noRoom.clear();
    return notices;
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
    // The count of the header as the reading begins bounds it: records appended later are not
    // read, as a scan's First reads the count it goes to.
    if (!table.ReadHeader()) {
        const DWORD error = Platform::GetLastError();
        m_progress.BeginTable(tableIndex, table.GetRecordCount());
        if (CRecordSet::IsEndOfTable(error)) {
            m_progress.EndTable(table.GetRecordCount());
        } else {
            NoteCut(tableIndex, error);
            m_progress.EndTable(0);
        }
        return TRUE;
    }
    const DWORD count = table.GetRecordCount();
    const DWORD perBlock = table.GetBlockRecords();
    const size_t blocks = count / perBlock + (count % perBlock != 0);
    const size_t fewestBlocks = std::max<size_t>(FEWEST_PART_BLOCKS, (FEWEST_PART_RECORDS + perBlock - 1) / perBlock);
    CPartWorkers workers(std::max<size_t>(1, std::min(m_mostParts, blocks / fewestBlocks)));
    std::vector<CTablePart> parts;
    const size_t partCount = workers.GetPartCount();
    m_partsUsed = std::max(m_partsUsed, partCount);
    // The ranges of whole blocks that the workers hand out.
    const auto startOf = [&](size_t part) {
        return static_cast<DWORD>(std::min<uint64_t>(uint64_t(blocks * part / partCount) * perBlock, count));
    };
    for (size_t part = 0; part < partCount; ++part)
        parts.emplace_back(part, startOf(part), startOf(part + 1),
                           m_document ? m_document->MakeStatusTexts(table) : nullptr);
    m_progress.BeginTable(tableIndex, count, partCount);
    ReadParts(workers, table, tableIndex, parts);
    if (!m_progress.IsStopped())
        JoinParts(parts, tableIndex, count);
    return TRUE;
}

void CQueryLoad::ReadParts(CPartWorkers& workers, CQueueTable& table, size_t tableIndex,
                           std::vector<CTablePart>& parts)
{
    CTablePart::CShared shared;
    shared.tableIndex = tableIndex;
    shared.columns = &m_columns;
    shared.groups = &m_groups;
    shared.layout = &m_plan.GetLayout();
    shared.progress = &m_progress;
    shared.pieceLimit = m_limit - std::min(m_limit, m_bytes);
    const char* path = m_definition.GetTablePath(tableIndex);
    // One part to each of the workers: part i is the range [i, i + 1) of as many as they are.
    workers.Run(
        parts.size(),
        [&](size_t part, size_t, size_t) {
            if (part == 0)
                parts[0].Scan(table, shared);
            else if (parts[part].Open(path, table))
                parts[part].Scan(*parts[part].GetOwnTable(), shared);
        },
        [this] { m_progress.Report(); }, std::chrono::milliseconds(PROGRESS_WAIT_MS));
    // A part that could not open a handle of its own is read through the load's.
    for (CTablePart& part : parts) {
        const BOOL wanted = part.GetPart() < shared.firstCut.load() && !m_progress.IsStopped();
        if (part.GetPart() > 0 && !part.IsOpened() && wanted)
            part.Scan(table, shared);
    }
}

void CQueryLoad::JoinParts(std::vector<CTablePart>& parts, size_t tableIndex, uint64_t count)
{
    const CImageLayout& layout = m_plan.GetLayout();
    BOOL cut = FALSE;
    DWORD error = ERROR_SUCCESS;
    uint64_t position = count;
    BOOL memory = FALSE;
    for (CTablePart& part : parts) {
        CImageArea& piece = part.GetPiece();
        // The first image that the result cannot take cuts the table as a failed growth does.
        const size_t room = m_limit - std::min(m_bytes, m_limit);
        if (piece.GetSize() > room) {
            const BYTE* image = piece.GetData();
            size_t used = 0;
            size_t kept = 0;
            for (; kept < piece.GetImageCount(); ++kept) {
                const size_t size = layout.GetImageSize(image + used);
                if (size > room - used)
                    break;
                used += size;
            }
            cut = TRUE;
            error = ERROR_OUTOFMEMORY;
            position = uint64_t(CImageLayout::GetRecordNumber(image + used)) + 1;
            memory = TRUE;
            piece.CutAt(used, kept);
        } else if (part.IsCut()) {
            cut = TRUE;
            error = part.GetCutError();
            position = part.GetCutPosition();
            memory = part.IsMemoryCut();
        }
        piece.Trim();
        m_bytes += piece.GetSize();
        m_pieces.push_back(std::move(piece));
        if (cut)
            break;
    }
    if (cut) {
        NoteCut(tableIndex, error);
        if (memory)
            NoteNoRoom(tableIndex);
    }
    m_progress.EndTable(position);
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
        NoteNoRoom(NO_TABLE);
        FailWith(ERROR_OUTOFMEMORY);
        return nullptr;
    }
}
