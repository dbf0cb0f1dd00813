// Writes that fail for good (a full disk, an I/O error) in the middle of an append, an update
// or a delete: the operation reports the error, the table still opens and its header agrees with
// its records, the object's record count is what the file says, and nothing written before is
// lost. Each failing transfer runs through the whole retry schedule.
#include <gtest/gtest.h>

#include <atomic>

#include "platform/LastError.h"
#include "tests/TestSupport.h"
#include "tests/storage/DbfTestTables.h"

namespace {

constexpr DWORD kHeaderLength = 97;  // NAME/AMOUNT tables: 32 * 3 + 1
constexpr DWORD kRecordLength = 17;
constexpr DWORD kHeaderSize = 32;

// Which write of the table fails.
enum class Target { Header, Record, EndOfFile };

// The one write that fails: its file, offset and byte count (0 for SetEndOfFile), and the error.
std::string g_faultPath;
std::atomic<uint64_t> g_faultOffset{0};
std::atomic<DWORD> g_faultCount{0};
std::atomic<DWORD> g_faultError{0};
std::atomic<int> g_faultAttempts{0};

DWORD FailOneWrite(const std::string& path, uint64_t offset, DWORD count)
{
    if (path != g_faultPath || count != g_faultCount ||
        (count != 0 && offset != g_faultOffset))
        return ERROR_SUCCESS;
    ++g_faultAttempts;
    return g_faultError;
}

enum class Operation { Append, Update, Delete };

struct CWriteFaultCase {
    const char* name;
    std::vector<std::string> names;  // the table's records ...
    std::vector<int> deleted;        // ... and which of them are deleted
    Operation operation;             // Update and Delete work on record
    long record;
    Target target;
    DWORD slot;                      // the record whose write fails (Target::Record)
    DWORD error;
    bool fileUnchanged;              // the failed write was the only one
    DWORD countAfter;                // stored, and in the failing object's memory
    DWORD fileRecords;               // complete records the file holds afterwards
    std::vector<std::string> live;   // what a scan finds afterwards
    std::vector<std::string> later;  // ... after another handle appended LATER
};

void PrintTo(const CWriteFaultCase& c, std::ostream* os)
{
    *os << c.name;
}

const CWriteFaultCase kWriteFaultCases[] = {
    {"AppendAtTheEndRecordWrite", {"A", "B"}, {}, Operation::Append, -1, Target::Record, 2,
     ERROR_DISK_FULL, true, 2, 2, {"A", "B"}, {"A", "B", "LATER"}},
    // The record bytes stand beyond the count; the next append at the end overwrites them.
    {"AppendAtTheEndHeaderWrite", {"A", "B"}, {}, Operation::Append, -1, Target::Header, 0,
     ERROR_IO_DEVICE, false, 2, 3, {"A", "B"}, {"A", "B", "LATER"}},
    {"AppendIntoADeletedRecord", {"A", "B", "C"}, {1}, Operation::Append, -1, Target::Record, 1,
     ERROR_DISK_FULL, true, 3, 3, {"A", "C"}, {"A", "LATER", "C"}},
    {"UpdateRecordWrite", {"A", "B"}, {}, Operation::Update, 1, Target::Record, 1,
     ERROR_IO_DEVICE, true, 2, 2, {"A", "B"}, {"A", "B", "LATER"}},
    {"DeleteFlagWrite", {"A", "B", "C"}, {}, Operation::Delete, 1, Target::Record, 1,
     ERROR_DISK_FULL, true, 3, 3, {"A", "B", "C"}, {"A", "B", "C", "LATER"}},
    // The truncation had already dropped the deleted record before the last from the count.
    {"DeleteLastHeaderWrite", {"A", "B", "C"}, {1}, Operation::Delete, 2, Target::Header, 0,
     ERROR_DISK_FULL, true, 3, 3, {"A", "C"}, {"A", "LATER", "C"}},
};

class DbfFaultWriteTest : public testing::TestWithParam<CWriteFaultCase> {
protected:
    void TearDown() override { Platform::SetWriteFaultHook(nullptr); }

    void ArmFault(const CWriteFaultCase& c, const std::string& nativePath)
    {
        g_faultPath = nativePath;
        g_faultAttempts = 0;
        g_faultError = c.error;
        switch (c.target) {
        case Target::Header:
            g_faultOffset = 0;
            g_faultCount = kHeaderSize;
            break;
        case Target::Record:
            g_faultOffset = kHeaderLength + uint64_t(c.slot) * kRecordLength;
            g_faultCount = kRecordLength;
            break;
        case Target::EndOfFile:
            g_faultOffset = 0;
            g_faultCount = 0;
            break;
        }
        Platform::SetWriteFaultHook(FailOneWrite);
    }

    // The header agrees with the records: the stored count fits the file, every counted record
    // reads through a fresh handle, and nothing is counted twice.
    void ExpectConsistent(DWORD storedCount, DWORD fileRecords)
    {
        const std::string bytes = ReadWholeFile(m_path);
        ASSERT_GE(bytes.size(), kHeaderLength);
        EXPECT_EQ(StoredCount(bytes), storedCount);
        EXPECT_EQ((bytes.size() - kHeaderLength) / kRecordLength, fileRecords);
        EXPECT_EQ((bytes.size() - kHeaderLength) % kRecordLength, 0u);
        EXPECT_LE(StoredCount(bytes), (bytes.size() - kHeaderLength) / kRecordLength);

        CQueueTable reader(m_path.c_str(), Platform::ACCESS_READ, kShareReadWrite);
        ASSERT_TRUE(reader.Open());
        EXPECT_EQ(reader.GetRecordCount(), storedCount);
        for (DWORD record = 0; record < storedCount; ++record)
            EXPECT_TRUE(reader.GoTo(long(record))) << "record " << record;
        EXPECT_FALSE(reader.GoTo(long(storedCount)));
        EXPECT_EQ(Platform::GetLastError(), ERROR_NO_MORE_ITEMS);
    }

