// The record list of orvane-query: takes the result the document hands over and keeps it, in
// the order the window's list would show it, instead of drawing it. The rows are pointers into
// the result, which the record set owns; nothing is copied.
#pragma once

#include <cstddef>
#include <vector>

#include "browser/QueueListSink.h"
#include "platform/Types.h"

class CQueryResult;
class CResultRow;

class CResultListSink : public CQueueListSink {
public:
    // Keeps the result (null: none) with its rows sorted as a new list sorts them: by
    // SUB_DATE/TIME, else RECV_DATE/TIME, newest first. The list's columns are always the
    // result's shown columns, so keepColumns changes nothing here.
    void Populate(const CQueryResult* result, BOOL keepColumns) override;
    void ReleaseResult() override;
    int GetItemCount() const override { return static_cast<int>(m_rows.size()); }
    // List column index is the index-th shown column: its width (120 when the query stores 0)
    // and its caption.
    BOOL GetColumnWidth(int index, int& width) const override;
    BOOL GetColumnHeaderText(int index, char* buffer, size_t size) const override;

    // Sorts the rows as a click on the header of result column column does.
    void SortBy(int column);

    const CQueryResult* GetResult() const { return m_result; }
    const std::vector<const CResultRow*>& GetRows() const { return m_rows; }
    // The result columns the list shows, in order.
    const std::vector<int>& GetShownColumns() const { return m_shownColumns; }

private:
    const CQueryResult* m_result = nullptr;
    std::vector<const CResultRow*> m_rows;
    std::vector<int> m_shownColumns;
};
