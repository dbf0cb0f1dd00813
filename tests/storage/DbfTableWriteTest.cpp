// Changing tables: append with slot reuse, update, delete with truncation of a trailing run of
// deleted records, the header rewrite, the terminator repair, the header copy of an extract,
// nested locks and the retry schedule of writes.
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>

#include "platform/Clock.h"
#include "platform/LastError.h"
#include "tests/TestSupport.h"
#include "tests/storage/DbfTestTables.h"

namespace {

// One flag byte, then NAME in 10 bytes and AMOUNT in 6, with no separators between them.
constexpr DWORD kHeaderLength = 97;  // NAME/AMOUNT tables: 32 * 3 + 1
constexpr DWORD kRecordLength = 17;

// Each test changes the file through m_table and then checks it by two other routes: the raw bytes
// read back whole, and a scan by a second handle. Both show what reached the file, which the table
// object's own count and buffer would not prove.
class DbfWriteTest : public testing::Test {
protected:
    // The ASSERT leaves this helper alone, not the calling test, so after a failed open the test
    // body still runs on with a table that is not open.
    void Make(const std::vector<std::string>& names, const std::vector<int>& deleted = {})
    {
        WriteNameTable(m_path, names, deleted);
        ASSERT_TRUE(m_table.Open());
    }

    std::string Bytes() const { return ReadWholeFile(m_path); }
    char Flag(DWORD record) const { return RecordFlag(Bytes(), kHeaderLength, kRecordLength, record); }
    // The substr call throws when the record starts beyond the end of the file, so a record that
    // was cut off does not pass for an empty one.
    std::string FileRecord(DWORD record) const
    {
        return Bytes().substr(kHeaderLength + size_t(record) * kRecordLength, kRecordLength);
    }
    size_t SizeFor(DWORD records) const { return kHeaderLength + size_t(records) * kRecordLength; }

    // The live names as a second handle sees them.
    std::vector<std::string> OtherHandleSees() const
    {
        // A new handle is opened at each call, so nothing cached in m_table can influence the
        // result. A failed open gives a marker text instead of an empty list, which would look
        // like a table without live records.
        CQueueTable other(m_path.c_str(), Platform::ACCESS_READ, kShareReadWrite);
        return other.Open() ? ScanTexts(other) : std::vector<std::string>{"<not opened>"};
    }

    // The order of these members matters: the path is built from the directory and the table from
    // the path. Destruction runs in reverse, so the table goes before the directory that holds its
    // file.
    CTempDirectory m_dir;
    std::string m_path = m_dir.File("table.dbf");
    CQueueTable m_table{m_path.c_str(), kReadWrite, kShareReadWrite};
};

// Bytes 1 to 3 of the header hold the year less 1900, the month and the day. The year 2024 is
// stored as 124, for example.
void ExpectDatedToday(const std::string& bytes)
{
    SYSTEMTIME today{};
    Platform::GetLocalTime(today);
    EXPECT_EQ(BYTE(bytes[1]), BYTE(today.wYear - 1900));
    EXPECT_EQ(BYTE(bytes[2]), today.wMonth);
    EXPECT_EQ(BYTE(bytes[3]), today.wDay);
}

}  // namespace

TEST_F(DbfWriteTest, AppendAtTheEndCountsTheRecordAndDatesTheHeader)
{
    CDbfWriter writer;
    AddNameFields(writer);
    // An old date is planted so that the header rewrite shows: 2 January 1998 has to give way to
    // today.
    writer.SetUpdateDate(98, 1, 2);
    ASSERT_TRUE(writer.Write(m_path.c_str(), {{"A", "1"}, {"B", "2"}}));
    ASSERT_TRUE(m_table.Open());

    ASSERT_TRUE(m_table.Blank());
    ASSERT_TRUE(m_table.SetText(0, "NEW"));
    // SetText is given the number already padded on the left to the six characters of AMOUNT, and
    // the bytes expected below show the same padding.
    ASSERT_TRUE(m_table.SetText(1, "    42"));
    ASSERT_TRUE(m_table.Append());
    EXPECT_EQ(m_table.GetCurrentRecord(), 2);
    EXPECT_EQ(m_table.GetRecordCount(), 3u);

    const std::string bytes = Bytes();
    EXPECT_EQ(bytes.size(), SizeFor(3));
    EXPECT_EQ(StoredCount(bytes), 3u);
    ExpectDatedToday(bytes);
    // Offset 8 holds the header length and offset 10 the record length, low byte first: 0x0061 is
    // 97 and 0x0011 is 17. The rewrite of count and date must leave both as they were.
    EXPECT_EQ(bytes.substr(4 + 4, 4), std::string("\x61\x00\x11\x00", 4));  // lengths kept
    EXPECT_EQ(bytes.substr(12, 20), std::string(20, '\0'));
    // The 17 bytes are the space of a live record, NEW filled up to 10 characters, and 42 set to
    // the right in 6.
    EXPECT_EQ(FileRecord(2), " NEW           42");
    EXPECT_EQ(OtherHandleSees(), (std::vector<std::string>{"A", "B", "NEW"}));
}