    std::vector<std::string> LiveNames()
    {
        CQueueTable reader(m_path.c_str(), Platform::ACCESS_READ, kShareReadWrite);
        return reader.Open() ? ScanTexts(reader) : std::vector<std::string>{"<not opened>"};
    }

    CTempDirectory m_dir;
    std::string m_path = m_dir.File("table.dbf");
};

BOOL RunOperation(CQueueTable& table, const CWriteFaultCase& c)
{
    switch (c.operation) {
    case Operation::Append:
        return table.Blank() && table.SetText(0, "NEW") && table.Append();
    case Operation::Update:
        return table.SetText(0, "CHANGED") && table.Update();
    case Operation::Delete:
        return table.Delete();
    }
    return FALSE;
}

}  // namespace

TEST_P(DbfFaultWriteTest, FailedWriteKeepsTheTableWhole)
{
    const CWriteFaultCase& c = GetParam();
    WriteNameTable(m_path, c.names, c.deleted);
    const std::string before = ReadWholeFile(m_path);
    CQueueTable table(m_path.c_str(), kReadWrite, kShareReadWrite);
    ASSERT_TRUE(table.Open());
    if (c.record >= 0) {
        ASSERT_TRUE(table.GoTo(c.record));
    }
    const DWORD countBefore = table.GetRecordCount();

    ArmFault(c, m_path);
    const BOOL done = RunOperation(table, c);
    const DWORD error = Platform::GetLastError();
    Platform::SetWriteFaultHook(nullptr);

    EXPECT_FALSE(done);
    EXPECT_EQ(error, c.error);
    // A transfer makes five attempts.
    if (c.target == Target::EndOfFile) {
        EXPECT_GE(g_faultAttempts, 1);
    } else {
        EXPECT_EQ(g_faultAttempts, 5);
    }
    EXPECT_EQ(table.GetRecordCount(), c.countAfter);
    if (c.target != Target::EndOfFile) {
        EXPECT_EQ(table.GetRecordCount(), countBefore);
    }
    // The record stays current; a failed append makes nothing current.
    EXPECT_EQ(table.GetCurrentRecord(), c.record);
    if (c.operation == Operation::Delete && c.target == Target::Record) {
        EXPECT_EQ(table.GetRecordBuffer()[0], ' ');  // the buffer still reads as live
    }
    if (c.fileUnchanged) {
        EXPECT_EQ(ReadWholeFile(m_path), before);
    } else {
        EXPECT_EQ(ReadWholeFile(m_path).substr(kHeaderLength, before.size() - kHeaderLength),
                  before.substr(kHeaderLength));  // every record written before stands
    }

    ExpectConsistent(c.countAfter, c.fileRecords);
    EXPECT_EQ(LiveNames(), c.live);

    // Another handle appends into the first free place and loses nothing.
    CQueueTable other(m_path.c_str(), kReadWrite, kShareReadWrite);
    ASSERT_TRUE(other.Open());
    ASSERT_TRUE(other.Blank());
    ASSERT_TRUE(other.SetText(0, "LATER"));
    ASSERT_TRUE(other.Append());
    EXPECT_EQ(LiveNames(), c.later);
    const std::string after = ReadWholeFile(m_path);
    EXPECT_LE(StoredCount(after), (after.size() - kHeaderLength) / kRecordLength);
}

// Deleting the last record is done once the header holds the shorter count: a cut of the file
// that fails leaves uncounted bytes behind, which the next append at the end overwrites.
TEST_F(DbfFaultWriteTest, FailedCutStillDeletesTheLastRecord)
{
    WriteNameTable(m_path, {"A", "B", "C"}, {1});
    CQueueTable table(m_path.c_str(), kReadWrite, kShareReadWrite);
    ASSERT_TRUE(table.Open());
    ASSERT_TRUE(table.GoTo(2));

    CWriteFaultCase cut{};
    cut.target = Target::EndOfFile;
    cut.error = ERROR_IO_DEVICE;
    ArmFault(cut, m_path);
    const BOOL done = table.Delete();
    Platform::SetWriteFaultHook(nullptr);

    EXPECT_TRUE(done);
    EXPECT_GE(g_faultAttempts, 1);
    EXPECT_EQ(table.GetRecordCount(), 1u);
    ExpectConsistent(1, 3);
    EXPECT_EQ(LiveNames(), std::vector<std::string>{"A"});

    CQueueTable other(m_path.c_str(), kReadWrite, kShareReadWrite);
    ASSERT_TRUE(other.Open());
    ASSERT_TRUE(other.Blank());
    ASSERT_TRUE(other.SetText(0, "LATER"));
    ASSERT_TRUE(other.Append());
    EXPECT_EQ(LiveNames(), (std::vector<std::string>{"A", "LATER"}));
}

INSTANTIATE_TEST_SUITE_P(Cases, DbfFaultWriteTest, testing::ValuesIn(kWriteFaultCases),
                         [](const testing::TestParamInfo<CWriteFaultCase>& test) {
                             return std::string(test.param.name);
                         });
