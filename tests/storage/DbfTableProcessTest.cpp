// Tables shared between real processes: the nested whole-file lock, readers riding over a
// writer's lock within the retry schedule, and concurrent appends.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>

#include "platform/Clock.h"
#include "platform/LastError.h"
#include "tests/TestSupport.h"
#include "tests/storage/DbfTestTables.h"

namespace {

constexpr DWORD kHeaderLength = 97;
constexpr DWORD kRecordLength = 17;

bool Exists(const std::string& path)
{
    return std::filesystem::exists(path);
}

void Signal(const std::string& path)
{
    WriteWholeFile(path, "1");
}

// Waits for another process's signal file; false after 30 s.
bool AwaitSignal(const std::string& path)
{
    for (int i = 0; i < 3000; ++i) {
        if (Exists(path))
            return true;
        Platform::Sleep(10);
    }
    return false;
}

// Exit codes of the children.
enum { kChildOk = 0, kChildLockedOut = 10, kChildGotLock = 11, kChildFailed = 20 };

}  // namespace

// Tries once to lock the table's whole range on a handle of its own.
ORVANE_CHILD(DbfTryLock)
{
    Platform::CFileHandle file;
    if (!file.Open(args.at(0).c_str(), kReadWrite, kShareReadWrite, Platform::Disposition::OpenExisting))
        return kChildFailed;
    if (file.Lock(0, 0xFFFFFFFFu))
        return kChildGotLock;
    return Platform::GetLastError() == ERROR_LOCK_VIOLATION ? kChildLockedOut : kChildFailed;
}

TEST(DbfProcessTest, NestedLockKeepsAnotherProcessOutUntilTheLastUnlock)
{
    CTempDirectory dir;
    const std::string path = dir.File("table.dbf");
    WriteNameTable(path, {"A"});
    CQueueTable table(path.c_str(), kReadWrite, kShareReadWrite);
    ASSERT_TRUE(table.Open());

    ASSERT_TRUE(table.Lock());
    EXPECT_EQ(WaitChild(SpawnChild("DbfTryLock", {path})), kChildLockedOut);
    ASSERT_TRUE(table.Lock());
    ASSERT_TRUE(table.Unlock());
    EXPECT_EQ(WaitChild(SpawnChild("DbfTryLock", {path})), kChildLockedOut);
    ASSERT_TRUE(table.Unlock());
    EXPECT_EQ(WaitChild(SpawnChild("DbfTryLock", {path})), kChildGotLock);
}

// Opens the table, signals "opened", waits for "locked", checks with a plain handle that the
// table really is locked, signals "reading" and reads record 0 through the table.
// Exit: 0 when the read gave NAME A, kChildLockedOut when it failed with a lock violation.
ORVANE_CHILD(DbfReadThroughLock)
{
    const std::string& path = args.at(0);
    const std::string& signals = args.at(1);
    CQueueTable table(path.c_str(), Platform::ACCESS_READ, kShareReadWrite);
    if (!table.Open())
        return kChildFailed;
    Signal(signals + "/opened");
    if (!AwaitSignal(signals + "/locked"))
        return kChildFailed;

    // Where locks stop other handles' reads, a plain handle cannot read the locked record;
    // under Wine it can, and so can the table.
    Platform::CFileHandle probe;
    char byte;
    DWORD done = 0;
    if (!probe.Open(path.c_str(), Platform::ACCESS_READ, kShareReadWrite, Platform::Disposition::OpenExisting))
        return kChildFailed;
    const BOOL read = probe.ReadAt(kHeaderLength, &byte, 1, &done);
    if (LocksStopOtherHandlesTransfers() ? read || Platform::GetLastError() != ERROR_LOCK_VIOLATION : !read)
        return kChildFailed;
    Signal(signals + "/reading");

    if (!table.GoTo(0))
        return Platform::GetLastError() == ERROR_LOCK_VIOLATION ? kChildLockedOut : kChildFailed;
    return FieldText(table, 0) == "A" ? kChildOk : kChildFailed;
}

TEST(DbfProcessTest, ReaderRidesOverALockReleasedWithinTheSchedule)
{
    CTempDirectory dir;
    const std::string path = dir.File("table.dbf");
    WriteNameTable(path, {"A", "B"});
    CQueueTable table(path.c_str(), kReadWrite, kShareReadWrite);
    ASSERT_TRUE(table.Open());

    const pid_t child = SpawnChild("DbfReadThroughLock", {path, dir.Path()});
    ASSERT_TRUE(AwaitSignal(dir.File("opened")));
    ASSERT_TRUE(table.Lock());
    Signal(dir.File("locked"));
    ASSERT_TRUE(AwaitSignal(dir.File("reading")));
    // Well inside the reader's 1.7 s of waits, which try a locked table again every 10 ms.
    Platform::Sleep(250);
    ASSERT_TRUE(table.Unlock());
    EXPECT_EQ(WaitChild(child), kChildOk);
}