TEST_F(DbfWriteTest, AppendReusesTheFirstDeletedRecord)
{
    CDbfWriter writer;
    AddNameFields(writer);
    writer.SetUpdateDate(98, 1, 2);
    ASSERT_TRUE(writer.Create(m_path.c_str()));
    writer.AddRecord({"A"});
    writer.AddRecord({"B"}, true);
    writer.AddRecord({"C"}, true);
    writer.AddRecord({"D"});
    ASSERT_TRUE(writer.Close());
    ASSERT_TRUE(m_table.Open());

    // The lowest deleted position is taken first: NEW1 goes to record 1 and NEW2 to record 2. With
    // no free record left, NEW3 goes to the end as record 4, and only that append raises the count
    // from 4 to 5.
    for (const char* name : {"NEW1", "NEW2", "NEW3"}) {
        ASSERT_TRUE(m_table.Blank());
        ASSERT_TRUE(m_table.SetText(0, name));
        ASSERT_TRUE(m_table.Append());
    }
    EXPECT_EQ(m_table.GetCurrentRecord(), 4);
    EXPECT_EQ(OtherHandleSees(), (std::vector<std::string>{"A", "NEW1", "NEW2", "D", "NEW3"}));
    const std::string bytes = Bytes();
    EXPECT_EQ(bytes.size(), SizeFor(5));
    EXPECT_EQ(StoredCount(bytes), 5u);
}

TEST_F(DbfWriteTest, ReusedSlotLeavesCountSizeAndHeaderDateAlone)
{
    CDbfWriter writer;
    AddNameFields(writer);
    writer.SetUpdateDate(98, 1, 2);
    ASSERT_TRUE(writer.Create(m_path.c_str()));
    writer.AddRecord({"A"});
    writer.AddRecord({"B"}, true);
    ASSERT_TRUE(writer.Close());
    ASSERT_TRUE(m_table.Open());
    const std::string before = Bytes();

    ASSERT_TRUE(m_table.Blank());
    ASSERT_TRUE(m_table.SetText(0, "NEW"));
    ASSERT_TRUE(m_table.Append());
    EXPECT_EQ(m_table.GetCurrentRecord(), 1);
    const std::string after = Bytes();
    EXPECT_EQ(after.size(), before.size());
    // The first 32 bytes cover both date and count. Since the planted date is from 1998, a header
    // rewrite would show here even though the count stays at 2.
    EXPECT_EQ(after.substr(0, 32), before.substr(0, 32));
    EXPECT_EQ(FileRecord(1).substr(0, 4), " NEW");
}

