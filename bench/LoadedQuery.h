// A query file run as the window runs one, its rows kept in a record list without widgets: what
// the list and statistics benchmarks measure against.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "browser/PxQueueDoc.h"
#include "browser/QueueListSink.h"
#include "browser/ResultList.h"
#include "platform/FileHandle.h"
#include "query/QueryColumn.h"

class CLoadedQuery {
public:
    // Runs the query file (prompt, reloaded criteria, rebuilt columns), with runColumns added to
    // its definition for the run; FALSE when it gives no result.
    BOOL Load(const std::string& queryPath, const std::vector<CQueryColumn>& runColumns = {});
    CResultList& GetList() { return m_sink.list; }

private:
    // Keeps the rows as the window's list does.
    class CListSink : public CQueueListSink {
    public:
        void Populate(const CQueryResult* result, BOOL) override { list.Show(result); }
        void ReleaseResult() override { list.Show(nullptr); }
        int GetItemCount() const override { return static_cast<int>(list.GetRows().size()); }
        BOOL GetColumnWidth(int, int&) const override { return FALSE; }
        BOOL GetColumnHeaderText(int, char*, size_t) const override { return FALSE; }

        CResultList list;
    };

    std::unique_ptr<Platform::CFileHandle> m_file;
    CListSink m_sink;
    CPxQueueDoc m_document;
};
