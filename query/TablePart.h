// One part of a table's load: the records of a range of whole read-ahead blocks, read block by
// block through a handle of the part's own (part 0 reads through the load's), each live record
// tested in place, and the images of those that the criteria accept filled into a piece of the
// part's own. A part stops at the first read that fails after the table's retries, or the first
// image that finds no memory (its cut); when the reading is to stop; or when a part before it
// was cut, since nothing beyond a cut is kept.
#pragma once

#include <atomic>
#include <cstddef>
#include <memory>
#include <vector>

#include "platform/Types.h"
#include "query/ImageArea.h"
#include "query/ScanProgress.h"

class CCriteriaGroup;
class CImageLayout;
class CQueryColumn;
class CQueueTable;
class CStatusTexts;

class CTablePart {
public:
    // What the parts of one table share.
    struct CShared {
        size_t tableIndex = 0;
        const std::vector<std::unique_ptr<CQueryColumn>>* columns = nullptr;
        const std::vector<std::unique_ptr<CCriteriaGroup>>* groups = nullptr;
        const CImageLayout* layout = nullptr;
        CScanProgress* progress = nullptr;
        // The most bytes one piece may take: an image beyond them cannot be kept, whatever the
        // pieces before it take.
        size_t pieceLimit = 0;
        // The first part that was cut; the parts after it stop.
        std::atomic<size_t> firstCut{SIZE_MAX};
    };

    // part: the part's place among the table's parts; [first, end): the records it reads;
    // status: its status texts (null: none).
    CTablePart(size_t part, DWORD first, DWORD end, std::unique_ptr<CStatusTexts> status);
    ~CTablePart();
    CTablePart(CTablePart&&) noexcept;

    // Opens a handle of the part's own on path, to read tables laid out as model; FALSE when it
    // cannot be had, or the table it finds is laid out otherwise (replaced meanwhile): another
    // handle then reads the part's range.
    BOOL Open(const char* path, const CQueueTable& model);
    CQueueTable* GetOwnTable() const { return m_table.get(); }

    // Reads the part's records through table.
    void Scan(CQueueTable& table, CShared& shared);

    size_t GetPart() const { return m_part; }
    BOOL IsOpened() const { return m_table != nullptr; }
    // Whether the part's reading stopped before the end of its range, with what error, and how
    // many records of the table had been read then; whether the cut was for memory.
    BOOL IsCut() const { return m_cut; }
    DWORD GetCutError() const { return m_cutError; }
    uint64_t GetCutPosition() const { return m_cutPosition; }
    BOOL IsMemoryCut() const { return m_memoryCut; }
    CImageArea& GetPiece() { return m_piece; }

private:
    void Cut(DWORD error, uint64_t position, BOOL memory, CShared& shared);

    size_t m_part;
    DWORD m_first;
    DWORD m_end;
    std::unique_ptr<CStatusTexts> m_status;
    std::unique_ptr<CQueueTable> m_table;
    CImageArea m_piece;
    BOOL m_cut = FALSE;
    DWORD m_cutError = ERROR_SUCCESS;
    uint64_t m_cutPosition = 0;
    BOOL m_memoryCut = FALSE;
};