// The free record is found wherever it lies: in the first of the small blocks searched under
// the lock, just past one, past the first read-ahead block, at the very end, or nowhere; with
// the lock taken by the append itself or held by the caller around it.
TEST_F(DbfWriteTest, AppendFindsTheFirstFreeRecordAcrossSearchBlocks)
{
    // Number of whole records in 16 KB: 16384 / 17 gives 963, so record 962 is the last of the
    // first small block and record 963 the first of the next. The cases sit on both sides of that
    // border.
    const int kLockedBlock = 16 * 1024 / int(kRecordLength);
    const int kAheadBlock = int(CDbfTable::READ_AHEAD_BYTES / kRecordLength);
    // The 100 extra records leave room beyond the read-ahead block, so that a free record can also
    // lie past its border and at the very end.
    const int kCount = kAheadBlock + 100;
    std::vector<std::string> names;
    for (int i = 0; i < kCount; ++i)
        names.push_back("N" + std::to_string(i));
    struct Case {
        std::vector<int> deleted;
        int expected;
    };
    // Where several records are deleted, the lowest one is expected. An empty list means that the
    // search finds nothing and the record is added at position kCount.
    const Case cases[] = {
        {{}, kCount},
        {{0, 5}, 0},
        {{kLockedBlock - 1}, kLockedBlock - 1},
        {{kLockedBlock, kAheadBlock + 3}, kLockedBlock},
        {{kAheadBlock - 1}, kAheadBlock - 1},
        {{kAheadBlock}, kAheadBlock},
        {{kCount - 1}, kCount - 1},
    };
    for (const Case& c : cases) {
        for (const bool callerLocks : {false, true}) {
            SCOPED_TRACE("first free " + std::to_string(c.expected) +
                         (callerLocks ? ", locked by the caller" : ""));
            // The table is still open from the previous round, and Make writes the same path anew,
            // so it is closed first.
            m_table.Close();
            Make(names, c.deleted);
            if (callerLocks) {
                // Append takes the lock itself as well, so this round runs it nested inside the
                // caller's lock. It has to find the same record either way.
                ASSERT_TRUE(m_table.Lock());
            }
            ASSERT_TRUE(m_table.Blank());
            ASSERT_TRUE(m_table.SetText(0, "NEW"));
            ASSERT_TRUE(m_table.Append());
            if (callerLocks) {
                ASSERT_TRUE(m_table.Unlock());
            }
            EXPECT_EQ(m_table.GetCurrentRecord(), c.expected);
            // Only an append at the end lengthens the table; filling a deleted record leaves the
            // count alone.
            const int records = c.expected == kCount ? kCount + 1 : kCount;
            EXPECT_EQ(m_table.GetRecordCount(), DWORD(records));
            const std::string bytes = Bytes();
            EXPECT_EQ(StoredCount(bytes), DWORD(records));
            EXPECT_EQ(bytes.substr(kHeaderLength + size_t(c.expected) * kRecordLength, 4), " NEW");
            // Every other deleted record stays deleted.
            for (const int d : c.deleted) {
                if (d != c.expected) {
                    EXPECT_EQ(RecordFlag(bytes, kHeaderLength, kRecordLength, DWORD(d)), '*');
                }
            }
        }
    }
}

TEST_F(DbfWriteTest, AppendStraightAfterOpenReservesARecordThatReadsAsDeleted)
{
    Make({"A", "B"});
    // No Blank comes first, so Append writes the buffer just as Open left it. The record is
    // counted, but its first byte is not a space, and the scan by the other handle therefore
    // passes over it.
    ASSERT_TRUE(m_table.Append());
    EXPECT_EQ(m_table.GetCurrentRecord(), 2);
    // The buffer still held the descriptors: the flag is the first letter of NAME.
    EXPECT_EQ(Flag(2), 'N');
    EXPECT_EQ(StoredCount(Bytes()), 3u);
    EXPECT_EQ(OtherHandleSees(), (std::vector<std::string>{"A", "B"}));

    // The append left record 2 current, so Update fills the reserved place without another search.
    // The lock spans the filling of the buffer and the write.
    ASSERT_TRUE(m_table.Lock());
    ASSERT_TRUE(m_table.Blank());
    ASSERT_TRUE(m_table.SetText(0, "FILLED"));
    ASSERT_TRUE(m_table.Update());
    ASSERT_TRUE(m_table.Unlock());
    EXPECT_EQ(OtherHandleSees(), (std::vector<std::string>{"A", "B", "FILLED"}));
}

TEST_F(DbfWriteTest, UpdateRewritesTheCurrentRecordAsLive)
{
    Make({"A", "B", "C"}, {1});
    ASSERT_TRUE(m_table.GoTo(1));
    ASSERT_TRUE(m_table.SetText(0, "CHANGED"));
    // GoTo loads another record into the buffer, and the change to record 1 that was never written
    // is lost with it. UNSAVED goes the same way at the next GoTo.
    ASSERT_TRUE(m_table.GoTo(0));
    ASSERT_TRUE(m_table.SetText(0, "UNSAVED"));
    EXPECT_EQ(OtherHandleSees(), (std::vector<std::string>{"A", "C"}));  // setters stay in the buffer

    // GoTo goes by position and reaches deleted records too, unlike First and Next. Update then
    // writes the flag as a space, which brings the deleted record back to life without touching
    // the count.
    ASSERT_TRUE(m_table.GoTo(1));
    EXPECT_EQ(m_table.GetRecordBuffer()[0], '*');
    ASSERT_TRUE(m_table.SetText(0, "B2"));
    ASSERT_TRUE(m_table.Update());
    EXPECT_EQ(Flag(1), ' ');
    EXPECT_EQ(OtherHandleSees(), (std::vector<std::string>{"A", "B2", "C"}));
    EXPECT_EQ(StoredCount(Bytes()), 3u);
}

