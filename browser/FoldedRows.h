// The texts the record list shows for every row of a result, folded as FindNoCase folds them and
// laid one row after another in a few contiguous buffers: what the find bar searches at each
// keystroke, made once for a result and a set of shown columns. A cell's text ends in a zero
// byte, which no searched text holds, so a match never runs from one cell into the next. Text and
// date cells are held as their cell's text, number cells as "%u" of their value. The rows are in
// the result's order, cut into chunks that are made and searched on several threads when the
// result is large. Memory: the shown texts, a zero per cell and 8 bytes per row.
#pragma once

#include <cstddef>
#include <functional>
#include <vector>

class CQueryResult;

class CFoldedRows {
public:
    // Bytes past a chunk's last row that are there to be read (zeros): a 16-byte load at the
    // last place a text can start stays inside the chunk.
    static constexpr size_t kPadding = 16;

    struct CChunk {
        int firstRow = 0;            // the result's index of the chunk's first row
        std::vector<size_t> starts;  // where each row starts in text, then where the last ends
        std::vector<char> text;      // the rows' folded texts, then kPadding zeros
        int GetRowCount() const { return static_cast<int>(starts.size()) - 1; }
    };

    // Makes the copy of result's rows for the result columns shownColumns. Throws
    // std::bad_alloc when the memory cannot be had (nothing is then held).
    void Build(const CQueryResult& result, const std::vector<int>& shownColumns);
    void Clear();
    // The result the copy was made of; null when none is held.
    const CQueryResult* GetResult() const { return m_result; }
    const std::vector<CChunk>& GetChunks() const { return m_chunks; }
    size_t GetMemorySize() const;

    // Runs work(i) for each chunk index i below count, on threads of their own when there is
    // more than one; returns when every call has. The first exception a call throws is thrown
    // again here.
    static void RunOnChunks(size_t count, const std::function<void(size_t)>& work);

private:
    const CQueryResult* m_result = nullptr;
    std::vector<CChunk> m_chunks;
};
