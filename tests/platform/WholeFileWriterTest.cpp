// The whole-file writer on both backends: the target changes only at a commit that wrote,
// flushed and closed everything; every failure leaves the target as it was and no temporary file
// behind; what is no file is refused without being opened; a link is replaced, not followed; a
// new file replaces nothing.
#include <gtest/gtest.h>

#include <sys/stat.h>
#ifdef _WIN32
#include <io.h>
#endif

#include <algorithm>
#include <string>
#include <vector>

#include "platform/DirectorySearch.h"
#include "platform/FileHandle.h"
#include "platform/FileSystem.h"
#include "platform/LastError.h"
#include "platform/WholeFileWriter.h"
#include "tests/TestSupport.h"

using namespace Platform;

namespace {

class WholeFileWriterTest : public testing::Test {
protected:
    void TearDown() override { SetWriteFaultHook(nullptr); }

    // The names in the test's folder, "." and ".." left out.
    std::vector<std::string> Names() const
    {
        std::vector<std::string> names;
        CDirectorySearch search;
        CFindData data;
        for (BOOL found = search.FindFirst((m_directory.Path() + "/*.*").c_str(), data); found;
             found = search.FindNext(data)) {
            if (data.name != "." && data.name != "..")
                names.push_back(data.name);
        }
        std::sort(names.begin(), names.end());
        return names;
    }

    // Writes bytes to path whole; the error of the first step that failed, ERROR_SUCCESS when
    // the file was replaced.
    static DWORD WriteWhole(const std::string& path, const std::string& bytes, DWORD options = 0)
    {
        CWholeFileWriter writer;
        if (!writer.Begin(path.c_str(), options) || !writer.Write(bytes.data(), bytes.size()) || !writer.Commit())
            return GetLastError();
        return ERROR_SUCCESS;
    }

    CTempDirectory m_directory;
};

// Fails every write past the first 16 bytes of any file, as a nearly full disk does.
DWORD FullAfterSixteenBytes(const std::string&, uint64_t offset, DWORD count)
{
    return offset + count > 16 ? ERROR_DISK_FULL : ERROR_SUCCESS;
}

}  // namespace

TEST_F(WholeFileWriterTest, TheTargetChangesOnlyAtTheCommit)
{
    const std::string target = m_directory.File("report.pdf");
    WriteWholeFile(target, "old");
    CWholeFileWriter writer;
    ASSERT_TRUE(writer.Begin(target.c_str()));
    ASSERT_TRUE(writer.Write("new contents", 12));
    // Beside the target, under a hidden name of its own.
    EXPECT_EQ(ReadWholeFile(target), "old");
    const std::vector<std::string> during = Names();
    ASSERT_EQ(during.size(), 2u);
    EXPECT_EQ(during[0].rfind(".report.pdf.", 0), 0u) << during[0];
    EXPECT_EQ(during[1], "report.pdf");
    ASSERT_TRUE(writer.Commit());
    EXPECT_EQ(ReadWholeFile(target), "new contents");
    EXPECT_EQ(Names(), std::vector<std::string>{"report.pdf"});

    // A new file is made the same way.
    EXPECT_EQ(WriteWhole(m_directory.File("new.txt"), "made"), ERROR_SUCCESS);
    EXPECT_EQ(ReadWholeFile(m_directory.File("new.txt")), "made");
}

