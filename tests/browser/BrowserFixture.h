// Fakes of the record list and the query tree, and a document over query files of a temporary
// directory, for the document and sort tests.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "browser/PxQueueDoc.h"
#include "browser/QueueListSink.h"
#include "browser/QueueTreeSink.h"
#include "query/QueryResult.h"
#include "resources/OrvaneModule.h"
#include "storage/OwnModule.h"
#include "tests/query/RecordSetFixture.h"

// Records every Populate and shows columns as the record list does: one per shown result
// column, with its width or 120.
class CFakeList : public CQueueListSink {
public:
    struct CCall {
        const CQueryResult* result;
        BOOL keepColumns;
    };

    void Populate(const CQueryResult* result, BOOL keepColumns) override
    {
        calls.push_back({result, keepColumns});
        items = result ? result->GetRowCount() : 0;
        if (!result) {
            headers.clear();
            widths.clear();
            return;
        }
        if (keepColumns)
            return;
        headers.clear();
        widths.clear();
        for (int i = 0; i < result->GetColumnCount(); ++i) {
            const CResultColumn* column = result->GetColumn(i);
            if (!column->IsShown())
                continue;
            headers.push_back(column->GetCaption());
            widths.push_back(column->GetWidth() ? static_cast<int>(column->GetWidth()) : 120);
        }
    }
    // Keeps the columns, as the record list does.
    void ReleaseResult() override
    {
        ++releases;
        items = 0;
    }
    int GetItemCount() const override { return items; }
    BOOL GetColumnWidth(int index, int& width) const override
    {
        if (index < 0 || index >= static_cast<int>(widths.size()))
            return FALSE;
        width = widths[index];
        return TRUE;
    }
    BOOL GetColumnHeaderText(int index, char* buffer, size_t size) const override
    {
        if (index < 0 || index >= static_cast<int>(headers.size()))
            return FALSE;
        snprintf(buffer, size, "%s", headers[index].c_str());
        return TRUE;
    }

    std::vector<CCall> calls;
    std::vector<std::string> headers;
    std::vector<int> widths;
    int items = 0;
    int releases = 0;
};

class CFakeTree : public CQueueTreeSink {
public:
    void SetSelectedLabel(const char* text) override { labels.push_back(text); }
    std::vector<std::string> labels;
};

class CBrowserTest : public CRecordSetTest {
protected:
    void SetUp() override
    {
        CRecordSetTest::SetUp();
        RecordOwnModule(&GetOrvaneModule());
    }

    // Writes a query file over the tables with the given columns (type, shown, width, text
    // length, name, caption) and criteria (name, operator text, value); returns its path.
    std::string WriteQuery(const char* name, DWORD fileType, const std::vector<std::string>& tables,
                           const std::vector<std::vector<const char*>>& criteria = {},
                           bool defaultColumns = true)
    {
        CQueryFileWriter writer(fileType);
        for (const std::string& table : tables)
            writer.AddTable(table.c_str());
        if (defaultColumns) {
            writer.AddColumn(0, 1, 100, 30, "SUBJECT", "Subject");
            writer.AddColumn(0, 1, 0, 30, "PRI_DEST", "Fax Number");
            writer.AddColumn(3, 0, 77, 40, "SUB_DATE/TIME", "Submission Date/Time");
        }
        for (const auto& criterion : criteria)
            writer.AddCriterion(criterion[0], criterion[1], criterion[2]);
        const std::string path = directory.File(name);
        EXPECT_TRUE(writer.Write(path.c_str()));
        return path;
    }

    // The query file object of path, opened once and kept like a tree item keeps it.
    Platform::CFileHandle& QueryFile(const std::string& path)
    {
        for (size_t i = 0; i < paths.size(); ++i) {
            if (paths[i] == path)
                return *files[i];
        }
        paths.push_back(path);
        files.push_back(OpenQueryFile(path));
        return *files.back();
    }

    CQueryDefinition* Definition(const std::string& path)
    {
        return new CQueryDefinition(&QueryFile(path));
    }

    std::vector<std::string> paths;
    std::vector<std::unique_ptr<Platform::CFileHandle>> files;
};
