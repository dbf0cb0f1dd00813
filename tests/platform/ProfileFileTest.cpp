/*
 * Runs the profile-file functions on a real settings file in a temporary folder. The fixture
 * writes the same text before each test, so a test may change or break it freely. Lookups mostly
 * go through Read, while writes are mostly judged by comparing the whole file with an expected
 * text, so that a change to a neighbouring line, a blank or a line break shows up too. The
 * write-fault hook is shared state outside the fixture and has to be cleared by the test that sets
 * it.
 */
#include <gtest/gtest.h>
#include <dirent.h>

#include <cstring>
#include <string>

#include "platform/FileHandle.h"
#include "platform/LastError.h"
#include "platform/ProfileFile.h"
#include "tests/TestSupport.h"

using namespace Platform;

namespace {

// The text holds the awkward cases on purpose: blanks around a key and its value, a key repeated
// in another case, quotes that protect blanks, a number with letters after it, a section name
// repeated in another case, and a last line without a line break.
const char kSettings[] =
    "; the program's settings\r\n"
    "[MainWindow]\r\n"
    "  SplitterWidth = 212  \r\n"
    "splitterwidth=999\r\n"
    "Title=\"  quoted  \"\r\n"
    "Count=-17xyz\r\n"
    "Word=abc\r\n"
    "Empty=\r\n"
    "\r\n"
    "[ mainwindow ]\r\n"
    "Later=1\r\n"
    "[Other]\r\n"
    "Key=other";

class ProfileFileTest : public testing::Test {
protected:
    void SetUp() override
    {
        m_path = m_directory.File("Orvane.ini");
        WriteWholeFile(m_path, kSettings);
        SetLastError(0);
    }

    // Also checks on each call that the returned length is that of the text without its
    // terminator. A null default is passed on as it is.
    std::string Read(const char* section, const char* key, const char* defaultValue = "default")
    {
        char buffer[128];
        const DWORD length = GetProfileString(m_path.c_str(), section, key, defaultValue, buffer, sizeof buffer);
        EXPECT_EQ(length, strlen(buffer));
        return buffer;
    }

    CTempDirectory m_directory;
    std::string m_path;
};

}  // namespace

TEST_F(ProfileFileTest, LookupIgnoresCaseAndBlanksAndTakesTheFirstMatch)
{
    EXPECT_EQ(Read("MAINWINDOW", "splitterWIDTH"), "212");
    EXPECT_EQ(Read("MainWindow", "Title"), "  quoted  ");
    EXPECT_EQ(Read("MainWindow", "Empty"), "");
    EXPECT_EQ(Read("MainWindow", "Later"), "default");  // only the first section of a name counts
    EXPECT_EQ(Read("Other", "key"), "other");
    EXPECT_EQ(Read("Missing", "Key"), "default");
    EXPECT_EQ(Read("Other", "Missing", nullptr), "");

    // Four bytes hold three characters and the terminator, so "other" is cut to "oth" and the
    // result is 3, the characters stored.
    char small[4];
    EXPECT_EQ(GetProfileString(m_path.c_str(), "Other", "Key", "", small, sizeof small), 3u);
    EXPECT_STREQ(small, "oth");

    // A null section lists the section names, each with its own terminator: 11 + 11 + 6 = 28
    // bytes. Both spellings of the repeated section are listed, though a lookup uses only the
    // first. The explicit lengths keep the comparison from stopping at the first terminator.
    char names[64];
    const DWORD length = GetProfileString(m_path.c_str(), nullptr, nullptr, "", names, sizeof names);
    EXPECT_EQ(std::string(names, length), std::string("MainWindow\0mainwindow\0Other\0", 28));
}

TEST_F(ProfileFileTest, IntegersAreTheLeadingDigits)
{
    const char* file = m_path.c_str();
    EXPECT_EQ(GetProfileInt(file, "MainWindow", "SplitterWidth", 5), 212u);
    // The function returns an unsigned value, so a negative number needs the cast. Reading stops
    // at the "x" of "-17xyz".
    EXPECT_EQ(static_cast<int>(GetProfileInt(file, "MainWindow", "Count", 5)), -17);
    // A key that is there but has no digits gives 0; the default is only for a key or file that is
    // missing.
    EXPECT_EQ(GetProfileInt(file, "MainWindow", "Word", 5), 0u);
    EXPECT_EQ(GetProfileInt(file, "MainWindow", "Missing", 5), 5u);
    EXPECT_EQ(static_cast<int>(GetProfileInt(m_directory.File("none.ini").c_str(), "A", "B", -3)), -3);
}

