// Loads cut short: a read that fails after the table's retries (another process holds a lock on
// a record longer than they wait) or an image area that cannot grow is reported with its table
// and error, keeping the images read before; the end of a table is no cut.
#include <gtest/gtest.h>

#include "platform/FileHandle.h"
#include "platform/LastError.h"
#include "query/QueryResult.h"
#include "tests/platform/ChildHandshake.h"
#include "tests/query/RecordSetFixture.h"

namespace {

// Locks length bytes at offset of the file at path until the parent lets go.
ORVANE_CHILD(RecordSetHoldRange)
{
    Platform::CFileHandle file;
    const bool locked = file.Open(args.at(2).c_str(), Platform::ACCESS_READ | Platform::ACCESS_WRITE,
                                  Platform::SHARE_READ | Platform::SHARE_WRITE,
                                  Platform::Disposition::OpenExisting) &&
                        file.Lock(std::stoull(args.at(3)), std::stoull(args.at(4)));
    return CChildHandshake::ReportAndWait(args, locked);
}

class RecordSetCut : public CRecordSetTest {
protected:
    std::unique_ptr<CQueryDefinition> Query(const std::vector<std::string>& tables)
    {
        CQueryFileWriter writer(0);
        for (const std::string& table : tables)
            writer.AddTable(table.c_str());
        writer.AddColumn(0, 1, 100, 30, "SUBJECT", "Subject");
        const std::string path = directory.File("cut.pxq");
        EXPECT_TRUE(writer.Write(path.c_str()));
        file = OpenQueryFile(path);
        return std::make_unique<CQueryDefinition>(file.get());
    }

    std::unique_ptr<Platform::CFileHandle> file;
};

TEST_F(RecordSetCut, ALockedRecordPastTheFirstBlockCutsTheLoadAndTheExtract)
{
    if (!LocksStopOtherHandlesTransfers())
        GTEST_SKIP() << "a lock here does not stop another handle's reads, so no read meets the locked record";
    // More records than any read-ahead block holds, so the lock lies in a later block.
    constexpr int kRecords = 12000;
    std::vector<CSendRow> rows(kRecords);
    for (int i = 0; i < kRecords; ++i)
        rows[i].subject = "s" + std::to_string(i);
    const std::string locked = Table("locked.dbf", rows);
    const std::string second = Table("second.dbf", {{.subject = "b0"}});
    auto definition = Query({locked, second});
    CQueueTable table(locked.c_str(), Platform::ACCESS_READ, Platform::SHARE_READ | Platform::SHARE_WRITE);
    ASSERT_TRUE(table.Open());
    const uint64_t last = table.GetHeaderLength() + uint64_t(kRecords - 1) * table.GetRecordLength();
    table.Close();

    CRecordSet recordSet(nullptr);
    {
        CChildHandshake holder;
        ASSERT_TRUE(holder.Start("RecordSetHoldRange", {locked, std::to_string(last), "1"}));
        const CQueryResult* result = recordSet.Run(definition.get(), FALSE, TRUE, TRUE);
        ASSERT_NE(result, nullptr);
        EXPECT_TRUE(recordSet.GetLoadCut().cut);
        EXPECT_EQ(recordSet.GetLoadCut().table, 0u);
        EXPECT_EQ(recordSet.GetLoadCut().error, ERROR_LOCK_VIOLATION);
        // The blocks before the locked one, then the next table.
        ASSERT_GT(result->GetRowCount(), 1);
        ASSERT_LT(result->GetRowCount(), kRecords);
        for (int i = 0; i + 1 < result->GetRowCount(); ++i)
            EXPECT_EQ(result->GetRow(i)->GetRecordNumber(), DWORD(i));
        EXPECT_STREQ(result->GetRow(result->GetRowCount() - 1)->GetCell(0).GetText(), "b0");

        const std::string extract = directory.File("extract.dbf");
        WriteSendTable(extract, {});
        EXPECT_FALSE(recordSet.ExtractQuery(extract.c_str()));
        EXPECT_EQ(holder.Finish(), 0);
    }

    // Once the lock is gone the load is whole.
    const CQueryResult* result = recordSet.Run(definition.get(), FALSE, TRUE, TRUE);
    ASSERT_NE(result, nullptr);
    EXPECT_FALSE(recordSet.GetLoadCut().cut);
    EXPECT_EQ(result->GetRowCount(), kRecords + 1);
}

TEST_F(RecordSetCut, AnAreaThatCannotGrowCutsTheFirstTableItFails)
{
    const std::string first = Table("first.dbf", {{.subject = "a0"}, {.subject = "a1"}, {.subject = "a2"}});
    const std::string second = Table("second.dbf", {{.subject = "b0"}});
    auto definition = Query({first, second});
    CRecordSet recordSet(nullptr);
    // Room for one column record and two rows of 8 + 1 bytes and a subject of two.
    recordSet.SetBlockLimit(84 + 2 * 12);
    ASSERT_NE(recordSet.Run(definition.get(), FALSE, TRUE, TRUE), nullptr);
    EXPECT_TRUE(recordSet.GetLoadCut().cut);
    EXPECT_EQ(recordSet.GetLoadCut().table, 0u);
    EXPECT_EQ(recordSet.GetLoadCut().error, ERROR_OUTOFMEMORY);
    EXPECT_EQ(recordSet.GetResult()->GetRowCount(), 2);

    recordSet.SetBlockLimit(UINT32_MAX);
    ASSERT_NE(recordSet.Run(definition.get(), FALSE, TRUE, TRUE), nullptr);
    EXPECT_FALSE(recordSet.GetLoadCut().cut);
    EXPECT_EQ(recordSet.GetResult()->GetRowCount(), 4);
}

TEST(RecordSetEnd, OnlyTheEndOfTheRecordsOrOfTheFileEndsAScan)
{
    EXPECT_TRUE(CRecordSet::IsEndOfTable(ERROR_NO_MORE_ITEMS));
    EXPECT_TRUE(CRecordSet::IsEndOfTable(ERROR_HANDLE_EOF));
    for (DWORD error : {ERROR_LOCK_VIOLATION, ERROR_CAN_NOT_COMPLETE, ERROR_OUTOFMEMORY, ERROR_INVALID_DATA, ERROR_SUCCESS})
        EXPECT_FALSE(CRecordSet::IsEndOfTable(error)) << error;
}

}  // namespace
