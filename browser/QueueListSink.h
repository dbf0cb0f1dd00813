// What the document needs of the record list: the list view implements it and registers with
// CPxQueueDoc::SetListView.
#pragma once

#include <cstddef>

#include "platform/Types.h"

class CQueryResult;

class CQueueListSink {
public:
    virtual ~CQueueListSink() = default;
    // Shows the result's rows (null: removes every item and every column). With keepColumns the
    // list keeps its columns, otherwise it makes them from the result's shown columns.
    virtual void Populate(const CQueryResult* result, BOOL keepColumns) = 0;
    // The result shown is about to be freed: every item goes now (the columns stay); Populate
    // follows once the run is over.
    virtual void ReleaseResult() = 0;
    virtual int GetItemCount() const = 0;
    // Width in pixels and header text of list column index; FALSE past the last column.
    virtual BOOL GetColumnWidth(int index, int& width) const = 0;
    virtual BOOL GetColumnHeaderText(int index, char* buffer, size_t size) const = 0;
};
