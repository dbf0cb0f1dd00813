// The document-file rule on Windows, where the shell runs a file by its extension.
#include <gtest/gtest.h>

#include <string>

#include "platform/DocumentFile.h"
#include "platform/FileSystem.h"
#include "platform/LastError.h"
#include "tests/TestSupport.h"

using namespace Platform;

namespace {

class DocumentFileWin32Test : public testing::Test {
protected:
    std::string File(const std::string& name, const std::string& bytes = "II*\0pages")
    {
        const std::string path = m_files.File(name);
        WriteWholeFile(path, bytes);
        return path;
    }
    // The rule's answer: 0 for a document, the last error otherwise.
    static DWORD Check(const std::string& path)
    {
        SetLastError(0);
        return CheckDocumentFile(path.c_str()) ? 0 : GetLastError();
    }

    CTempDirectory m_files;
};

TEST_F(DocumentFileWin32Test, DocumentsPass)
{
    EXPECT_EQ(Check(File("fax.tif")), 0u);
    EXPECT_EQ(Check(File("scan.pdf", "%PDF-1.4")), 0u);
    EXPECT_EQ(Check(File("empty.txt", "")), 0u);
    EXPECT_EQ(Check(File("no extension")), 0u);
    EXPECT_EQ(Check(File("dotted.name.tif")), 0u);
}

TEST_F(DocumentFileWin32Test, WhatTheShellWouldRunIsRefusedByNameOrContent)
{
    const char* runnable[] = {
        "setup.exe", "RUN.BAT", "x.cmd", "x.com", "x.lnk", "x.url", "x.js", "x.vbs", "x.ps1",
        "x.msi", "x.scr", "x.hta", "x.pif", "x.cpl", "x.reg", "x.jar", "x.wsf", "x.desktop",
    };
    for (const char* name : runnable)
        EXPECT_EQ(Check(File(name)), ERROR_ACCESS_DENIED) << name;
    const struct {
        const char* name;
        std::string bytes;
    } contents[] = {
        {"program.tif", "MZ\x90\x00"},
        {"elf.tif", std::string("\x7F" "ELF\x02\x01\x01", 7)},
        {"script.tif", "#!/bin/sh\n"},
        {"launcher.txt", "# made by hand\n[Desktop Entry]\nExec=x\n"},
        {"commented.txt", "#" + std::string(10000, 'x') + "\r\n\r\n[Desktop Entry]\r\nExec=x\r\n"},
    };
    for (const auto& c : contents)
        EXPECT_EQ(Check(File(c.name, c.bytes)), ERROR_ACCESS_DENIED) << c.name;

    // The command extensions of PATHEXT are the system's own list of what it runs.
    CEnvironmentVariable extensions("PATHEXT", ".COM;.EXE;.ORVRUN");
    EXPECT_EQ(Check(File("task.orvrun")), ERROR_ACCESS_DENIED);
    EXPECT_EQ(Check(File("task.orvrunner")), 0u);
}

TEST_F(DocumentFileWin32Test, NamesTheSystemReadsOtherwiseAndNoFilesAreRefused)
{
    const std::string fax = File("fax.tif");
    // A stream after a colon, the trailing dots and blanks that the system drops, and a
    // variable that Wine's ShellExecuteEx would expand into another name.
    CEnvironmentVariable elsewhere("ORVANE_ELSEWHERE", "..\\..");
    for (const std::string& name : {fax + ":hidden.exe", fax + ".", fax + " ", m_files.File("setup.exe."),
                                    File("fax%ORVANE_ELSEWHERE%.tif")})
        EXPECT_EQ(Check(name), ERROR_ACCESS_DENIED) << name;
    // Percent signs that name no variable are left as they are, by Wine as well.
    EXPECT_EQ(Check(File("100% fax %1.tif")), 0u);
    for (const std::string& name : {std::string("NUL"), m_files.File("com1.tif"), m_files.Path()})
        EXPECT_EQ(Check(name), ERROR_ACCESS_DENIED) << name;
    EXPECT_EQ(Check(m_files.File("missing.tif")), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(Check(m_files.File("no/such/missing.tif")), ERROR_PATH_NOT_FOUND);
    EXPECT_NE(Check(""), 0u);

    if (const char* why = WhyNoSymbolicLinks()) {
        RecordProperty("without links", why);
        return;
    }
    const std::string link = m_files.File("link.tif");
    ASSERT_TRUE(MakeSymbolicLink(fax, link));
    EXPECT_EQ(Check(link), ERROR_ACCESS_DENIED);
}

}  // namespace
