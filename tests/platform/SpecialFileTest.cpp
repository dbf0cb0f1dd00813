// Names that lead to something other than a data file: a FIFO, a device, a directory or a
// symbolic-link loop. A handle refuses each at once, with a code and a text that say what it is,
// and never waits on a FIFO that nobody writes.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "platform/FileHandle.h"
#include "platform/LastError.h"
#include "platform/SystemMessages.h"
#include "tests/TestSupport.h"

using namespace Platform;

TEST(SpecialFileTest, AHandleRefusesWhatIsNoDataFileWithACodeThatSaysWhy)
{
    CTempDirectory dir;
    ASSERT_EQ(mkfifo(dir.File("fifo.dbf").c_str(), 0666), 0);
    ASSERT_EQ(mkdir(dir.File("folder.dbf").c_str(), 0777), 0);
    ASSERT_EQ(symlink("loop-b.dbf", dir.File("loop-a.dbf").c_str()), 0);
    ASSERT_EQ(symlink("loop-a.dbf", dir.File("loop-b.dbf").c_str()), 0);
    ASSERT_EQ(symlink("fifo.dbf", dir.File("to-fifo.dbf").c_str()), 0);
    const struct {
        std::string path;
        DWORD error;
    } cases[] = {
        {dir.File("fifo.dbf"), ERROR_BAD_FILE_TYPE},
        {dir.File("to-fifo.dbf"), ERROR_BAD_FILE_TYPE},
        {"/dev/null", ERROR_BAD_FILE_TYPE},
        {"/dev/zero", ERROR_BAD_FILE_TYPE},
        {dir.File("folder.dbf"), ERROR_ACCESS_DENIED},
        {dir.File("loop-a.dbf"), ERROR_CANT_RESOLVE_FILENAME},
        {dir.File("loop-a.dbf/pending.dbf"), ERROR_CANT_RESOLVE_FILENAME},
    };
    const DWORD accesses[] = {ACCESS_READ, ACCESS_READ | ACCESS_WRITE};
    for (const auto& c : cases) {
        for (const DWORD access : accesses) {
            SCOPED_TRACE(c.path + (access & ACCESS_WRITE ? " for writing" : " for reading"));
            CFileHandle handle;
            SetLastError(ERROR_SUCCESS);
            EXPECT_FALSE(handle.Open(c.path.c_str(), access, SHARE_READ_WRITE, Disposition::OpenExisting));
            EXPECT_EQ(GetLastError(), c.error);
            EXPECT_FALSE(handle.IsOpen());
        }
    }
    // Creating over a FIFO opens nothing either.
    CFileHandle created;
    EXPECT_FALSE(created.Open(dir.File("fifo.dbf").c_str(), ACCESS_WRITE, 0, Disposition::OpenAlways));
    EXPECT_EQ(GetLastError(), ERROR_BAD_FILE_TYPE);
    EXPECT_STREQ(GetSystemMessageText(ERROR_BAD_FILE_TYPE),
                 "The name is that of a device, pipe or socket, not of a data file.");
}
