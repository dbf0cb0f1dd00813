// Drive and network paths written in another case than the share's names: each component that
// does not exist as written is the one entry that differs only in case, for files that are
// opened and for files and folders that are created.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <string>

#include "platform/FileHandle.h"
#include "platform/FileSystem.h"
#include "platform/LastError.h"
#include "platform/NativePath.h"
#include "tests/TestSupport.h"

using namespace Platform;

namespace {

// The share: sendlog.dbf, pending.dbf, attach/PxQ04711.tif, Logs/1998/recvlog.dbf, and two
// folders whose names differ only in case, Dup and DUP, each holding x.dbf.
class PathCaseTest : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(mkdir(m_share.c_str(), 0777), 0);
        for (const char* folder : {"attach", "Logs", "Logs/1998", "Dup", "DUP"})
            ASSERT_EQ(mkdir(Share(folder).c_str(), 0777), 0) << folder;
        for (const char* file : {"sendlog.dbf", "pending.dbf", "attach/PxQ04711.tif", "Logs/1998/recvlog.dbf",
                                 "Dup/x.dbf", "DUP/x.dbf"})
            WriteWholeFile(Share(file), file);
        WriteWholeFile(m_dir.File("mountinfo"),
                       "40 22 0:44 / " + m_share + " rw,relatime shared:20 - cifs //FAXSRV/FAX rw,vers=3.0\n");
        WriteWholeFile(m_dir.File("settings.ini"), "[Drives]\nF=" + m_share + "\n");
        SetMountTableFile(m_dir.File("mountinfo").c_str());
        SetSettingsFilePath(m_dir.File("settings.ini").c_str());
    }
    void TearDown() override
    {
        SetMountTableFile(nullptr);
        SetSettingsFilePath(nullptr);
    }

    std::string Share(const std::string& relative) const { return m_share + "/" + relative; }

    CTempDirectory m_dir;
    const std::string m_share = m_dir.File("share");
};

}  // namespace

TEST_F(PathCaseTest, EachComponentIsFoundWithoutRegardToCase)
{
    const struct {
        std::string path;
        std::string native;  // empty: fails with error
        DWORD error;
    } cases[] = {
        {"F:\\SENDLOG.DBF", Share("sendlog.dbf"), 0},
        {"F:\\sendlog.dbf", Share("sendlog.dbf"), 0},
        {"\\\\FAXSRV\\FAX\\ATTACH\\pxq04711.TIF", Share("attach/PxQ04711.tif"), 0},
        {"f:/logs/1998/RECVLOG.dbf", Share("Logs/1998/recvlog.dbf"), 0},
        // What nothing matches stays as written from there on, for the operation to fail or make.
        {"F:\\ATTACH\\New\\PXQ1.TIF", Share("attach/New/PXQ1.TIF"), 0},
        {"F:\\Missing\\Attach", Share("Missing/Attach"), 0},
        // A name written as one of two entries is that entry; otherwise it is ambiguous.
        {"F:\\Dup\\X.DBF", Share("Dup/x.dbf"), 0},
        {"F:\\DUP\\x.dbf", Share("DUP/x.dbf"), 0},
        {"F:\\dup\\x.dbf", "", ERROR_CANT_RESOLVE_FILENAME},
        {"\\\\faxsrv\\fax\\dUP", "", ERROR_CANT_RESOLVE_FILENAME},
        // Native paths are the system's own and keep their case.
        {Share("SENDLOG.DBF"), Share("SENDLOG.DBF"), 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        std::string native = "unchanged";
        SetLastError(ERROR_SUCCESS);
        EXPECT_EQ(ToNativePath(c.path.c_str(), native), c.native.empty() ? FALSE : TRUE);
        EXPECT_EQ(GetLastError(), c.error);
        if (!c.native.empty()) {
            EXPECT_EQ(native, c.native);
        }
    }
}

TEST_F(PathCaseTest, WhatIsCreatedUsesTheEntryThatIsThereInAnotherCase)
{
    // A folder that exists in another case is not made a second time.
    EXPECT_FALSE(CreateDirectory("F:\\ATTACH"));
    EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
    EXPECT_FALSE(PathExists(Share("ATTACH")));
    // A new file goes into that folder.
    CFileHandle created;
    ASSERT_TRUE(created.Open("F:\\ATTACH\\PXQ04712.TIF", ACCESS_WRITE, 0, Disposition::CreateNew));
    EXPECT_EQ(created.GetNativePath(), Share("attach/PXQ04712.TIF"));
    created.Close();

    // An exclusive create finds the queue that is there; opening it or creating it always opens it.
    CFileHandle queue;
    EXPECT_FALSE(queue.Open("F:\\PENDING.DBF", ACCESS_READ | ACCESS_WRITE, SHARE_READ_WRITE, Disposition::CreateNew));
    EXPECT_EQ(GetLastError(), ERROR_FILE_EXISTS);
    ASSERT_TRUE(queue.Open("F:\\PENDING.DBF", ACCESS_READ | ACCESS_WRITE, SHARE_READ_WRITE, Disposition::OpenAlways));
    EXPECT_EQ(queue.GetNativePath(), Share("pending.dbf"));
    queue.Close();
    EXPECT_EQ(ReadWholeFile(Share("pending.dbf")), "pending.dbf");
    EXPECT_FALSE(PathExists(Share("PENDING.DBF")));

    // Copies and moves land on the entry that is there.
    EXPECT_FALSE(CopyFile(Share("sendlog.dbf").c_str(), "F:\\Pending.Dbf", TRUE));
    EXPECT_EQ(GetLastError(), ERROR_FILE_EXISTS);
    EXPECT_TRUE(MoveFile("F:\\ATTACH\\PXQ04712.tif", "F:\\Attach\\Done.tif"));
    EXPECT_TRUE(PathExists(Share("attach/Done.tif")));
    EXPECT_EQ(GetFileAttributes("F:\\ATTACH\\DONE.TIF"), FILE_ATTRIBUTE_NORMAL);
    EXPECT_TRUE(DeleteFile("F:\\attach\\done.TIF"));
    EXPECT_FALSE(PathExists(Share("attach/Done.tif")));
}
