/*
 * Exercises CFileHandle against real files: Win32 share modes, byte-range locks, transfers,
 * dispositions, moves and injected write faults. The Try helpers clear the last error, make one
 * call and turn its outcome into an error code, so that a test can compare a whole step in one
 * line. Conflicts are tried both between handles of this process and against child processes,
 * which open or lock the file, report through CChildHandshake and keep their handle until the
 * parent finishes them. The lock tests that depend on blocked transfers skip themselves where
 * locks do not stop other handles.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "platform/FileHandle.h"
#include "platform/FileSystem.h"
#include "platform/LastError.h"
#include "tests/TestSupport.h"
#include "tests/platform/ChildHandshake.h"

using namespace Platform;

namespace {

// For opens whose sharing is not under test: with all three flags, a refusal has to come from the
// other open, a lock or the handle's own access.
constexpr DWORD kShareAll = SHARE_READ | SHARE_WRITE | SHARE_DELETE;

// Wine keeps byte-range locks between handles (a second lock over a held range is refused) but
// lets other handles' reads and writes through, and fails an unlock of a range that was not
// locked as a lock violation; Windows and the POSIX backend stop the transfers and report
// ERROR_NOT_LOCKED, which the lock cases check.
constexpr const char kWhyLocksAreNotMandatory[] =
    "under Wine, byte-range locks do not stop other handles' reads and writes";

// The default contents make offsets readable: the digits stand at 0 to 9 and the letters a to j at
// 10 to 19, so a read of 10 bytes at 5 must give "56789abcde".
std::string MakeFile(const CTempDirectory& directory, const std::string& bytes = "0123456789abcdefghij")
{
    const std::string path = directory.File("data.bin");
    WriteWholeFile(path, bytes);
    return path;
}

// Reads count bytes at offset through the handle; the error code, or 0 with the bytes.
DWORD TryRead(CFileHandle& handle, uint64_t offset, DWORD count, std::string* bytes = nullptr)
{
    std::vector<char> buffer(count);
    // A value that no caller here can expect: a failed read has to set the count to 0 itself, not
    // leave it as it was.
    DWORD done = 12345;
    SetLastError(0);
    if (!handle.ReadAt(offset, buffer.data(), count, &done)) {
        EXPECT_EQ(done, 0u);
        return GetLastError();
    }
    // Only the bytes that were read are kept, so a short read shows as a shorter string and a read
    // past the end as an empty one.
    if (bytes)
        bytes->assign(buffer.data(), done);
    return ERROR_SUCCESS;
}

// Writes all of bytes at offset and returns the error code or 0. A success that wrote fewer bytes
// than asked fails the test, and so does a failure that leaves the count at anything but 0.
DWORD TryWrite(CFileHandle& handle, uint64_t offset, const std::string& bytes)
{
    DWORD done = 12345;
    SetLastError(0);
    if (!handle.WriteAt(offset, bytes.data(), static_cast<DWORD>(bytes.size()), &done)) {
        EXPECT_EQ(done, 0u);
        return GetLastError();
    }
    EXPECT_EQ(done, bytes.size());
    return ERROR_SUCCESS;
}

// Tests also call this on a handle that is still open, which counts on Open to let go of the
// earlier open first.
DWORD TryOpen(CFileHandle& handle, const std::string& path, DWORD access, DWORD share,
              Disposition disposition = Disposition::OpenExisting)
{
    SetLastError(0);
    return handle.Open(path.c_str(), access, share, disposition) ? ERROR_SUCCESS : GetLastError();
}

// Looks for each letter by itself, so the order does not matter and text without r or w, such as
// "" or "-", gives an open without access.
DWORD ParseAccess(const std::string& text)
{
    DWORD access = 0;
    if (text.find('r') != std::string::npos)
        access |= ACCESS_READ;
    if (text.find('w') != std::string::npos)
        access |= ACCESS_WRITE;
    return access;
}

// Same reading as for access, with d for delete sharing; a text with none of the letters means
// exclusive.
DWORD ParseShare(const std::string& text)
{
    DWORD share = 0;
    if (text.find('r') != std::string::npos)
        share |= SHARE_READ;
    if (text.find('w') != std::string::npos)
        share |= SHARE_WRITE;
    if (text.find('d') != std::string::npos)
        share |= SHARE_DELETE;
    return share;
}

}  // namespace

// Keeps path open with the access and share letters given ("rw", "rwd", "-").
ORVANE_CHILD(HoldOpen)
{
    // The parent's own arguments start at index 2. The handle is a local, so the file stays open
    // for as long as ReportAndWait has not returned.
    CFileHandle handle;
    const bool opened = handle.Open(args.at(2).c_str(), ParseAccess(args.at(3)), ParseShare(args.at(4)),
                                    Disposition::OpenExisting);
    return CChildHandshake::ReportAndWait(args, opened);
}

// Keeps a lock of offset, length on path.
ORVANE_CHILD(HoldLock)
{
    CFileHandle handle;
    // The lock is tried only once the open has worked, and the report is true only if both did.
    // Closing the handle on return is what gives the lock up.
    const bool locked = handle.Open(args.at(2).c_str(), ACCESS_READ | ACCESS_WRITE, kShareAll, Disposition::OpenExisting) &&
                        handle.Lock(std::stoull(args.at(3)), std::stoull(args.at(4)));
    return CChildHandshake::ReportAndWait(args, locked);
}

// Waits until the parent closes the starting pipe, then opens path exclusively.
ORVANE_CHILD(OpenExclusively)
{
    char ignored;
    // The byte itself does not matter; the loop ends when the read fails, which is when the last
    // writing end of the pipe has been closed.
    while (ReadPipeByte(std::stoll(args.at(2)), ignored)) {
    }
    CFileHandle handle;
    const bool opened = handle.Open(args.at(3).c_str(), ACCESS_READ | ACCESS_WRITE, 0, Disposition::OpenExisting);
    return CChildHandshake::ReportAndWait(args, opened);
}

// One row of the sharing table: the letters of two opens made one after the other, and the result
// of the second while the first is still open.
struct CSharingCase {
    const char* firstAccess;
    const char* firstShare;
    const char* secondAccess;
    const char* secondShare;
    DWORD expected;
};

// Win32's rule: each open's access must be allowed by the other's share mode, both ways.
const CSharingCase kSharingCases[] = {
    {"r", "r", "r", "r", ERROR_SUCCESS},
    {"r", "r", "w", "rw", ERROR_SHARING_VIOLATION},   // first does not share writing
    {"r", "rw", "w", "rw", ERROR_SUCCESS},
    {"r", "rw", "w", "w", ERROR_SHARING_VIOLATION},   // second denies the first's reading
    {"w", "rw", "r", "r", ERROR_SHARING_VIOLATION},   // second denies the first's writing
    {"w", "rw", "r", "rw", ERROR_SUCCESS},
    {"rw", "", "r", "rwd", ERROR_SHARING_VIOLATION},  // exclusive first
    {"r", "rwd", "rw", "", ERROR_SHARING_VIOLATION},  // exclusive second
    {"rw", "rw", "rw", "rw", ERROR_SUCCESS},
    {"w", "w", "w", "w", ERROR_SUCCESS},
    {"w", "r", "w", "rw", ERROR_SHARING_VIOLATION},
    {"", "", "rw", "", ERROR_SUCCESS},                // an open without access neither denies
    {"rw", "", "", "", ERROR_SUCCESS},                // nor is refused
};

TEST(FileHandleSharing, MatrixBetweenTwoHandlesOfOneProcess)
{
    CTempDirectory directory;
    const std::string path = MakeFile(directory);
    for (const CSharingCase& test : kSharingCases) {
        SCOPED_TRACE(std::string(test.firstAccess) + "/" + test.firstShare + " then " + test.secondAccess + "/" +
                     test.secondShare);
        CFileHandle first, second;
        ASSERT_EQ(TryOpen(first, path, ParseAccess(test.firstAccess), ParseShare(test.firstShare)), ERROR_SUCCESS);
        // Both directions count. In {"w", "r", "w", "rw"} the second open shares writing, which
        // suits the first, but the first shares only reading, so the second's write access is
        // refused.
        EXPECT_EQ(TryOpen(second, path, ParseAccess(test.secondAccess), ParseShare(test.secondShare)), test.expected);
        EXPECT_EQ(second.IsOpen(), test.expected == ERROR_SUCCESS);
        // Once the first is closed, the second open always succeeds.
        first.Close();
        // The second handle may still be open from the step above. With an exclusive mode, as in
        // {"", "", "rw", ""}, this works only if Open gives up the handle's old open before it
        // checks the new one; otherwise the handle would conflict with itself.
        EXPECT_EQ(TryOpen(second, path, ParseAccess(test.secondAccess), ParseShare(test.secondShare)), ERROR_SUCCESS);
    }
}

TEST(FileHandleSharing, HandleInAnotherProcessDeniesWriting)
{
    CTempDirectory directory;
    const std::string path = MakeFile(directory);
    CChildHandshake child;
    ASSERT_TRUE(child.Start("HoldOpen", {path, "r", "r"}));
    CFileHandle handle;
    // The child shares reading alone, so the write access is what fails here, however much this
    // open shares. The read-only open below fits both ways.
    EXPECT_EQ(TryOpen(handle, path, ACCESS_READ | ACCESS_WRITE, kShareAll), ERROR_SHARING_VIOLATION);
    EXPECT_EQ(TryOpen(handle, path, ACCESS_READ, SHARE_READ), ERROR_SUCCESS);
    handle.Close();
    EXPECT_EQ(child.Finish(), 0);
    EXPECT_EQ(TryOpen(handle, path, ACCESS_READ | ACCESS_WRITE, 0), ERROR_SUCCESS);
}

TEST(FileHandleSharing, OfManyProcessesOpeningAtOnceOneGetsTheFile)
{
    CTempDirectory directory;
    const std::string path = MakeFile(directory);
    // Every child waits on one pipe, which lets them all go at once when it is closed.
    CChildPipe start;
    ASSERT_TRUE(MakeChildPipe(false, start));
    constexpr int kChildren = 6;
    CChildHandshake children[kChildren];
    for (CChildHandshake& child : children)
        ASSERT_TRUE(child.Launch("OpenExclusively", {std::to_string(start.childEnd), path}, {start.childEnd}));
    ClosePipeEnd(start.childEnd);
    ClosePipeEnd(start.parentEnd);
    // The winner keeps its exclusive handle while it waits after reporting, so a child that comes
    // later is refused as well. The sum is therefore 1 whatever order the children run in.
    int opened = 0;
    for (CChildHandshake& child : children)
        opened += child.AwaitReport();
    EXPECT_EQ(opened, 1);
}

TEST(FileHandleSharing, RefusedCreateAlwaysLeavesTheFileAlone)
{
    CTempDirectory directory;
    const std::string path = MakeFile(directory, "keep me");
    CFileHandle holder, other;
    ASSERT_EQ(TryOpen(holder, path, ACCESS_READ, SHARE_READ), ERROR_SUCCESS);
    // CreateAlways empties an existing file, so the sharing check has to come before the
    // truncation; a refused open that had already truncated would lose "keep me".
    EXPECT_EQ(TryOpen(other, path, ACCESS_WRITE, kShareAll, Disposition::CreateAlways), ERROR_SHARING_VIOLATION);
    EXPECT_EQ(ReadWholeFile(path), "keep me");
}

TEST(FileHandleSharing, OpenFileCannotBeMovedOrDeletedFromAnotherProcess)
{
    CTempDirectory directory;
    const std::string path = MakeFile(directory);
    const std::string moved = directory.File("moved.bin");
    CChildHandshake child;
    // The child shares reading and writing but not deletion. Moving and deleting both need delete
    // sharing, so both are refused until the child has gone, while reading the file still works.
    ASSERT_TRUE(child.Start("HoldOpen", {path, "r", "rw"}));
    SetLastError(0);
    EXPECT_FALSE(DeleteFile(path.c_str()));
    EXPECT_EQ(GetLastError(), ERROR_SHARING_VIOLATION);
    SetLastError(0);
    EXPECT_FALSE(MoveFile(path.c_str(), moved.c_str()));
    EXPECT_EQ(GetLastError(), ERROR_SHARING_VIOLATION);
    EXPECT_EQ(ReadWholeFile(path), "0123456789abcdefghij");

    EXPECT_EQ(child.Finish(), 0);
    EXPECT_TRUE(MoveFile(path.c_str(), moved.c_str()));
    EXPECT_TRUE(DeleteFile(moved.c_str()));
    EXPECT_EQ(GetFileAttributes(moved.c_str()), INVALID_FILE_ATTRIBUTES);
}

TEST(FileHandleSharing, DeleteSharingAllowsMoveAndDelete)
{
    CTempDirectory directory;
    const std::string path = MakeFile(directory);
    const std::string moved = directory.File("moved.bin");
    CFileHandle handle;
    // Delete sharing is the only difference from the refused case: the handle stays open through
    // both the move and the deletion.
    ASSERT_EQ(TryOpen(handle, path, ACCESS_READ, kShareAll), ERROR_SUCCESS);
    EXPECT_TRUE(MoveFile(path.c_str(), moved.c_str()));
    EXPECT_TRUE(DeleteFile(moved.c_str()));
}

TEST(FileHandleLocks, TwoHandlesOfOneProcessConflict)
{
    if (!LocksStopOtherHandlesTransfers())
        GTEST_SKIP() << kWhyLocksAreNotMandatory;
    CTempDirectory directory;
    const std::string path = MakeFile(directory);
    CFileHandle owner, other;
    ASSERT_EQ(TryOpen(owner, path, ACCESS_READ | ACCESS_WRITE, kShareAll), ERROR_SUCCESS);
    ASSERT_EQ(TryOpen(other, path, ACCESS_READ | ACCESS_WRITE, kShareAll), ERROR_SUCCESS);
    // Locks bytes 10 to 14. Below, the read of 8 to 11 overlaps the start and the write at 14 hits
    // the last locked byte, while the read of 0 to 9 and the write at 15 touch the range from
    // outside and must pass.
    ASSERT_TRUE(owner.Lock(10, 5));

    SetLastError(0);
    EXPECT_FALSE(other.Lock(12, 1));
    EXPECT_EQ(GetLastError(), ERROR_LOCK_VIOLATION);
    EXPECT_EQ(TryRead(other, 8, 4), ERROR_LOCK_VIOLATION);
    EXPECT_EQ(TryWrite(other, 14, "x"), ERROR_LOCK_VIOLATION);
    std::string bytes;
    EXPECT_EQ(TryRead(other, 0, 10, &bytes), ERROR_SUCCESS);
    EXPECT_EQ(bytes, "0123456789");
    EXPECT_EQ(TryWrite(other, 15, "F"), ERROR_SUCCESS);
    EXPECT_TRUE(other.Lock(15, 5));  // right next to the other handle's range

    // The owner works inside its own range.
    EXPECT_EQ(TryWrite(owner, 10, "ABCDE"), ERROR_SUCCESS);
    EXPECT_EQ(TryRead(owner, 10, 5, &bytes), ERROR_SUCCESS);
    EXPECT_EQ(bytes, "ABCDE");

    // Closing the owner releases its lock and leaves the other handle's alone.
    owner.Close();
    EXPECT_EQ(TryRead(other, 10, 5, &bytes), ERROR_SUCCESS);
    // With plain POSIX fcntl locks, closing one descriptor drops all locks the process has on the
    // file. Here bytes 10 to 14 must be free and the other handle's 15 to 19 still held, which the
    // refused lock at 16 and the refused read at 15 show.
    CFileHandle third;
    ASSERT_EQ(TryOpen(third, path, ACCESS_READ | ACCESS_WRITE, kShareAll), ERROR_SUCCESS);
    EXPECT_TRUE(third.Lock(10, 5));
    EXPECT_FALSE(third.Lock(16, 1));
    EXPECT_EQ(TryRead(third, 15, 1), ERROR_LOCK_VIOLATION);
}

TEST(FileHandleLocks, OwnRangesAreNeverLockedTwiceAndUnlockMustMatch)
{
    if (!LocksStopOtherHandlesTransfers())
        GTEST_SKIP() << kWhyLocksAreNotMandatory;
    CTempDirectory directory;
    const std::string path = MakeFile(directory);
    CFileHandle handle, other;
    ASSERT_EQ(TryOpen(handle, path, ACCESS_READ | ACCESS_WRITE, kShareAll), ERROR_SUCCESS);
    ASSERT_EQ(TryOpen(other, path, ACCESS_READ, kShareAll), ERROR_SUCCESS);
    ASSERT_TRUE(handle.Lock(0, 10));
    SetLastError(0);
    // Bytes 5 to 9 are already locked by this same handle. A second lock over them is refused
    // instead of being merged or counted, so one unlock is enough to free a range.
    EXPECT_FALSE(handle.Lock(5, 10));
    EXPECT_EQ(GetLastError(), ERROR_LOCK_VIOLATION);
    ASSERT_TRUE(handle.Lock(10, 10));

    // A transfer over two neighbouring ranges of the handle's own goes through.
    std::string bytes;
    EXPECT_EQ(TryRead(handle, 5, 10, &bytes), ERROR_SUCCESS);
    EXPECT_EQ(bytes, "56789abcde");

    // In turn: part of a locked range, two ranges in one call, a range shifted by one byte across
    // both, and bytes that were not locked. An unlock must name the offset and length of one
    // earlier lock exactly.
    struct {
        uint64_t offset, length;
    } wrong[] = {{0, 5}, {0, 20}, {1, 10}, {30, 1}};
    for (const auto& range : wrong) {
        SetLastError(0);
        EXPECT_FALSE(handle.Unlock(range.offset, range.length));
        EXPECT_EQ(GetLastError(), ERROR_NOT_LOCKED);
    }
    // Unlocking one of two merged neighbours keeps the other locked.
    EXPECT_TRUE(handle.Unlock(0, 10));
    EXPECT_EQ(TryRead(other, 0, 10), ERROR_SUCCESS);
    EXPECT_EQ(TryRead(other, 10, 1), ERROR_LOCK_VIOLATION);
    EXPECT_TRUE(handle.Unlock(10, 10));
    EXPECT_EQ(TryRead(other, 10, 1), ERROR_SUCCESS);
    SetLastError(0);
    EXPECT_FALSE(handle.Unlock(10, 10));
    EXPECT_EQ(GetLastError(), ERROR_NOT_LOCKED);
}

TEST(FileHandleLocks, LockOfAnotherProcessIsMandatoryUntilItCloses)
{
    if (!LocksStopOtherHandlesTransfers())
        GTEST_SKIP() << kWhyLocksAreNotMandatory;
    CTempDirectory directory;
    const std::string path = MakeFile(directory, std::string(300, '.'));
    CChildHandshake child;
    // The child locks bytes 100 to 109. The first three transfers below touch that range at its
    // start, its last byte and its middle; the reads of 0 to 99 and 110 to 159 end just before it
    // and begin just after it.
    ASSERT_TRUE(child.Start("HoldLock", {path, "100", "10"}));
    CFileHandle handle;
    ASSERT_EQ(TryOpen(handle, path, ACCESS_READ | ACCESS_WRITE, kShareAll), ERROR_SUCCESS);

    EXPECT_EQ(TryRead(handle, 95, 10), ERROR_LOCK_VIOLATION);
    EXPECT_EQ(TryRead(handle, 109, 1), ERROR_LOCK_VIOLATION);
    EXPECT_EQ(TryWrite(handle, 105, "x"), ERROR_LOCK_VIOLATION);
    EXPECT_EQ(TryRead(handle, 0, 100), ERROR_SUCCESS);
    EXPECT_EQ(TryRead(handle, 110, 50), ERROR_SUCCESS);
    EXPECT_EQ(TryWrite(handle, 200, "written"), ERROR_SUCCESS);
    SetLastError(0);
    // Covers 109 and 110: one shared byte is enough for a refusal.
    EXPECT_FALSE(handle.Lock(109, 2));
    EXPECT_EQ(GetLastError(), ERROR_LOCK_VIOLATION);
    EXPECT_EQ(std::string(ReadWholeFile(path), 100, 10), std::string(10, '.'));

    EXPECT_EQ(child.Finish(), 0);
    // The same read and write that were refused above now pass, so the child's lock was the only
    // thing in their way.
    EXPECT_EQ(TryRead(handle, 95, 10), ERROR_SUCCESS);
    EXPECT_EQ(TryWrite(handle, 105, "x"), ERROR_SUCCESS);
    EXPECT_TRUE(handle.Lock(100, 10));
}

TEST(FileHandleLocks, ReadOnlyHandleCanLock)
{
    if (!LocksStopOtherHandlesTransfers())
        GTEST_SKIP() << kWhyLocksAreNotMandatory;
    CTempDirectory directory;
    const std::string path = MakeFile(directory);
    CFileHandle reader, writer;
    ASSERT_EQ(TryOpen(reader, path, ACCESS_READ, kShareAll), ERROR_SUCCESS);
    ASSERT_EQ(TryOpen(writer, path, ACCESS_READ | ACCESS_WRITE, kShareAll), ERROR_SUCCESS);
    // An fcntl write lock needs a descriptor open for writing, so locking through a handle with
    // read access alone is a case of its own on POSIX.
    ASSERT_TRUE(reader.Lock(0, 4));
    EXPECT_EQ(TryWrite(writer, 0, "zz"), ERROR_LOCK_VIOLATION);
    EXPECT_EQ(ReadWholeFile(path).substr(0, 2), "01");
}

TEST(FileHandleTransfers, PositionedAndSequentialTransfers)
{
    CTempDirectory directory;
    const std::string path = directory.File("new.bin");
    CFileHandle handle;
    // Reading is shared so that the test can look at the file beside the handle on Windows too.
    ASSERT_EQ(TryOpen(handle, path, ACCESS_READ | ACCESS_WRITE, SHARE_READ, Disposition::CreateNew), ERROR_SUCCESS);
    DWORD done = 0;
    ASSERT_TRUE(handle.Write("hello ", 6, &done));
    ASSERT_TRUE(handle.Write("world", 5, &done));
    // Sequential writes move the position by what they wrote: 6 + 5 = 11.
    EXPECT_EQ(handle.GetPosition(), 11u);
    uint64_t size = 0;
    ASSERT_TRUE(handle.GetSize(&size));
    EXPECT_EQ(size, 11u);

    ASSERT_TRUE(handle.Seek(6));
    char buffer[32] = {};
    // The buffer holds 32 bytes but only 5 are left after offset 6, so the read stops at the end
    // of the file and the position returns to 11.
    ASSERT_TRUE(handle.Read(buffer, sizeof buffer, &done));
    EXPECT_EQ(done, 5u);  // a short read is reported as it is
    EXPECT_EQ(std::string(buffer, done), "world");
    EXPECT_EQ(handle.GetPosition(), 11u);
    // At and past the end: success with nothing read.
    EXPECT_TRUE(handle.Read(buffer, 4, &done));
    EXPECT_EQ(done, 0u);
    EXPECT_TRUE(handle.ReadAt(1000, buffer, 4, &done));
    EXPECT_EQ(done, 0u);

    // Setting the end cuts the file to "hello"; setting it to 8 then grows it, and the three new
    // bytes must read as zeros, not as the " wo" that stood there before.
    ASSERT_TRUE(handle.SetEndOfFile(5));
    EXPECT_TRUE(handle.Flush());
    EXPECT_EQ(ReadWholeFile(path), "hello");
    ASSERT_TRUE(handle.SetEndOfFile(8));
    EXPECT_EQ(ReadWholeFile(path), std::string("hello\0\0\0", 8));
}

TEST(FileHandleTransfers, AccessIsEnforced)
{
    CTempDirectory directory;
    const std::string path = MakeFile(directory);
    CFileHandle reader, writer;
    // Both handles share everything, so the refusals below come from the access each was opened
    // with. Changing the file's length counts as writing.
    ASSERT_EQ(TryOpen(reader, path, ACCESS_READ, kShareAll), ERROR_SUCCESS);
    ASSERT_EQ(TryOpen(writer, path, ACCESS_WRITE, kShareAll), ERROR_SUCCESS);
    EXPECT_EQ(TryWrite(reader, 0, "x"), ERROR_ACCESS_DENIED);
    SetLastError(0);
    EXPECT_FALSE(reader.SetEndOfFile(0));
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
    EXPECT_EQ(TryRead(writer, 0, 1), ERROR_ACCESS_DENIED);
    EXPECT_EQ(ReadWholeFile(path), "0123456789abcdefghij");
}

TEST(FileHandleOpen, DispositionsAndErrors)
{
    CTempDirectory directory;
    const std::string path = MakeFile(directory, "old contents");
    const std::string missing = directory.File("missing.bin");
    CFileHandle handle;
    EXPECT_EQ(TryOpen(handle, missing, ACCESS_READ, SHARE_READ), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(TryOpen(handle, directory.File("no/such/file"), ACCESS_READ, SHARE_READ), ERROR_PATH_NOT_FOUND);
    EXPECT_EQ(TryOpen(handle, path, ACCESS_WRITE, 0, Disposition::CreateNew), ERROR_FILE_EXISTS);
    EXPECT_EQ(TryOpen(handle, directory.Path(), ACCESS_READ, SHARE_READ), ERROR_ACCESS_DENIED);
    // Four failed opens in a row must leave the handle closed, not half open.
    EXPECT_FALSE(handle.IsOpen());

    EXPECT_EQ(TryOpen(handle, missing, ACCESS_WRITE, 0, Disposition::OpenAlways), ERROR_SUCCESS);
    // Reading shared, so that the test can look at the file beside the handle on Windows too.
    EXPECT_EQ(TryOpen(handle, path, ACCESS_WRITE, SHARE_READ, Disposition::OpenAlways), ERROR_SUCCESS);
    EXPECT_EQ(ReadWholeFile(path), "old contents");
    // The handle still has this file open and shares only reading, so the new write open again
    // depends on the old one being released first.
    EXPECT_EQ(TryOpen(handle, path, ACCESS_WRITE, SHARE_READ, Disposition::CreateAlways), ERROR_SUCCESS);
    EXPECT_EQ(ReadWholeFile(path), "");
    EXPECT_TRUE(handle.Close());
    // Closing a closed handle is not an error; a transfer through it is.
    EXPECT_TRUE(handle.Close());
    EXPECT_EQ(TryRead(handle, 0, 1), ERROR_INVALID_HANDLE);
}

TEST(FileHandleOpen, MovedHandleKeepsItsSharingAndLocks)
{
    CTempDirectory directory;
    const std::string path = MakeFile(directory);
    CFileHandle first;
    // Delete sharing is left out on purpose: the refused DeleteFile at the end shows that the
    // share mode moved along with the handle.
    ASSERT_EQ(TryOpen(first, path, ACCESS_READ | ACCESS_WRITE, SHARE_READ | SHARE_WRITE), ERROR_SUCCESS);
    ASSERT_TRUE(first.Lock(0, 5));
    CFileHandle moved(std::move(first));
    EXPECT_FALSE(first.IsOpen());
    EXPECT_TRUE(moved.IsOpen());
    CFileHandle assigned;
    assigned = std::move(moved);
    EXPECT_FALSE(moved.IsOpen());

    std::string bytes;
    EXPECT_EQ(TryRead(assigned, 0, 5, &bytes), ERROR_SUCCESS);
    // Only the handle that holds the range can unlock it by its exact bounds, so this shows that
    // the record of the lock was moved too, not just the open file.
    EXPECT_TRUE(assigned.Unlock(0, 5));
    ASSERT_TRUE(assigned.Lock(0, 5));
    CFileHandle other;
    ASSERT_EQ(TryOpen(other, path, ACCESS_READ, kShareAll), ERROR_SUCCESS);
    // The lock stays held through the moves: another handle's lock over it is refused (and,
    // where locks stop other handles' transfers, so is its read).
    SetLastError(0);
    EXPECT_FALSE(other.Lock(2, 1));
    EXPECT_EQ(GetLastError(), ERROR_LOCK_VIOLATION);
    EXPECT_EQ(TryRead(other, 0, 5), LocksStopOtherHandlesTransfers() ? ERROR_LOCK_VIOLATION : ERROR_SUCCESS);
    SetLastError(0);
    EXPECT_FALSE(DeleteFile(path.c_str()));
    EXPECT_EQ(GetLastError(), ERROR_SHARING_VIOLATION);
}

namespace {

// What FailWritesTo goes by; the test sets both before it writes.
std::string g_faultPath;
DWORD g_faultError = ERROR_SUCCESS;

// ERROR_SUCCESS lets a write go ahead and any other value becomes its error. Offset and count are
// ignored, so every write to the chosen path fails and other files are left alone.
DWORD FailWritesTo(const std::string& nativePath, uint64_t, DWORD)
{
    return nativePath == g_faultPath ? g_faultError : ERROR_SUCCESS;
}

}  // namespace

TEST(FileHandleFaults, WriteFaultHookFailsWritesWithoutTouchingTheFile)
{
    CTempDirectory directory;
    const std::string path = MakeFile(directory, "intact");
    const std::string bystander = directory.File("other.bin");
    CFileHandle handle, unaffected;
    // Reading shared, so that the test can look at the file beside the handle on Windows too.
    ASSERT_EQ(TryOpen(handle, path, ACCESS_READ | ACCESS_WRITE, SHARE_READ), ERROR_SUCCESS);
    ASSERT_EQ(TryOpen(unaffected, bystander, ACCESS_WRITE, 0, Disposition::CreateNew), ERROR_SUCCESS);
    // The hook is given native paths, so the path to match is taken from the handle and not from
    // the string passed to Open.
    g_faultPath = handle.GetNativePath();
    SetWriteFaultHook(FailWritesTo);
    for (DWORD error : {ERROR_DISK_FULL, ERROR_IO_DEVICE}) {
        g_faultError = error;
        EXPECT_EQ(TryWrite(handle, 0, "changed"), error);
        DWORD done = 7;
        SetLastError(0);
        // A failed sequential write must report 0 bytes and leave the position at 0, or a later
        // retry would start in the wrong place.
        EXPECT_FALSE(handle.Write("x", 1, &done));
        EXPECT_EQ(done, 0u);
        EXPECT_EQ(handle.GetPosition(), 0u);
        SetLastError(0);
        // Changing the length passes through the hook as well; without that, this call would empty
        // the file.
        EXPECT_FALSE(handle.SetEndOfFile(0));
        EXPECT_EQ(GetLastError(), error);
    }
    EXPECT_EQ(TryWrite(unaffected, 0, "fine"), ERROR_SUCCESS);
    // The hook stays installed until it is replaced, so it is removed before the last write, which
    // has to get through, and before other tests run.
    SetWriteFaultHook(nullptr);
    EXPECT_EQ(ReadWholeFile(path), "intact");
    EXPECT_EQ(TryWrite(handle, 0, "change"), ERROR_SUCCESS);
    EXPECT_EQ(ReadWholeFile(path), "change");
}
