// The quick search of the record list: which rows show a text in one of their shown cells,
// without regard to case as the list's sort folds it. Cells are matched on the texts the list
// shows (a number as "%u" of its value, a date as the locale formats it), read from the
// result block; the tables are never read again.
#pragma once

#include <string>
#include <vector>

#include "platform/Types.h"

class CResultRow;

class CRowFilter {
public:
    // text: what the user typed, in UTF-8. A text that has no form in the tables' code page
    // can still be found in date cells, which are in the locale's own encoding.
    explicit CRowFilter(const char* text);

    // An empty text filters nothing.
    BOOL IsEmpty() const { return m_native.empty(); }
    // TRUE when one of the row's cells of the columns shown contains the text.
    BOOL Matches(const CResultRow& row, const std::vector<int>& shownColumns) const;
    // The rows that match, in their order.
    void Select(const std::vector<const CResultRow*>& rows, const std::vector<int>& shownColumns,
                std::vector<const CResultRow*>& matches) const;

private:
    std::string m_ansi;
    std::string m_native;
    BOOL m_hasAnsi = FALSE;
};
