// The order of the record list: the comparison of two result rows by one column, the column a
// new result is first sorted by, and a stable sort of row pointers (on several processors for
// many rows, in the same order). Shared by the record list and orvane-query, so the window and
// the command line list rows alike.
#pragma once

#include <cstddef>
#include <vector>

class CContactBook;
class CQueryResult;
class CResultRow;

class CResultSort {
public:
    // From this many rows a sort shares its work among the processors the process may use, at
    // most MOST_PARTS of them.
    static constexpr size_t PARALLEL_ROWS = size_t(1) << 16;
    static constexpr size_t MOST_PARTS = 16;

    // Below, at or above 0 as a comes before, with or after b when sorting by column, decided
    // by the type of a's cell: text A to Z without regard to case; number and logical
    // ascending as unsigned values; date newest first (equal dates stay equal). Rows equal in
    // a text, number or logical column go by their SUB_DATE/TIME cells, else their
    // RECV_DATE/TIME cells, newest first, when a has such a cell. Any other type: equal.
    static int Compare(const CResultRow& a, const CResultRow& b, int column);
    // The column a new result is sorted by: "SUB_DATE/TIME" when the first row has that cell,
    // else "RECV_DATE/TIME"; -1 when the result has no rows or neither column.
    static int GetDefaultColumn(const CQueryResult& result);
    // The report templates' name of a sort by column: the column's name, "@SubmitDateTime" for
    // SUB_DATE/TIME and "@ReceiveDateTime" for RECV_DATE/TIME; "" for no such column.
    static const char* GetSortName(const CQueryResult& result, int column);
    // Sorts rows (all of one result) by column in the order of Compare; rows that compare
    // equal keep their order. A column the result does not have leaves the rows as they are.
    // A contact column of the query's own (CContactColumns) sorts as a text column holding
    // the names contacts gives its numbers ("" where it has none, or without a book), folded
    // as CUtf8Text::CompareNoCase folds them, with the same tie-break.
    static void Sort(std::vector<const CResultRow*>& rows, int column, const CContactBook* contacts = nullptr);
    // Orders rows given in result order as a new list shows them: by the default column, and
    // then, with column >= 0, as Sort by column would reorder that. One sort in all.
    static void SortNewList(std::vector<const CResultRow*>& rows, int column,
                            const CContactBook* contacts = nullptr);
};
