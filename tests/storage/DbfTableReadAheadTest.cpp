// Scans read ahead in blocks; every new scan, every change and every GoTo outside the scan
// reads the file again, so that other handles' changes are seen.
#include <gtest/gtest.h>

#include "platform/LastError.h"
#include "tests/TestSupport.h"
#include "tests/storage/DbfTestTables.h"

namespace {

// Counts the GoTo calls that reach the override.
class CCountingTable : public CQueueTable {
public:
    using CQueueTable::CQueueTable;
    BOOL GoTo(long record) override
    {
        ++m_calls;
        return CQueueTable::GoTo(record);
    }
    int m_calls = 0;
};

std::vector<std::string> Names(int count)
{
    std::vector<std::string> names;
    for (int i = 0; i < count; ++i)
        names.push_back("N" + std::to_string(i));
    return names;
}

class DbfReadAheadTest : public testing::Test {
protected:
    void Make(const std::vector<std::string>& names, const std::vector<int>& deleted = {})
    {
        WriteNameTable(m_path, names, deleted);
        ASSERT_TRUE(m_reader.Open());
        ASSERT_TRUE(m_writer.Open());
    }

    // Rewrites one record's name through the writing handle.
    void Rename(long record, const char* name)
    {
        ASSERT_TRUE(m_writer.GoTo(record));
        ASSERT_TRUE(m_writer.SetText(0, name));
        ASSERT_TRUE(m_writer.Update());
    }

    CTempDirectory m_dir;
    std::string m_path = m_dir.File("table.dbf");
    CCountingTable m_reader{m_path.c_str(), kReadWrite, kShareReadWrite};
    CQueueTable m_writer{m_path.c_str(), kReadWrite, kShareReadWrite};
};

}  // namespace

TEST_F(DbfReadAheadTest, ScanOverManyBlocksSeesEveryLiveRecordThroughGoTo)
{
    // 17-byte records: this spans three blocks and part of a fourth.
    const int count = 3 * int(CDbfTable::READ_AHEAD_BYTES / 17) + 1000;
    std::vector<int> deleted;
    for (int i = 0; i < count; i += 7)
        deleted.push_back(i);
    deleted.push_back(count - 1);
    Make(Names(count), deleted);

    std::vector<std::string> expected;
    for (int i = 0; i < count; ++i) {
        if (i % 7 != 0 && i != count - 1)
            expected.push_back("N" + std::to_string(i));
    }
    EXPECT_EQ(ScanTexts(m_reader), expected);
    EXPECT_EQ(Platform::GetLastError(), ERROR_NO_MORE_ITEMS);
    EXPECT_EQ(m_reader.m_calls, count + 1);  // every record, and the one past the end
    EXPECT_EQ(m_reader.GetCurrentRecord(), count - 1);
}

TEST_F(DbfReadAheadTest, ScanStopsAtTheStoredCount)
{
    CDbfWriter writer;
    AddNameFields(writer);
    writer.SetStoredCount(3);
    ASSERT_TRUE(writer.Write(m_path.c_str(), {{"A"}, {"B"}, {"C"}, {"D"}, {"E"}}));
    ASSERT_TRUE(m_reader.Open());
    EXPECT_EQ(ScanTexts(m_reader), (std::vector<std::string>{"A", "B", "C"}));
}

TEST_F(DbfReadAheadTest, NewScanSeesChangesOfAnotherHandle)
{
    Make({"A", "B", "C", "D"});
    ASSERT_TRUE(m_reader.First());
    Rename(2, "C2");
    ASSERT_TRUE(m_writer.Blank());
    ASSERT_TRUE(m_writer.SetText(0, "E"));
    ASSERT_TRUE(m_writer.Append());
    EXPECT_EQ(ScanTexts(m_reader), (std::vector<std::string>{"A", "B", "C2", "D", "E"}));
}

