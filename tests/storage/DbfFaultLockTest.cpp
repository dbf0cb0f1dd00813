// A table that another process keeps locked for longer than the retry schedule: every read and
// write of this process gives up with the lock's error once the schedule has run out, changes
// nothing, and succeeds on the same object once the other process has unlocked.
#include <gtest/gtest.h>

#include "platform/LastError.h"
#include "tests/TestSupport.h"
#include "tests/platform/ChildHandshake.h"
#include "tests/storage/DbfTestTables.h"

namespace {

// Wide records, so that the table is larger than one read-ahead block of a scan.
constexpr int kWideFields = 4;
constexpr int kWideLength = 250;
constexpr int kRecords = CDbfTable::READ_AHEAD_BYTES / (kWideFields * kWideLength) + 50;

void WriteWideTable(const std::string& path)
{
    CDbfWriter writer;
    writer.AddField("NAME", 'C', 10);
    for (int i = 0; i < kWideFields; ++i)
        writer.AddField(("WIDE" + std::to_string(i)).c_str(), 'C', kWideLength);
    std::vector<std::vector<std::string>> records;
    for (int i = 0; i < kRecords; ++i)
        records.push_back({"R" + std::to_string(i), std::string(kWideLength, 'x')});
    ASSERT_TRUE(writer.Write(path.c_str(), records));
}

std::vector<std::string> AllNames()
{
    std::vector<std::string> names;
    for (int i = 0; i < kRecords; ++i)
        names.push_back("R" + std::to_string(i));
    return names;
}

// Whether a handle of this process can take the whole-file lock at its first attempt.
bool LockableAtOnce(const std::string& path)
{
    Platform::CFileHandle probe;
    return probe.Open(path.c_str(), kReadWrite, kShareReadWrite,
                      Platform::Disposition::OpenExisting) &&
           probe.Lock(0, 0xFFFFFFFFu);
}

enum class Operation { Open, First, Next, GoTo, ReadHeader, Append, Lock, Update, Delete };

struct CLockedCase {
    const char* name;
    Operation operation;
    bool changes;    // a write, which changes the file once it gets through
    bool takesLock;  // takes the table's lock first, so the holder's lock keeps it out itself
};

void PrintTo(const CLockedCase& c, std::ostream* os)
{
    *os << c.name;
}

const CLockedCase kLockedCases[] = {
    {"Open", Operation::Open, false, false},
    {"First", Operation::First, false, false},
    {"NextBeyondTheReadAhead", Operation::Next, false, false},
    {"GoTo", Operation::GoTo, false, false},
    {"ReadHeader", Operation::ReadHeader, false, false},
    {"Append", Operation::Append, true, true},
    {"Lock", Operation::Lock, false, true},
    {"Update", Operation::Update, true, false},
    {"Delete", Operation::Delete, true, true},
};

}  // namespace

// Opens the table, takes its lock and holds it until the parent lets go; then unlocks.
ORVANE_CHILD(DbfHoldLock)
{
    CQueueTable table(args.at(2).c_str(), kReadWrite, kShareReadWrite);
    const bool locked = table.Open() && table.Lock();
    const int status = CChildHandshake::ReportAndWait(args, locked);
    if (status != 0)
        return status;
    return table.Unlock() ? 0 : 3;
}

class DbfFaultLockTest : public testing::TestWithParam<CLockedCase> {
protected:
    void SetUp() override
    {
        WriteWideTable(m_path);
        ASSERT_TRUE(m_table.Open());
    }

    // What comes before the lock: the start of a scan, the record to change.
    void Prepare(Operation operation)
    {
        if (operation == Operation::Next) {
            // The scan's read-ahead carries it only to the end of its first block.
            ASSERT_TRUE(m_table.First());
            m_scanned.push_back(FieldText(m_table, 0));
        }
        if (operation == Operation::Update) {
            ASSERT_TRUE(m_table.GoTo(0));
        }
        if (operation == Operation::Delete) {
            ASSERT_TRUE(m_table.GoTo(1));
        }
    }