TEST(DbfProcessTest, ReaderGivesUpWhenTheLockOutlastsTheSchedule)
{
    CTempDirectory dir;
    const std::string path = dir.File("table.dbf");
    WriteNameTable(path, {"A", "B"});
    CQueueTable table(path.c_str(), kReadWrite, kShareReadWrite);
    ASSERT_TRUE(table.Open());

    const pid_t child = SpawnChild("DbfReadThroughLock", {path, dir.Path()});
    ASSERT_TRUE(AwaitSignal(dir.File("opened")));
    ASSERT_TRUE(table.Lock());
    Signal(dir.File("locked"));
    // Under Wine the read goes through the lock at once.
    EXPECT_EQ(WaitChild(child), LocksStopOtherHandlesTransfers() ? kChildLockedOut : kChildOk);
    ASSERT_TRUE(table.Unlock());
}

// Appends records "<writer>-<n>" for n from 0 to count - 1, each in a blank record; with
// "delete-odd" it deletes each odd one again straight away, so that every writer keeps freeing
// records that all of them reuse.
ORVANE_CHILD(DbfAppendMany)
{
    CQueueTable table(args.at(0).c_str(), kReadWrite, kShareReadWrite);
    if (!table.Open())
        return kChildFailed;
    const int count = std::stoi(args.at(2));
    const bool deleteOdd = args.size() > 3 && args.at(3) == "delete-odd";
    for (int n = 0; n < count; ++n) {
        const std::string id = args.at(1) + "-" + std::to_string(n);
        if (!table.Blank() || !table.SetText(0, id.c_str()) || !table.Append() ||
            (deleteOdd && n % 2 == 1 && !table.Delete())) {
            fprintf(stderr, "%s failed with %u\n", id.c_str(), Platform::GetLastError());
            return kChildFailed;
        }
    }
    return kChildOk;
}

TEST(DbfProcessTest, ConcurrentAppendsLoseAndDuplicateNothing)
{
    CTempDirectory dir;
    const std::string path = dir.File("table.dbf");
    WriteNameTable(path, {});
    constexpr int kWriters = 4;
    constexpr int kRecords = 500;

    std::vector<pid_t> children;
    for (int writer = 0; writer < kWriters; ++writer)
        children.push_back(SpawnChild("DbfAppendMany", {path, std::to_string(writer), std::to_string(kRecords)}));
    for (pid_t child : children)
        EXPECT_EQ(WaitChild(child), kChildOk);

    const std::string bytes = ReadWholeFile(path);
    EXPECT_EQ(StoredCount(bytes), DWORD(kWriters * kRecords));
    EXPECT_EQ(bytes.size(), kHeaderLength + size_t(kWriters) * kRecords * kRecordLength);

    CQueueTable table(path.c_str(), Platform::ACCESS_READ, kShareReadWrite);
    ASSERT_TRUE(table.Open());
    const std::vector<std::string> ids = ScanTexts(table);
    const std::set<std::string> unique(ids.begin(), ids.end());
    EXPECT_EQ(ids.size(), size_t(kWriters * kRecords));
    EXPECT_EQ(unique.size(), ids.size());
    for (int writer = 0; writer < kWriters; ++writer) {
        for (int n = 0; n < kRecords; ++n)
            EXPECT_EQ(unique.count(std::to_string(writer) + "-" + std::to_string(n)), 1u);
    }
}

