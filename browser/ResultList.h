// The rows of a query result in the order the record list shows them, the result columns the
// list shows, and the name of the last sort by a click. The window's record list and
// orvane-query keep their rows here, so both list and sort rows alike. The rows are pointers
// into the result, which the record set owns; nothing is copied, and everything here is valid
// only as long as that result.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "platform/Types.h"

class CQueryResult;
class CResultRow;

class CResultList {
public:
    // The width of a list column whose query stores none.
    static constexpr int DEFAULT_COLUMN_WIDTH = 120;
    static constexpr int NO_COLUMN = -1;

    // Takes result's rows (null: none, and no columns) in the order a new list shows them:
    // newest SUB_DATE/TIME first, else newest RECV_DATE/TIME first; then, with sortColumn,
    // as a click on that column orders them, in the same single sort. The shown columns are
    // the result's shown columns in order. The sort name becomes "" (or sortColumn's), except
    // with no result, which leaves it. FALSE (ERROR_OUTOFMEMORY), showing nothing, when the
    // memory for the rows cannot be had.
    BOOL Show(const CQueryResult* result, int sortColumn = NO_COLUMN);
    // What a click on the header of result column column does: sorts the rows (stable on
    // their present order) and makes the sort name column's.
    void SortBy(int column);
    // Takes the row at index out of the list (the result keeps it).
    void RemoveRow(size_t index);

    const CQueryResult* GetResult() const { return m_result; }
    const std::vector<const CResultRow*>& GetRows() const { return m_rows; }
    // The result columns the list shows, in order: list column k shows result column
    // GetShownColumns()[k].
    const std::vector<int>& GetShownColumns() const { return m_shownColumns; }
    // The width of list column index: its stored width, or DEFAULT_COLUMN_WIDTH where the
    // query stores 0; -1 past the last column.
    int GetColumnWidth(size_t index) const;
    // The caption of list column index ("" past the last column).
    const char* GetColumnCaption(size_t index) const;
    // The report templates' name of the last click sort (CResultSort::GetSortName); "" after
    // Show without a sort column.
    const std::string& GetSortName() const { return m_sortName; }

private:
    const CQueryResult* m_result = nullptr;
    std::vector<const CResultRow*> m_rows;
    std::vector<int> m_shownColumns;
    std::string m_sortName;
};
