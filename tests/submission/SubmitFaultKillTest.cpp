// A writer of the pending queue killed while it holds the table's lock with a reserved, half
// filled request: the lock goes with the process, the reservation stays deleted for every
// reader, the header still agrees with the file, and the next writer loses nothing.

#include <algorithm>
#include <cstdio>
#include <string>

#include "browser/SendRecord.h"
#include "tests/platform/ChildHandshake.h"
#include "tests/submission/SubmissionFixture.h"

namespace {

constexpr DWORD kHeaderSize = 32;

struct CKillCase {
    const char* name;
    std::vector<std::string> requests;  // PRI_DEST of the requests already in the queue ...
    std::vector<int> deleted;           // ... and which of them are deleted
    DWORD reservedSlot;                 // where the killed writer's Append goes
    std::vector<std::string> later;     // the live requests once the next writer is done
};

void PrintTo(const CKillCase& c, std::ostream* os)
{
    *os << c.name;
}

const CKillCase kKillCases[] = {
    {"ReservedAtTheEnd", {"R0", "R1"}, {}, 2, {"R0", "R1", "AFTER"}},
    {"ReservedInADeletedRecord", {"R0", "R1", "R2"}, {1}, 1, {"R0", "AFTER", "R2"}},
};

struct CTableLayout {
    DWORD headerLength = 0;
    DWORD recordLength = 0;
};

CTableLayout LayoutOf(const std::string& bytes)
{
    CTableLayout layout;
    if (bytes.size() >= kHeaderSize) {
        layout.headerLength = BYTE(bytes[8]) | DWORD(BYTE(bytes[9])) << 8;
        layout.recordLength = BYTE(bytes[10]) | DWORD(BYTE(bytes[11])) << 8;
    }
    return layout;
}

DWORD StoredCountOf(const std::string& bytes)
{
    DWORD count = 0;
    for (int i = 3; i >= 0; --i)
        count = (count << 8) | BYTE(bytes.at(4 + i));
    return count;
}

// A handle of its own takes the whole-file lock and reads the whole file at the first attempt,
// without the retries of the table engine.
bool LockAndReadAtOnce(const std::string& path)
{
    Platform::CFileHandle probe;
    if (!probe.Open(path.c_str(), Platform::ACCESS_READ | Platform::ACCESS_WRITE,
                    Platform::SHARE_READ | Platform::SHARE_WRITE,
                    Platform::Disposition::OpenExisting) ||
        !probe.Lock(0, 0xFFFFFFFFu))
        return false;
    uint64_t size = 0;
    std::string bytes;
    DWORD done = 0;
    if (!probe.GetSize(&size))
        return false;
    bytes.resize(size);
    return probe.ReadAt(0, bytes.data(), DWORD(size), &done) && done == size &&
           probe.Unlock(0, 0xFFFFFFFFu);
}

}  // namespace

// Reserves a request in the pending queue with a new-record object, fills some of its fields
// without writing them, writes "<pid> <record>" into a file and waits, holding the lock, for
// the parent, which kills it.
ORVANE_CHILD(ReservePendingAndHold)
{
    CSendRecord pending(args.at(2).c_str());
    CQueueTable* table = pending.GetTable();
    bool filled = table != nullptr;
    for (const char* name : {"PRI_DEST", "SUBJECT", "SENDER_1"})
        filled = filled && pending.SetFieldText(name, "HALFWRITTEN", FALSE);
    if (filled)
        WriteWholeFile(args.at(3), std::to_string(getpid()) + " " +
                                       std::to_string(table->GetCurrentRecord()));
    return CChildHandshake::ReportAndWait(args, filled);
}

// Writes one request PRI_DEST AFTER through a new-record object; exits with its record number,
// 100 when it could not.
ORVANE_CHILD(WritePendingRequest)
{
    CSendRecord pending(args.at(0).c_str());
    if (!pending.GetTable() || !pending.SetFieldText("PRI_DEST", "AFTER", FALSE) ||
        !pending.SetFieldText("SUBJECT", "written later", FALSE) || !pending.WriteRecord())
        return 100;
    return int(pending.GetTable()->GetCurrentRecord());
}