TEST(DbfProcessTest, AppendsThatReuseRecordsFreedByOthersLoseAndDuplicateNothing)
{
    CTempDirectory dir;
    const std::string path = dir.File("table.dbf");
    WriteNameTable(path, {});
    constexpr int kWriters = 4;
    constexpr int kRecords = 400;

    std::vector<pid_t> children;
    for (int writer = 0; writer < kWriters; ++writer)
        children.push_back(SpawnChild("DbfAppendMany",
                                      {path, std::to_string(writer), std::to_string(kRecords), "delete-odd"}));
    for (pid_t child : children)
        EXPECT_EQ(WaitChild(child), kChildOk);

    CQueueTable table(path.c_str(), Platform::ACCESS_READ, kShareReadWrite);
    ASSERT_TRUE(table.Open());
    const std::vector<std::string> ids = ScanTexts(table);
    const std::multiset<std::string> kept(ids.begin(), ids.end());
    EXPECT_EQ(ids.size(), size_t(kWriters * kRecords / 2));
    for (int writer = 0; writer < kWriters; ++writer) {
        for (int n = 0; n < kRecords; ++n)
            EXPECT_EQ(kept.count(std::to_string(writer) + "-" + std::to_string(n)), n % 2 ? 0u : 1u)
                << writer << "-" << n;
    }
    // The freed records were taken again: the table holds few more than the records kept.
    EXPECT_LE(table.GetRecordCount(), DWORD(kWriters * kRecords / 2 + kWriters));
}

// Locks one record's bytes, tells the parent by the signal file, keeps the lock for the given
// milliseconds (well inside a reader's retries) and lets go.
ORVANE_CHILD(DbfLockRecordAWhile)
{
    Platform::CFileHandle file;
    if (!file.Open(args.at(0).c_str(), kReadWrite, kShareReadWrite, Platform::Disposition::OpenExisting))
        return kChildFailed;
    const uint64_t offset = kHeaderLength + std::stoull(args.at(1)) * kRecordLength;
    if (!file.Lock(offset, kRecordLength))
        return kChildFailed;
    Signal(args.at(2));
    Platform::Sleep(DWORD(std::stoul(args.at(3))));
    return file.Unlock(offset, kRecordLength) ? kChildOk : kChildFailed;
}

// Rewrites one record's name on a table handle of its own.
ORVANE_CHILD(DbfRename)
{
    CQueueTable table(args.at(0).c_str(), kReadWrite, kShareReadWrite);
    const bool renamed = table.Open() && table.GoTo(std::stol(args.at(1))) &&
                         table.SetText(0, args.at(2).c_str()) && table.Update();
    return renamed ? kChildOk : kChildFailed;
}

namespace {

// Names N0 .. of a table that the scan reads in two blocks at least.
std::vector<std::string> TwoBlocksOfNames()
{
    std::vector<std::string> names;
    const int count = int(CDbfTable::READ_AHEAD_BYTES / kRecordLength) + 1000;
    for (int i = 0; i < count; ++i)
        names.push_back("N" + std::to_string(i));
    return names;
}

// The first record of the scan's second block.
long SecondBlock()
{
    return long(CDbfTable::READ_AHEAD_BYTES / kRecordLength);
}

}  // namespace

TEST(DbfProcessTest, ScanRidesOverALockInABlockItHasNotReachedYet)
{
    CTempDirectory dir;
    const std::string path = dir.File("table.dbf");
    const std::vector<std::string> names = TwoBlocksOfNames();
    WriteNameTable(path, names);
    CQueueTable table(path.c_str(), kReadWrite, kShareReadWrite);
    ASSERT_TRUE(table.Open());
    ASSERT_TRUE(table.First());

    const pid_t child = SpawnChild("DbfLockRecordAWhile", {path, std::to_string(SecondBlock() + 5), dir.File("locked"), "300"});
    ASSERT_TRUE(AwaitSignal(dir.File("locked")));
    std::vector<std::string> scanned = {FieldText(table, 0)};
    while (table.Next())
        scanned.push_back(FieldText(table, 0));
    EXPECT_EQ(Platform::GetLastError(), ERROR_NO_MORE_ITEMS);
    EXPECT_EQ(scanned, names);
    EXPECT_EQ(WaitChild(child), kChildOk);
}

TEST(DbfProcessTest, ScanSeesAChangeWrittenBeforeItReachesTheBlock)
{
    CTempDirectory dir;
    const std::string path = dir.File("table.dbf");
    std::vector<std::string> names = TwoBlocksOfNames();
    WriteNameTable(path, names);
    CQueueTable table(path.c_str(), kReadWrite, kShareReadWrite);
    ASSERT_TRUE(table.Open());
    ASSERT_TRUE(table.First());
    std::vector<std::string> scanned = {FieldText(table, 0)};

    const long changed = SecondBlock() + 10;
    ASSERT_EQ(WaitChild(SpawnChild("DbfRename", {path, std::to_string(changed), "CHANGED"})), kChildOk);
    while (table.Next())
        scanned.push_back(FieldText(table, 0));
    names[size_t(changed)] = "CHANGED";
    EXPECT_EQ(scanned, names);
}