TEST_F(ProfileFileTest, WritesKeepEveryOtherLine)
{
    ASSERT_TRUE(WriteProfileString(m_path.c_str(), "mainWindow", "SPLITTERWIDTH", "300"));
    std::string expected = kSettings;
    // The changed line keeps the key's spelling from the file, not the caller's, and loses its
    // blanks. The later duplicate, splitterwidth=999, stays.
    expected.replace(expected.find("  SplitterWidth = 212  "), strlen("  SplitterWidth = 212  "), "SplitterWidth=300");
    EXPECT_EQ(ReadWholeFile(m_path), expected);

    // A new key goes at the end of its section, a new section at the end of the file.
    ASSERT_TRUE(WriteProfileString(m_path.c_str(), " MainWindow ", "Placement", "0102"));
    // The end of a section is after its last key and before the blank line that separates it from
    // the next. The blanks around the section name passed in are ignored.
    expected.insert(expected.find("Empty=\r\n") + strlen("Empty=\r\n"), "Placement=0102\r\n");
    EXPECT_EQ(ReadWholeFile(m_path), expected);  // the last line keeps its missing line break
    ASSERT_TRUE(WriteProfileString(m_path.c_str(), "New", "A", "1"));
    // The old last line had no line break, so one is added first; otherwise the header would run
    // on from "Key=other". The new lines use the file's own CR LF.
    expected += "\r\n[New]\r\nA=1\r\n";
    EXPECT_EQ(ReadWholeFile(m_path), expected);

    // A null value removes the key, a null key the section.
    ASSERT_TRUE(WriteProfileString(m_path.c_str(), "MainWindow", "Word", nullptr));
    ASSERT_TRUE(WriteProfileString(m_path.c_str(), "Other", nullptr, nullptr));
    EXPECT_EQ(Read("MainWindow", "Word"), "default");
    EXPECT_EQ(Read("Other", "Key"), "default");
    EXPECT_EQ(Read("New", "A"), "1");
    EXPECT_EQ(Read("MainWindow", "Later"), "default");
    // Placement went into the first of the two sections, which either spelling finds.
    EXPECT_EQ(Read("mainwindow", "Placement"), "0102");

    // A line break would make lines of its own.
    EXPECT_FALSE(WriteProfileString(m_path.c_str(), "New", "A", "1\n[Injected]"));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    EXPECT_EQ(Read("New", "A"), "1");

    // No temporary file is left behind.
    DIR* dir = opendir(m_directory.Path().c_str());
    int entries = 0;
    // Skips "." and ".." but counts longer names that begin with a dot, so a hidden temporary file
    // would be noticed as well.
    while (const dirent* entry = readdir(dir))
        entries += entry->d_name[0] != '.' || strlen(entry->d_name) > 2;
    closedir(dir);
    EXPECT_EQ(entries, 1);
}

TEST_F(ProfileFileTest, WritingCreatesFileAndSection)
{
    const std::string fresh = m_directory.File("fresh.ini");
    ASSERT_TRUE(WriteProfileString(fresh.c_str(), "Drives", "F", "/mnt/fax"));
    ASSERT_TRUE(WriteProfileString(fresh.c_str(), "Drives", "G", "/mnt/g"));
    // A file made from nothing gets plain LF line ends, unlike the CR LF kept in the existing
    // file.
    EXPECT_EQ(ReadWholeFile(fresh), "[Drives]\nF=/mnt/fax\nG=/mnt/g\n");
    // The file is created when missing, but its folder is not.
    EXPECT_FALSE(WriteProfileString(m_directory.File("no/dir.ini").c_str(), "A", "B", "C"));
    EXPECT_EQ(GetLastError(), ERROR_PATH_NOT_FOUND);
}

