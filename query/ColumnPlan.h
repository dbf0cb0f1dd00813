// What each column of a query keeps of its field in the query's tables, and so how its cells
// lie in the record images: planned once before a load, each of the query's tables opened once
// for it. A column keeps as many characters as its text length says, cut to what its field can
// give in any of the tables (a text field its length, a date the longest date text, the status
// the longest status text, a number or a logical nothing), and never fewer than 19.
#pragma once

#include <cstddef>
#include <memory>
#include <vector>

#include "platform/Types.h"
#include "query/ImageLayout.h"

class CQueryColumn;
class CQueryDefinition;

class CColumnPlan {
public:
    // Plans columns for the tables of definition. FALSE, the open's error kept, when a table
    // cannot be opened; GetFailedTable then names it.
    BOOL Make(const CQueryDefinition& definition, const std::vector<std::unique_ptr<CQueryColumn>>& columns);

    const CImageLayout& GetLayout() const { return m_layout; }
    // The text length that the result's copy of column's record carries, recordTextLength
    // being what the query's record says: that length when the column keeps it all, else the
    // characters it keeps.
    DWORD GetRecordTextLength(size_t column, DWORD recordTextLength) const;
    // The record count of each table of the definition's list, as they were opened.
    const std::vector<DWORD>& GetRecordCounts() const { return m_recordCounts; }
    size_t GetFailedTable() const { return m_failedTable; }

    // Whether the column is the status column, which takes its text from the document.
    static BOOL IsStatusColumn(const CQueryColumn& column);

private:
    CImageLayout m_layout;
    std::vector<DWORD> m_recordCounts;
    size_t m_failedTable = 0;
};
