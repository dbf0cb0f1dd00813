// Leaving a query stores the list's column widths into the query file as it stands then: what
// others wrote since the load stays, and an unchanged width writes nothing.

#include <atomic>

#include "platform/FileHandle.h"
#include "platform/NativePath.h"
#include "query/QueryColumn.h"
#include "query/QueryDefinition.h"
#include "tests/browser/BrowserFixture.h"

namespace {

std::atomic<int> g_writes{0};
std::string g_watched;

DWORD CountWrites(const std::string& nativePath, uint64_t, DWORD)
{
    if (nativePath == g_watched)
        ++g_writes;
    return 0;
}

// Counts the writes to one file while it lives.
class CWriteCounter {
public:
    explicit CWriteCounter(const std::string& path)
    {
        g_watched = path;
        g_writes = 0;
        Platform::SetWriteFaultHook(CountWrites);
    }
    ~CWriteCounter() { Platform::SetWriteFaultHook(nullptr); }
    int Count() const { return g_writes; }
};

}  // namespace

class DocColumnWidths : public CBrowserTest {
protected:
    void SetUp() override
    {
        CBrowserTest::SetUp();
        table = Table("send.dbf", {{.subject = "one"}});
        first = WriteQuery("first.pxq", 0, {table});
        second = WriteQuery("second.pxq", 0, {table});
        document.SetListView(&list);
        ASSERT_TRUE(document.RunQuery(Definition(first), TRUE, TRUE, TRUE, TRUE));
    }

    std::vector<CQueryColumn> StoredColumns(const std::string& path)
    {
        auto file = OpenQueryFile(path);
        CQueryDefinition definition(file.get());
        std::vector<CQueryColumn> columns;
        for (size_t i = 0; i < definition.GetColumnCount(); ++i)
            columns.emplace_back(definition.GetColumnRecord(i));
        return columns;
    }

    CFakeList list;
    CPxQueueDoc document;
    std::string table, first, second;
};

TEST_F(DocColumnWidths, WhatAnotherUserWroteSinceTheLoadIsKept)
{
    // Someone else rewrites the query while it is shown: new criteria, the columns reordered,
    // one column more.
    CQueryFileWriter other(0);
    other.AddTable(table.c_str());
    other.AddColumn(0, 1, 0, 30, "PRI_DEST", "Fax Number");
    other.AddColumn(0, 1, 55, 12, "PRIORITY", "Priority");
    other.AddColumn(0, 1, 100, 30, "SUBJECT", "Subject");
    other.AddColumn(3, 0, 77, 40, "SUB_DATE/TIME", "Submission Date/Time");
    other.AddCriterion("SUBJECT", "?", "urgent");
    {
        // Through a handle of its own, with sharing, as another copy of the program writes.
        const std::string image = other.BuildImage();
        auto file = OpenQueryFile(first);
        DWORD done = 0;
        ASSERT_TRUE(file->SetEndOfFile(0));
        ASSERT_TRUE(file->WriteAt(0, image.data(), static_cast<DWORD>(image.size()), &done));
    }
    const std::string criteria = [&] {
        auto file = OpenQueryFile(first);
        return CQueryDefinition(file.get()).GetCriteriaStrings().at(0);
    }();

    list.widths = {150, 90};  // Subject, Fax Number as the list shows them
    ASSERT_TRUE(document.RunQuery(Definition(second), TRUE, TRUE, TRUE, TRUE));

    const std::vector<CQueryColumn> columns = StoredColumns(first);
    ASSERT_EQ(columns.size(), 4u);
    const struct {
        const char* name;
        DWORD width;
    } expected[] = {{"PRI_DEST", 90}, {"PRIORITY", 55}, {"SUBJECT", 150}, {"SUB_DATE/TIME", 77}};
    for (size_t i = 0; i < columns.size(); ++i) {
        EXPECT_STREQ(columns[i].GetName(), expected[i].name);
        EXPECT_EQ(columns[i].GetWidth(), expected[i].width) << expected[i].name;
    }
    EXPECT_EQ(columns[1].GetTextLength(), 12u);
    auto file = OpenQueryFile(first);
    const CQueryDefinition stored(file.get());
    EXPECT_EQ(stored.GetCriteriaStrings().at(0), criteria);
}

TEST_F(DocColumnWidths, UnchangedWidthsWriteNothing)
{
    const std::string before = ReadWholeFile(first);
    std::string native;
    ASSERT_TRUE(Platform::ToNativePath(first.c_str(), native));
    CWriteCounter writes(native);
    list.widths = {100, 0};  // as the file holds them
    ASSERT_TRUE(document.RunQuery(Definition(second), TRUE, TRUE, TRUE, TRUE));
    EXPECT_EQ(writes.Count(), 0);
    EXPECT_EQ(ReadWholeFile(first), before);
}

TEST_F(DocColumnWidths, AFileThatIsNoLongerAValidQueryIsLeftAlone)
{
    WriteWholeFile(first, "damaged");
    list.widths = {150, 90};
    ASSERT_TRUE(document.RunQuery(Definition(second), TRUE, TRUE, TRUE, TRUE));
    EXPECT_EQ(ReadWholeFile(first), "damaged");
}
