/*
 * Checks the translation between drive or network paths and the paths of the local system, in both
 * directions. The fixture supplies a made-up mount table and settings file, so the results depend
 * on no real mount or drive. Network paths are matched against the SMB mounts in the table, and
 * drive letters are first replaced by their entry in the [Drives] section, which may itself be a
 * network path. The last test covers the program's own path, its settings file and the temporary
 * directory, which is taken from TMPDIR.
 */
#include <gtest/gtest.h>
#include <stdlib.h>

#include <string>

#include "platform/LastError.h"
#include "platform/NativePath.h"
#include "tests/TestSupport.h"

using namespace Platform;

namespace {

// Two CIFS mounts (one of a share's subdirectory, one with a blank in its mount point), an
// SMB3 mount given with backslashes, a bind mount of a directory inside a share, and local
// file systems that must be ignored.
const char kMountInfo[] =
    "22 1 8:1 / / rw,relatime shared:1 - ext4 /dev/sda1 rw\n"
    "40 22 0:44 / /mnt/fax rw,relatime shared:20 - cifs //FAXSRV/FAX rw,vers=3.0\n"
    "41 22 0:45 / /mnt/fax\\040logs rw,relatime shared:21 - cifs //faxsrv/Logs/Archive rw\n"
    "42 22 0:46 / /media/reports rw,relatime - smb3 \\\\OTHER\\Reports rw\n"
    "43 22 0:44 /Attach /srv/attach rw,relatime shared:20 - cifs //FAXSRV/FAX rw,vers=3.0\n"
    "44 22 0:47 / /mnt/nfs rw,relatime - nfs4 server:/export rw\n"
    "45 22 0:48 / /mnt/local rw - tmpfs //NOTSMB/share rw\n";

class NativePathTest : public testing::Test {
protected:
    // Both files are written before their paths are handed over. The settings hold a decoy F in
    // another section, a lower-case key with blanks, a drive that leads to a share, and a drive
    // with an empty value.
    void SetUp() override
    {
        WriteWholeFile(m_directory.File("mountinfo"), kMountInfo);
        WriteWholeFile(m_directory.File("settings.ini"),
                       "[Other]\nF=/wrong\n[Drives]\nf = /mnt/fax\nG=/data/local\nU=\\\\OTHER\\Reports\\Monthly\n"
                       "D=\n");
        SetMountTableFile(m_directory.File("mountinfo").c_str());
        SetSettingsFilePath(m_directory.File("settings.ini").c_str());
        SetLastError(0);
    }
    // Both paths are settings of the whole process. Null returns to the default; otherwise later
    // tests would be pointed at files of a directory that is gone.
    void TearDown() override
    {
        SetMountTableFile(nullptr);
        SetSettingsFilePath(nullptr);
    }

    CTempDirectory m_directory;
};

struct CPathCase {
    const char* path;
    const char* expected;  // null: fails with error
    DWORD error;
};

}  // namespace

TEST_F(NativePathTest, ToNativePath)
{
    // For the first path two mounts fit: /mnt/fax holds the whole share and /srv/attach its Attach
    // directory. The one that covers more of the path wins and only the rest, PxQ04711.TIF, is
    // appended. Drive U takes two steps: U:\Jan.rpt becomes \\OTHER\Reports\Monthly\Jan.rpt, which
    // the mount table turns into /media/reports/Monthly/Jan.rpt. An empty drive entry, like D,
    // counts as no entry.
    const CPathCase cases[] = {
        {"\\\\FAXSRV\\FAX\\Attach\\PxQ04711.TIF", "/srv/attach/PxQ04711.TIF", 0},  // the deepest mount
        {"\\\\faxsrv\\fax\\sendlog.dbf", "/mnt/fax/sendlog.dbf", 0},
        {"\\\\FaxSrv\\Fax", "/mnt/fax", 0},
        {"\\\\FAXSRV\\FAX\\..\\..\\etc\\passwd", "/mnt/fax/etc/passwd", 0},  // never above the share
        {"\\\\FAXSRV\\LOGS\\Archive\\1998\\recv.dbf", "/mnt/fax logs/1998/recv.dbf", 0},
        {"\\\\FAXSRV\\LOGS\\recv.dbf", nullptr, ERROR_BAD_NETPATH},  // only a subdirectory is mounted
        {"\\\\other\\reports\\a.rpt", "/media/reports/a.rpt", 0},
        {"\\\\NOTSMB\\share\\x", nullptr, ERROR_BAD_NETPATH},
        {"\\\\UNKNOWN\\FAX\\x", nullptr, ERROR_BAD_NETPATH},
        {"\\\\FAXSRV", nullptr, ERROR_BAD_NETPATH},
        {"F:\\FAX\\sendlog.dbf", "/mnt/fax/FAX/sendlog.dbf", 0},
        {"f:/FAX/sendlog.dbf", "/mnt/fax/FAX/sendlog.dbf", 0},
        {"G:\\", "/data/local", 0},
        {"U:\\Jan.rpt", "/media/reports/Monthly/Jan.rpt", 0},
        {"D:\\x", nullptr, ERROR_PATH_NOT_FOUND},
        {"Q:\\x", nullptr, ERROR_PATH_NOT_FOUND},
        {"/var/spool/fax/a.tif", "/var/spool/fax/a.tif", 0},
        {"Queries\\Outgoing\\All.qry", "Queries/Outgoing/All.qry", 0},
        {"", "", 0},
    };
    for (const CPathCase& test : cases) {
        SCOPED_TRACE(test.path);
        std::string native = "unchanged";
        SetLastError(0);
        const BOOL translated = ToNativePath(test.path, native);
        // The contents of the output string are checked only on success; callers have to go by the
        // return value.
        if (test.expected) {
            EXPECT_TRUE(translated);
            EXPECT_EQ(native, test.expected);
        } else {
            EXPECT_FALSE(translated);
            EXPECT_EQ(GetLastError(), test.error);
        }
    }
}