TEST_F(DbfReadAheadTest, GoToOutsideTheScanReadsTheFile)
{
    Make({"A", "B", "C", "D"});
    ASSERT_TRUE(m_reader.First());
    ASSERT_TRUE(m_reader.Next());
    Rename(2, "C2");
    Rename(3, "D2");
    ASSERT_TRUE(m_reader.GoTo(2));
    EXPECT_EQ(FieldText(m_reader, 0), "C2");
    // The GoTo dropped the block: the scan goes on from the file.
    ASSERT_TRUE(m_reader.Next());
    EXPECT_EQ(FieldText(m_reader, 0), "D2");
}

TEST_F(DbfReadAheadTest, OwnChangesDropTheBlock)
{
    Make({"A", "B", "C", "D"});
    ASSERT_TRUE(m_reader.First());
    Rename(1, "B2");
    ASSERT_TRUE(m_reader.SetText(0, "A2"));
    ASSERT_TRUE(m_reader.Update());
    ASSERT_TRUE(m_reader.Next());
    EXPECT_EQ(FieldText(m_reader, 0), "B2");

    Rename(2, "C2");
    ASSERT_TRUE(m_reader.Blank());
    ASSERT_TRUE(m_reader.SetText(0, "E"));
    ASSERT_TRUE(m_reader.Append());
    EXPECT_EQ(m_reader.GetCurrentRecord(), 4);
    ASSERT_TRUE(m_reader.GoTo(1));
    ASSERT_TRUE(m_reader.Next());
    EXPECT_EQ(FieldText(m_reader, 0), "C2");

    Rename(3, "D2");
    ASSERT_TRUE(m_reader.Delete());  // record 2, inside the table
    ASSERT_TRUE(m_reader.Next());
    EXPECT_EQ(FieldText(m_reader, 0), "D2");
    EXPECT_EQ(ScanTexts(m_reader), (std::vector<std::string>{"A2", "B2", "D2", "E"}));
}

TEST_F(DbfReadAheadTest, BlockCutShortByAnotherHandleEndsTheScanCleanly)
{
    Make(Names(6));
    ASSERT_TRUE(m_reader.First());
    // Another handle deletes the last three records while the reader's scan holds a count of
    // six; the reader's next block then meets the end of the file.
    for (long record : {5, 4, 3}) {
        ASSERT_TRUE(m_writer.GoTo(record));
        ASSERT_TRUE(m_writer.Delete());
    }
    ASSERT_TRUE(m_reader.GoTo(1));
    ASSERT_TRUE(m_reader.Next());
    EXPECT_EQ(FieldText(m_reader, 0), "N2");
    EXPECT_FALSE(m_reader.Next());
    EXPECT_EQ(Platform::GetLastError(), ERROR_HANDLE_EOF);
    EXPECT_EQ(m_reader.GetRecordBuffer()[0], '*');
    EXPECT_EQ(ScanTexts(m_reader), (std::vector<std::string>{"N0", "N1", "N2"}));
}

