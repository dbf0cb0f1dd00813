/*
 * Checks the CPath methods that work on the text alone, so none of the paths has to exist. Tables
 * of Windows, UNC and POSIX forms show that both separators count, even mixed in one path.
 */
#include <gtest/gtest.h>

#include <string>

#include "storage/Path.h"

TEST(Path, FileNameAndExtension)
{
    // Only a dot in the last component starts an extension, so DIR.X and fax.d give none; with
    // several dots the last one counts.
    const struct {
        const char* path;
        const char* fileName;
        const char* extension;
    } cases[] = {
        {"C:\\FAX\\QUEUE\\pending.dbf", "pending.dbf", ".dbf"},
        {"C:\\DIR.X\\FILE", "FILE", ""},
        {"C:\\DIR\\FILE.TXT", "FILE.TXT", ".TXT"},
        {"/srv/fax.d/queue", "queue", ""},
        {"/srv/fax/archive.tar.gz", "archive.tar.gz", ".gz"},
        {"mixed\\dir/name.fls", "name.fls", ".fls"},
        {"pending.dbf", "pending.dbf", ".dbf"},
        {"C:\\FAX\\", "", ""},
        {"", "", ""},
    };
    for (const auto& c : cases) {
        const CPath path(c.path);
        EXPECT_STREQ(path.GetFileName(), c.fileName) << c.path;
        EXPECT_STREQ(path.GetExtension(), c.extension) << c.path;
    }
}

TEST(Path, RemoveFileName)
{
    // The separator of a root stays: C: without it would mean the current directory of that drive.
    // A path that ends in a separator has an empty file name and loses just the separator.
    const struct {
        const char* path;
        const char* result;
    } cases[] = {
        {"C:\\FAX\\QUEUE\\pending.dbf", "C:\\FAX\\QUEUE"},
        {"C:\\pending.dbf", "C:\\"},
        {"\\\\SERVER\\SHARE\\FILE", "\\\\SERVER\\SHARE"},
        {"C:\\FAX\\", "C:\\FAX"},
        {"/srv/fax/pending.dbf", "/srv/fax"},
        {"/pending.dbf", "/"},
        {"C:/pending.dbf", "C:/"},
        {"//SERVER/SHARE/FILE", "//SERVER/SHARE"},
        {"pending.dbf", ""},
        {"", ""},
    };
    for (const auto& c : cases) {
        CPath path(c.path);
        path.RemoveFileName();
        EXPECT_STREQ(path.GetText(), c.result) << c.path;
        EXPECT_EQ(path.GetLength(), std::string(c.result).size()) << c.path;
    }
}

TEST(Path, AppendUsesThePathsSeparator)
{
    // A separator at the end is used as it is. Otherwise a backslash in the text or a drive letter
    // asks for a backslash, and anything else gets a slash; an empty path gets none.
    const struct {
        const char* path;
        const char* result;
    } cases[] = {
        {"C:\\", "C:\\pending.dbf"},
        {"", "pending.dbf"},
        {"C:\\FAX", "C:\\FAX\\pending.dbf"},
        {"C:", "C:\\pending.dbf"},
        {"\\\\FAXSRV\\FAX", "\\\\FAXSRV\\FAX\\pending.dbf"},
        {"Queries\\Sent", "Queries\\Sent\\pending.dbf"},
        {"/srv/fax", "/srv/fax/pending.dbf"},
        {"/srv/fax/", "/srv/fax/pending.dbf"},
        {"queue", "queue/pending.dbf"},
        {"C:\\FAX/", "C:\\FAX/pending.dbf"},
    };
    for (const auto& c : cases) {
        CPath path(c.path);
        path.Append("pending.dbf");
        EXPECT_STREQ(path.GetText(), c.result) << c.path;
    }
}

TEST(Path, ReplaceExtension)
{
    // A null extension just removes the old one, and a path without an extension gets the new one
    // added. In send.0001.fls only .fls is replaced.
    const struct {
        const char* path;
        const char* extension;
        const char* result;
    } cases[] = {
        {"/opt/orvane/bin/Orvane", ".ini", "/opt/orvane/bin/Orvane.ini"},
        {"C:\\PROGRAM\\ORVANE.EXE", ".ini", "C:\\PROGRAM\\ORVANE.ini"},
        {"C:\\DIR.X\\FILE", ".txt", "C:\\DIR.X\\FILE.txt"},
        {"send.0001.fls", ".txt", "send.0001.txt"},
        {"report.rpt", nullptr, "report"},
        {"", ".ini", ".ini"},
    };
    for (const auto& c : cases) {
        CPath path(c.path);
        path.ReplaceExtension(c.extension);
        EXPECT_STREQ(path.GetText(), c.result) << c.path;
    }
}