TEST_F(NativePathTest, GetNetworkName)
{
    // Server and share are spelled as in the mount table, and a mounted subdirectory is put back
    // into the name: /srv/attach/PxQ1.TIF gains Attach. Dot components are resolved before the
    // mounts are compared. Drive G is known but leads to a local directory, so it has no network
    // name. A path that is already a network path is returned unchanged, even if no mount fits it.
    const CPathCase cases[] = {
        {"/mnt/fax/Attach/PxQ04711.TIF", "\\\\FAXSRV\\FAX\\Attach\\PxQ04711.TIF", 0},
        {"/mnt/fax", "\\\\FAXSRV\\FAX", 0},
        {"/mnt/fax/../fax/./pending.dbf", "\\\\FAXSRV\\FAX\\pending.dbf", 0},
        {"/mnt/fax logs/1998/recv.dbf", "\\\\faxsrv\\Logs\\Archive\\1998\\recv.dbf", 0},
        {"/srv/attach/PxQ1.TIF", "\\\\FAXSRV\\FAX\\Attach\\PxQ1.TIF", 0},
        {"/mnt/faxes/x", nullptr, ERROR_BAD_NETPATH},  // a prefix, not a directory of the mount
        {"/mnt/nfs/x", nullptr, ERROR_BAD_NETPATH},
        {"/home/user/x", nullptr, ERROR_BAD_NETPATH},
        {"F:\\FAX\\sendlog.dbf", "\\\\FAXSRV\\FAX\\FAX\\sendlog.dbf", 0},
        {"U:\\Jan.rpt", "\\\\OTHER\\Reports\\Monthly\\Jan.rpt", 0},
        {"G:\\x", nullptr, ERROR_BAD_NETPATH},
        {"Q:\\x", nullptr, ERROR_BAD_NETPATH},
        {"\\\\ANY\\share\\as\\it\\is", "\\\\ANY\\share\\as\\it\\is", 0},
    };
    for (const CPathCase& test : cases) {
        SCOPED_TRACE(test.path);
        std::string unc = "unchanged";
        SetLastError(0);
        const BOOL named = GetNetworkName(test.path, unc);
        if (test.expected) {
            EXPECT_TRUE(named);
            EXPECT_EQ(unc, test.expected);
        } else {
            EXPECT_FALSE(named);
            EXPECT_EQ(GetLastError(), test.error);
            // A failure clears the output, so the old text cannot be mistaken for a network name.
            EXPECT_EQ(unc, "");
        }
    }
}

TEST_F(NativePathTest, NetworkNameAndNativePathRoundTrip)
{
    // The names come back exactly only because they are written here as the mount table spells
    // them. The first path goes out through /srv/attach, not /mnt/fax, and still returns to the
    // same share.
    for (const char* unc : {"\\\\FAXSRV\\FAX\\Attach\\PxQ04711.TIF", "\\\\OTHER\\Reports\\x\\y.rpt"}) {
        std::string native, back;
        ASSERT_TRUE(ToNativePath(unc, native));
        ASSERT_TRUE(GetNetworkName(native.c_str(), back));
        EXPECT_EQ(back, unc);
    }
}

TEST(ProgramPaths, ProgramSettingsAndTemporaryDirectory)
{
    const std::string program = GetProgramPath();
    EXPECT_EQ(program.substr(program.rfind('/') + 1), "test-platform");
    EXPECT_EQ(GetProgramDirectory(), program.substr(0, program.rfind('/')));
    // Null drops any override, so that the default shows: the program's full path with ".ini"
    // appended.
    SetSettingsFilePath(nullptr);
    EXPECT_EQ(GetSettingsFilePath(), program + ".ini");

    const char* saved = getenv("TMPDIR");
    // Copied before setenv is called, as the pointer from getenv may not survive it. The pointer
    // is later used only to tell whether the variable was set at all.
    const std::string savedValue = saved ? saved : "";
    // All trailing slashes are dropped, so that callers can append "/" and a name. An empty value
    // below is treated like an unset one and gives /tmp.
    setenv("TMPDIR", "/var/tmp/orvane//", 1);
    EXPECT_EQ(GetTempDirectory(), "/var/tmp/orvane");
    setenv("TMPDIR", "", 1);
    EXPECT_EQ(GetTempDirectory(), "/tmp");
    if (saved)
        setenv("TMPDIR", savedValue.c_str(), 1);
    else
        unsetenv("TMPDIR");
}
