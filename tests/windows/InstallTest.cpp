// cmake --install into a temporary prefix: the files an installation holds, a desktop entry
// that desktop-file-validate accepts, installed programs that find their libraries, and the
// installed window's folders in a temporary home, made from the installed defaults once.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "tests/TestSupport.h"
#include "windows/ProgramFolders.h"

namespace fs = std::filesystem;

namespace {

std::string ReadFile(const fs::path& path)
{
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

void WriteFile(const fs::path& path, const std::string& text)
{
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

class InstallTest : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        s_prefix = new CTempDirectory;
        std::string output;
        s_installed = RunProgram({"cmake", "--install", ORVANE_BIN_DIR "/..", "--prefix", s_prefix->Path()}, nullptr,
                                 &output, &output) == 0;
        if (!s_installed)
            ADD_FAILURE() << output;
    }
    static void TearDownTestSuite()
    {
        delete s_prefix;
        s_prefix = nullptr;
    }

    static fs::path Prefix() { return s_prefix->Path(); }

    static CTempDirectory* s_prefix;
    static bool s_installed;
};

CTempDirectory* InstallTest::s_prefix = nullptr;
bool InstallTest::s_installed = false;

TEST_F(InstallTest, ThePrefixHoldsProgramsLibrariesDesktopEntryIconsManualAndManPages)
{
    ASSERT_TRUE(s_installed);
    for (const char* file : {"bin/Orvane", "bin/orvane-query", "lib/libPyrite.so", "share/applications/orvane.desktop",
                             "share/icons/hicolor/16x16/apps/orvane.png", "share/icons/hicolor/32x32/apps/orvane.png",
                             "share/icons/hicolor/48x48/apps/orvane.png", "share/doc/orvane/index.html",
                             "share/man/man1/orvane-query.1", "share/man/man1/orvane-report.1",
                             "bin/orvane-report", "bin/Reports/outgoing.rpt"})
        EXPECT_TRUE(fs::is_regular_file(Prefix() / file)) << file;
    EXPECT_TRUE(fs::is_directory(Prefix() / "share/orvane/Queries"));

    std::string output;
    EXPECT_EQ(RunProgram({"desktop-file-validate", (Prefix() / "share/applications/orvane.desktop").string()},
                         nullptr, &output, &output),
              0)
        << output;
    // The installed programs find their libraries in the prefix.
    EXPECT_EQ(RunProgram({(Prefix() / "bin/orvane-query").string(), "--help"}, &output), 0);
    EXPECT_NE(output.find("Usage: orvane-query"), std::string::npos);
}

TEST_F(InstallTest, TheInstalledWindowKeepsItsFoldersInTheUsersXdgFolders)
{
    ASSERT_TRUE(s_installed);
    WriteFile(Prefix() / "share/orvane/Queries/Outgoing/Pending", "query");
    WriteFile(Prefix() / "share/orvane/Orvane.ini", "[MainWindow]\nSplitterWidth=250\n");
    const std::string program = (Prefix() / "bin/Orvane").string();

    CTempDirectory home;
    const CProgramFolders folders(program, home.Path().c_str(), nullptr, "");
    EXPECT_TRUE(folders.IsInstalled());
    EXPECT_EQ(folders.GetSettingsFile(), home.File(".config/orvane/Orvane.ini"));
    EXPECT_EQ(folders.GetQueriesDirectory(), home.File(".local/share/orvane/Queries"));
    EXPECT_EQ(folders.GetHelpFile(), (Prefix() / "share/doc/orvane/index.html").string());
    std::string error;
    ASSERT_TRUE(folders.CopyDefaults(error)) << error;
    EXPECT_EQ(ReadFile(home.File(".local/share/orvane/Queries/Outgoing/Pending")), "query");
    EXPECT_EQ(ReadFile(folders.GetSettingsFile()), "[MainWindow]\nSplitterWidth=250\n");

    // What the user has is kept at the next start.
    WriteFile(folders.GetSettingsFile(), "[MainWindow]\nSplitterWidth=90\n");
    fs::remove(home.File(".local/share/orvane/Queries/Outgoing/Pending"));
    ASSERT_TRUE(folders.CopyDefaults(error)) << error;
    EXPECT_EQ(ReadFile(folders.GetSettingsFile()), "[MainWindow]\nSplitterWidth=90\n");
    EXPECT_FALSE(fs::exists(home.File(".local/share/orvane/Queries/Outgoing/Pending")));

    // The XDG variables, when absolute, name the folders.
    CTempDirectory config, data;
    const CProgramFolders xdg(program, home.Path().c_str(), config.Path().c_str(), data.Path().c_str());
    EXPECT_EQ(xdg.GetSettingsFile(), config.File("orvane/Orvane.ini"));
    EXPECT_EQ(xdg.GetQueriesDirectory(), data.File("orvane/Queries"));
    const CProgramFolders relative(program, home.Path().c_str(), "config", "data");
    EXPECT_EQ(relative.GetSettingsFile(), home.File(".config/orvane/Orvane.ini"));
}

TEST(ProgramFolders, RunFromTheBuildTreeEverythingLiesBesideTheProgram)
{
    CTempDirectory home;
    const CProgramFolders folders(ORVANE_BIN_DIR "/Orvane", home.Path().c_str(), nullptr, nullptr);
    EXPECT_FALSE(folders.IsInstalled());
    EXPECT_EQ(folders.GetSettingsFile(), ORVANE_BIN_DIR "/Orvane.ini");
    EXPECT_EQ(folders.GetQueriesDirectory(), ORVANE_BIN_DIR "/Queries");
    EXPECT_EQ(folders.GetHelpFile(), ORVANE_BIN_DIR "/doc/index.html");
    EXPECT_TRUE(fs::is_regular_file(folders.GetHelpFile()));
    std::string error;
    EXPECT_TRUE(folders.CopyDefaults(error));
    EXPECT_TRUE(fs::is_empty(home.Path()));
}

}  // namespace