TEST_F(WholeFileWriterTest, AFailureLeavesTheTargetAsItWasAndNoTemporaryFile)
{
    const std::string target = m_directory.File("list.csv");
    WriteWholeFile(target, "the old list");
    SetWriteFaultHook(FullAfterSixteenBytes);
    // The write that fails says so, and so does the commit after it, even when the caller did
    // not look at the write.
    {
        CWholeFileWriter writer;
        ASSERT_TRUE(writer.Begin(target.c_str()));
        EXPECT_TRUE(writer.Write("0123456789", 10));
        EXPECT_FALSE(writer.Write("0123456789", 10));
        EXPECT_EQ(GetLastError(), ERROR_DISK_FULL);
        EXPECT_FALSE(writer.Write("x", 1));
        EXPECT_FALSE(writer.Commit());
        EXPECT_EQ(GetLastError(), ERROR_DISK_FULL);
    }
    // A failure that the caller tells (a positioned write of its own) counts as well.
    {
        CWholeFileWriter writer;
        ASSERT_TRUE(writer.Begin(target.c_str()));
        writer.Fail(ERROR_IO_DEVICE);
        EXPECT_FALSE(writer.Commit());
        EXPECT_EQ(GetLastError(), ERROR_IO_DEVICE);
    }
    // A writer that is dropped before its commit.
    {
        CWholeFileWriter writer;
        ASSERT_TRUE(writer.Begin(target.c_str()));
        ASSERT_TRUE(writer.Write("short", 5));
    }
    EXPECT_EQ(ReadWholeFile(target), "the old list");
    EXPECT_EQ(Names(), std::vector<std::string>{"list.csv"});
}

TEST_F(WholeFileWriterTest, WhatIsNoFileIsRefusedAndNothingIsMade)
{
    const std::string folder = m_directory.File("folder");
    ASSERT_TRUE(MakeDirectory(folder));
    EXPECT_EQ(WriteWhole(folder, "x"), ERROR_ACCESS_DENIED);
    EXPECT_EQ(WriteWhole(m_directory.File("missing/x.pdf"), "x"), ERROR_PATH_NOT_FOUND);
    EXPECT_EQ(WriteWhole("", "x"), ERROR_INVALID_PARAMETER);
#ifdef _WIN32
    EXPECT_EQ(WriteWhole("NUL", "x"), ERROR_BAD_FILE_TYPE);
    EXPECT_EQ(WriteWhole(m_directory.File("com1.pdf"), "x"), ERROR_BAD_FILE_TYPE);
#else
    // A FIFO is looked at, not opened: nothing waits for a reader.
    const std::string fifo = m_directory.File("fifo");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    EXPECT_EQ(WriteWhole(fifo, "x"), ERROR_BAD_FILE_TYPE);
    EXPECT_EQ(WriteWhole("/dev/null", "x"), ERROR_BAD_FILE_TYPE);
#endif
    std::vector<std::string> expected = {"folder"};
#ifndef _WIN32
    expected.insert(expected.begin(), "fifo");
#endif
    EXPECT_EQ(Names(), expected);
}

TEST_F(WholeFileWriterTest, ALinkIsReplacedNeverWrittenThrough)
{
    const std::string pointed = m_directory.File("pointed.txt");
    WriteWholeFile(pointed, "someone else's file");
    const std::string link = m_directory.File("link.pdf");
    if (!MakeSymbolicLink(pointed, link))
        GTEST_SKIP() << "this system makes no symbolic links here";
    EXPECT_EQ(WriteWhole(link, "the report"), ERROR_SUCCESS);
    EXPECT_EQ(ReadWholeFile(pointed), "someone else's file");
    EXPECT_EQ(ReadWholeFile(link), "the report");
    EXPECT_FALSE(IsSymbolicLink(link.c_str()));
}

