#include "browser/FoldedRows.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstring>
#include <exception>

#include "query/PartWorkers.h"
#include "platform/Process.h"
#include "query/QueryResult.h"
#include "storage/TextFunctions.h"

namespace {

constexpr int kNumberType = 1;
// Below this many rows a chunk is not worth a thread of its own.
constexpr int kRowsPerChunk = 1 << 16;
constexpr unsigned kMostChunks = 8;
// Room for a number cell's "%u" text and its zero.
constexpr size_t kNumberText = 11;
// Rows looked at to guess a chunk's size before it is made.
constexpr int kSampleRows = 256;

// FoldCase as a table of this file's own: the copy folds every byte of every shown text, and a
// call for each would cost more than the rest of the copy.
const std::array<char, 256>& FoldTable()
{
    static const std::array<char, 256> table = [] {
        std::array<char, 256> folded{};
        for (unsigned byte = 0; byte < 256; ++byte)
            folded[byte] = static_cast<char>(FoldCase(static_cast<char>(byte)));
        return folded;
    }();
    return table;
}

// The shown columns' cells as the copy takes them: a number's value, every other cell's text.
struct CShownCell {
    const CResultColumn* column;
    bool number;
};

std::vector<CShownCell> ShownCells(const CQueryResult& result, const std::vector<int>& shownColumns)
{
    std::vector<CShownCell> cells;
    for (const int index : shownColumns) {
        if (const CResultColumn* column = result.GetColumn(index))
            cells.push_back({column, column->GetTypeCode() == kNumberType});
    }
    return cells;
}

// The most bytes one row's cells can take.
size_t MostRowBytes(const std::vector<CShownCell>& cells)
{
    size_t bytes = 0;
    for (const CShownCell& cell : cells)
        bytes += cell.number ? kNumberText : cell.column->GetKeptLength() + 1;
    return bytes;
}

// Writes the row's folded cells at out; returns the end of what was written.
char* FoldRow(const CResultRow& row, const std::vector<CShownCell>& cells, char* out)
{
    const std::array<char, 256>& fold = FoldTable();
    for (const CShownCell& shown : cells) {
        const CResultCell cell(shown.column, row.GetImage());
        if (shown.number) {
            out = std::to_chars(out, out + kNumberText - 1, cell.GetValue()).ptr;
        } else {
            const char* text = cell.GetText();
            const size_t length = std::min<size_t>(cell.GetTextLength(), shown.column->GetKeptLength());
            for (size_t i = 0; i < length; ++i)
                *out++ = fold[static_cast<unsigned char>(text[i])];
        }
        *out++ = '\0';
    }
    return out;
}

void BuildChunk(const CQueryResult& result, const std::vector<CShownCell>& cells, int rows, CFoldedRows::CChunk& chunk)
{
    const size_t most = MostRowBytes(cells);
    std::vector<char> sample(most);
    size_t sampled = 0;
    const int sampleRows = std::min(rows, kSampleRows);
    for (int i = 0; i < sampleRows; ++i) {
        const char* end = FoldRow(*result.GetRow(chunk.firstRow + i), cells, sample.data());
        sampled += static_cast<size_t>(end - sample.data());
    }
    const size_t guess = sampleRows ? sampled / static_cast<size_t>(sampleRows) * static_cast<size_t>(rows) / 8 * 9 : 0;
    chunk.starts.resize(static_cast<size_t>(rows) + 1);
    chunk.text.resize(std::max(guess, most) + CFoldedRows::kPadding);
    size_t used = 0;
    for (int i = 0; i < rows; ++i) {
        if (chunk.text.size() < used + most + CFoldedRows::kPadding)
            chunk.text.resize(std::max(chunk.text.size() * 2, used + most + CFoldedRows::kPadding));
        chunk.starts[static_cast<size_t>(i)] = used;
        const char* end = FoldRow(*result.GetRow(chunk.firstRow + i), cells, chunk.text.data() + used);
        used = static_cast<size_t>(end - chunk.text.data());
    }
    chunk.starts[static_cast<size_t>(rows)] = used;
    chunk.text.resize(used + CFoldedRows::kPadding);
    memset(chunk.text.data() + used, 0, CFoldedRows::kPadding);
    // The guess leaves room over; the copy is kept as long as the find bar filters.
    chunk.text.shrink_to_fit();
}

}  // namespace

void CFoldedRows::Build(const CQueryResult& result, const std::vector<int>& shownColumns)
{
    Clear();
    const std::vector<CShownCell> cells = ShownCells(result, shownColumns);
    const int rows = result.GetRowCount();
    const unsigned threads = std::max<unsigned>(1, std::min<unsigned>(Platform::GetUsableProcessorCount(), kMostChunks));
    const int count = std::max(1, std::min(static_cast<int>(threads), (rows + kRowsPerChunk - 1) / kRowsPerChunk));
    try {
        m_chunks.resize(static_cast<size_t>(count));
        for (int i = 0; i < count; ++i)
            m_chunks[static_cast<size_t>(i)].firstRow = static_cast<int>(static_cast<long long>(rows) * i / count);
        RunOnChunks(m_chunks.size(), [&](size_t i) {
            const int end = i + 1 < m_chunks.size() ? m_chunks[i + 1].firstRow : rows;
            BuildChunk(result, cells, end - m_chunks[i].firstRow, m_chunks[i]);
        });
    } catch (...) {
        Clear();
        throw;
    }
    m_result = &result;
}

void CFoldedRows::Clear()
{
    m_result = nullptr;
    std::vector<CChunk>().swap(m_chunks);
}

size_t CFoldedRows::GetMemorySize() const
{
    size_t bytes = m_chunks.capacity() * sizeof(CChunk);
    for (const CChunk& chunk : m_chunks)
        bytes += chunk.text.capacity() + chunk.starts.capacity() * sizeof(size_t);
    return bytes;
}

void CFoldedRows::RunOnChunks(size_t count, const std::function<void(size_t)>& work)
{
    std::vector<std::exception_ptr> failures(count);
    CPartWorkers workers(count);
    workers.Run(count, [&](size_t, size_t begin, size_t end) {
        for (size_t i = begin; i < end; ++i) {
            try {
                work(i);
            } catch (...) {
                failures[i] = std::current_exception();
            }
        }
    });
    for (const std::exception_ptr& failure : failures) {
        if (failure)
            std::rethrow_exception(failure);
    }
}
