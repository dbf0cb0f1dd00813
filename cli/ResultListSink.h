// The record list of orvane-query: takes the result the document hands over and keeps its
// rows in a CResultList, in the order the window's list would show them after a click on the
// requested column, instead of drawing them.
#pragma once

#include <cstddef>

#include "browser/QueueListSink.h"
#include "browser/ResultList.h"
#include "platform/Types.h"

class CResultListSink : public CQueueListSink {
public:
    // sortColumn: the result column a click would sort by after the result is shown, or
    // CResultList::NO_COLUMN; reversed: a second click on it follows.
    explicit CResultListSink(int sortColumn, BOOL reversed = FALSE)
        : m_sortColumn(sortColumn), m_reversed(reversed)
    {
    }

    // The list's columns are always the result's shown columns, so keepColumns changes
    // nothing here.
    void Populate(const CQueryResult* result, BOOL keepColumns) override;
    void ReleaseResult() override;
    int GetItemCount() const override { return static_cast<int>(m_list.GetRows().size()); }
    BOOL GetColumnWidth(int index, int& width) const override;
    BOOL GetColumnHeaderText(int index, char* buffer, size_t size) const override;

    // The address book whose names a sort by a contact column goes by (not owned).
    void SetContactBook(const CContactBook* book) { m_list.SetContactBook(book); }
    const CResultList& GetList() const { return m_list; }
    // The last Populate could not have the memory for the rows.
    BOOL ShowFailed() const { return m_showFailed; }

private:
    int m_sortColumn;
    BOOL m_reversed;
    BOOL m_showFailed = FALSE;
    CResultList m_list;
};
