// The rewrites' results: a failed write is reported, a rewrite that changes nothing writes
// nothing.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/FileHandle.h"
#include "platform/LastError.h"
#include "query/CriteriaGroup.h"
#include "query/QueryColumn.h"
#include "query/QueryDefinition.h"
#include "storage/TextList.h"
#include "tests/TestSupport.h"
#include "tools/QueryFileWriter.h"

namespace {

// The hook is a plain function without access to the fixture, so the count and the error to inject
// are file-level variables that SetUp resets.
int g_writes = 0;
DWORD g_fault = 0;

// The returned code decides the outcome of the write: 0 lets it go ahead, anything else makes it
// fail with that error.
DWORD CountWrites(const std::string&, uint64_t, DWORD)
{
    ++g_writes;
    return g_fault;
}

class QueryDefinitionSaveTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        CQueryFileWriter writer(0);
        writer.AddTable("send.dbf");
        writer.AddColumn(0, 1, 120, 30, "SUBJECT", "Subject");
        writer.AddCriterion("SUBJECT", "?", "inv");
        path = directory.File("q.qry");
        ASSERT_TRUE(writer.Write(path.c_str()));
        ASSERT_TRUE(file.Open(path.c_str(), Platform::ACCESS_READ | Platform::ACCESS_WRITE,
                              Platform::SHARE_READ | Platform::SHARE_WRITE,
                              Platform::Disposition::OpenExisting));
        // The counters are cleared and the hook is set after the file has been prepared, so the
        // writes of the setup itself do not count.
        g_writes = 0;
        g_fault = 0;
        Platform::SetWriteFaultHook(CountWrites);
    }
    // The hook is not tied to this fixture, so it has to be taken off before other tests write
    // files.
    void TearDown() override { Platform::SetWriteFaultHook(nullptr); }

    CTempDirectory directory;
    std::string path;
    Platform::CFileHandle file;
};

TEST_F(QueryDefinitionSaveTest, EveryRewriteReportsAFailedWrite)
{
    const std::string before = ReadWholeFile(path);
    CQueryColumn column(0, TRUE, 99, 30, "PRI_DEST", "Fax Number");
    CCriteriaGroup group("SUBJECT?x");
    CTextList tables;
    tables.Append("other.dbf");
    g_fault = ERROR_DISK_FULL;
    CQueryDefinition definition(&file);
    EXPECT_FALSE(definition.SetColumns({&column}));
    // The error is read straight after the first failure, before the next call can replace it.
    EXPECT_EQ(Platform::GetLastError(), ERROR_DISK_FULL);
    EXPECT_FALSE(definition.SetCriteria({&group}));
    EXPECT_FALSE(definition.SetFileTypeAndTables(1, tables));
    EXPECT_EQ(ReadWholeFile(path), before);
    g_fault = 0;
    // A fresh definition is read from the file, because the failed rewrites may have left their
    // changes in the memory image of the first one.
    CQueryDefinition again(&file);
    EXPECT_TRUE(again.SetFileTypeAndTables(1, tables));
    EXPECT_EQ(CQueryDefinition(&file).GetFileType(), 1u);
}

TEST_F(QueryDefinitionSaveTest, ARewriteThatChangesNothingWritesNothing)
{
    CQueryDefinition definition(&file);
    // The column is built from the stored record and the group and table repeat what SetUp wrote,
    // so the rebuilt file has the same bytes and there is nothing to write.
    CQueryColumn column(definition.GetColumnRecord(0));
    CCriteriaGroup group("SUBJECT?inv");
    CTextList tables;
    tables.Append("send.dbf");
    EXPECT_TRUE(definition.SetColumns({&column}));
    EXPECT_TRUE(definition.SetCriteria({&group}));
    EXPECT_TRUE(definition.SetFileTypeAndTables(0, tables));
    EXPECT_EQ(g_writes, 0);
    // Changing just the file type from 0 to 1 is enough to cause a write, which also proves that
    // the hook counts.
    EXPECT_TRUE(definition.SetFileTypeAndTables(1, tables));
    EXPECT_GT(g_writes, 0);
}

TEST(QueryDefinitionSave, AnInvalidDefinitionSavesNothing)
{
    // Without a file the definition is invalid, and the rewrite must fail with an error code of
    // its own instead of reaching for a handle.
    CQueryDefinition definition(nullptr);
    CTextList tables;
    EXPECT_FALSE(definition.SetFileTypeAndTables(0, tables));
    EXPECT_EQ(Platform::GetLastError(), ERROR_INVALID_HANDLE);
}

}  // namespace
