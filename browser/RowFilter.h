// The quick search of the record list: which rows show a text in one of their shown cells,
// without regard to case as the list's sort folds it (ASCII and Latin-1 letters). Cells are
// matched on the texts the list shows (a number as "%u" of its value, a date as the locale
// formats it), read from the result; the tables are never read again.
//
// A keystroke filters every row the list holds, so the common case, a text of ASCII only, is
// answered from the rows' folded copy (CFoldedRows), scanned 16 bytes at a time for the places
// where the text's first and last byte are; only those places are compared. Other texts are
// looked for cell by cell: their cp1252 form in text and number cells, their UTF-8 form in date
// cells, which are in the locale's own encoding.
#pragma once

#include <string>
#include <vector>

#include "platform/Types.h"

class CFoldedRows;
class CQueryResult;
class CResultRow;

class CRowFilter {
public:
    // text: what the user typed, in UTF-8. A text that has no form in the tables' code page
    // can still be found in date cells.
    explicit CRowFilter(const char* text);

    // An empty text filters nothing.
    BOOL IsEmpty() const { return m_native.empty(); }
    // The rows (all of result) whose cells of the columns shown contain the text, in their order.
    void Select(const CQueryResult& result, const std::vector<const CResultRow*>& rows,
                const std::vector<int>& shownColumns, std::vector<const CResultRow*>& matches) const;

    // A text of ASCII only, which the folded copy answers (through Mark).
    BOOL IsFoldedSearch() const { return m_foldedSearch; }
    // The folded text looked for. A row that contains a text contains every part of it, so the
    // rows of a text that holds an earlier one's folded text are among the earlier one's rows.
    const std::string& GetFoldedText() const { return m_folded; }
    // found[i]: whether row i of the copy's result contains the text. narrow: found holds the
    // answer for a text that this one's folded text contains, and only those rows are looked at.
    void Mark(const CFoldedRows& folded, std::vector<BYTE>& found, BOOL narrow) const;
    // The rows (all of result) that found marks, in their order.
    static void SelectMarked(const CQueryResult& result, const std::vector<BYTE>& found,
                             const std::vector<const CResultRow*>& rows, std::vector<const CResultRow*>& matches);

private:
    BOOL MatchesByCell(const CResultRow& row, const std::vector<int>& shownColumns) const;

    std::string m_ansi;
    std::string m_native;
    std::string m_folded;
    BOOL m_hasAnsi = FALSE;
    BOOL m_foldedSearch = FALSE;
};