    // The operation once: while the table is locked and again after.
    BOOL Run(Operation operation)
    {
        switch (operation) {
        case Operation::Open: {
            CQueueTable fresh(m_path.c_str(), Platform::ACCESS_READ, kShareReadWrite);
            return fresh.Open();
        }
        case Operation::First:
            return m_table.First() && FieldText(m_table, 0) == "R0";
        case Operation::Next:
            return ScanOn();
        case Operation::GoTo:
            return m_table.GoTo(kRecords - 1) && FieldText(m_table, 0) == "R" + std::to_string(kRecords - 1);
        case Operation::ReadHeader:
            return m_table.ReadHeader() && m_table.GetRecordCount() == DWORD(kRecords);
        case Operation::Append:
            return m_table.Blank() && m_table.SetText(0, "NEW") && m_table.Append();
        case Operation::Lock:
            return m_table.Lock();
        case Operation::Update:
            return m_table.SetText(0, "CHANGED") && m_table.Update();
        case Operation::Delete:
            return m_table.Delete();
        }
        return FALSE;
    }

    // Next until it fails, collecting the names; TRUE when the scan reached the end.
    BOOL ScanOn()
    {
        while (m_table.Next())
            m_scanned.push_back(FieldText(m_table, 0));
        return Platform::GetLastError() == ERROR_NO_MORE_ITEMS;
    }

    CTempDirectory m_dir;
    std::string m_path = m_dir.File("table.dbf");
    CQueueTable m_table{m_path.c_str(), kReadWrite, kShareReadWrite};
    std::vector<std::string> m_scanned;
};

TEST_P(DbfFaultLockTest, GivesUpAfterTheScheduleAndSucceedsOnceUnlocked)
{
    const CLockedCase& c = GetParam();
    ASSERT_NO_FATAL_FAILURE(Prepare(c.operation));
    const std::string before = ReadWholeFile(m_path);

    CChildHandshake holder;
    ASSERT_TRUE(holder.Start("DbfHoldLock", {m_path}));
    ASSERT_FALSE(LockableAtOnce(m_path));

    // An operation that takes the table's lock is kept out by the holder's lock; the others by
    // the lock's hold on every other handle's transfers. Under Wine the lock does not stop them:
    // a read goes through and sees the table as it stands, and an update changes it.
    const bool refused = c.takesLock || LocksStopOtherHandlesTransfers();
    EXPECT_EQ(Run(c.operation) != FALSE, !refused);
    if (refused) {
        EXPECT_EQ(Platform::GetLastError(), ERROR_LOCK_VIOLATION);
    }
    EXPECT_EQ(ReadWholeFile(m_path) == before, refused || !c.changes);
    if (c.operation == Operation::Next && refused) {
        EXPECT_LT(m_scanned.size(), size_t(kRecords));
    }
    if (c.operation == Operation::GoTo && refused) {
        EXPECT_EQ(m_table.GetRecordBuffer()[0], '*');  // a failed GoTo reads as deleted
    }

    EXPECT_EQ(holder.Finish(), 0);
    EXPECT_TRUE(Run(c.operation)) << "error " << Platform::GetLastError();
    if (c.operation == Operation::Next) {
        EXPECT_EQ(m_scanned, AllNames());  // the failed Next skipped no record
    }
    if (c.operation == Operation::Lock) {
        // The failed attempt left no count behind: one Unlock releases the table.
        EXPECT_FALSE(LockableAtOnce(m_path));
        EXPECT_TRUE(m_table.Unlock());
    }
    EXPECT_TRUE(LockableAtOnce(m_path));
    if (c.changes) {
        EXPECT_NE(ReadWholeFile(m_path), before);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, DbfFaultLockTest, testing::ValuesIn(kLockedCases),
                         [](const testing::TestParamInfo<CLockedCase>& test) {
                             return std::string(test.param.name);
                         });
