/*
 * Runs the file finder over temporary directories. A search starts with FindFirst, IsValid tells
 * whether there is a current entry, and FindNext moves on. Finding nothing counts as success with
 * no valid entry, whereas a directory that does not exist is an error.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>

#include "platform/FileSystem.h"
#include "platform/LastError.h"
#include "storage/FileFinder.h"
#include "tests/TestSupport.h"

namespace {

// Every name the finder reports, with its attributes; fails the test on an error.
std::map<std::string, DWORD> FindAll(const std::string& directory, const char* pattern)
{
    std::map<std::string, DWORD> found;
    CFileFinder finder;
    EXPECT_TRUE(finder.FindFirst(directory.c_str(), pattern));
    // FindNext also returns true when it runs off the end; IsValid is what ends the loop. A name
    // reported twice makes emplace fail, and the test with it.
    while (finder.IsValid()) {
        EXPECT_TRUE(found.emplace(finder.GetName(), finder.GetAttributes()).second);
        EXPECT_TRUE(finder.FindNext());
    }
    return found;
}

}  // namespace

TEST(FileFinder, ListsEntriesWithoutDots)
{
    CTempDirectory directory;
    WriteWholeFile(directory.File("i-sent.rpt"), "");
    WriteWholeFile(directory.File("I-RECV.RPT"), "");
    WriteWholeFile(directory.File("o-sent.rpt"), "");
    std::filesystem::create_directory(directory.File("sub"));

    const std::map<std::string, DWORD> all = FindAll(directory.Path(), "*.*");
    // Three files and the subdirectory; the dot entries are not reported.
    EXPECT_EQ(all.size(), 4u);
    EXPECT_EQ(all.count("."), 0u);
    EXPECT_EQ(all.count(".."), 0u);
    ASSERT_EQ(all.count("sub"), 1u);
    EXPECT_NE(all.at("sub") & Platform::FILE_ATTRIBUTE_DIRECTORY, 0u);
    EXPECT_EQ(all.at("i-sent.rpt") & Platform::FILE_ATTRIBUTE_DIRECTORY, 0u);

    const std::map<std::string, DWORD> folder = FindAll(directory.Path(), "i-*.rpt");
    // The pattern is in small letters but also matches I-RECV.RPT, so case is ignored even where
    // the file system tells the names apart.
    EXPECT_EQ(folder.size(), 2u);
    EXPECT_EQ(folder.count("I-RECV.RPT"), 1u);
    EXPECT_EQ(folder.count("i-sent.rpt"), 1u);
}

TEST(FileFinder, NothingToFindIsNotAnError)
{
    CTempDirectory directory;
    CFileFinder finder;
    EXPECT_TRUE(finder.FindFirst(directory.Path().c_str(), "*.*"));
    EXPECT_FALSE(finder.IsValid());

    WriteWholeFile(directory.File("a.txt"), "");
    EXPECT_TRUE(finder.FindFirst(directory.Path().c_str(), "*.rpt"));
    EXPECT_FALSE(finder.IsValid());
    // Without a current entry there is nothing to move on from, so FindNext fails here, unlike at
    // the end of a running search.
    EXPECT_FALSE(finder.FindNext());
}

TEST(FileFinder, AMissingDirectoryFails)
{
    CTempDirectory directory;
    CFileFinder finder;
    EXPECT_FALSE(finder.FindFirst(directory.File("missing").c_str(), "*.*"));
    EXPECT_EQ(Platform::GetLastError(), ERROR_PATH_NOT_FOUND);
    EXPECT_FALSE(finder.IsValid());
}

TEST(FileFinder, CloseAndRestart)
{
    CTempDirectory directory;
    WriteWholeFile(directory.File("a.txt"), "");
    WriteWholeFile(directory.File("b.txt"), "");
    CFileFinder finder;
    ASSERT_TRUE(finder.FindFirst(directory.Path().c_str(), "*.txt"));
    ASSERT_TRUE(finder.IsValid());
    Platform::SetLastError(ERROR_LOCK_VIOLATION);
    // Close drops the current entry but keeps the last error, so it can be called on the way out
    // of a failure.
    finder.Close();
    EXPECT_EQ(Platform::GetLastError(), ERROR_LOCK_VIOLATION);
    EXPECT_FALSE(finder.IsValid());
    EXPECT_EQ(FindAll(directory.Path(), "*.txt").size(), 2u);
}
