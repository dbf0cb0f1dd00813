// Where the programs keep their settings and the journal of requests: one settings file and one
// journal for every program of a folder, or the user's XDG folders (on Windows %APPDATA%) when
// installed.
#include <gtest/gtest.h>

#include <string>

#include "storage/ProgramFolders.h"
#include "tests/TestSupport.h"

namespace {

TEST(ProgramFoldersTest, EveryProgramOfAFolderSharesItsSettingsFileAndJournal)
{
    CTempDirectory folder;
    for (const char* program : {"Orvane", "orvane-query", "orvane-report"}) {
#ifdef _WIN32
        const CProgramFolders folders(folder.File(program), "C:/Users/someone/AppData/Roaming");
#else
        const CProgramFolders folders(folder.File(program), "/home/someone", nullptr, nullptr);
#endif
        EXPECT_FALSE(folders.IsInstalled());
        EXPECT_EQ(Slashed(folders.GetSettingsFile()), folder.File("Orvane.ini")) << program;
        EXPECT_EQ(Slashed(folders.GetJournalFile()), folder.File("requests.jsonl")) << program;
    }
}

#ifdef _WIN32
// Installed (the defaults in Defaults beside the program, as the installer lays it out), the
// user's files are in %APPDATA%\Orvane, the manual beside the program.
TEST(ProgramFoldersTest, AnInstalledProgramKeepsItsFilesInTheUsersApplicationData)
{
    CTempDirectory program;
    ASSERT_TRUE(MakeDirectory(program.File("Defaults")));
    CTempDirectory appData;
    const CProgramFolders folders(program.File("Orvane.exe"), appData.Path().c_str());
    EXPECT_TRUE(folders.IsInstalled());
    EXPECT_EQ(Slashed(folders.GetSettingsFile()), appData.File("Orvane/Orvane.ini"));
    EXPECT_EQ(Slashed(folders.GetQueriesDirectory()), appData.File("Orvane/Queries"));
    EXPECT_EQ(Slashed(folders.GetReportsDirectory()), appData.File("Orvane/Reports"));
    EXPECT_EQ(Slashed(folders.GetJournalFile()), appData.File("Orvane/requests.jsonl"));
    EXPECT_EQ(Slashed(folders.GetHelpFile()), program.File("doc/index.html"));
}
#else
TEST(ProgramFoldersTest, AnInstalledProgramKeepsItsJournalInTheUsersDataFolder)
{
    CTempDirectory prefix;
    ASSERT_TRUE(MakeDirectory(prefix.File("bin")));
    ASSERT_TRUE(MakeDirectory(prefix.File("share")));
    ASSERT_TRUE(MakeDirectory(prefix.File("share/orvane")));
    CTempDirectory home;
    const CProgramFolders fallback(prefix.File("bin/orvane-query"), home.Path().c_str(), nullptr, "");
    EXPECT_TRUE(fallback.IsInstalled());
    EXPECT_EQ(Slashed(fallback.GetJournalFile()), home.File(".local/share/orvane/requests.jsonl"));
    EXPECT_EQ(Slashed(fallback.GetSettingsFile()), home.File(".config/orvane/Orvane.ini"));
    // The XDG variables name absolute POSIX paths.
    CTempDirectory data;
    const CProgramFolders xdg(prefix.File("bin/Orvane"), home.Path().c_str(), nullptr, data.Path().c_str());
    EXPECT_EQ(Slashed(xdg.GetJournalFile()), data.File("orvane/requests.jsonl"));
}
#endif

}  // namespace
