// Descriptors of the platform layer never take the numbers of closed standard descriptors, and
// the programs' start-up fills closed ones with /dev/null opened for reading only. Each case
// runs in a child process that closes its standard descriptors itself, as cron may start a
// program; the child answers through its exit status, having nowhere else to write.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "platform/posix/Descriptor.h"
#include "platform/DirectorySearch.h"
#include "platform/FileHandle.h"
#include "platform/LastError.h"
#include "platform/StandardDescriptors.h"
#include "tests/TestSupport.h"

using namespace Platform;

namespace {

enum ChildAnswer {
    kAllWell = 0,
    kOpenFailed = 10,
    kLowDescriptor,
    kInheritable,
    kStandardTaken,
    kStillClosed,
    kWritable,
    kOthersTouched,
};

bool IsClosed(int fd)
{
    return fcntl(fd, F_GETFD) < 0 && errno == EBADF;
}

void CloseStandardDescriptors()
{
    for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd)
        close(fd);
}

}  // namespace

ORVANE_CHILD(OpenWithStandardClosed)
{
    CloseStandardDescriptors();
    CFileHandle file;
    CDirectorySearch search;
    CFindData found;
    if (!file.Open(args.at(0).c_str(), ACCESS_READ | ACCESS_WRITE, SHARE_READ_WRITE, Disposition::OpenExisting) ||
        !search.FindFirst((args.at(1) + "/*.*").c_str(), found))
        return kOpenFailed;
    if (file.GetDescriptor() <= STDERR_FILENO)
        return kLowDescriptor;
    if ((fcntl(file.GetDescriptor(), F_GETFD) & FD_CLOEXEC) == 0)
        return kInheritable;
    for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
        if (!IsClosed(fd))
            return kStandardTaken;
    }
    return kAllWell;
}

TEST(DescriptorTest, FilesAndSearchesOpenedWithTheStandardDescriptorsClosedTakeNoneOfTheirNumbers)
{
    CTempDirectory dir;
    WriteWholeFile(dir.File("queue.dbf"), "table");
    EXPECT_EQ(WaitChild(SpawnChild("OpenWithStandardClosed", {dir.File("queue.dbf"), dir.Path()})), kAllWell);
}

// args: the standard descriptor to close. The other two are left as the parent gave them.
ORVANE_CHILD(ProtectClosedStandard)
{
    const int closed = std::stoi(args.at(0));
    const int others[2] = {(closed + 1) % 3, (closed + 2) % 3};
    int flagsBefore[2];
    for (int i = 0; i < 2; ++i)
        flagsBefore[i] = fcntl(others[i], F_GETFL);
    close(closed);
    ProtectStandardDescriptors();
    if (IsClosed(closed))
        return kStillClosed;
    if ((fcntl(closed, F_GETFL) & O_ACCMODE) != O_RDONLY || write(closed, "x", 1) >= 0)
        return kWritable;
    for (int i = 0; i < 2; ++i) {
        if (fcntl(others[i], F_GETFL) != flagsBefore[i])
            return kOthersTouched;
    }
    // With the numbers taken, the next file gets a number above them.
    CTempDirectory dir;
    WriteWholeFile(dir.File("next"), "");
    const int next = open(dir.File("next").c_str(), O_RDONLY | O_CLOEXEC);
    return next > STDERR_FILENO ? kAllWell : kLowDescriptor;
}

TEST(DescriptorTest, StartUpFillsEachClosedStandardDescriptorWithAReadOnlyNullDevice)
{
    for (int closed = STDIN_FILENO; closed <= STDERR_FILENO; ++closed)
        EXPECT_EQ(WaitChild(SpawnChild("ProtectClosedStandard", {std::to_string(closed)})), kAllWell)
            << "descriptor " << closed << " closed";
}

TEST(DescriptorTest, ReadSmallFileRefusesWhatItCannotHold)
{
    CTempDirectory dir;
    WriteWholeFile(dir.File("ten"), "0123456789");
    const struct {
        std::string path;
        size_t limit;
        BOOL read;
        DWORD error;
        const char* text;
    } cases[] = {
        {dir.File("ten"), 10, TRUE, ERROR_SUCCESS, "0123456789"},
        {dir.File("ten"), 9, FALSE, ERROR_INVALID_DATA, ""},
        {dir.File("missing"), 10, FALSE, ERROR_FILE_NOT_FOUND, ""},
        {dir.File("nowhere/ten"), 10, FALSE, ERROR_PATH_NOT_FOUND, ""},
    };
    for (const auto& c : cases) {
        std::string text = "old";
        SetLastError(ERROR_SUCCESS);
        EXPECT_EQ(ReadSmallFile(c.path.c_str(), c.limit, text), c.read) << c.path << " " << c.limit;
        EXPECT_EQ(GetLastError(), c.error) << c.path << " " << c.limit;
        EXPECT_EQ(text, c.text) << c.path << " " << c.limit;
    }
    std::string status;
    EXPECT_TRUE(ReadSmallFile("/proc/self/status", 1 << 20, status));
    EXPECT_NE(status.find("Umask:"), std::string::npos);
}
