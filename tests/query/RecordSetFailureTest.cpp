// A run that yields no result says which table could not be opened and why: a missing table, an
// empty file, a damaged header, the second of two tables, a table under another process's
// whole-file lock, a folder that went away; the words are orvane-query's. A run is whole again
// once the table is back.
#include <gtest/gtest.h>

#include <cstdio>

#include "platform/FileSystem.h"
#include "platform/LastError.h"
#include "platform/SystemMessages.h"
#include "query/LoadText.h"
#include "tests/platform/ChildHandshake.h"
#include "tests/query/RecordSetFixture.h"

namespace {

// Holds the table's whole-file lock, as a writer does, until the parent lets go.
ORVANE_CHILD(RecordSetHoldTable)
{
    CQueueTable table(args.at(2).c_str(), Platform::ACCESS_READ | Platform::ACCESS_WRITE,
                      Platform::SHARE_READ | Platform::SHARE_WRITE);
    return CChildHandshake::ReportAndWait(args, table.Open() && table.Lock());
}

class RecordSetFailure : public CRecordSetTest {
protected:
    std::unique_ptr<CQueryDefinition> Query(const std::vector<std::string>& tables)
    {
        CQueryFileWriter writer(0);
        for (const std::string& table : tables)
            writer.AddTable(table.c_str());
        writer.AddColumn(0, 1, 100, 30, "SUBJECT", "Subject");
        const std::string path = directory.File("failure" + std::to_string(++queries) + ".pxq");
        EXPECT_TRUE(writer.Write(path.c_str()));
        file = OpenQueryFile(path);
        return std::make_unique<CQueryDefinition>(file.get());
    }

    // Runs the query and checks that it failed in table index with error.
    void ExpectFailure(CRecordSet& recordSet, CQueryDefinition& definition, const std::string& table,
                       size_t index, DWORD error)
    {
        EXPECT_EQ(recordSet.Run(&definition, FALSE, TRUE, TRUE), nullptr);
        const CRecordSet::CLoadFailure& failure = recordSet.GetLoadFailure();
        EXPECT_TRUE(failure.failed);
        EXPECT_TRUE(failure.inTable);
        EXPECT_EQ(failure.table, index);
        EXPECT_EQ(failure.error, error);
        EXPECT_FALSE(recordSet.WasCancelled());
        EXPECT_EQ(recordSet.GetResult(), nullptr);
        EXPECT_EQ(CLoadText::Failure(recordSet), "the queue table " + table + " cannot be opened: " +
                                                     Platform::GetSystemMessageText(error));
    }

    std::unique_ptr<Platform::CFileHandle> file;
    int queries = 0;
};

TEST_F(RecordSetFailure, TheTableThatCannotBeOpenedIsNamedWithItsReason)
{
    const std::string good = Table("good.dbf", {{.subject = "one"}});
    struct CCase {
        const char* name;
        std::string bytes;  // none: the file is missing
        DWORD error;
    };
    const CCase cases[] = {
        {"missing.dbf", "", ERROR_FILE_NOT_FOUND},
        {"empty.dbf", std::string(), ERROR_HANDLE_EOF},
        {"damaged.dbf", std::string(32, '\0'), ERROR_INVALID_DATA},
    };
    for (const CCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string table = directory.File(c.name);
        if (c.error != ERROR_FILE_NOT_FOUND)
            WriteWholeFile(table, c.bytes);
        CRecordSet recordSet(nullptr);
        auto alone = Query({table});
        ExpectFailure(recordSet, *alone, table, 0, c.error);
        // The second of two tables is the one named.
        auto second = Query({good, table});
        ExpectFailure(recordSet, *second, table, 1, c.error);
    }

    // A folder that went away (a share unmounted, renamed): the path is not found.
    const std::string share = directory.File("share");
    ASSERT_TRUE(Platform::CreateDirectory(share.c_str()));
    const std::string table = share + "/sendlog.dbf";
    WriteSendTable(table, {{.subject = "one"}});
    auto query = Query({table});
    CRecordSet recordSet(nullptr);
    ASSERT_NE(recordSet.Run(query.get(), FALSE, TRUE, TRUE), nullptr);
    ASSERT_EQ(rename(share.c_str(), directory.File("away").c_str()), 0);
    ExpectFailure(recordSet, *query, table, 0, ERROR_PATH_NOT_FOUND);
    ASSERT_EQ(rename(directory.File("away").c_str(), share.c_str()), 0);
    ASSERT_NE(recordSet.Run(query.get(), FALSE, FALSE, FALSE), nullptr);
    EXPECT_FALSE(recordSet.GetLoadFailure().failed);
}

TEST_F(RecordSetFailure, ATableUnderAnotherProcesssWholeFileLockIsNamed)
{
    if (!LocksStopOtherHandlesTransfers())
        GTEST_SKIP() << "a lock here does not stop another handle's reads";
    const std::string table = Table("sendlog.dbf", {{.subject = "one"}, {.subject = "two"}});
    auto query = Query({table});
    CRecordSet recordSet(nullptr);
    {
        CChildHandshake holder;
        ASSERT_TRUE(holder.Start("RecordSetHoldTable", {table}));
        ExpectFailure(recordSet, *query, table, 0, ERROR_LOCK_VIOLATION);
        EXPECT_EQ(holder.Finish(), 0);
    }
    const CQueryResult* result = recordSet.Run(query.get(), FALSE, FALSE, FALSE);
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(result->GetRowCount(), 2);
}

TEST_F(RecordSetFailure, AnInvalidDefinitionFailsOutsideAnyTable)
{
    const std::string path = directory.File("short.pxq");
    WriteWholeFile(path, std::string(10, 'x'));
    file = OpenQueryFile(path);
    CQueryDefinition definition(file.get());
    CRecordSet recordSet(nullptr);
    EXPECT_EQ(recordSet.Run(&definition, FALSE, TRUE, TRUE), nullptr);
    EXPECT_TRUE(recordSet.GetLoadFailure().failed);
    EXPECT_FALSE(recordSet.GetLoadFailure().inTable);
    EXPECT_EQ(CLoadText::Failure(recordSet),
              "the query gave no result: " + std::string(Platform::GetSystemMessageText(ERROR_INVALID_DATA)));
}

}  // namespace
