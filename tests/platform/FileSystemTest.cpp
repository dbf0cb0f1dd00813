/*
 * Checks the Win32-style file functions, which move, copy, delete, create directories and read
 * attributes, by their last error and by what is left on disk. The fixture gives each test a
 * temporary directory with its own settings file, where the list of deletions put off until the
 * next start is kept. Several cases hold a file open through CFileHandle or install a write fault
 * hook to make an operation fail, and then check that nothing was lost or left half done.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "platform/FileHandle.h"
#include "platform/FileSystem.h"
#include "platform/LastError.h"
#include "platform/NativePath.h"
#include "platform/ProfileFile.h"
#include "tests/TestSupport.h"

using namespace Platform;

namespace {

// The error of a failed call, ERROR_SUCCESS when it worked.
DWORD ErrorOf(BOOL result)
{
    // The call under test runs as the argument, so the error is read directly after it. On success
    // the last error is not looked at, as it may be left over from an earlier call.
    return result ? ERROR_SUCCESS : GetLastError();
}

// The settings path is global to the process, so it is pointed into the temporary directory before
// each test and reset afterwards.
class FileSystemTest : public testing::Test {
protected:
    void SetUp() override
    {
        SetLastError(0);
        SetSettingsFilePath(m_directory.File("settings.ini").c_str());
    }
    void TearDown() override { SetSettingsFilePath(nullptr); }

    std::string File(const std::string& name, const std::string& bytes)
    {
        const std::string path = m_directory.File(name);
        WriteWholeFile(path, bytes);
        return path;
    }

    CTempDirectory m_directory;
};

}  // namespace

TEST_F(FileSystemTest, MoveNeverReplacesAnExistingTarget)
{
    const std::string from = File("from.txt", "from");
    const std::string to = File("to.txt", "to");
    // Both files are read back because a refused move must neither replace the target nor remove
    // the source.
    EXPECT_EQ(ErrorOf(MoveFile(from.c_str(), to.c_str())), ERROR_ALREADY_EXISTS);
    EXPECT_EQ(ReadWholeFile(to), "to");
    EXPECT_EQ(ReadWholeFile(from), "from");
    EXPECT_EQ(ErrorOf(MoveFile(m_directory.File("none").c_str(), m_directory.File("x").c_str())), ERROR_FILE_NOT_FOUND);

    // Directories move too, with a Windows-style target path.
    const std::string folder = m_directory.File("folder");
    ASSERT_TRUE(CreateDirectory(folder.c_str()));
    std::string windowsTarget = m_directory.Path() + "\\renamed";
    EXPECT_EQ(ErrorOf(MoveFile(folder.c_str(), windowsTarget.c_str())), ERROR_SUCCESS);
    EXPECT_EQ(GetFileAttributes(m_directory.File("renamed").c_str()), FILE_ATTRIBUTE_DIRECTORY);
}

TEST_F(FileSystemTest, CopyKeepsBytesAndModeAndHonoursFailIfExists)
{
    // The length is given because the text holds a NUL: 10 bytes of first line, the NUL and 6
    // bytes of "binary" make 17. A copy that stopped at the NUL would come out shorter.
    const std::string from = File("from.sh", std::string("#!/bin/sh\n\0binary", 17));
    chmod(from.c_str(), 0750);
    const std::string to = File("to.sh", "old");
    EXPECT_EQ(ErrorOf(CopyFile(from.c_str(), to.c_str(), TRUE)), ERROR_FILE_EXISTS);
    EXPECT_EQ(ReadWholeFile(to), "old");
    // The target already exists with a mode of its own, so the copy has to set 0750 on it and not
    // only replace the bytes.
    EXPECT_EQ(ErrorOf(CopyFile(from.c_str(), to.c_str(), FALSE)), ERROR_SUCCESS);
    EXPECT_EQ(ReadWholeFile(to), ReadWholeFile(from));
    struct stat info;
    ASSERT_EQ(stat(to.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0750u);

    const std::string fresh = m_directory.File("fresh.sh");
    EXPECT_EQ(ErrorOf(CopyFile(from.c_str(), fresh.c_str(), TRUE)), ERROR_SUCCESS);
    EXPECT_EQ(ReadWholeFile(fresh), ReadWholeFile(from));
    EXPECT_EQ(ErrorOf(CopyFile(m_directory.File("none").c_str(), fresh.c_str(), FALSE)), ERROR_FILE_NOT_FOUND);
}

TEST_F(FileSystemTest, CopyRefusesATargetInUse)
{
    const std::string from = File("from.txt", "new");
    const std::string to = File("to.txt", "in use");
    CFileHandle user;
    ASSERT_TRUE(user.Open(to.c_str(), ACCESS_READ, SHARE_READ, Disposition::OpenExisting));
    // The open handle shares reading but not writing, so the copy must be refused before it
    // empties the target.
    EXPECT_EQ(ErrorOf(CopyFile(from.c_str(), to.c_str(), FALSE)), ERROR_SHARING_VIOLATION);
    EXPECT_EQ(ReadWholeFile(to), "in use");
}

TEST_F(FileSystemTest, DirectoriesAreCreatedAndRemoved)
{
    const std::string folder = m_directory.File("folder");
    EXPECT_EQ(ErrorOf(CreateDirectory(folder.c_str())), ERROR_SUCCESS);
    EXPECT_EQ(ErrorOf(CreateDirectory(folder.c_str())), ERROR_ALREADY_EXISTS);
    EXPECT_EQ(ErrorOf(CreateDirectory(m_directory.File("no/parent").c_str())), ERROR_PATH_NOT_FOUND);
    // The file inside sets up the refusals: a directory that is not empty stays, DeleteFile does
    // not take directories and RemoveDirectory does not take files. Only after the file has gone
    // can the directory be removed.
    File("folder/inside.txt", "x");
    EXPECT_EQ(ErrorOf(RemoveDirectory(folder.c_str())), ERROR_DIR_NOT_EMPTY);
    EXPECT_EQ(ErrorOf(DeleteFile(folder.c_str())), ERROR_ACCESS_DENIED);
    EXPECT_EQ(ErrorOf(RemoveDirectory((folder + "/inside.txt").c_str())), ERROR_DIRECTORY);
    EXPECT_EQ(ErrorOf(DeleteFile((folder + "/inside.txt").c_str())), ERROR_SUCCESS);
    EXPECT_EQ(ErrorOf(RemoveDirectory(folder.c_str())), ERROR_SUCCESS);
    EXPECT_EQ(ErrorOf(RemoveDirectory(folder.c_str())), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(ErrorOf(DeleteFile(folder.c_str())), ERROR_FILE_NOT_FOUND);
}

TEST_F(FileSystemTest, AttributesNeverFollowLinks)
{
    const std::string file = File("file.txt", "x");
    const std::string readOnly = File("readonly.txt", "x");
    // Without write permission for anyone, the file is reported as read-only.
    chmod(readOnly.c_str(), 0444);
    const std::string folder = m_directory.File("folder");
    ASSERT_TRUE(CreateDirectory(folder.c_str()));

    EXPECT_EQ(GetFileAttributes(file.c_str()), FILE_ATTRIBUTE_NORMAL);
    EXPECT_EQ(GetFileAttributes(readOnly.c_str()), FILE_ATTRIBUTE_READONLY);
    EXPECT_EQ(GetFileAttributes(folder.c_str()), FILE_ATTRIBUTE_DIRECTORY);
    EXPECT_FALSE(IsSymbolicLink(folder.c_str()));
    EXPECT_EQ(GetFileAttributes(m_directory.File("missing").c_str()), INVALID_FILE_ATTRIBUTES);
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(GetFileAttributes(m_directory.File("missing/deeper").c_str()), INVALID_FILE_ATTRIBUTES);
    EXPECT_EQ(GetLastError(), ERROR_PATH_NOT_FOUND);

    if (const char* why = WhyNoSymbolicLinks()) {
        RecordProperty("without links", why);
        return;
    }
    const std::string link = m_directory.File("link");
    ASSERT_TRUE(MakeSymbolicLink(folder, link));
    // The link leads to a directory but is reported as a plain file, so code that walks a tree by
    // these attributes does not descend through it.
    EXPECT_EQ(GetFileAttributes(link.c_str()), FILE_ATTRIBUTE_NORMAL);
    EXPECT_TRUE(IsSymbolicLink(link.c_str()));
    // Deleting the link removes the link, never what it points to.
    EXPECT_EQ(ErrorOf(DeleteFile(link.c_str())), ERROR_SUCCESS);
    EXPECT_EQ(GetFileAttributes(folder.c_str()), FILE_ATTRIBUTE_DIRECTORY);
}

TEST_F(FileSystemTest, PendingDeletionsAreWorkedOffAndFailuresKept)
{
    const std::string file = File("old.tif", "x");
    const std::string folder = m_directory.File("empty");
    ASSERT_TRUE(CreateDirectory(folder.c_str()));
    const std::string busy = File("busy.tif", "x");
    const std::string gone = m_directory.File("never-there.tif");
    for (const std::string& path : {file, folder, busy, gone})
        ASSERT_TRUE(ScheduleDeleteAtNextStart(path.c_str()));
    // Entries are numbered from 1 in the order they were scheduled, so the busy file is number 3;
    // scheduling a listed path again still succeeds.
    ASSERT_TRUE(ScheduleDeleteAtNextStart(file.c_str()));  // listed once only

    CFileHandle user;
    ASSERT_TRUE(user.Open(busy.c_str(), ACCESS_READ, SHARE_READ, Disposition::OpenExisting));
    // An arbitrary error set beforehand: working off the list must leave the caller's last error
    // as it was, even though one deletion fails on the way.
    SetLastError(ERROR_HANDLE_EOF);
    DeletePendingFiles();
    EXPECT_EQ(GetLastError(), ERROR_HANDLE_EOF);
    EXPECT_EQ(GetFileAttributes(file.c_str()), INVALID_FILE_ATTRIBUTES);
    EXPECT_EQ(GetFileAttributes(folder.c_str()), INVALID_FILE_ATTRIBUTES);
    EXPECT_EQ(GetFileAttributes(busy.c_str()), FILE_ATTRIBUTE_NORMAL);

    // Only the busy file is left in the list; the next start deletes it once it is free.
    const std::string settings = GetSettingsFilePath();
    char keys[256];
    // Without a key name the call returns the names of the keys, each ended by a NUL. "3" alone is
    // therefore 2 characters long; the path that never existed has been dropped, not kept as a
    // failure.
    const DWORD length = GetProfileString(settings.c_str(), "PendingDeletions", nullptr, "", keys, sizeof keys);
    EXPECT_EQ(std::string(keys, length), std::string("3\0", 2));
    user.Close();
    DeletePendingFiles();
    EXPECT_EQ(GetFileAttributes(busy.c_str()), INVALID_FILE_ATTRIBUTES);
    EXPECT_EQ(GetProfileString(settings.c_str(), "PendingDeletions", nullptr, "", keys, sizeof keys), 0u);
    // Numbers are taken again once free.
    ASSERT_TRUE(ScheduleDeleteAtNextStart(file.c_str()));
    // With the list empty again, the new entry gets number 1, and the length returned is that of
    // the stored path.
    EXPECT_EQ(GetProfileString(settings.c_str(), "PendingDeletions", "1", "", keys, sizeof keys), file.size());
}

namespace {

// Fails every write, whatever the file.
DWORD DiskFull(const std::string&, uint64_t, DWORD)
{
    return ERROR_DISK_FULL;
}

}  // namespace

TEST_F(FileSystemTest, FailedCopyLeavesNoHalfFile)
{
    const std::string from = File("from.txt", "contents");
    const std::string to = m_directory.File("to.txt");
    SetWriteFaultHook(DiskFull);
    // The error is saved before the hook is removed, so that call cannot disturb it. The target
    // did not exist before, so the failed copy has to delete what it had created.
    const DWORD error = ErrorOf(CopyFile(from.c_str(), to.c_str(), TRUE));
    SetWriteFaultHook(nullptr);
    EXPECT_EQ(error, ERROR_DISK_FULL);
    EXPECT_EQ(GetFileAttributes(to.c_str()), INVALID_FILE_ATTRIBUTES);
    EXPECT_EQ(ReadWholeFile(from), "contents");
}