// Two ways of having no valid record are covered: no record was chosen since opening, and the
// chosen one now lies beyond the count. After the cut the current record is still 0, but with a
// count of 0 it is out of range.
TEST_F(DbfWriteTest, UpdateWithoutAValidCurrentRecordFails)
{
    Make({"A"});
    EXPECT_FALSE(m_table.Update());
    EXPECT_EQ(Platform::GetLastError(), ERROR_INVALID_FUNCTION);
    ASSERT_TRUE(m_table.First());
    // A Next that finds nothing more leaves the position on record 0, so the Delete below still
    // has a record to work on.
    EXPECT_FALSE(m_table.Next());
    EXPECT_EQ(m_table.GetCurrentRecord(), 0);
    ASSERT_TRUE(m_table.Delete());  // the last record: the table is cut to none
    EXPECT_FALSE(m_table.Update());
    EXPECT_EQ(Platform::GetLastError(), ERROR_INVALID_FUNCTION);
    EXPECT_EQ(Bytes().size(), SizeFor(0));
}

// Delete writes the whole buffer and not just the flag byte, so a field set beforehand reaches the
// file inside the deleted record. Afterwards the buffer is blank, while the position stays on the
// record. Record 2 is live behind it, so the file keeps its size.
TEST_F(DbfWriteTest, DeleteInsideTheTableFlagsTheRecordWithTheBufferAsItStands)
{
    Make({"A", "B", "C"});
    ASSERT_TRUE(m_table.GoTo(1));
    ASSERT_TRUE(m_table.SetText(0, "LASTWORDS"));
    ASSERT_TRUE(m_table.Delete());
    EXPECT_EQ(m_table.GetCurrentRecord(), 1);
    EXPECT_EQ(FileRecord(1).substr(0, 10), "*LASTWORDS");
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(m_table.GetRecordBuffer()), kRecordLength),
              std::string(kRecordLength, ' '));
    EXPECT_EQ(Bytes().size(), SizeFor(3));
    EXPECT_EQ(OtherHandleSees(), (std::vector<std::string>{"A", "C"}));
}

TEST_F(DbfWriteTest, DeletingTheLastRecordCutsTheTrailingDeletedRun)
{
    CDbfWriter writer;
    AddNameFields(writer);
    writer.SetUpdateDate(98, 1, 2);
    writer.SetEndOfFileMarker(true);
    ASSERT_TRUE(writer.Create(m_path.c_str()));
    writer.AddRecord({"A"});
    writer.AddRecord({"B"}, true);
    writer.AddRecord({"C"});
    writer.AddRecord({"D"}, true);
    writer.AddRecord({"E"}, true);
    writer.AddRecord({"F"});
    ASSERT_TRUE(writer.Close());
    ASSERT_TRUE(m_table.Open());
    ASSERT_EQ(Bytes().size(), SizeFor(6) + 1);

    // Deleting F makes records 3, 4 and 5 one deleted run at the end, and all three are cut. B is
    // deleted too but stays, because the live C lies behind it. The file shrinks from 97 + 6 * 17
    // + 1 = 200 bytes to 97 + 3 * 17 = 148.
    ASSERT_TRUE(m_table.GoTo(5));
    ASSERT_TRUE(m_table.Delete());
    EXPECT_EQ(m_table.GetRecordCount(), 3u);
    // The position is not pulled back by the cut: it stays at 5 with only three records left, so a
    // GoTo is needed before further work.
    EXPECT_EQ(m_table.GetCurrentRecord(), 5);
    const std::string bytes = Bytes();
    EXPECT_EQ(bytes.size(), SizeFor(3));  // three records and the end-of-file byte gone
    EXPECT_EQ(StoredCount(bytes), 3u);
    ExpectDatedToday(bytes);
    EXPECT_EQ(OtherHandleSees(), (std::vector<std::string>{"A", "C"}));

    // The cut goes no further than the last live record.
    ASSERT_TRUE(m_table.GoTo(2));
    // With C gone, the deleted B before it joins the run, and the count falls from 3 to 1 in one
    // step.
    ASSERT_TRUE(m_table.Delete());
    EXPECT_EQ(Bytes().size(), SizeFor(1));
    ASSERT_TRUE(m_table.GoTo(0));
    ASSERT_TRUE(m_table.Delete());
    EXPECT_EQ(Bytes().size(), SizeFor(0));
    EXPECT_EQ(StoredCount(Bytes()), 0u);
    EXPECT_FALSE(m_table.First());
    EXPECT_EQ(Platform::GetLastError(), ERROR_NO_MORE_ITEMS);
}