namespace {

// Refuses the write whatever the path, offset or size it is given.
DWORD DiskFull(const std::string&, uint64_t, DWORD)
{
    return ERROR_DISK_FULL;
}

}  // namespace

TEST_F(ProfileFileTest, AWriteThatCannotBeMadeLeavesTheFileAsItWas)
{
    SetWriteFaultHook(DiskFull);
    const BOOL written = WriteProfileString(m_path.c_str(), "MainWindow", "SplitterWidth", "300");
    // The error is taken before the hook is cleared and before any check runs, since later calls
    // could replace it. Clearing the hook ahead of the checks keeps it out of the following writes
    // and tests.
    const DWORD error = GetLastError();
    SetWriteFaultHook(nullptr);
    EXPECT_FALSE(written);
    EXPECT_EQ(error, ERROR_DISK_FULL);
    EXPECT_EQ(ReadWholeFile(m_path), kSettings);

    // A settings file that is a link to another file: the link is replaced by the new file, and
    // the file it pointed to is left alone.
    const std::string elsewhere = m_directory.File("elsewhere.ini");
    WriteWholeFile(elsewhere, kSettings);
    const std::string link = m_directory.File("linked.ini");
    if (!MakeSymbolicLink(elsewhere, link))
        GTEST_SKIP() << "this system makes no symbolic links here";
    ASSERT_TRUE(WriteProfileString(link.c_str(), "Other", "Key", "changed"));
    EXPECT_EQ(ReadWholeFile(elsewhere), kSettings);
    EXPECT_EQ(Read("Other", "Key"), "other");
    char value[32];
    GetProfileString(link.c_str(), "Other", "Key", "", value, sizeof value);
    EXPECT_STREQ(value, "changed");
    // The new file carries over the other settings, not just the changed key.
    GetProfileString(link.c_str(), "MainWindow", "SplitterWidth", "", value, sizeof value);
    EXPECT_STREQ(value, "212");
}

TEST_F(ProfileFileTest, StructsRoundTripWithTheirChecksum)
{
    const BYTE data[5] = {0x01, 0xAB, 0xFF, 0x00, 0x7E};
    ASSERT_TRUE(WriteProfileStruct(m_path.c_str(), "MainWindow", "Placement", data, sizeof data));
    EXPECT_EQ(Read("MainWindow", "Placement"), "01ABFF007E29");  // 0x229 modulo 256
    BYTE back[5] = {};
    ASSERT_TRUE(GetProfileStruct(m_path.c_str(), "MainWindow", "Placement", back, sizeof back));
    EXPECT_EQ(memcmp(back, data, sizeof data), 0);

    struct {
        const char* text;
        DWORD error;
    } bad[] = {
        {"01abff007e29", ERROR_SUCCESS},          // either case reads
        {"01ABFF007E28", ERROR_INVALID_DATA},     // checksum
        {"01ABFF007E", ERROR_INVALID_DATA},       // too short
        {"01ABFF007E2900", ERROR_INVALID_DATA},   // too long
        {"01ABFF007G29", ERROR_INVALID_DATA},     // not hexadecimal
        {"", ERROR_INVALID_DATA},
    };
    for (const auto& test : bad) {
        SCOPED_TRACE(test.text);
        ASSERT_TRUE(WriteProfileString(m_path.c_str(), "MainWindow", "Placement", test.text));
        // The filler shows whether a refused text has touched the caller's buffer: the first byte
        // would turn from 9 into 1.
        BYTE target[5] = {9, 9, 9, 9, 9};
        SetLastError(0);
        EXPECT_EQ(GetProfileStruct(m_path.c_str(), "MainWindow", "Placement", target, sizeof target),
                  test.error == ERROR_SUCCESS);
        EXPECT_EQ(GetLastError(), test.error);
        if (test.error != ERROR_SUCCESS) {
            EXPECT_EQ(target[0], 9);
        }
    }
    // A missing key is told apart from a damaged value by its error code.
    SetLastError(0);
    EXPECT_FALSE(GetProfileStruct(m_path.c_str(), "MainWindow", "Missing", back, sizeof back));
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
}
