/*
 * Runs CPath against real files in a temporary directory: existence checks, recursive deletion,
 * creation of numbered unique files and conversion to UNC form. Failures are mostly judged by the
 * return value together with the last error, so the error is read right after the call that sets
 * it, before another call can replace it. Two fixtures hold the larger setups: a tree with links
 * that lead out of it, and a made-up mount table with drive mappings. Settings path, mount table
 * path and current directory belong to the whole process, so the tests that change them put them
 * back.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include "platform/FileHandle.h"
#include "platform/FileSystem.h"
#include "platform/LastError.h"
#include "platform/NativePath.h"
#include "storage/Path.h"
#include "tests/TestSupport.h"

namespace fs = std::filesystem;

namespace {

// Share mode 0 makes other opens of the same file fail with ERROR_SHARING_VIOLATION for as long as
// the handle stays open. The tests use this to stand in for a file that is in use.
bool OpenExclusive(Platform::CFileHandle& file, const std::string& path)
{
    return file.Open(path.c_str(), Platform::ACCESS_READ | Platform::ACCESS_WRITE, 0,
                     Platform::Disposition::OpenAlways);
}

}  // namespace

TEST(PathFiles, ExistsAndIsDirectory)
{
    CTempDirectory directory;
    WriteWholeFile(directory.File("pending.dbf"), "x");

    EXPECT_TRUE(CPath(directory.File("pending.dbf").c_str()).Exists());
    EXPECT_FALSE(CPath(directory.File("pending.dbf").c_str()).IsDirectory());
    EXPECT_TRUE(CPath(directory.Path().c_str()).IsDirectory());

    EXPECT_FALSE(CPath(directory.File("missing.dbf").c_str()).Exists());
    // Read before the next CPath call, which may set an error of its own.
    EXPECT_EQ(Platform::GetLastError(), ERROR_FILE_NOT_FOUND);
    EXPECT_FALSE(CPath(directory.File("missing").c_str()).IsDirectory());

    // The check above left ERROR_FILE_NOT_FOUND behind. Clearing it proves that the empty path
    // sets the error itself.
    Platform::SetLastError(0);
    EXPECT_FALSE(CPath().Exists());
    EXPECT_EQ(Platform::GetLastError(), ERROR_FILE_NOT_FOUND);
    EXPECT_FALSE(CPath().IsDirectory());

    // A file that another handle holds without sharing cannot be opened.
    Platform::CFileHandle holder;
    ASSERT_TRUE(OpenExclusive(holder, directory.File("pending.dbf")));
    // False does not mean absent here. The last error tells a held file (ERROR_SHARING_VIOLATION)
    // from a missing one (ERROR_FILE_NOT_FOUND).
    EXPECT_FALSE(CPath(directory.File("pending.dbf").c_str()).Exists());
    EXPECT_EQ(Platform::GetLastError(), ERROR_SHARING_VIOLATION);
}

namespace {

// A tree with files, nested directories and links, one of them to a directory outside it.
class DeleteTreeTest : public testing::Test {
protected:
    void SetUp() override
    {
        m_tree = m_directory.File("tree");
        m_outside = m_directory.File("outside");
        // Creates tree, sub and deeper in one call, so the files below have their directories.
        fs::create_directories(m_tree + "/sub/deeper");
        fs::create_directories(m_outside);
        WriteWholeFile(m_outside + "/keep.txt", "keep");
        WriteWholeFile(m_tree + "/a.txt", "a");
        WriteWholeFile(m_tree + "/sub/b.TIF", "b");
        WriteWholeFile(m_tree + "/sub/deeper/c", "c");
        // Where the system makes no links, the tree has none and the tests say so.
        m_whyNoLinks = WhyNoSymbolicLinks();
        if (m_whyNoLinks) {
            RecordProperty("without links", m_whyNoLinks);
            return;
        }
        // The links sit at two levels and cover three cases: a directory, a file and a target that
        // does not exist. A failed assertion here keeps the test body from running on a half-built
        // tree.
        ASSERT_TRUE(MakeSymbolicLink(m_outside, m_tree + "/sub/outsideDirectory"));
        ASSERT_TRUE(MakeSymbolicLink(m_outside + "/keep.txt", m_tree + "/outsideFile"));
        ASSERT_TRUE(MakeSymbolicLink(m_directory.File("nowhere"), m_tree + "/dangling"));
    }

    // Catches a deletion that went through outsideDirectory or outsideFile: either way keep.txt
    // would be gone or changed.
    void ExpectOutsideIntact() const
    {
        EXPECT_EQ(ReadWholeFile(m_outside + "/keep.txt"), "keep");
    }

    CTempDirectory m_directory;
    std::string m_tree;
    // A sibling of the tree, not a child, so deleting the tree has no right to touch it.
    std::string m_outside;
    // Null when the links were made, otherwise the reason why not, which also serves as the skip
    // message.
    const char* m_whyNoLinks = nullptr;
};

}  // namespace

TEST_F(DeleteTreeTest, RemovesEverythingButNeverFollowsLinks)
{
    EXPECT_TRUE(CPath(m_tree.c_str()).DeleteTree(FALSE));
    // symlink_status looks at the entry itself. Plain exists would follow a link and report a
    // dangling one left in this place as gone.
    EXPECT_FALSE(fs::exists(fs::symlink_status(m_tree)));
    ExpectOutsideIntact();
}

TEST_F(DeleteTreeTest, ALinkInPlaceOfTheTreeGoesAsALink)
{
    if (m_whyNoLinks)
        GTEST_SKIP() << m_whyNoLinks;
    const std::string link = m_directory.File("link");
    // A trailing slash makes POSIX resolve a link to its directory, so DeleteTree has to drop the
    // separators before it decides what the path is. The link is made anew each round because the
    // round before removed it.
    for (const std::string& path : {link, link + "/", link + "//"}) {
        ASSERT_TRUE(MakeSymbolicLink(m_outside, link));
        EXPECT_TRUE(CPath(path.c_str()).DeleteTree(FALSE)) << path;
        EXPECT_FALSE(fs::exists(fs::symlink_status(link))) << path;
        ExpectOutsideIntact();
    }
}

TEST_F(DeleteTreeTest, WindowsSeparatorsWork)
{
    std::string windowsForm = m_tree + "/";
    for (char& c : windowsForm)
        c = c == '/' ? '\\' : c;
    EXPECT_TRUE(CPath(windowsForm.c_str()).DeleteTree(FALSE));
    EXPECT_FALSE(fs::exists(fs::symlink_status(m_tree)));
    ExpectOutsideIntact();
}

TEST_F(DeleteTreeTest, TheFirstFailureStops)
{
    Platform::CFileHandle holder;
    ASSERT_TRUE(OpenExclusive(holder, m_tree + "/sub/deeper/c"));
    // The held file lies three levels down, so the failure must travel up through each level with
    // its error intact. Nothing is checked about a.txt, since whether it goes before the failure
    // depends on the order in which entries are visited.
    EXPECT_FALSE(CPath(m_tree.c_str()).DeleteTree(FALSE));
    EXPECT_EQ(Platform::GetLastError(), ERROR_SHARING_VIOLATION);
    EXPECT_TRUE(fs::exists(m_tree + "/sub/deeper/c"));
    EXPECT_TRUE(fs::is_directory(m_tree + "/sub"));
    ExpectOutsideIntact();
}

TEST_F(DeleteTreeTest, WithTheDelayFlagWhatIsHeldIsScheduled)
{
    // Kept as a string of its own, because the setting is replaced just below and restored at the
    // end.
    const std::string savedSettings = Platform::GetSettingsFilePath();
    const std::string settings = m_directory.File("Orvane.ini");
    Platform::SetSettingsFilePath(settings.c_str());
    {
        // The inner block ends the life of the holder, which frees the file before the pending
        // list is carried out below.
        Platform::CFileHandle holder;
        ASSERT_TRUE(OpenExclusive(holder, m_tree + "/sub/deeper/c"));
        // With TRUE a held file is no failure: the walk goes on and the call succeeds although c
        // still exists. What is free, such as a.txt, goes at once rather than being scheduled.
        EXPECT_TRUE(CPath(m_tree.c_str()).DeleteTree(TRUE));
        EXPECT_TRUE(fs::exists(m_tree + "/sub/deeper/c"));
        EXPECT_FALSE(fs::exists(m_tree + "/a.txt"));
    }
    // The program's own list, or the system's where it takes them (Windows for an
    // administrator, Wine for everyone), which names them in its own form.
    const std::string ours = ReadWholeFile(settings);
    // If the settings file does not mention the held file, the entry must have gone to the
    // system's list.
    const bool systemsList = ours.find("deeper") == std::string::npos;
    std::string pending = systemsList ? SystemPendingDeletions() : ours;
    std::string tree = m_tree;
    // Both texts get forward slashes, so the searches work whichever separator the list uses.
    for (std::string* text : {&pending, &tree})
        std::replace(text->begin(), text->end(), '\\', '/');
    EXPECT_NE(pending.find("sub/deeper/c"), std::string::npos) << pending;
    // Shows that the list names the tree by its whole path, not by one relative to some directory.
    EXPECT_NE(pending.find(tree), std::string::npos) << pending;
    // Once the file is free, the next start removes what was left; the system's own next start
    // is not one a test can bring about.
    if (!systemsList) {
        Platform::DeletePendingFiles();
        // The directories must go as well as the file, and after it, because a directory can be
        // removed only once it is empty.
        EXPECT_FALSE(fs::exists(fs::symlink_status(m_tree)));
    }
    ExpectOutsideIntact();
    Platform::SetSettingsFilePath(savedSettings.c_str());
}

TEST_F(DeleteTreeTest, MissingOrEmptyPathsFail)
{
    EXPECT_FALSE(CPath(m_directory.File("missing").c_str()).DeleteTree(FALSE));
    Platform::SetLastError(0);
    // An empty path must fail here. Taking it for the current directory, as CreateUniqueFile does,
    // would delete whatever the process happens to stand in.
    EXPECT_FALSE(CPath().DeleteTree(FALSE));
    EXPECT_EQ(Platform::GetLastError(), ERROR_FILE_NOT_FOUND);
    EXPECT_TRUE(fs::exists(m_tree + "/a.txt"));
}

namespace {

// Whether name is prefix, exactly digits decimal digits, then suffix.
bool IsNumberedName(const std::string& name, const std::string& prefix, size_t digits,
                    const std::string& suffix)
{
    // The length is compared first, which fixes the number of digits and keeps the offsets of both
    // compare calls within the name. ABC04711.fls with prefix ABC, 5 digits and .fls passes with 3
    // + 5 + 4 = 12.
    if (name.size() != prefix.size() + digits + suffix.size() ||
        name.compare(0, prefix.size(), prefix) != 0 ||
        name.compare(prefix.size() + digits, suffix.size(), suffix) != 0)
        return false;
    for (size_t i = prefix.size(); i < prefix.size() + digits; ++i) {
        if (name[i] < '0' || name[i] > '9')
            return false;
    }
    return true;
}

}  // namespace

TEST(CreateUniqueFile, NamesFitTheShortBaseName)
{
    CTempDirectory directory;
    // The digits fill the base name up to eight characters, and whatever the extension has before
    // its dot counts too: ABC leaves 8 - 3 = 5, and AB with CD.txt leaves 8 - 2 - 2 = 4. A null
    // prefix or extension counts as empty.
    const struct {
        const char* prefix;
        const char* extension;
        size_t digits;
    } cases[] = {
        {"ABC", ".fls", 5}, {"PxQ", ".TIF", 5}, {"ABCDEFG", ".txt", 1}, {"AB", "CD.txt", 4},
        {nullptr, nullptr, 8}, {"", ".x", 8},
    };
    for (const auto& c : cases) {
        char buffer[512];
        Platform::CFileHandle file;
        ASSERT_TRUE(CPath(directory.Path().c_str())
                        .CreateUniqueFile(buffer, sizeof buffer, c.prefix, c.extension, file))
            << c.digits;
        EXPECT_TRUE(file.IsOpen());
        const fs::path created(buffer);
        EXPECT_EQ(created.parent_path().string(), directory.Path());
        // The null case is turned into an empty text, since a std::string cannot be built from a
        // null pointer.
        EXPECT_TRUE(IsNumberedName(created.filename().string(), c.prefix ? c.prefix : "", c.digits,
                                   c.extension ? c.extension : ""))
            << buffer;
        EXPECT_TRUE(fs::is_regular_file(created));

        // Open for reading and writing, shared with nobody.
        DWORD done = 0;
        EXPECT_TRUE(file.WriteAt(0, "data", 4, &done));
        Platform::CFileHandle other;
        // This opener offers to share reading and writing, so the refusal can only come from the
        // share mode of the first handle.
        EXPECT_FALSE(other.Open(buffer, Platform::ACCESS_READ,
                                Platform::SHARE_READ | Platform::SHARE_WRITE,
                                Platform::Disposition::OpenExisting));
        EXPECT_EQ(Platform::GetLastError(), ERROR_SHARING_VIOLATION);
    }
}

TEST(CreateUniqueFile, NoRoomForDigits)
{
    CTempDirectory directory;
    const CPath path(directory.Path().c_str());
    char buffer[512];
    Platform::CFileHandle file;
    // The first three cases use up the eight characters of the base name: 8, 10 and 3 + 5. The
    // last has a short name but a buffer without space for a single digit.
    const struct {
        const char* prefix;
        const char* extension;
        size_t size;
    } cases[] = {
        {"ABCDEFGH", ".fls", sizeof buffer},
        {"ABCDEFGHIJ", "", sizeof buffer},
        {"ABC", "DEFGH.fls", sizeof buffer},
        // Directory, "/", prefix, extension and the terminator leave no room.
        {"ABC", ".fls", directory.Path().size() + 1 + 3 + 4 + 1},
    };
    for (const auto& c : cases) {
        // Cleared each round, so that the error of the case before cannot pass for this one's.
        Platform::SetLastError(0);
        EXPECT_FALSE(path.CreateUniqueFile(buffer, c.size, c.prefix, c.extension, file))
            << c.prefix;
        EXPECT_EQ(Platform::GetLastError(), ERROR_BUFFER_OVERFLOW) << c.prefix;
        EXPECT_FALSE(file.IsOpen());
    }
    // A refusal leaves no file behind.
    EXPECT_TRUE(NamesIn(directory.Path()).empty());

    // A buffer with room for two digits gets a name with two digits.
    const size_t size = directory.Path().size() + 1 + 3 + 2 + 4 + 1;
    ASSERT_TRUE(path.CreateUniqueFile(buffer, size, "ABC", ".fls", file));
    // The name fills the buffer up to its terminator. The base name would allow five digits, so
    // here the buffer sets the limit.
    EXPECT_EQ(strlen(buffer), size - 1);
    EXPECT_TRUE(IsNumberedName(fs::path(buffer).filename().string(), "ABC", 2, ".fls")) << buffer;
}

TEST(CreateUniqueFile, CollisionsTakeTheNextNumber)
{
    CTempDirectory directory;
    const CPath path(directory.Path().c_str());
    char buffer[512];
    Platform::CFileHandle file;
    ASSERT_TRUE(path.CreateUniqueFile(buffer, sizeof buffer, "ABC", ".fls", file));
    // Takes the five digits after ABC: ABC04711.fls gives 4711. The first handle stays open and
    // its file stays in place, so that number remains taken.
    const int first = std::stoi(fs::path(buffer).filename().string().substr(3, 5));

    // Another program has claimed the next two numbers.
    char name[16];
    for (int step = 1; step <= 2; ++step) {
        // Numbers wrap at five digits: after 99999 come 00000 and 00001, and the name expected
        // below is then 00002.
        snprintf(name, sizeof name, "ABC%05d.fls", (first + step) % 100000);
        WriteWholeFile(directory.File(name), "taken");
    }
    Platform::CFileHandle second;
    // The expected name requires the second search to start at or just after the first number, not
    // at an unrelated one.
    ASSERT_TRUE(path.CreateUniqueFile(buffer, sizeof buffer, "ABC", ".fls", second));
    snprintf(name, sizeof name, "ABC%05d.fls", (first + 3) % 100000);
    EXPECT_EQ(fs::path(buffer).filename().string(), name);
    // The empty content shows a newly created file rather than one of the claimed ones.
    EXPECT_EQ(ReadWholeFile(directory.File(name)), "");
}

TEST(CreateUniqueFile, EveryNumberTakenOrNoDirectory)
{
    CTempDirectory directory;
    // Seven letters leave one digit, so these ten files take every possible name and the search
    // has to end after one full round.
    for (int digit = 0; digit <= 9; ++digit)
        WriteWholeFile(directory.File("ABCDEFG" + std::to_string(digit) + ".x"), "taken");
    char buffer[512];
    Platform::CFileHandle file;
    EXPECT_FALSE(CPath(directory.Path().c_str())
                     .CreateUniqueFile(buffer, sizeof buffer, "ABCDEFG", ".x", file));
    EXPECT_EQ(Platform::GetLastError(), ERROR_FILE_EXISTS);
    // Still ten names: nothing was added.
    EXPECT_EQ(NamesIn(directory.Path()).size(), 10u);

    EXPECT_FALSE(CPath(directory.File("missing").c_str())
                     .CreateUniqueFile(buffer, sizeof buffer, "ABC", ".fls", file));
    // A missing directory must be told apart from a taken number and reported with its own error.
    EXPECT_EQ(Platform::GetLastError(), ERROR_PATH_NOT_FOUND);
}

TEST(CreateUniqueFile, EmptyPathMeansTheCurrentDirectory)
{
    CTempDirectory directory;
    const fs::path saved = fs::current_path();
    fs::current_path(directory.Path());
    char buffer[64];
    Platform::CFileHandle file;
    // The result is only stored here. The current directory is restored before the assertion,
    // which could otherwise leave the test with the process in the wrong place.
    const BOOL created = CPath().CreateUniqueFile(buffer, sizeof buffer, "KEY", ".txt", file);
    fs::current_path(saved);
    ASSERT_TRUE(created);
    // The whole buffer is compared, so no directory or separator may stand before the name.
    EXPECT_TRUE(IsNumberedName(buffer, "KEY", 5, ".txt")) << buffer;
    EXPECT_TRUE(fs::exists(directory.File(buffer)));
}

namespace {

// A mount table with one CIFS share mounted on a directory of the test, and a settings file that
// maps drive F to that share and drive L to a local directory.
class UncPathTest : public testing::Test {
protected:
    void SetUp() override
    {
        m_mount = m_directory.File("mnt");
        m_local = m_directory.File("local");
        fs::create_directories(m_mount + "/Attach");
        fs::create_directories(m_local);
        const std::string mountTable = m_directory.File("mountinfo");
        // In this format the mount point is the fifth field, and the file system type and source
        // follow the lone dash. The root row covers mnt as well, so a lookup has to prefer the
        // deeper mount; local falls under the root row and is no share.
        WriteWholeFile(mountTable,
                       "22 1 8:1 / / rw,relatime shared:1 - ext4 /dev/sda1 rw\n"
                       "97 22 0:52 / " + m_mount +
                           " rw,relatime shared:70 - cifs //FAXSRV/FAX rw,vers=3.0\n");
        const std::string settings = m_directory.File("Orvane.ini");
        WriteWholeFile(settings, "[Drives]\nF=" + m_mount + "\nL=" + m_local + "\n");
        m_savedSettings = Platform::GetSettingsFilePath();
        Platform::SetMountTableFile(mountTable.c_str());
        Platform::SetSettingsFilePath(settings.c_str());
    }

    // Runs after a failed or skipped test too, so later tests do not see the made-up table and
    // drives.
    void TearDown() override
    {
        Platform::SetMountTableFile("/proc/self/mountinfo");
        Platform::SetSettingsFilePath(m_savedSettings.c_str());
    }

    CTempDirectory m_directory;
    std::string m_mount;
    std::string m_local;
    std::string m_savedSettings;
};

}  // namespace

TEST_F(UncPathTest, NetworkPathsBecomeUnc)
{
    if (kWhyNoNetworkMapping)
        GTEST_SKIP() << kWhyNoNetworkMapping;
    const std::string native = m_mount + "/Attach/PxQ04711.TIF";
    // Three spellings of one file. F: becomes mnt through the settings, mnt becomes \\FAXSRV\FAX
    // through the mount table, and the rest is appended with backslashes. The file is never
    // created, so the conversion must not depend on its existence.
    const char* cases[] = {"F:\\Attach\\PxQ04711.TIF", native.c_str(),
                           "\\\\FAXSRV\\FAX\\Attach\\PxQ04711.TIF"};
    for (const char* text : cases) {
        char buffer[260];
        ASSERT_TRUE(CPath(text).GetUncPath(buffer, sizeof buffer)) << text;
        EXPECT_STREQ(buffer, "\\\\FAXSRV\\FAX\\Attach\\PxQ04711.TIF") << text;
    }
}

TEST_F(UncPathTest, UncPathsAreCopiedAsTheyStand)
{
    // Even for a share that is not mounted here, cut to the buffer.
    char buffer[260];
    EXPECT_TRUE(CPath("\\\\OTHER\\share\\x.dbf").GetUncPath(buffer, sizeof buffer));
    EXPECT_STREQ(buffer, "\\\\OTHER\\share\\x.dbf");
    // Seven characters and the terminator: \\OTHER fits exactly. Cutting counts as success here,
    // unlike for a mapped path that is too long.
    char small[8];
    EXPECT_TRUE(CPath("\\\\OTHER\\share\\x.dbf").GetUncPath(small, sizeof small));
    EXPECT_STREQ(small, "\\\\OTHER");
}

TEST_F(UncPathTest, LocalPathsFailWithAnEmptyOutput)
{
    const std::string localNative = m_local + "/file.dbf";
    // In turn: a drive mapped to a local directory, a drive without mapping, a native path outside
    // the share, a relative path and an empty one.
    const char* cases[] = {"L:\\file.dbf", "Q:\\unmapped.dbf", localNative.c_str(), "relative.dbf",
                           ""};
    for (const char* text : cases) {
        // Filled beforehand, so that the check shows the failure clearing the buffer rather than
        // leaving it alone.
        char buffer[260] = "previous";
        EXPECT_FALSE(CPath(text).GetUncPath(buffer, sizeof buffer)) << text;
        EXPECT_STREQ(buffer, "") << text;
    }
}

TEST_F(UncPathTest, AResultThatDoesNotFitFails)
{
    if (kWhyNoNetworkMapping)
        GTEST_SKIP() << kWhyNoNetworkMapping;
    const char* expected = "\\\\FAXSRV\\FAX\\Attach\\PxQ04711.TIF";
    const size_t length = strlen(expected);
    char buffer[260];
    // The length leaves out the terminator, so this size is one byte short. The call must fail
    // with an empty text instead of giving a cut path that would name another file.
    EXPECT_FALSE(CPath("F:\\Attach\\PxQ04711.TIF").GetUncPath(buffer, length));
    EXPECT_STREQ(buffer, "");
    EXPECT_TRUE(CPath("F:\\Attach\\PxQ04711.TIF").GetUncPath(buffer, length + 1));
    EXPECT_STREQ(buffer, expected);
}