// Delete needs a current record below the count. Straight after opening there is none; after the
// only record is cut, position 0 is no longer below a count of 0.
TEST_F(DbfWriteTest, DeleteWithoutACurrentRecordOrOnAnEmptyTableFails)
{
    Make({"A"});
    EXPECT_FALSE(m_table.Delete());
    EXPECT_EQ(Platform::GetLastError(), ERROR_INVALID_FUNCTION);
    ASSERT_TRUE(m_table.GoTo(0));
    ASSERT_TRUE(m_table.Delete());
    EXPECT_FALSE(m_table.Delete());
    EXPECT_EQ(Platform::GetLastError(), ERROR_INVALID_FUNCTION);
}

// The table opened with three records and stands on record 1 while another handle cuts the file
// down to one. Delete has to notice the shorter table, since writing record 1 at its old place
// would make the file grow again past its count.
TEST_F(DbfWriteTest, DeleteOfARecordAnotherHandleCutOffWritesNothing)
{
    Make({"A", "B", "C"});
    ASSERT_TRUE(m_table.GoTo(1));
    {
        CQueueTable other(m_path.c_str(), kReadWrite, kShareReadWrite);
        ASSERT_TRUE(other.Open());
        for (long record : {2, 1}) {
            ASSERT_TRUE(other.GoTo(record));
            ASSERT_TRUE(other.Delete());
        }
    }
    EXPECT_FALSE(m_table.Delete());
    EXPECT_EQ(Platform::GetLastError(), ERROR_INVALID_FUNCTION);
    EXPECT_EQ(Bytes().size(), SizeFor(1));
}

// The search for the next live record reads the deleted record 2 on its way and stops there.
// Position and buffer stay on that record, so after a failed Next the flag in the buffer tells
// that it is not a live one.
TEST_F(DbfWriteTest, NextPastTheLastLiveRecordLeavesADeletedBuffer)
{
    Make({"A", "B", "C"}, {2});
    ASSERT_TRUE(m_table.First());
    ASSERT_TRUE(m_table.Next());
    EXPECT_EQ(FieldText(m_table, 0), "B");
    EXPECT_FALSE(m_table.Next());
    EXPECT_EQ(Platform::GetLastError(), ERROR_NO_MORE_ITEMS);
    EXPECT_EQ(m_table.GetRecordBuffer()[0], '*');
    EXPECT_EQ(m_table.GetCurrentRecord(), 2);
}

TEST_F(DbfWriteTest, MissingTerminatorIsWrittenWithTheFirstHeaderWrite)
{
    CDbfWriter writer;
    AddNameFields(writer);
    // The header still declares 97 bytes, but its last byte is zero where 0x0D belongs.
    writer.SetHeaderTerminator(false);
    ASSERT_TRUE(writer.Write(m_path.c_str(), {{"A"}}));
    ASSERT_TRUE(m_table.Open());
    ASSERT_TRUE(m_table.GoTo(0));
    ASSERT_TRUE(m_table.Update());
    EXPECT_EQ(Bytes()[kHeaderLength - 1], '\0');  // an update leaves the header alone
    ASSERT_TRUE(m_table.Blank());
    // An append at the end has to rewrite the header for the new count, and the terminator is put
    // in along with it. The blank record is live, hence the empty name in the scan.
    ASSERT_TRUE(m_table.Append());
    EXPECT_EQ(Bytes()[kHeaderLength - 1], '\x0D');
    EXPECT_EQ(OtherHandleSees(), (std::vector<std::string>{"A", ""}));
}

