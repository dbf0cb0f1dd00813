// Where the programs keep their settings and the journal of requests: one settings file and one
// journal for every program of a folder, or the user's XDG folders when installed.
#include <gtest/gtest.h>

#include <string>

#include "storage/ProgramFolders.h"
#include "tests/TestSupport.h"

namespace {

TEST(ProgramFoldersTest, EveryProgramOfAFolderSharesItsSettingsFileAndJournal)
{
    CTempDirectory folder;
    for (const char* program : {"Orvane", "orvane-query", "orvane-report"}) {
        const CProgramFolders folders(folder.File(program), "/home/someone", nullptr, nullptr);
        EXPECT_FALSE(folders.IsInstalled());
        EXPECT_EQ(Slashed(folders.GetSettingsFile()), folder.File("Orvane.ini")) << program;
        EXPECT_EQ(Slashed(folders.GetJournalFile()), folder.File("requests.jsonl")) << program;
    }
}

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
#ifndef _WIN32
    // The XDG variables name absolute POSIX paths.
    CTempDirectory data;
    const CProgramFolders xdg(prefix.File("bin/Orvane"), home.Path().c_str(), nullptr, data.Path().c_str());
    EXPECT_EQ(Slashed(xdg.GetJournalFile()), data.File("orvane/requests.jsonl"));
#endif
}

}  // namespace
