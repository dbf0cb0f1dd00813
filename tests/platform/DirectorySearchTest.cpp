/*
 * Tests the Windows-style file search in two parts: the pattern matcher alone, on a table of
 * names, and the search that applies patterns to a real directory. A search object gives its first
 * hit from FindFirst and the others from FindNext. When either returns false, the last error tells
 * a normal end from a missing match or a missing directory, so the tests read it straight after
 * the failing call.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <set>
#include <string>

#include "platform/DirectorySearch.h"
#include "platform/FileSystem.h"
#include "platform/LastError.h"
#include "tests/TestSupport.h"

using namespace Platform;

TEST(MatchPattern, WindowsPatternsWithoutRegardToCase)
{
    const struct {
        const char* pattern;
        const char* name;
        bool matches;
    } cases[] = {
        {"*.*", "report.rpt", true},
        {"*.*", "README", true},
        {"*.*", ".", true},
        {"*.*", "..", true},
        {"*", "anything.at.all", true},
        {"i-*.rpt", "I-Daily.RPT", true},
        {"i-*.rpt", "i-.rpt", true},
        {"i-*.rpt", "o-Daily.rpt", false},
        {"i-*.rpt", "i-Daily.rpt.bak", false},
        {"*.dbf", "SENDLOG.DBF", true},
        {"*.dbf", "sendlog.dbt", false},
        {"PxQ?????.TIF", "pxq04711.tif", true},
        {"PxQ?????.TIF", "pxq0471.tif", false},
        {"a*b*c", "aXXbYYc", true},
        {"a*b*c", "aXXbYY", false},
        {"*a", "banana", true},
        {"name.*", "name", true},   // as on Windows: the extension may be missing
        {"name.*", "name.txt", true},
        {"name.*", "names", false},
        {"*.", "noextension", true},
        {"*.", "has.extension", false},
        {"", "x", false},
        {"", "", true},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(std::string(test.pattern) + " / " + test.name);
        EXPECT_EQ(MatchPattern(test.pattern, test.name) != FALSE, test.matches);
    }
}

TEST(DirectorySearch, ListsMatchingEntriesWithAttributes)
{
    CTempDirectory directory;
    WriteWholeFile(directory.File("i-Daily.rpt"), "12345");
    WriteWholeFile(directory.File("I-WEEKLY.RPT"), "1");
    WriteWholeFile(directory.File("o-Daily.rpt"), "1");
    ASSERT_TRUE(CreateDirectory(directory.File("i-folder.rpt").c_str()));
    // Both spellings of the prefix and extension belong to the result, and a folder counts like a
    // file; o-Daily.rpt must be left out.
    std::set<std::string> expected = {"i-Daily.rpt", "I-WEEKLY.RPT", "i-folder.rpt", "i-link.rpt"};
    // Where the system makes no links, the directory has none and the test says so.
    const char* whyNoLinks = WhyNoSymbolicLinks();
    if (whyNoLinks) {
        RecordProperty("without links", whyNoLinks);
        expected.erase("i-link.rpt");
    } else {
        ASSERT_TRUE(MakeSymbolicLink(directory.File("i-folder.rpt"), directory.File("i-link.rpt")));
    }

    CDirectorySearch search;
    CFindData data;
    std::set<std::string> names;
    // This pattern is joined with a backslash and the later ones with a slash; both must work as
    // separators.
    const std::string pattern = directory.Path() + "\\i-*.rpt";
    // FindFirst has already filled data, so the body runs before the first FindNext.
    for (BOOL found = search.FindFirst(pattern.c_str(), data); found; found = search.FindNext(data)) {
        names.insert(data.name);
        if (data.name == "i-Daily.rpt") {
            EXPECT_EQ(data.attributes, kWrittenFileAttributes);
            EXPECT_EQ(data.size, 5u);
        } else if (data.name == "i-folder.rpt") {
            EXPECT_EQ(data.attributes, FILE_ATTRIBUTE_DIRECTORY);
        } else if (data.name == "i-link.rpt") {
            EXPECT_EQ(data.attributes, FILE_ATTRIBUTE_NORMAL);  // the link itself, not its target
        }
    }
    EXPECT_EQ(GetLastError(), ERROR_NO_MORE_FILES);
    EXPECT_EQ(names, expected);
    // Asking again after the end must give the same answer.
    EXPECT_FALSE(search.FindNext(data));
    EXPECT_EQ(GetLastError(), ERROR_NO_MORE_FILES);

    // "*.*" reports every entry, "." and ".." among them.
    names.clear();
    const std::string all = directory.Path() + "/*.*";
    for (BOOL found = search.FindFirst(all.c_str(), data); found; found = search.FindNext(data))
        names.insert(data.name);
    // Three files, the folder and the two dot entries make six; the link, where there is one, is
    // the seventh.
    EXPECT_EQ(names.size(), whyNoLinks ? 6u : 7u);
    EXPECT_EQ(names.count(".."), 1u);
}

TEST(DirectorySearch, NothingFoundAndNoDirectory)
{
    CTempDirectory directory;
    CDirectorySearch search;
    CFindData data;
    SetLastError(0);
    // The directory exists but holds no match, which is reported as a missing file. In the next
    // call the directory itself is absent, which is a missing path.
    EXPECT_FALSE(search.FindFirst((directory.Path() + "/*.qry").c_str(), data));
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
    EXPECT_FALSE(search.FindFirst((directory.Path() + "/missing/*.*").c_str(), data));
    EXPECT_EQ(GetLastError(), ERROR_PATH_NOT_FOUND);
    // After a failed FindFirst there is no search to continue, so this ends like an exhausted one.
    EXPECT_FALSE(search.FindNext(data));
    EXPECT_EQ(GetLastError(), ERROR_NO_MORE_FILES);
}
