/*
 * Checks which desktop programs are started to open or print a document, with which arguments, and
 * how their results become shell codes. The fixture puts stub scripts on PATH that log their calls
 * and answer from small files, so a test sets an answer, calls ShellExecuteDocument and then reads
 * the log. PATH and the shell waits belong to the whole process, so they are put back after use.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <string>

#include "platform/Clock.h"
#include "platform/NativePath.h"
#include "platform/Shell.h"
#include "tests/TestSupport.h"
#include "tests/platform/ShellStubs.h"

using namespace Platform;

namespace {

class ShellTest : public testing::Test {
protected:
    void SetUp() override
    {
        // The first wait is made long enough for a stub's exit status to be seen; the last test
        // shortens it to get the opposite.
        SetShellWaits(5000, 5000);
        WriteWholeFile(m_files.File("fax 1.tif"), "II*\0 a fax");
        // The desktop is handed a file by its own path, every link on the way resolved.
        ASSERT_TRUE(GetResolvedPath(m_files.File("fax 1.tif").c_str(), m_document));
    }
    void TearDown() override { SetShellWaits(1500, 5000); }

    CTempDirectory m_files;
    CShellStubs m_stubs;
    std::string m_document;
};

// The state letter of a process in /proc, or 0 when there is no such process any more.
char ProcessState(const std::string& pid)
{
    std::ifstream stat("/proc/" + pid + "/stat");
    std::string text;
    if (!std::getline(stat, text))
        return 0;
    // The program name stands in brackets and may itself hold blanks or brackets, so the search is
    // for the last one. In "12 (a) b) S 1" the state is two characters after it, "S". A line that
    // can't be read gives '?', which still counts as a process that exists.
    const size_t close = text.rfind(')');
    return close != std::string::npos && close + 2 < text.size() ? text[close + 2] : '?';
}

TEST_F(ShellTest, OpenAsksTheTypeAndItsApplicationThenOpensTheAbsolutePath)
{
    EXPECT_EQ(SHELL_SUCCESS, ShellExecuteDocument(ShellVerb::Open, m_document.c_str()));
    EXPECT_EQ((std::vector<std::string>{"xdg-mime|query|filetype|" + m_document,
                                        "xdg-mime|query|default|image/tiff",
                                        "xdg-open|" + m_document}),
              m_stubs.Calls());
}

// A directory link and ".." in the path: the programs get the file the path names, never one
// that reading the path as text ("link/.." is the folder of the link) would give.
TEST_F(ShellTest, TheDesktopIsHandedTheFileByItsOwnPath)
{
    ASSERT_EQ(0, mkdir(m_files.File("real").c_str(), 0755));
    ASSERT_EQ(0, mkdir(m_files.File("real/inner").c_str(), 0755));
    // The link leads to real/inner, so "link/.." is real. Read as text, the path would name the
    // fixture's own "fax 1.tif", which also exists, so only the logged path can reveal the
    // mistake.
    ASSERT_EQ(0, symlink(m_files.File("real/inner").c_str(), m_files.File("link").c_str()));
    WriteWholeFile(m_files.File("real/fax 1.tif"), "II*\0 the fax the path names");
    std::string named;
    ASSERT_TRUE(GetResolvedPath(m_files.File("real/fax 1.tif").c_str(), named));
    EXPECT_EQ(SHELL_SUCCESS, ShellExecuteDocument(ShellVerb::Open, m_files.File("link/../fax 1.tif").c_str()));
    EXPECT_EQ(SHELL_SUCCESS, ShellExecuteDocument(ShellVerb::Print, m_files.File("link/../fax 1.tif").c_str()));
    EXPECT_EQ((std::vector<std::string>{"xdg-mime|query|filetype|" + named, "xdg-mime|query|default|image/tiff",
                                        "xdg-open|" + named, "lp|--|" + named}),
              m_stubs.Calls());
}

TEST_F(ShellTest, PrintHandsTheFileToLpAfterTheEndOfOptions)
{
    EXPECT_EQ(SHELL_SUCCESS, ShellExecuteDocument(ShellVerb::Print, m_document.c_str()));
    // Printing asks for neither type nor application. The "--" keeps a name that begins with a
    // dash from being read as an option.
    EXPECT_EQ((std::vector<std::string>{"lp|--|" + m_document}), m_stubs.Calls());
    m_stubs.Set("lp-status", "1");
    EXPECT_EQ(SE_ERR_ACTION_FAILED, ShellExecuteDocument(ShellVerb::Print, m_document.c_str()));
}

TEST_F(ShellTest, FailuresOfTheDesktopMapToTheShellsCodes)
{
    // One stub file and its content make up a case; opened tells whether xdg-open should have been
    // reached. An empty default application or a malformed type ends the attempt before that.
    struct Case {
        const char* file;
        const char* value;
        int expected;
        bool opened;
    } cases[] = {
        {"default-app", "", SE_ERR_NOASSOC, false},
        {"mime-type", "no type here", SE_ERR_ASSOCINCOMPLETE, false},
        {"open-status", "1", SE_ERR_ACTION_FAILED, true},
        {"open-status", "2", SE_ERR_FNF, true},
        {"open-status", "3", SE_ERR_NOASSOC, true},
        {"open-status", "4", SE_ERR_ACTION_FAILED, true},
    };
    for (const Case& c : cases) {
        // New stubs for each case start with default answers and an empty log, and stand on PATH
        // in place of the fixture's until the end of the pass.
        CShellStubs stubs;
        stubs.Set(c.file, c.value);
        EXPECT_EQ(c.expected, ShellExecuteDocument(ShellVerb::Open, m_document.c_str()))
            << c.file << "=" << c.value;
        EXPECT_EQ(c.opened ? 1u : 0u, stubs.CallsOf("xdg-open").size()) << c.file;
    }
}

TEST_F(ShellTest, MissingFilesAndMissingProgramsAreReportedWithoutStartingAnything)
{
    EXPECT_EQ(SE_ERR_FNF, ShellExecuteDocument(ShellVerb::Open, m_files.File("gone.tif").c_str()));
    EXPECT_EQ(SE_ERR_PNF,
              ShellExecuteDocument(ShellVerb::Print, m_files.File("no/such/dir.tif").c_str()));
    // An empty path is reported as a missing file, not a missing folder.
    EXPECT_EQ(SE_ERR_FNF, ShellExecuteDocument(ShellVerb::Open, ""));
    EXPECT_TRUE(m_stubs.Calls().empty());

    CTempDirectory empty;
    // Copied into a string because the pointer from getenv may not outlive the setenv that
    // follows.
    const std::string path = getenv("PATH");
    setenv("PATH", empty.Path().c_str(), 1);
    EXPECT_EQ(SE_ERR_NOASSOC, ShellExecuteDocument(ShellVerb::Open, m_document.c_str()));
    EXPECT_EQ(SE_ERR_NOASSOC, ShellExecuteDocument(ShellVerb::Print, m_document.c_str()));
    setenv("PATH", path.c_str(), 1);
}

TEST_F(ShellTest, AViewerThatRunsOnIsNotWaitedForAndIsReapedWhenItEnds)
{
    // The viewer runs for a second but is waited for only 50 ms, so returning within 900 ms shows
    // that the call did not stay until its end.
    SetShellWaits(50, 5000);
    m_stubs.Set("open-sleep", "1");
    const DWORD start = GetTickCount();
    EXPECT_EQ(SHELL_SUCCESS, ShellExecuteDocument(ShellVerb::Open, m_document.c_str()));
    EXPECT_LT(GetTickCount() - start, 900u);
    const std::string pid = ReadWholeFile(m_stubs.Directory() + "/open.pid");
    ASSERT_FALSE(pid.empty());
    // The script's echo ends the number with a line break, which can't be part of the /proc path.
    const std::string number = pid.substr(0, pid.find('\n'));
    EXPECT_NE(0, ProcessState(number));
    // Gone altogether once it ended: no zombie is left behind.
    char state = ProcessState(number);
    // Waits up to about ten seconds. An ended process that nobody has reaped keeps its /proc entry
    // with state Z, so only 0 proves that it was collected.
    for (int i = 0; i < 1000 && state != 0; ++i) {
        Sleep(10);
        state = ProcessState(number);
    }
    EXPECT_EQ(0, state);
}

}  // namespace