TEST_F(DbfWriteTest, HeaderOfAnotherLengthIsNotRepaired)
{
    CDbfWriter writer;
    AddNameFields(writer);
    writer.SetHeaderTerminator(false);
    // The declared length is one more than the two fields account for, 98 instead of 97. The
    // repair must then keep its hands off, as the byte at offset 96 need not be the end of the
    // header; both bytes from there on stay zero.
    writer.SetHeaderLength(kHeaderLength + 1);
    ASSERT_TRUE(writer.Write(m_path.c_str(), {{"A"}}));
    ASSERT_TRUE(m_table.Open());
    ASSERT_TRUE(m_table.Blank());
    ASSERT_TRUE(m_table.Append());
    const std::string bytes = Bytes();
    EXPECT_EQ(bytes.substr(kHeaderLength - 1, 2), std::string(2, '\0'));
    EXPECT_EQ(bytes.size(), kHeaderLength + 1 + 2 * kRecordLength);
}

TEST_F(DbfWriteTest, HeaderCopyCarriesTheGivenCountAndTheStoredDate)
{
    CDbfWriter writer;
    AddNameFields(writer);
    writer.SetUpdateDate(105, 6, 7);
    ASSERT_TRUE(writer.Write(m_path.c_str(), {{"A"}, {"B"}}));
    ASSERT_TRUE(m_table.Open());

    const std::string extract = m_dir.File("extract.dbf");
    Platform::CFileHandle output;
    ASSERT_TRUE(output.Open(extract.c_str(), kReadWrite, 0, Platform::Disposition::CreateNew));
    DWORD done = 0;
    // Two bytes go in first to show that the copy is written at the output's current position and
    // not at offset 0.
    ASSERT_TRUE(output.Write("XY", 2, &done));
    ASSERT_TRUE(m_table.WriteHeaderCopy(output, 1234567));
    ASSERT_TRUE(output.Close());

    // The expected header is the source's own with just the count exchanged, so the planted date
    // of 7 June 2005 must come through. 1234567 is 0x12D687, stored low byte first as 87 D6 12 00.
    std::string expected = Bytes().substr(0, kHeaderLength);
    expected.replace(4, 4, std::string("\x87\xD6\x12\x00", 4));
    EXPECT_EQ(ReadWholeFile(extract), "XY" + expected);
}

// Locks are counted: after two calls of Lock, the first Unlock leaves the file locked and the
// second frees it. The raw handle probes this by trying to lock the byte at offset 0.
TEST_F(DbfWriteTest, NestedLocksHoldUntilTheLastUnlock)
{
    Make({"A"});
    Platform::CFileHandle other;
    ASSERT_TRUE(other.Open(m_path.c_str(), kReadWrite, kShareReadWrite,
                           Platform::Disposition::OpenExisting));
    ASSERT_TRUE(m_table.Lock());
    ASSERT_TRUE(m_table.Lock());
    ASSERT_TRUE(m_table.Unlock());
    EXPECT_FALSE(other.Lock(0, 1));
    EXPECT_EQ(Platform::GetLastError(), ERROR_LOCK_VIOLATION);

    // A value is planted in the last error to show that Unlock preserves it, both when it succeeds
    // and when there is nothing left to unlock. A caller can thus unlock after a failure and still
    // report the failure's own error.
    Platform::SetLastError(ERROR_HANDLE_DISK_FULL);
    ASSERT_TRUE(m_table.Unlock());
    EXPECT_EQ(Platform::GetLastError(), ERROR_HANDLE_DISK_FULL);
    EXPECT_TRUE(other.Lock(0, 1));
    EXPECT_FALSE(m_table.Unlock());
    EXPECT_EQ(Platform::GetLastError(), ERROR_HANDLE_DISK_FULL);
}

// Reading and positioning work on a table opened for reading, while Update and Append both fail
// with access denied and leave the file as it was.
TEST_F(DbfWriteTest, ReadOnlyTableRefusesChangesAtOnce)
{
    WriteNameTable(m_path, {"A"});
    CQueueTable reader(m_path.c_str(), Platform::ACCESS_READ, kShareReadWrite);
    ASSERT_TRUE(reader.Open());
    ASSERT_TRUE(reader.GoTo(0));
    EXPECT_FALSE(reader.Update());
    EXPECT_EQ(Platform::GetLastError(), ERROR_ACCESS_DENIED);
    EXPECT_FALSE(reader.Append());
    EXPECT_EQ(Platform::GetLastError(), ERROR_ACCESS_DENIED);
    EXPECT_EQ(OtherHandleSees(), (std::vector<std::string>{"A"}));
}