class SubmitFaultKillTest : public SubmissionTest,
                            public testing::WithParamInterface<CKillCase> {
protected:
    void MakeQueue(const CKillCase& c)
    {
        std::vector<CTestRecord> records;
        for (const std::string& number : c.requests)
            records.push_back({{"IDENT", "PxQueue"}, {"PRI_DEST", number}, {"SUBJECT", "old"}});
        MakePending({}, records);
        CQueueTable table(pending.c_str(), Platform::ACCESS_READ | Platform::ACCESS_WRITE,
                          Platform::SHARE_READ | Platform::SHARE_WRITE);
        ASSERT_TRUE(table.Open());
        for (int record : c.deleted)
            ASSERT_TRUE(table.GoTo(record) && table.Delete());
    }

    std::vector<std::string> LiveNumbers() const
    {
        std::vector<std::string> numbers;
        for (const CTestRecord& record : LiveRecords(pending))
            numbers.push_back(record.at("PRI_DEST"));
        return numbers;
    }

    // The stored count fits the file, every counted record reads, nothing lies beyond them.
    void ExpectConsistent(DWORD expectedCount)
    {
        const std::string bytes = ReadWholeFile(pending);
        const CTableLayout layout = LayoutOf(bytes);
        ASSERT_GT(layout.recordLength, 0u);
        ASSERT_GE(bytes.size(), layout.headerLength);
        EXPECT_EQ(StoredCountOf(bytes), expectedCount);
        EXPECT_EQ(bytes.size(), layout.headerLength + size_t(expectedCount) * layout.recordLength);
        CQueueTable reader(pending.c_str(), Platform::ACCESS_READ,
                           Platform::SHARE_READ | Platform::SHARE_WRITE);
        ASSERT_TRUE(reader.Open());
        for (DWORD record = 0; record < expectedCount; ++record)
            EXPECT_TRUE(reader.GoTo(long(record))) << "record " << record;
    }
};

TEST_P(SubmitFaultKillTest, LockGoesWithTheProcessAndTheReservationStaysDeleted)
{
    const CKillCase& c = GetParam();
    ASSERT_NO_FATAL_FAILURE(MakeQueue(c));
    const std::vector<std::string> before = LiveNumbers();
    const std::string beforeBytes = ReadWholeFile(pending);
    const std::string report = temp.File("writer");

    CChildHandshake writer;
    ASSERT_TRUE(writer.Start("ReservePendingAndHold", {pending, report}));
    // pid_t is int on Linux and long long on Windows: read as the wider one.
    long long child = 0;
    long slot = -1;
    ASSERT_EQ(sscanf(ReadWholeFile(report).c_str(), "%lld %ld", &child, &slot), 2);
    const pid_t pid = static_cast<pid_t>(child);
    EXPECT_EQ(slot, long(c.reservedSlot));
    ASSERT_FALSE(LockAndReadAtOnce(pending));  // the writer holds the lock

    ASSERT_TRUE(KillChild(pid));
    EXPECT_EQ(writer.Finish(), kKilledStatus);

    EXPECT_TRUE(LockAndReadAtOnce(pending));
    const std::string bytes = ReadWholeFile(pending);
    const CTableLayout layout = LayoutOf(bytes);
    const DWORD count = std::max<DWORD>(DWORD(c.requests.size()), c.reservedSlot + 1);
    ExpectConsistent(count);
    // The reservation reads as deleted and holds none of what the writer had filled in.
    const size_t reserved = layout.headerLength + size_t(c.reservedSlot) * layout.recordLength;
    ASSERT_LE(reserved + layout.recordLength, bytes.size());
    EXPECT_NE(bytes[reserved], ' ');
    EXPECT_EQ(bytes.find("HALFWRITTEN"), std::string::npos);
    // Every record written before stands as it was.
    EXPECT_EQ(bytes.substr(kHeaderSize, reserved - kHeaderSize),
              beforeBytes.substr(kHeaderSize, reserved - kHeaderSize));
    EXPECT_EQ(bytes.substr(reserved + layout.recordLength),
              beforeBytes.substr(std::min(beforeBytes.size(), reserved + layout.recordLength)));
    EXPECT_EQ(LiveNumbers(), before);

    // Another process reserves the same record, the first one not live, and fills it.
    EXPECT_EQ(WaitChild(SpawnChild("WritePendingRequest", {pending})), int(c.reservedSlot));
    ExpectConsistent(count);
    EXPECT_EQ(LiveNumbers(), c.later);
    EXPECT_TRUE(LockAndReadAtOnce(pending));
}

INSTANTIATE_TEST_SUITE_P(Cases, SubmitFaultKillTest, testing::ValuesIn(kKillCases),
                         [](const testing::TestParamInfo<CKillCase>& test) {
                             return std::string(test.param.name);
                         });
