#include "browser/RowFilter.h"

#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "browser/FoldedRows.h"
#include "query/QueryResult.h"
#include "query/ResultCell.h"
#include "storage/TextFunctions.h"
#include "storage/Utf8Text.h"

namespace {

constexpr int kDateType = 3;
// Room for a number cell's "%u" text.
constexpr size_t kNumberText = 24;

// The first place from `from` on where folded (not empty) starts and ends before end; end when
// there is none. text holds CFoldedRows::kPadding bytes to be read past end.
size_t FindFolded(const char* text, size_t from, size_t end, const std::string& folded)
{
    const size_t length = folded.size();
    if (end < from + length)
        return end;
    const size_t limit = end - length + 1;  // the last place + 1
    const char* middle = folded.data() + 1;
    const size_t middleLength = length > 2 ? length - 2 : 0;
#if defined(__SSE2__)
    const __m128i first = _mm_set1_epi8(folded.front());
    const __m128i last = _mm_set1_epi8(folded.back());
    for (size_t at = from; at < limit; at += 16) {
        const __m128i head = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + at));
        const __m128i tail = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + at + length - 1));
        unsigned mask = static_cast<unsigned>(
            _mm_movemask_epi8(_mm_and_si128(_mm_cmpeq_epi8(head, first), _mm_cmpeq_epi8(tail, last))));
        if (limit - at < 16)
            mask &= (1u << (limit - at)) - 1;
        for (; mask; mask &= mask - 1) {
            const size_t place = at + static_cast<size_t>(__builtin_ctz(mask));
            if (memcmp(text + place + 1, middle, middleLength) == 0)
                return place;
        }
    }
#else
    for (size_t at = from; at < limit; ++at) {
        if (text[at] == folded.front() && text[at + length - 1] == folded.back() &&
            memcmp(text + at + 1, middle, middleLength) == 0)
            return at;
    }
#endif
    return end;
}

// Every row of the chunk that contains folded: each match marks its row, and the search goes on
// at the next row.
void MarkChunk(const CFoldedRows::CChunk& chunk, const std::string& folded, BYTE* found)
{
    const size_t end = chunk.starts.back();
    size_t row = 0;
    for (size_t at = 0;;) {
        const size_t place = FindFolded(chunk.text.data(), at, end, folded);
        if (place == end)
            return;
        while (chunk.starts[row + 1] <= place)
            ++row;
        found[row] = 1;
        at = chunk.starts[++row];
    }
}

// The chunk's marked rows that do not contain folded lose their mark.
void NarrowChunk(const CFoldedRows::CChunk& chunk, const std::string& folded, BYTE* found)
{
    for (size_t row = 0; row + 1 < chunk.starts.size(); ++row) {
        if (found[row]) {
            const size_t end = chunk.starts[row + 1];
            found[row] = FindFolded(chunk.text.data(), chunk.starts[row], end, folded) != end;
        }
    }
}

}  // namespace

CRowFilter::CRowFilter(const char* text) : m_native(text ? text : "")
{
    m_hasAnsi = CUtf8Text::ToAnsi(m_native.c_str(), m_ansi);
    // Only ASCII has the same bytes in cp1252 and UTF-8, so one copy serves text and date cells.
    m_foldedSearch = !m_native.empty() && m_hasAnsi && m_ansi == m_native;
    for (const char c : m_ansi)
        m_folded += static_cast<char>(FoldCase(c));
}

BOOL CRowFilter::MatchesByCell(const CResultRow& row, const std::vector<int>& shownColumns) const
{
    char number[kNumberText];
    for (const int column : shownColumns) {
        const CResultCell cell = row.GetCell(column);
        if (cell.GetTypeCode() == kDateType) {
            if (FindNoCase(cell.GetText(), m_native.c_str()))
                return TRUE;
        } else if (m_hasAnsi && FindNoCase(cell.GetDisplayText(number, sizeof number), m_ansi.c_str())) {
            return TRUE;
        }
    }
    return FALSE;
}

void CRowFilter::Mark(const CFoldedRows& folded, std::vector<BYTE>& found, BOOL narrow) const
{
    const size_t rows = folded.GetResult() ? static_cast<size_t>(folded.GetResult()->GetRowCount()) : 0;
    if (!narrow || found.size() != rows)
        found.assign(rows, 0);
    if (!m_foldedSearch)
        return;
    const std::vector<CFoldedRows::CChunk>& chunks = folded.GetChunks();
    CFoldedRows::RunOnChunks(chunks.size(), [&](size_t i) {
        BYTE* marks = found.data() + chunks[i].firstRow;
        if (narrow)
            NarrowChunk(chunks[i], m_folded, marks);
        else
            MarkChunk(chunks[i], m_folded, marks);
    });
}

void CRowFilter::SelectMarked(const CQueryResult& result, const std::vector<BYTE>& found,
                              const std::vector<const CResultRow*>& rows, std::vector<const CResultRow*>& matches)
{
    matches.clear();
    if (result.GetRowCount() == 0)
        return;
    // The rows are the result's own, so a row's place in the result is its distance from the first.
    const CResultRow* first = result.GetRow(0);
    for (const CResultRow* row : rows) {
        const size_t index = static_cast<size_t>(row - first);
        if (index < found.size() && found[index])
            matches.push_back(row);
    }
}

void CRowFilter::Select(const CQueryResult& result, const std::vector<const CResultRow*>& rows,
                        const std::vector<int>& shownColumns, std::vector<const CResultRow*>& matches) const
{
    matches.clear();
    if (IsEmpty()) {
        matches = rows;
        return;
    }
    if (!m_foldedSearch) {
        for (const CResultRow* row : rows) {
            if (MatchesByCell(*row, shownColumns))
                matches.push_back(row);
        }
        return;
    }
    CFoldedRows folded;
    folded.Build(result, shownColumns);
    std::vector<BYTE> found;
    Mark(folded, found, FALSE);
    SelectMarked(result, found, rows, matches);
}