TEST_F(DbfWriteTest, ReadPastTheEndFailsAtOnce)
{
    Make({"A"});
    char bytes[4];
    // The offset is the exact end of a one-record file, 97 + 17 = 114, so not a single byte can be
    // read.
    EXPECT_FALSE(m_table.ReadAt(SizeFor(1), bytes, sizeof bytes));
    EXPECT_EQ(Platform::GetLastError(), ERROR_HANDLE_EOF);
}

namespace {

// Fails the header writes of tables (32 bytes at offset 0) a given number of times.
std::atomic<int> g_headerFailures{0};
// Counts failed and successful attempts alike, which lets a test tell how often a write was
// repeated.
std::atomic<int> g_headerAttempts{0};

// A result of 0 lets the write through, and another value becomes the error it fails with. Records
// start at offset 97 or later in these tables, so their writes pass unharmed. The counter goes on
// falling below zero once the failures are used up, which is why a test sets it before the append
// it wants to disturb.
DWORD FailHeaderWrites(const std::string&, uint64_t offset, DWORD count)
{
    if (offset != 0 || count != 32)
        return 0;
    ++g_headerAttempts;
    return g_headerFailures-- > 0 ? ERROR_HANDLE_DISK_FULL : 0;
}

// The hook is global, so it is removed after each test to keep it away from the others. SetUp
// clears the attempts but not the number of failures, which each test sets for itself.
class DbfWriteFaultTest : public DbfWriteTest {
protected:
    void SetUp() override
    {
        g_headerAttempts = 0;
        Platform::SetWriteFaultHook(FailHeaderWrites);
    }
    void TearDown() override { Platform::SetWriteFaultHook(nullptr); }
};

}  // namespace

TEST_F(DbfWriteFaultTest, WriteRidesOverFailuresWithinTheSchedule)
{
    Make({"A"});
    g_headerFailures = 2;
    ASSERT_TRUE(m_table.Blank());
    ASSERT_TRUE(m_table.Append());
    // Two failed attempts and the third that succeeds.
    EXPECT_EQ(g_headerAttempts, 3);
    EXPECT_EQ(StoredCount(Bytes()), 2u);
}

TEST_F(DbfWriteFaultTest, FailedHeaderWriteAfterFiveAttemptsKeepsTheCount)
{
    CDbfWriter writer;
    AddNameFields(writer);
    writer.SetUpdateDate(98, 1, 2);
    ASSERT_TRUE(writer.Write(m_path.c_str(), {{"A"}}));
    ASSERT_TRUE(m_table.Open());
    // More failures than the schedule has attempts, so that the append gives up after the fifth.
    // Count and position must then stand as before: one record, and -1 for no current record.
    g_headerFailures = 1000;
    ASSERT_TRUE(m_table.Blank());
    ASSERT_TRUE(m_table.SetText(0, "LOST"));
    EXPECT_FALSE(m_table.Append());
    EXPECT_EQ(Platform::GetLastError(), ERROR_HANDLE_DISK_FULL);
    EXPECT_EQ(g_headerAttempts, 5);
    EXPECT_EQ(m_table.GetRecordCount(), 1u);
    EXPECT_EQ(m_table.GetCurrentRecord(), -1);

    // The record bytes stand beyond the count; the next append at the end overwrites them.
    g_headerFailures = 0;
    EXPECT_EQ(StoredCount(Bytes()), 1u);
    EXPECT_EQ(OtherHandleSees(), (std::vector<std::string>{"A"}));
    // No Blank is needed here: the buffer still holds the live record from the failed append, and
    // KEPT replaces LOST in it.
    ASSERT_TRUE(m_table.SetText(0, "KEPT"));
    ASSERT_TRUE(m_table.Append());
    EXPECT_EQ(m_table.GetCurrentRecord(), 1);
    EXPECT_EQ(OtherHandleSees(), (std::vector<std::string>{"A", "KEPT"}));
    // Two records' worth of bytes, 97 + 2 * 17 = 131, shows that the lost record was overwritten
    // and not left in between.
    EXPECT_EQ(Bytes().size(), SizeFor(2));
}
