/*
 * Checks which files CheckDocumentFile lets through to the desktop's programs and which MIME types
 * IsRunnableDocumentType calls runnable. A case writes a real file into a temporary directory, may
 * set what the stubbed xdg-mime answers, runs the check and then looks at the result, the last
 * error and the calls the stubs recorded. Those calls show how far a file got: one refused for its
 * content, name or kind leaves no call, while one that passes these is asked about by type. The
 * family tests add a MIME database of their own, which has to be in place before the check runs.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "platform/DocumentFile.h"
#include "platform/LastError.h"
#include "platform/MimeDatabase.h"
#include "platform/NativePath.h"
#include "tests/TestSupport.h"
#include "tests/platform/ShellStubs.h"

using namespace Platform;

namespace {

class DocumentFileTest : public testing::Test {
protected:
    // Sets the mode with chmod after the write, because the umask would otherwise take bits away
    // from a mode such as 0777. Returns the full path, so a call can stand directly inside the
    // check.
    std::string File(const std::string& name, const std::string& bytes, mode_t mode = 0644)
    {
        const std::string path = m_files.File(name);
        WriteWholeFile(path, bytes);
        chmod(path.c_str(), mode);
        return path;
    }

    // Lines of comments and blank lines, about 40 bytes each.
    static std::string Comments(int lines)
    {
        std::string text;
        for (int i = 0; i < lines; ++i)
            text += i % 7 == 3 ? "\n" : "  # a comment line of the file, number " + std::to_string(i) + "\n";
        return text;
    }

    CTempDirectory m_files;
    // Stands in for the desktop's programs: Set decides what one of them answers, and Calls and
    // CallsOf tell what was run.
    CShellStubs m_stubs;
};

// A shared MIME database of the test's own, in place of the system's, with the relations the
// system's gives these types and a few made up to show the walk.
class DocumentTypeFamilyTest : public DocumentFileTest {
protected:
    // The base fixture is built first, so m_files can already be used in the initializers. The
    // "home" directory is not created here, which keeps the user's own MIME database out of the
    // results.
    DocumentTypeFamilyTest()
        : m_dataHome("XDG_DATA_HOME", m_files.File("home")), m_dataDirs("XDG_DATA_DIRS", m_files.File("data"))
    {
        mkdir(m_files.File("data").c_str(), 0755);
        mkdir(m_files.File("data/mime").c_str(), 0755);
        // A line names a type and then its parent, and a type with two parents has two lines. The
        // macro type needs two steps to reach the shell script, and the loop pair would keep a
        // walk going forever if it did not remember where it had been. JSON reaches x-executable
        // through JavaScript and ECMAScript, yet is expected not to be runnable, so reaching that
        // ancestor cannot decide the answer alone. The last line has too many words and must not
        // upset the reading.
        WriteWholeFile(m_files.File("data/mime/subclasses"),
                       "application/x-shellscript application/x-executable\n"
                       "application/x-shellscript text/plain\n"
                       "application/ecmascript application/x-executable\n"
                       "application/ecmascript text/plain\n"
                       "application/javascript application/ecmascript\n"
                       "application/json application/javascript\n"
                       "application/geo+json application/json\n"
                       "application/x-orvane-both application/json\n"
                       "application/x-orvane-both application/x-shellscript\n"
                       "text/x-lua application/x-executable\n"
                       "text/tcl text/plain\n"
                       "application/x-theme application/x-desktop\n"
                       "application/x-orvane-macro application/x-orvane-base\n"
                       "application/x-orvane-base application/x-shellscript\n"
                       "application/x-orvane-loop-a application/x-orvane-loop-b\n"
                       "application/x-orvane-loop-b application/x-orvane-loop-a\n"
                       "not a line of two types\n");
        // A line names the alias first and the real type second. The last one needs both files:
        // the alias leads to the macro type, and only that type's ancestry leads to the shell
        // script.
        WriteWholeFile(m_files.File("data/mime/aliases"),
                       "text/javascript application/javascript\n"
                       "text/x-tcl text/tcl\n"
                       "text/vbs text/vbscript\n"
                       "application/vnd.xdgapp application/vnd.flatpak\n"
                       "text/x-orvane-alias application/x-orvane-macro\n");
    }

    CEnvironmentVariable m_dataHome;
    CEnvironmentVariable m_dataDirs;
};

TEST_F(DocumentFileTest, DocumentsPassWhateverTheirModeBits)
{
    EXPECT_TRUE(CheckDocumentFile(File("fax.tif", "II*\0pages").c_str()));
    // A share mounted from a Windows server shows every file as executable.
    EXPECT_TRUE(CheckDocumentFile(File("scan.pdf", "%PDF-1.4", 0777).c_str()));
    EXPECT_TRUE(CheckDocumentFile(File("empty.txt", "").c_str()));
    // One query for each of the three files: the empty one and the one with mode 0777 were also
    // judged by type and not settled earlier.
    EXPECT_EQ(3u, m_stubs.CallsOf("xdg-mime").size());
}

TEST_F(DocumentFileTest, ProgramsScriptsAndLaunchersAreRefusedByWhatTheyAre)
{
    // The ELF literal is split after \x7F because E is a hex digit and would be read as part of
    // the escape. Mode 0644 is used for all the cases, so no refusal can come from an execute bit.
    struct Case {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"program.tif", std::string("\x7F" "ELF\x02\x01\x01", 7)},
        {"library.so", std::string("\x7F" "ELF\x02\x01\x01", 7)},
        {"script.tif", "#!/bin/sh\nrm -rf ~\n"},
        {"setup.pdf", "MZ\x90\x00"},
        {"launcher.txt", "\xEF\xBB\xBF# made by hand\n\n[Desktop Entry]\nExec=xterm\n"},
        // The first group behind more comments than the first read holds, one of them longer
        // than a whole later read; indented, with blanks after it, and at the very end.
        {"comments.txt", Comments(5000) + "[Desktop Entry]\nExec=xterm\n"},
        {"long-comment.txt", "#" + std::string(200000, 'x') + "\n\t [Desktop Entry] \r\nExec=xterm\n"},
        {"last-line.txt", Comments(300) + "\n[Desktop Entry]"},
        {"harmless.desktop", "just text"},
        {"HARMLESS.DESKTOP", "just text"},
    };
    for (const Case& c : cases) {
        // Clears the code the previous case left, which would otherwise satisfy the check below.
        SetLastError(0);
        EXPECT_FALSE(CheckDocumentFile(File(c.name, c.bytes, 0644).c_str())) << c.name;
        EXPECT_EQ(ERROR_ACCESS_DENIED, GetLastError()) << c.name;
    }
    // None of them reached the desktop's programs.
    EXPECT_TRUE(m_stubs.Calls().empty());
}

TEST_F(DocumentFileTest, CommentsThatOpenADocumentAreNoLauncher)
{
    // In turn: a line of text before the group, no group at all, text after the group's closing
    // bracket, and only two of the three bytes of a UTF-8 byte order mark.
    for (const std::string& bytes : {Comments(5000) + "Dear Sir,\n[Desktop Entry]\n", Comments(5000),
                                     Comments(10) + "[Desktop Entry] and more\n", std::string("\xEF\xBB")})
        EXPECT_TRUE(CheckDocumentFile(File("letter.txt", bytes).c_str())) << bytes.substr(0, 40);
}

TEST_F(DocumentFileTest, TypesTheDesktopWouldRunAreRefused)
{
    const std::string path = File("notes.txt", "echo hello\n");
    for (const char* type : {"application/x-shellscript", "application/x-desktop",
                             "application/x-ms-dos-executable", "application/x-sharedlib"}) {
        // Only the stub's answer changes between the rounds, while the file stays the same. The
        // text/plain round at the end proves that the content was not the reason for the refusals.
        m_stubs.Set("mime-type", std::string(type) + "\n");
        EXPECT_FALSE(CheckDocumentFile(path.c_str())) << type;
    }
    m_stubs.Set("mime-type", "text/plain\n");
    EXPECT_TRUE(CheckDocumentFile(path.c_str()));
}

TEST_F(DocumentFileTest, OnlyRegularFilesQualifyAndAFifoDoesNotHang)
{
    const std::string fifo = m_files.File("pipe.tif");
    // Nothing ever opens the other end of this FIFO, so a plain blocking open for reading would
    // wait forever and hang the test.
    ASSERT_EQ(0, mkfifo(fifo.c_str(), 0644));
    const std::string link = m_files.File("link.tif");
    // The link itself is refused although it leads to a regular file. Links among the directories
    // of a path are accepted, as the last test shows.
    ASSERT_EQ(0, symlink(File("target.tif", "II*\0").c_str(), link.c_str()));
    const std::string directory = m_files.File("folder.tif");
    ASSERT_EQ(0, mkdir(directory.c_str(), 0755));
    for (const std::string& path : {fifo, link, directory}) {
        SetLastError(0);
        EXPECT_FALSE(CheckDocumentFile(path.c_str())) << path;
        EXPECT_EQ(ERROR_ACCESS_DENIED, GetLastError()) << path;
    }
    // A missing file has its own error, so a caller can tell it from one that was refused.
    SetLastError(0);
    EXPECT_FALSE(CheckDocumentFile(m_files.File("missing.tif").c_str()));
    EXPECT_EQ(ERROR_FILE_NOT_FOUND, GetLastError());
    EXPECT_FALSE(CheckDocumentFile(""));
    EXPECT_TRUE(m_stubs.Calls().empty());
}

TEST_F(DocumentTypeFamilyTest, ScriptsAndBundlesAreRefusedByTheirFamilyAndAliases)
{
    const struct {
        const char* type;
        bool runnable;
    } cases[] = {
        {"text/tcl", true},
        {"text/x-tcl", true},
        {"application/javascript", true},
        {"text/javascript", true},
        {"Text/JavaScript", true},
        {"text/vbscript", true},
        {"text/vbs", true},
        {"application/x-php", true},
        {"text/x-lua", true},
        {"application/vnd.snap", true},
        {"application/vnd.flatpak", true},
        {"application/vnd.xdgapp", true},
        {"application/vnd.flatpak.ref", true},
        {"application/vnd.flatpak.repo", true},
        {"application/x-theme", true},          // a kind of desktop entry
        {"application/x-orvane-macro", true},   // a kind of a kind of shell script
        {"text/x-orvane-alias", true},          // another name of that
        {"application/x-orvane-loop-a", false},  // related only to itself, in a loop
        {"application/json", false},            // data in a script's syntax
        {"application/geo+json", false},
        {"application/x-orvane-both", true},    // data, and a script as well
        {"image/tiff", false},
        {"application/pdf", false},
        {"text/plain", false},
    };
    const std::string path = File("notes.txt", "hello\n");
    for (const auto& c : cases) {
        // Each type is judged twice, directly and as the answer of xdg-mime for a harmless text
        // file, so the two ways cannot drift apart. The comparisons with FALSE turn a BOOL into a
        // bool, as any nonzero BOOL means true.
        EXPECT_EQ(IsRunnableDocumentType(c.type) != FALSE, c.runnable) << c.type;
        m_stubs.Set("mime-type", std::string(c.type) + "\n");
        EXPECT_EQ(CheckDocumentFile(path.c_str()) == FALSE, c.runnable) << c.type;
    }
}

// The system's own database, which Debian's shared-mime-info installs.
TEST(DocumentTypeFamily, TheSystemsDatabaseRelatesScriptTypes)
{
    // This test has no fixture, so the XDG variables are not redirected. Fewer than two entries
    // mean that no parent of text/x-lua is known, and the expectations below would have nothing to
    // rest on.
    if (CMimeDatabase(GetMimeDataDirectories()).GetAncestry("text/x-lua").size() < 2)
        GTEST_SKIP() << "no shared MIME database here";
    for (const char* type : {"application/javascript", "text/javascript", "text/x-lua", "application/x-theme",
                             "text/x-tcl", "application/x-csh"})
        EXPECT_TRUE(IsRunnableDocumentType(type)) << type;
    for (const char* type : {"image/tiff", "application/pdf", "application/json", "text/plain"})
        EXPECT_FALSE(IsRunnableDocumentType(type)) << type;
}

// A directory link or ".." in the path: the file is judged, and handed to the desktop's
// programs, by its own path, not by one that a program reading the path as text would take for
// another file.
TEST_F(DocumentFileTest, EveryDirectoryOnThePathIsResolved)
{
    // The link leads to real/inner, so link/.. is real for the system, but the top directory for a
    // program that only shortens the text. The two fax.tif files stand at these two places.
    ASSERT_EQ(0, mkdir(m_files.File("real").c_str(), 0755));
    ASSERT_EQ(0, mkdir(m_files.File("real/inner").c_str(), 0755));
    ASSERT_EQ(0, symlink(m_files.File("real/inner").c_str(), m_files.File("link").c_str()));
    File("fax.tif", "II*\0 the file the path reads as");
    File("real/fax.tif", "II*\0 the file the path names");
    std::string named;
    // The expected name is resolved too, since the temporary directory may itself lie below a
    // link.
    ASSERT_TRUE(GetResolvedPath(m_files.File("real/fax.tif").c_str(), named));

    EXPECT_TRUE(CheckDocumentFile(m_files.File("link/../fax.tif").c_str()));
    // From real/inner two steps up lead to the top directory, then down to real/fax.tif. Shortened
    // as text, the same path would leave the top directory altogether.
    EXPECT_TRUE(CheckDocumentFile(m_files.File("link/../../real/./fax.tif").c_str()));
    EXPECT_EQ(m_stubs.CallsOf("xdg-mime"), (std::vector<std::string>{"query|filetype|" + named,
                                                                     "query|filetype|" + named}));
}

}  // namespace