// A new file replaces nothing: a name that anything has, also one taken after Begin, is
// refused and stays as it is; the finished file waits for another name, or goes with the writer.
TEST_F(WholeFileWriterTest, ANewFileTakesOnlyANameThatNothingHas)
{
    const std::string taken = m_directory.File("report.pdf");
    WriteWholeFile(taken, "another report");
    ASSERT_TRUE(MakeDirectory(m_directory.File("report (2).pdf")));
    const std::string later = m_directory.File("report (3).pdf");
    {
        CWholeFileWriter writer;
        ASSERT_TRUE(writer.Begin(taken.c_str(), CWholeFileWriter::kNewFile));
        ASSERT_TRUE(writer.Write("mine", 4));
        EXPECT_FALSE(writer.Commit());
        EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
        EXPECT_FALSE(writer.CommitAs(m_directory.File("report (2).pdf").c_str()));
        EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
        // Taken while the file was written.
        WriteWholeFile(later, "a third report");
        EXPECT_FALSE(writer.CommitAs(later.c_str()));
        EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
        ASSERT_TRUE(writer.CommitAs(m_directory.File("report (4).pdf").c_str()));
    }
    EXPECT_EQ(ReadWholeFile(taken), "another report");
    EXPECT_EQ(ReadWholeFile(later), "a third report");
    EXPECT_EQ(ReadWholeFile(m_directory.File("report (4).pdf")), "mine");
    EXPECT_EQ(Names(), (std::vector<std::string>{"report (2).pdf", "report (3).pdf", "report (4).pdf",
                                                 "report.pdf"}));
    // A writer dropped while its file waits leaves nothing; only a new file takes another name.
    {
        CWholeFileWriter writer;
        ASSERT_TRUE(writer.Begin(taken.c_str(), CWholeFileWriter::kNewFile));
        EXPECT_FALSE(writer.Commit());
        CWholeFileWriter replacing;
        ASSERT_TRUE(replacing.Begin(taken.c_str()));
        EXPECT_FALSE(replacing.CommitAs(m_directory.File("other.pdf").c_str()));
        EXPECT_EQ(GetLastError(), ERROR_INVALID_FUNCTION);
    }
    EXPECT_EQ(Names().size(), 4u);
}

// A link is a name that something has, even when it leads nowhere.
TEST_F(WholeFileWriterTest, ANewFileTakesNotTheNameOfALink)
{
    const std::string link = m_directory.File("link.pdf");
    if (!MakeSymbolicLink(m_directory.File("nowhere"), link))
        GTEST_SKIP() << "this system makes no symbolic links here";
    CWholeFileWriter writer;
    ASSERT_TRUE(writer.Begin(link.c_str(), CWholeFileWriter::kNewFile));
    EXPECT_FALSE(writer.Commit());
    EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
    EXPECT_TRUE(IsSymbolicLink(link.c_str()));
}

TEST_F(WholeFileWriterTest, AReadOnlyOrBusyTargetStaysAsItWas)
{
    const std::string target = m_directory.File("kept.ini");
    WriteWholeFile(target, "kept");
    {
        // Another handle that does not share deletion: the file cannot be replaced.
        CFileHandle user;
        ASSERT_TRUE(user.Open(target.c_str(), ACCESS_READ, SHARE_READ | SHARE_WRITE, Disposition::OpenExisting));
        const DWORD error = WriteWhole(target, "new");
        EXPECT_TRUE(error == ERROR_SHARING_VIOLATION || error == ERROR_ACCESS_DENIED) << error;
    }
    EXPECT_EQ(ReadWholeFile(target), "kept");
    // A file made read-only (the Windows attribute; no write permission for anyone).
    ASSERT_EQ(chmod(target.c_str(), 0444), 0);
    EXPECT_EQ(WriteWhole(target, "new"), ERROR_ACCESS_DENIED);
    EXPECT_EQ(ReadWholeFile(target), "kept");
    EXPECT_EQ(Names(), std::vector<std::string>{"kept.ini"});
}

#ifndef _WIN32
TEST_F(WholeFileWriterTest, TheNewFileKeepsThePermissionsOfTheOldOne)
{
    const auto ModeOf = [](const std::string& path) {
        struct stat info {};
        EXPECT_EQ(lstat(path.c_str(), &info), 0) << path;
        return info.st_mode & 07777;
    };
    const std::string shared = m_directory.File("shared.txt");
    WriteWholeFile(shared, "x");
    ASSERT_EQ(chmod(shared.c_str(), 0640), 0);
    EXPECT_EQ(WriteWhole(shared, "y"), ERROR_SUCCESS);
    EXPECT_EQ(ModeOf(shared), 0640u);
    // Others' data is the owner's alone from the first byte on.
    const std::string extract = m_directory.File("Px000001.dbf");
    CWholeFileWriter writer;
    ASSERT_TRUE(writer.Begin(extract.c_str(), CWholeFileWriter::kOwnerOnly));
    EXPECT_EQ(ModeOf(writer.GetTemporaryPath()), 0600u);
    ASSERT_TRUE(writer.Write("records", 7));
    ASSERT_TRUE(writer.Commit());
    EXPECT_EQ(ModeOf(extract), 0600u);
}
#endif
