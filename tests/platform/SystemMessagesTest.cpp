/*
 * Checks the Win32-style error layer: the text of each listed code, the conversion of errno
 * values, and the separate last error of each thread. ErrorFromErrno only converts a value, while
 * SetLastErrorFromErrno reads errno, stores the result for GetLastError and returns it. The tests
 * therefore set errno directly before each such call.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <thread>

#include "platform/LastError.h"
#include "platform/SystemMessages.h"

using namespace Platform;

TEST(SystemMessages, EveryCodeInUseHasItsText)
{
    const DWORD codes[] = {ERROR_SUCCESS, ERROR_INVALID_FUNCTION, ERROR_FILE_NOT_FOUND, ERROR_PATH_NOT_FOUND,
                           ERROR_TOO_MANY_OPEN_FILES, ERROR_ACCESS_DENIED, ERROR_INVALID_HANDLE,
                           ERROR_NOT_ENOUGH_MEMORY, ERROR_INVALID_DATA, ERROR_OUTOFMEMORY, ERROR_NO_MORE_FILES,
                           ERROR_WRITE_FAULT, ERROR_READ_FAULT, ERROR_GEN_FAILURE, ERROR_SHARING_VIOLATION,
                           ERROR_LOCK_VIOLATION, ERROR_HANDLE_EOF, ERROR_HANDLE_DISK_FULL, ERROR_NOT_SUPPORTED,
                           ERROR_BAD_NETPATH, ERROR_FILE_EXISTS, ERROR_INVALID_PARAMETER, ERROR_BUFFER_OVERFLOW,
                           ERROR_DISK_FULL, ERROR_INSUFFICIENT_BUFFER, ERROR_INVALID_NAME, ERROR_DIR_NOT_EMPTY,
                           ERROR_NOT_LOCKED, ERROR_BAD_PATHNAME, ERROR_ALREADY_EXISTS, ERROR_FILENAME_EXCED_RANGE, ERROR_BAD_FILE_TYPE,
                           ERROR_NO_MORE_ITEMS, ERROR_DIRECTORY, ERROR_CAN_NOT_COMPLETE, ERROR_IO_DEVICE,
                           ERROR_NO_ASSOCIATION, ERROR_CANCELLED, ERROR_CANT_RESOLVE_FILENAME};
    for (DWORD code : codes) {
        SCOPED_TRACE(code);
        ASSERT_NE(GetSystemMessageText(code), nullptr);
    }
    EXPECT_STREQ(GetSystemMessageText(5), "Access is denied.");
    EXPECT_STREQ(GetSystemMessageText(2), "The system cannot find the file specified.");
    EXPECT_STREQ(GetSystemMessageText(32), "The process cannot access the file because it is being used by another process.");
    EXPECT_STREQ(GetSystemMessageText(112), "There is not enough space on the disk.");
    EXPECT_EQ(GetSystemMessageText(9999), nullptr);
    // 0x10000 + 5 is 65541: if the code were cut to 16 bits it would become 5 and wrongly yield
    // "Access is denied."
    EXPECT_EQ(GetSystemMessageText(0x10000 + 5), nullptr);
}

TEST(LastError, ErrnoBecomesWin32Codes)
{
    // The results are plain numbers, so a constant defined with the wrong value would show up as
    // well. Several errno values share one code: EACCES, EPERM and EISDIR all give 5.
    const struct {
        int errnoValue;
        DWORD error;
    } cases[] = {
        {ENOENT, 2}, {ENOTDIR, 3}, {EACCES, 5}, {EPERM, 5}, {EEXIST, 80}, {ENOSPC, 112},
#ifdef EDQUOT  // not among the C library's numbers on Windows
        {EDQUOT, 112},
#endif
        {EIO, 1117}, {EAGAIN, 33}, {EWOULDBLOCK, 33}, {EMFILE, 4}, {ENOMEM, 14}, {EINVAL, 87},
        {ENAMETOOLONG, 206}, {ENOTEMPTY, 145}, {EISDIR, 5}, {EBADF, 6}, {EBUSY, 32}, {EPIPE, 31}, {ELOOP, 1921}, {0, 0},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.errnoValue);
        EXPECT_EQ(ErrorFromErrno(test.errnoValue), test.error);
    }
    errno = ENOSPC;
    EXPECT_EQ(SetLastErrorFromErrno(), ERROR_DISK_FULL);
    EXPECT_EQ(GetLastError(), ERROR_DISK_FULL);
    errno = ENOENT;
    // With a path, ENOENT is split in two: a missing parent directory gives path not found, while
    // a missing file in an existing directory such as /tmp gives file not found.
    EXPECT_EQ(SetLastErrorFromErrno("/no/such/directory/file"), ERROR_PATH_NOT_FOUND);
    errno = ENOENT;
    EXPECT_EQ(SetLastErrorFromErrno("/tmp/surely-missing-file"), ERROR_FILE_NOT_FOUND);
}

TEST(LastError, EachThreadHasItsOwn)
{
    SetLastError(ERROR_HANDLE_EOF);
    // Starts at 1 so that the 0 expected below must have been read by the other thread, whose last
    // error is still unset.
    DWORD seen = 1;
    std::thread other([&] {
        seen = GetLastError();
        SetLastError(ERROR_DISK_FULL);
    });
    // The join makes seen readable here and ensures that the other thread has already stored its
    // own error before this thread's is checked.
    other.join();
    EXPECT_EQ(seen, 0u);
    EXPECT_EQ(GetLastError(), ERROR_HANDLE_EOF);
}
