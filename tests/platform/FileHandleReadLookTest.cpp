// The emulated mandatory locks of reads: a read looks for another handle's lock over its range
// before its transfer (a lock held when it begins, even one let go while it runs) and after it
// (a lock taken while it runs). The look after a read of a scan also covers the bytes the scan
// reads next, in the same request, and stands for the next read's look before; a lock found
// there is looked for again over the read's own range, so it fails the next read only, and
// anything else on the handle in between makes the next read look again.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/FileHandle.h"
#include "platform/LastError.h"
#include "tests/TestSupport.h"

using namespace Platform;

namespace {

constexpr DWORD kShareAll = SHARE_READ | SHARE_WRITE | SHARE_DELETE;

struct CLook {
    ReadStage stage;
    uint64_t offset;
    uint64_t length;
    bool operator==(const CLook&) const = default;
};

// What the reads of the test told, and a lock another handle takes or lets go when a transfer
// of the given offset has read its bytes.
struct CReadWatch {
    std::vector<CLook> looks;
    CFileHandle* other = nullptr;
    uint64_t transferAt = UINT64_MAX;
    bool lockThere = false;   // take (true) or let go of (false) the lock on [lockOffset, +lockLength)
    uint64_t lockOffset = 0;
    uint64_t lockLength = 0;
};
CReadWatch* g_watch = nullptr;

void Watch(const std::string&, ReadStage stage, uint64_t offset, uint64_t length)
{
    g_watch->looks.push_back({stage, offset, length});
    if (stage == ReadStage::Transferred && offset == g_watch->transferAt && g_watch->other) {
        if (g_watch->lockThere)
            EXPECT_TRUE(g_watch->other->Lock(g_watch->lockOffset, g_watch->lockLength));
        else
            EXPECT_TRUE(g_watch->other->Unlock(g_watch->lockOffset, g_watch->lockLength));
    }
}

class FileHandleReadLook : public ::testing::Test {
protected:
    void SetUp() override
    {
        path = directory.File("data.bin");
        WriteWholeFile(path, std::string(300, 'x'));
        ASSERT_TRUE(reader.Open(path.c_str(), ACCESS_READ, kShareAll, Disposition::OpenExisting));
        ASSERT_TRUE(writer.Open(path.c_str(), ACCESS_READ | ACCESS_WRITE, kShareAll, Disposition::OpenExisting));
        watch.other = &writer;
        g_watch = &watch;
        SetReadHook(Watch);
    }
    void TearDown() override
    {
        SetReadHook(nullptr);
        g_watch = nullptr;
    }

    // Reads count bytes at offset with ahead; the error, 0 when it read them.
    DWORD Read(uint64_t offset, DWORD count, DWORD ahead = 0)
    {
        std::vector<char> buffer(count);
        DWORD done = 0;
        SetLastError(0);
        return reader.ReadAt(offset, buffer.data(), count, &done, ahead) && done == count ? 0 : GetLastError();
    }

    CTempDirectory directory;
    std::string path;
    CFileHandle reader;
    CFileHandle writer;
    CReadWatch watch;
};

TEST_F(FileHandleReadLook, ALockTakenWhileAReadRunsIsSeenAfterItsTransfer)
{
    for (const DWORD ahead : {0u, 100u}) {
        SCOPED_TRACE(ahead);
        watch.transferAt = 0;
        watch.lockThere = true;
        watch.lockOffset = 50;
        watch.lockLength = 10;
        EXPECT_EQ(Read(0, 100, ahead), ERROR_LOCK_VIOLATION);
        ASSERT_TRUE(writer.Unlock(50, 10));
    }
}

TEST_F(FileHandleReadLook, ALockHeldWhenAReadBeginsIsSeenBeforeItsTransferEvenIfLetGoMeanwhile)
{
    ASSERT_TRUE(writer.Lock(0, 0xFFFFFFFFu));
    watch.transferAt = 0;
    watch.lockThere = false;
    watch.lockOffset = 0;
    watch.lockLength = 0xFFFFFFFFu;
    EXPECT_EQ(Read(0, 100), ERROR_LOCK_VIOLATION);
    // Refused before its transfer, which would have let the lock go: no byte was read.
    EXPECT_EQ(watch.looks, (std::vector<CLook>{{ReadStage::LockCheck, 0, 100}}));
    watch.transferAt = UINT64_MAX;
    ASSERT_TRUE(writer.Unlock(0, 0xFFFFFFFFu));
    EXPECT_EQ(Read(0, 100), 0u);
}

TEST_F(FileHandleReadLook, TheLookAfterAScansReadIsTheLookBeforeTheNextOne)
{
    // Three reads of a scan: four looks in all, each after a transfer covering the next read.
    EXPECT_EQ(Read(0, 100, 100), 0u);
    EXPECT_EQ(Read(100, 100, 100), 0u);
    EXPECT_EQ(Read(200, 100), 0u);
    const std::vector<CLook> expected = {
        {ReadStage::LockCheck, 0, 100},   {ReadStage::Transferred, 0, 100},   {ReadStage::LockCheck, 0, 200},
        {ReadStage::Transferred, 100, 100}, {ReadStage::LockCheck, 100, 200}, {ReadStage::Transferred, 200, 100},
        {ReadStage::LockCheck, 200, 100},
    };
    EXPECT_EQ(watch.looks, expected);
}

TEST_F(FileHandleReadLook, ALockOnTheNextBytesFailsTheNextReadAlone)
{
    ASSERT_TRUE(writer.Lock(150, 10));
    EXPECT_EQ(Read(0, 100, 100), 0u);
    // The look over both found the lock: the read's own range again, and the next read looks
    // before its transfer.
    EXPECT_EQ(watch.looks, (std::vector<CLook>{{ReadStage::LockCheck, 0, 100},
                                               {ReadStage::Transferred, 0, 100},
                                               {ReadStage::LockCheck, 0, 200},
                                               {ReadStage::LockCheck, 0, 100}}));
    watch.looks.clear();
    EXPECT_EQ(Read(100, 100, 100), ERROR_LOCK_VIOLATION);
    EXPECT_EQ(watch.looks, (std::vector<CLook>{{ReadStage::LockCheck, 100, 100}}));
    ASSERT_TRUE(writer.Unlock(150, 10));
}

TEST_F(FileHandleReadLook, AnythingBetweenTwoReadsMakesTheSecondLookAgain)
{
    struct CBetween {
        const char* what;
        std::function<void()> run;
        uint64_t next;  // where the second read begins
    };
    const CBetween cases[] = {
        {"a read of other bytes", [this] { EXPECT_EQ(Read(250, 10), 0u); }, 100},
        {"a lock and an unlock", [this] {
             ASSERT_TRUE(reader.Lock(290, 1));
             ASSERT_TRUE(reader.Unlock(290, 1));
         }, 100},
        // As after a read cut short by the end of the file: bytes the look did not cover.
        {"nothing, but the read begins before the bytes looked at", [] {}, 90},
    };
    for (const CBetween& between : cases) {
        SCOPED_TRACE(between.what);
        EXPECT_EQ(Read(0, 100, 100), 0u);
        between.run();
        watch.looks.clear();
        EXPECT_EQ(Read(between.next, 100), 0u);
        ASSERT_FALSE(watch.looks.empty());
        EXPECT_EQ(watch.looks.front(), (CLook{ReadStage::LockCheck, between.next, 100}));
    }
}

}  // namespace
