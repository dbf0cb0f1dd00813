// The rows of a query result in the order the record list shows them, the result columns the
// list shows, and the name of the last sort by a click. The window's record list and
// orvane-query keep their rows here, so both list and sort rows alike. The rows are pointers
// into the result, which the record set owns; nothing is copied, and everything here is valid
// only as long as that result.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "browser/FoldedRows.h"
#include "platform/Types.h"

class CContactBook;
class CQueryResult;
class CResultRow;

class CResultList {
public:
    // The width of a list column whose query stores none.
    static constexpr int DEFAULT_COLUMN_WIDTH = 120;
    static constexpr int NO_COLUMN = -1;

    // Takes result's rows (null: none, and no columns) in the order a new list shows them:
    // newest SUB_DATE/TIME first, else newest RECV_DATE/TIME first; then, with sortColumn,
    // as a click on that column orders them, in the same single sort, and reversed as a
    // second click leaves them when reversed is set. The shown columns are the result's shown
    // columns in order. The sort name becomes "" (or sortColumn's), except with no result,
    // which leaves it. FALSE (ERROR_OUTOFMEMORY), showing nothing, when the memory for the
    // rows cannot be had.
    BOOL Show(const CQueryResult* result, int sortColumn = NO_COLUMN, BOOL reversed = FALSE);
    // What a first click on the header of result column column does: sorts the rows (stable
    // on their present order) and makes the sort name column's.
    void SortBy(int column);
    // What a second click on the column last sorted by does: the rows in the opposite order,
    // last first. The sort name stays the column's: the reports group by it either way.
    void Reverse();
    // The result column of the last click sort, or NO_COLUMN; whether its order is reversed.
    int GetSortColumn() const { return m_sortColumn; }
    BOOL IsReversed() const { return m_reversed; }
    // Takes the row at index (of GetRows) out of the list (the result keeps it).
    void RemoveRow(size_t index);
    // Shows only the rows whose shown cells contain text (UTF-8, case folded as the sort
    // folds it), in the list's order; "" shows every row again. The filter stays on through
    // Show and SortBy until it is changed. FALSE (ERROR_OUTOFMEMORY), showing every row, when
    // the memory for the shown rows cannot be had. While a filter is on, the list keeps the
    // rows' folded texts (made at the first text after Show) and which rows the last text
    // found, so that a text typed on from the last is looked for in those rows only.
    BOOL SetFilter(const char* text);
    // The address book of the query's own contact columns (not owned; null: none): the filter
    // finds a text in a shown contact column's names too (ASCII letters folded), and Show and
    // SortBy sort such a column by its names. A new book sorts nothing anew by itself.
    void SetContactBook(const CContactBook* book) { m_contacts = book; }
    BOOL IsFiltered() const { return !m_filter.empty(); }
    const std::string& GetFilter() const { return m_filter; }

    const CQueryResult* GetResult() const { return m_result; }
    // The rows shown, in list order: every row, or those the filter lets through.
    const std::vector<const CResultRow*>& GetRows() const { return IsFiltered() ? m_shownRows : m_rows; }
    // Every row of the list, whether the filter shows it or not.
    const std::vector<const CResultRow*>& GetAllRows() const { return m_rows; }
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

    // The find bar opened: until EndFind the rows' folded texts are kept even without a
    // filter, and made at once (and at each Show) rather than at the first text, so that no
    // keystroke waits for them. FALSE (ERROR_OUTOFMEMORY) when the memory for them cannot be
    // had now (the first text tries again).
    BOOL BeginFind();
    // The find bar closed: the folded texts go with the filter.
    void EndFind();
    BOOL IsFinding() const { return m_finding; }
    // Frees the folded texts now (the next text or Show makes them again): for a list about to
    // be replaced, so that two copies are not held at once.
    void ReleaseFilterCopy();
    // The memory the filter keeps beside the rows (the folded texts), in bytes.
    size_t GetFilterMemorySize() const { return m_folded.GetMemorySize() + m_found.capacity(); }

private:
    BOOL ApplyFilter();
    // Adds the rows whose shown contact columns' names contain the filter (throws bad_alloc).
    void AddContactMatches();
    // Makes the folded texts of the shown result when they are not there yet (throws bad_alloc).
    void MakeFilterCopy();

    const CQueryResult* m_result = nullptr;
    std::vector<const CResultRow*> m_rows;
    std::string m_filter;
    std::vector<const CResultRow*> m_shownRows;
    CFoldedRows m_folded;
    // For each row of the result, whether it contains m_foundText (folded); "" when unknown.
    std::vector<BYTE> m_found;
    std::string m_foundText;
    BOOL m_finding = FALSE;
    const CContactBook* m_contacts = nullptr;
    std::vector<int> m_shownColumns;
    std::string m_sortName;
    int m_sortColumn = NO_COLUMN;
    BOOL m_reversed = FALSE;
};