TEST_F(DbfReadAheadTest, ARecordReachedByAScanIsChangedAndWrittenWhole)
{
    // Two fields: a change to one of them must write the record the scan reached, with its
    // other field, not whatever the record buffer held before.
    CDbfWriter writer;
    writer.AddField("NAME", 'C', 10);
    writer.AddField("CITY", 'C', 10);
    ASSERT_TRUE(writer.Create(m_path.c_str()));
    for (int i = 0; i < 50; ++i)
        ASSERT_TRUE(writer.AddRecord({"N" + std::to_string(i), "C" + std::to_string(i)}));
    ASSERT_TRUE(writer.Close());
    ASSERT_TRUE(m_reader.Open());
    ASSERT_TRUE(m_reader.GoTo(40));  // the record buffer now holds record 40
    ASSERT_TRUE(m_reader.First());
    for (int i = 0; i < 7; ++i)
        ASSERT_TRUE(m_reader.Next());
    ASSERT_TRUE(m_reader.SetText(0, "X7"));
    ASSERT_TRUE(m_reader.Update());
    ASSERT_TRUE(m_reader.Next());
    BYTE* buffer = m_reader.GetRecordBuffer();
    ASSERT_NE(buffer, nullptr);
    buffer[1] = 'Y';  // "N8" becomes "Y8" through the writable buffer
    ASSERT_TRUE(m_reader.Update());

    CQueueTable check(m_path.c_str(), kReadWrite, kShareReadWrite);
    ASSERT_TRUE(check.Open());
    const std::pair<long, std::vector<std::string>> expected[] = {
        {6, {"N6", "C6"}}, {7, {"X7", "C7"}}, {8, {"Y8", "C8"}}, {40, {"N40", "C40"}}};
    for (const auto& [record, texts] : expected) {
        ASSERT_TRUE(check.GoTo(record));
        EXPECT_EQ(FieldText(check, 0), texts[0]) << record;
        EXPECT_EQ(FieldText(check, 1), texts[1]) << record;
    }
}

namespace {

// Counts the looks for locks that reads of the table's records make, and the reads.
struct CLookCount {
    uint64_t from = 0;  // where the records begin
    int looks = 0;
    int reads = 0;
};
CLookCount* g_lookCount = nullptr;

void CountLooks(const std::string&, Platform::ReadStage stage, uint64_t offset, uint64_t)
{
    if (offset < g_lookCount->from)
        return;
    if (stage == Platform::ReadStage::LockCheck)
        ++g_lookCount->looks;
    else
        ++g_lookCount->reads;
}

}  // namespace

TEST_F(DbfReadAheadTest, AScanLooksForLocksOnceABlockAndOnceMore)
{
#if defined(_WIN32)
    GTEST_SKIP() << "the system checks each transfer against the locks itself";
#endif
    // 17-byte records: four blocks, the last one short.
    const int count = 3 * int(CDbfTable::READ_AHEAD_BYTES / 17) + 1000;
    Make(Names(count));
    CLookCount counted;
    counted.from = m_reader.GetHeaderLength();
    g_lookCount = &counted;
    Platform::SetReadHook(CountLooks);
    int scanned = 0;
    for (BOOL found = m_reader.First(); found; found = m_reader.Next())
        ++scanned;
    Platform::SetReadHook(nullptr);
    g_lookCount = nullptr;
    EXPECT_EQ(scanned, count);
    EXPECT_EQ(counted.reads, 4);
    // One look before the first block, then one after each block that also stands for the
    // look before the next.
    EXPECT_EQ(counted.looks, 5);
}

TEST_F(DbfReadAheadTest, ALockOnTheNextBlockCutsTheScanThereNotBefore)
{
    if (!LocksStopOtherHandlesTransfers())
        GTEST_SKIP() << "a lock here does not stop another handle's reads";
    const int perBlock = int(CDbfTable::READ_AHEAD_BYTES / 17);
    const int count = 2 * perBlock + 10;
    Make(Names(count));
    // Another handle keeps a record of the second block locked longer than the reads wait.
    Platform::CFileHandle holder;
    ASSERT_TRUE(holder.Open(m_path.c_str(), kReadWrite, kShareReadWrite, Platform::Disposition::OpenExisting));
    const uint64_t locked = m_reader.GetHeaderLength() + uint64_t(perBlock + 3) * m_reader.GetRecordLength();
    ASSERT_TRUE(holder.Lock(locked, 1));
    int scanned = 0;
    BOOL found = m_reader.First();
    for (; found; found = m_reader.Next())
        ++scanned;
    EXPECT_EQ(Platform::GetLastError(), ERROR_LOCK_VIOLATION);
    // The whole first block, whose look after its read met the lock on the second.
    EXPECT_EQ(scanned, perBlock);
    ASSERT_TRUE(holder.Unlock(locked, 1));
}
