/*
 * Runs CheckDocumentFile over real files in a temporary directory and checks which ones it
 * accepts, which it refuses and with what last error. The fixture writes the sample files and
 * holds stubs for the desktop's command-line programs, so a test can choose the MIME type that
 * comes back and see which programs were called. Refusals by name, content or kind of file have to
 * come before such a program is started.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "platform/DocumentFile.h"
#include "platform/LastError.h"
#include "tests/TestSupport.h"
#include "tests/platform/ShellStubs.h"

using namespace Platform;

namespace {

class DocumentFileTest : public testing::Test {
protected:
    std::string File(const std::string& name, const std::string& bytes, mode_t mode = 0644)
    {
        const std::string path = m_files.File(name);
        WriteWholeFile(path, bytes);
        chmod(path.c_str(), mode);
        return path;
    }

    CTempDirectory m_files;
    CShellStubs m_stubs;
};

TEST_F(DocumentFileTest, DocumentsPassWhateverTheirModeBits)
{
    EXPECT_TRUE(CheckDocumentFile(File("fax.tif", "II*\0pages").c_str()));
    // A share mounted from a Windows server shows every file as executable.
    EXPECT_TRUE(CheckDocumentFile(File("scan.pdf", "%PDF-1.4", 0777).c_str()));
    EXPECT_TRUE(CheckDocumentFile(File("empty.txt", "").c_str()));
    // An accepted file costs one type query, and the empty one is no exception: three files, three
    // calls.
    EXPECT_EQ(3u, m_stubs.CallsOf("xdg-mime").size());
}

TEST_F(DocumentFileTest, ProgramsScriptsAndLaunchersAreRefusedByWhatTheyAre)
{
    // The ELF literals are split after \x7F because E is a hex digit and would otherwise be read
    // as part of the escape.
    struct Case {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"program.tif", std::string("\x7F" "ELF\x02\x01\x01", 7)},
        {"library.so", std::string("\x7F" "ELF\x02\x01\x01", 7)},
        {"script.tif", "#!/bin/sh\nrm -rf ~\n"},
        {"setup.pdf", "MZ\x90\x00"},
        {"launcher.txt", "\xEF\xBB\xBF# made by hand\n\n[Desktop Entry]\nExec=xterm\n"},
        {"harmless.desktop", "just text"},
        {"HARMLESS.DESKTOP", "just text"},
    };
    for (const Case& c : cases) {
        SetLastError(0);
        EXPECT_FALSE(CheckDocumentFile(File(c.name, c.bytes, 0644).c_str())) << c.name;
        EXPECT_EQ(ERROR_ACCESS_DENIED, GetLastError()) << c.name;
    }
    // None of them reached the desktop's programs.
    EXPECT_TRUE(m_stubs.Calls().empty());
}

TEST_F(DocumentFileTest, TypesTheDesktopWouldRunAreRefused)
{
    // The text has no #! line, so only the type that the stub reports can cause the refusals; the
    // same file passes again as text/plain.
    const std::string path = File("notes.txt", "echo hello\n");
    for (const char* type : {"application/x-shellscript", "application/x-desktop",
                             "application/x-ms-dos-executable", "application/x-sharedlib"}) {
        m_stubs.Set("mime-type", std::string(type) + "\n");
        EXPECT_FALSE(CheckDocumentFile(path.c_str())) << type;
    }
    m_stubs.Set("mime-type", "text/plain\n");
    EXPECT_TRUE(CheckDocumentFile(path.c_str()));
}

TEST_F(DocumentFileTest, OnlyRegularFilesQualifyAndAFifoDoesNotHang)
{
    // Nothing has the FIFO open for writing, so a plain blocking open for reading would wait on it
    // for ever.
    const std::string fifo = m_files.File("pipe.tif");
    ASSERT_EQ(0, mkfifo(fifo.c_str(), 0644));
    const std::string link = m_files.File("link.tif");
    ASSERT_EQ(0, symlink(File("target.tif", "II*\0").c_str(), link.c_str()));
    const std::string directory = m_files.File("folder.tif");
    ASSERT_EQ(0, mkdir(directory.c_str(), 0755));
    for (const std::string& path : {fifo, link, directory}) {
        SetLastError(0);
        EXPECT_FALSE(CheckDocumentFile(path.c_str())) << path;
        EXPECT_EQ(ERROR_ACCESS_DENIED, GetLastError()) << path;
    }
    SetLastError(0);
    EXPECT_FALSE(CheckDocumentFile(m_files.File("missing.tif").c_str()));
    EXPECT_EQ(ERROR_FILE_NOT_FOUND, GetLastError());
    EXPECT_FALSE(CheckDocumentFile(""));
    EXPECT_TRUE(m_stubs.Calls().empty());
}

}  // namespace
