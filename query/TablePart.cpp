/*
 * Reads one range of a table's records block by block and gathers the images of those that pass
 * into m_piece. Scan works on whichever table it is handed, be it the one Open made or another. A
 * block goes through the optional search first, then record by record through the live flag, the
 * search's hits, the other criteria and the image fill. Parts meet in CShared: Cut lowers
 * firstCut, and Scan polls it before reading a block, so a cut ends the parts behind it.
 */
#include "query/TablePart.h"

#include <algorithm>
#include <string>

#include "platform/FileHandle.h"
#include "platform/LastError.h"
#include "query/BlockSearch.h"
#include "query/ImageFill.h"
#include "query/ImageLayout.h"
#include "query/RecordFilter.h"
#include "query/RecordSet.h"
#include "query/StatusTexts.h"
#include "storage/DbfTable.h"

namespace {

constexpr BYTE LIVE_FLAG = ' ';

}  // namespace

CTablePart::CTablePart(size_t part, DWORD first, DWORD end, std::unique_ptr<CStatusTexts> status)
    : m_part(part), m_first(first), m_end(end), m_status(std::move(status))
{
}

// Defaulted here because the header only declares CStatusTexts and CQueueTable, and unique_ptr
// needs the whole type to delete them.
CTablePart::~CTablePart() = default;
CTablePart::CTablePart(CTablePart&&) noexcept = default;

BOOL CTablePart::Open(const char* path, const CQueueTable& model)
{
    auto table = std::make_unique<CQueueTable>(path, Platform::ACCESS_READ, Platform::SHARE_READ_WRITE);
    if (!table->Open() || table->GetHeaderLength() != model.GetHeaderLength() ||
        table->GetRecordLength() != model.GetRecordLength() || table->GetFieldCount() != model.GetFieldCount())
        return FALSE;
    m_table = std::move(table);
    return TRUE;
}

void CTablePart::Cut(DWORD error, uint64_t position, BOOL memory, CShared& shared)
{
    m_cut = TRUE;
    m_cutError = error;
    m_cutPosition = position;
    m_memoryCut = memory;
    // Lowers firstCut to this part unless a smaller one is there. A failed exchange reloads first:
    // with 5 stored, part 3 writes 3; with 2 stored, it writes nothing.
    size_t first = shared.firstCut.load();
    while (m_part < first && !shared.firstCut.compare_exchange_weak(first, m_part)) {
    }
}

void CTablePart::Scan(CQueueTable& table, CShared& shared)
{
    const DWORD first = m_first;
    const DWORD end = m_end;
    const CImageLayout& layout = *shared.layout;
    const CImageFill fill(table, *shared.columns, layout);
    CRecordFilter filter(table, *shared.groups);
    const size_t largest = static_cast<size_t>(std::min<uint64_t>(layout.GetLargestSize(), SIZE_MAX));
    // A contains-criterion is decided for a whole block by one search across it.
    int searched = -1;
    int searchField = -1;
    std::string folded;
    std::unique_ptr<CBlockSearch> search;
    if (filter.FindBlockSearch(searched, searchField, folded))
        search = std::make_unique<CBlockSearch>(table, searchField, folded);
    std::vector<DWORD> hits;
    CScanProgress::CPartStep step;
    for (DWORD block = first; block < end;) {
        // A stale firstCut costs no more than further reading, so relaxed order is enough.
        if (shared.firstCut.load(std::memory_order_relaxed) < m_part || shared.progress->IsStopped())
            return;
        if (!table.ReadBlock(block, end)) {
            // The end of the file ends the part as the end of the table ends a scan.
            const DWORD error = Platform::GetLastError();
            if (!CRecordSet::IsEndOfTable(error))
                Cut(error, block, FALSE, shared);
            return;
        }
        const DWORD count = table.GetBlockCount();
        if (search)
            search->Search(table, hits);
        size_t nextHit = 0;
        for (DWORD i = 0; i < count; ++i) {
            if (table.GetBlockRecord(i)[0] != LIVE_FLAG)
                continue;
            const DWORD record = block + i;
            if (!shared.progress->PartStep(m_part, step, uint64_t(record - first) + 1))
                return;
            // A record the search did not find is rejected without a look at it.
            if (search) {
                // Hits are indexes within the block and must ascend. Hits on records that are not
                // live are passed over here: with hits 2 and 5 and record 2 deleted, i = 3 moves
                // on to 5.
                while (nextHit < hits.size() && hits[nextHit] < i)
                    ++nextHit;
                if (nextHit == hits.size() || hits[nextHit] != i)
                    continue;
            }
            table.SelectBlockRecord(i);
            if (!filter.Passes(table, searched))
                continue;
            BYTE* image = m_piece.Reserve(largest, SIZE_MAX);
            const size_t size = image ? fill.Fill(table, DWORD(shared.tableIndex), m_status.get(), image) : 0;
            // An image that would pass what a piece may take fails as one that finds no memory.
            if (!image || size > shared.pieceLimit - std::min(m_piece.GetSize(), shared.pieceLimit)) {
                // Clamping the held size to the limit keeps the unsigned difference from wrapping:
                // with a limit of 1000 and 900 bytes held, a size of 101 is cut. The position
                // includes this record, while a failed read counts only those before its block.
                Cut(ERROR_OUTOFMEMORY, uint64_t(record) + 1, TRUE, shared);
                return;
            }
            m_piece.Commit(size);
        }
        block += count;
    }
}
