// cmake --install into a temporary prefix: the files an installation holds, a desktop entry
// that desktop-file-validate accepts, installed programs that find their libraries, and the
// installed window's folders in a temporary home, made from the installed defaults once: by
// the folder logic, and by the installed Orvane itself, started twice.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "tests/TestSupport.h"
#include "tools/QueryFileWriter.h"
#include "tools/QueueLayout.h"
#include "storage/ProgramFolders.h"

extern char** environ;

namespace fs = std::filesystem;

namespace {

// Reads in binary, so the bytes come back unchanged. A file that is missing or cannot be opened
// gives an empty string, not an error; a test that compares two files should know that one of them
// has content.
std::string ReadFile(const fs::path& path)
{
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

// Makes the parent folders and replaces a file that is there. The stream is a temporary, closed at
// the end of the statement, so a ReadFile or a started program right after it sees the whole text.
void WriteFile(const fs::path& path, const std::string& text)
{
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

// One installation serves all tests of this fixture, because running cmake for each would be slow.
// What a test writes into the prefix stays for the tests after it, so a test sets the defaults it
// relies on itself.
class InstallTest : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        s_prefix = new CTempDirectory;
        std::string output;
        // The parent of the program folder is the build tree cmake installs from. Both output
        // streams go into one string, shown if the command fails.
        s_installed = RunProgram({"cmake", "--install", ORVANE_BIN_DIR "/..", "--prefix", s_prefix->Path()}, nullptr,
                                 &output, &output) == 0;
        // ADD_FAILURE is not fatal and the tests still run, which is why each test of the fixture
        // first asserts s_installed.
        if (!s_installed)
            ADD_FAILURE() << output;
    }
    static void TearDownTestSuite()
    {
        delete s_prefix;
        s_prefix = nullptr;
    }

    static fs::path Prefix() { return s_prefix->Path(); }

    // Static, because the suite's set-up is static and the framework makes a new fixture object
    // for each test; ordinary members would not last from one test to the next.
    static CTempDirectory* s_prefix;
    static bool s_installed;
};

CTempDirectory* InstallTest::s_prefix = nullptr;
bool InstallTest::s_installed = false;

TEST_F(InstallTest, ThePrefixHoldsProgramsLibrariesDesktopEntryIconsManualAndManPages)
{
    ASSERT_TRUE(s_installed);
    // is_regular_file follows symbolic links, so a library name may be a link, but one that leads
    // nowhere fails.
    for (const char* file : {"bin/Orvane", "bin/orvane-query", "lib/libPyrite.so.1", "lib/orvane/libOrvanePlatform.so",
                             "share/applications/orvane.desktop", "share/icons/hicolor/16x16/apps/orvane.png",
                             "share/icons/hicolor/32x32/apps/orvane.png", "share/icons/hicolor/48x48/apps/orvane.png",
                             "share/doc/orvane/index.html", "share/doc/orvane/copyright",
                             "share/doc/orvane/changelog.gz", "share/man/man1/Orvane.1.gz",
                             "share/man/man1/faxsim.1.gz", "share/man/man1/orvane-demo.1.gz",
                             "share/man/man1/orvane-query.1.gz", "share/man/man1/orvane-report.1.gz",
                             "bin/orvane-report", "share/orvane/Reports/outgoing.rpt",
                             "share/orvane/Reports/incoming.rpt"})
        EXPECT_TRUE(fs::is_regular_file(Prefix() / file)) << file;
    EXPECT_TRUE(fs::is_directory(Prefix() / "share/orvane/Queries"));
    // The templates are data, not programs: nothing of them beside the programs.
    EXPECT_FALSE(fs::exists(Prefix() / "bin/Reports"));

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
    // These stand in the prefix as installed defaults, to be copied into the home below.
    WriteFile(Prefix() / "share/orvane/Queries/Outgoing/Pending", "query");
    WriteFile(Prefix() / "share/orvane/Orvane.ini", "[MainWindow]\nSplitterWidth=250\n");
    const std::string program = (Prefix() / "bin/Orvane").string();

    CTempDirectory home;
    // With no configuration folder given, the settings file falls under .config in the home. The
    // program's path decides whether it counts as installed and where its defaults and manual lie.
    const CProgramFolders folders(program, home.Path().c_str(), nullptr, "");
    EXPECT_TRUE(folders.IsInstalled());
    EXPECT_EQ(folders.GetSettingsFile(), home.File(".config/orvane/Orvane.ini"));
    EXPECT_EQ(folders.GetQueriesDirectory(), home.File(".local/share/orvane/Queries"));
    EXPECT_EQ(folders.GetReportsDirectory(), home.File(".local/share/orvane/Reports"));
    EXPECT_EQ(folders.GetHelpFile(), (Prefix() / "share/doc/orvane/index.html").string());
    std::string error;
    ASSERT_TRUE(folders.CopyDefaults(error)) << error;
    EXPECT_EQ(ReadFile(home.File(".local/share/orvane/Queries/Outgoing/Pending")), "query");
    EXPECT_EQ(ReadFile(folders.GetSettingsFile()), "[MainWindow]\nSplitterWidth=250\n");
    EXPECT_EQ(ReadFile(home.File(".local/share/orvane/Reports/outgoing.rpt")),
              ReadFile(Prefix() / "share/orvane/Reports/outgoing.rpt"));

    // What the user has is kept at the next start.
    WriteFile(folders.GetSettingsFile(), "[MainWindow]\nSplitterWidth=90\n");
    // Deleting a query is a change by the user too. A copy that filled in each missing file would
    // bring it back, so the second CopyDefaults must leave the folder as it is.
    fs::remove(home.File(".local/share/orvane/Queries/Outgoing/Pending"));
    ASSERT_TRUE(folders.CopyDefaults(error)) << error;
    EXPECT_EQ(ReadFile(folders.GetSettingsFile()), "[MainWindow]\nSplitterWidth=90\n");
    EXPECT_FALSE(fs::exists(home.File(".local/share/orvane/Queries/Outgoing/Pending")));

    // The XDG variables, when absolute, name the folders.
    CTempDirectory config, data;
    // The same home is passed again, so paths outside it show that the given folders take
    // precedence.
    const CProgramFolders xdg(program, home.Path().c_str(), config.Path().c_str(), data.Path().c_str());
    EXPECT_EQ(xdg.GetSettingsFile(), config.File("orvane/Orvane.ini"));
    EXPECT_EQ(xdg.GetQueriesDirectory(), data.File("orvane/Queries"));
    EXPECT_EQ(xdg.GetReportsDirectory(), data.File("orvane/Reports"));
    // A relative folder would depend on where the program was started, so it is passed over and
    // the one under the home is used.
    const CProgramFolders relative(program, home.Path().c_str(), "config", "data");
    EXPECT_EQ(relative.GetSettingsFile(), home.File(".config/orvane/Orvane.ini"));
}

// Starts program with environment, SIGTERM blocked, and sends it SIGTERM at once: the signal
// waits until the program has started and unblocks it, and ends it as File, Exit does. Its exit
// status (-1: not started, or ended otherwise); its standard error into errors.
int RunWindowUntilTerminated(const std::string& program, const std::vector<std::string>& environment,
                             const std::string& errorFile, std::string& errors)
{
    // posix_spawn takes arrays of char* that end with a null pointer, hence the casts and the
    // closing nullptr here and in envp. The pointers refer to the callers' strings, which outlive
    // the call.
    std::vector<char*> argv = {const_cast<char*>(program.c_str()), nullptr};
    std::vector<char*> envp;
    for (const std::string& entry : environment)
        envp.push_back(const_cast<char*>(entry.c_str()));
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The child reads nothing from the terminal, and its standard error goes to a file that is
    // truncated at each run, so a second start does not show the first one's messages. Standard
    // output is inherited.
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, errorFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t blocked;
    sigemptyset(&blocked);
    // A blocked signal stays pending across the start of the new program. Without this, SIGTERM
    // could arrive before the window handles it and simply kill the process.
    sigaddset(&blocked, SIGTERM);
    posix_spawnattr_setsigmask(&attributes, &blocked);
    // The mask set above counts only with this flag; otherwise the child would inherit the mask of
    // the test process.
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK);
    pid_t pid = -1;
    const int spawned = posix_spawn(&pid, program.c_str(), &actions, &attributes, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    // posix_spawn returns the error number. Going on would be harmful: pid may still be -1, and
    // kill with -1 signals every process the user is allowed to signal.
    if (spawned != 0)
        return -1;
    kill(pid, SIGTERM);
    int status = 0;
    // Waiting also makes the file complete: errors is read only after the child has ended.
    waitpid(pid, &status, 0);
    errors = ReadFile(errorFile);
    // The exit code has a meaning only for a process that ended by itself. One killed by SIGTERM
    // gives -1, so a result of 0 shows that the window closed in an orderly way.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST_F(InstallTest, TheInstalledWindowMakesTheUsersFoldersFromTheDefaultsOnceAndKeepsThem)
{
    ASSERT_TRUE(s_installed);
    const fs::path defaults = Prefix() / "share/orvane";
    CQueryFileWriter query(1);
    query.AddTable("/srv/fax/recvlog.dbf");
    query.AddColumn(0, 1, 100, 20, "RECV_CSID", "From");
    fs::create_directories(defaults / "Queries/Incoming");
    ASSERT_TRUE(query.Write((defaults / "Queries/Incoming/Today").c_str()));
    // Keeps the exact bytes, to compare with the user's copy and to serve as the user's own query
    // further down.
    const std::string defaultQuery = ReadFile(defaults / "Queries/Incoming/Today");
    // Replaces the Orvane.ini another test may have left in the shared prefix.
    WriteFile(defaults / "Orvane.ini", "[Defaults]\nFrom=share\n");

    CTempDirectory home;
    // The two XDG folders are named config and data, not .config and .local/share, so files found
    // there prove that the program used the variables. PATH has a fallback because getenv may
    // return null, which must not be added to a string.
    const std::vector<std::string> environment = {
        "HOME=" + home.Path(), "XDG_CONFIG_HOME=" + home.File("config"), "XDG_DATA_HOME=" + home.File("data"),
        "XDG_RUNTIME_DIR=" + home.Path(), "QT_QPA_PLATFORM=offscreen", "LC_ALL=C.UTF-8",
        std::string("PATH=") + (getenv("PATH") ? getenv("PATH") : "/usr/bin:/bin")};
    const std::string program = (Prefix() / "bin/Orvane").string();
    const fs::path settings = home.File("config/orvane/Orvane.ini");
    const fs::path queries = home.File("data/orvane/Queries");
    std::string errors;
    // Fatal, since the checks below look at files this first start makes.
    ASSERT_EQ(RunWindowUntilTerminated(program, environment, home.File("errors.txt"), errors), 0) << errors;
    // Searched for, not compared whole, because the window adds its own section to the file as it
    // ends.
    EXPECT_NE(ReadFile(settings).find("From=share"), std::string::npos) << ReadFile(settings);
    EXPECT_EQ(ReadFile(queries / "Incoming/Today"), defaultQuery);
    const fs::path reports = home.File("data/orvane/Reports");
    const std::string defaultTemplate = ReadFile(defaults / "Reports/outgoing.rpt");
    // A missing file reads as empty, so without this check two missing templates would count as
    // equal.
    ASSERT_FALSE(defaultTemplate.empty());
    EXPECT_EQ(ReadFile(reports / "outgoing.rpt"), defaultTemplate);
    // The window kept its placement there as it ended.
    EXPECT_NE(ReadFile(settings).find("[MainWindow]"), std::string::npos) << ReadFile(settings);
    // Nothing went beside the installed program.
    EXPECT_FALSE(fs::exists(Prefix() / "bin/Orvane.ini"));
    EXPECT_FALSE(fs::exists(Prefix() / "bin/Queries"));

    // What the user changed is what the next start finds.
    WriteFile(settings, ReadFile(settings) + "[Mine]\nKept=1\n");
    fs::remove(queries / "Incoming/Today");
    WriteFile(queries / "Mine", defaultQuery);
    WriteFile(reports / "outgoing.rpt", defaultTemplate + "\n");
    ASSERT_EQ(RunWindowUntilTerminated(program, environment, home.File("errors.txt"), errors), 0) << errors;
    EXPECT_NE(ReadFile(settings).find("Kept=1"), std::string::npos) << ReadFile(settings);
    EXPECT_FALSE(fs::exists(queries / "Incoming/Today"));
    EXPECT_EQ(ReadFile(queries / "Mine"), defaultQuery);
    EXPECT_EQ(ReadFile(reports / "outgoing.rpt"), defaultTemplate + "\n");
}

// The installed orvane-report takes a template named without a folder from the user's Reports
// folder where the window made one that holds it, else from the installed templates.
TEST_F(InstallTest, TheInstalledReportProgramFindsItsTemplates)
{
    ASSERT_TRUE(s_installed);
    CTempDirectory work;
    // The table is created without rows; the report's heading is enough to tell which template was
    // used.
    ASSERT_TRUE(CQueueLayout(CQueueLayout::Kind::Send).CreateTable(work.File("sendlog.dbf").c_str()));
    CQueryFileWriter query(0);
    query.AddTable(work.File("sendlog.dbf").c_str());
    query.AddColumn(0, 1, 100, 60, "SUBJECT", "Subject");
    ASSERT_TRUE(query.Write(work.File("Outgoing").c_str()));
    const std::string program = (Prefix() / "bin/orvane-report").string();
    const std::vector<std::string> environment = {"HOME=" + work.Path(), "XDG_DATA_HOME=" + work.File("data"),
                                                  "LC_ALL=C.UTF-8", "QT_QPA_PLATFORM=offscreen"};
    // Makes the report as a PDF and returns its text, so the test can look for words in it. EXPECT
    // is used because a fatal ASSERT cannot stand in a lambda that returns a value. The template
    // is named without a folder, which leaves the choice to the program.
    const auto reportText = [&](const std::string& pdf) {
        std::string output;
        EXPECT_EQ(RunProgram({program, "--pdf", pdf, work.File("Outgoing"), "outgoing.rpt"}, &environment, &output,
                             &output),
                  0)
            << output;
        std::string text;
        EXPECT_EQ(RunProgram({"pdftotext", pdf, "-"}, &text), 0);
        return text;
    };
    const std::string shipped = "All faxes of the folder";
    // The user's data folder holds no Reports yet, so the text has to come from the installed
    // template.
    EXPECT_NE(reportText(work.File("shipped.pdf")).find(shipped), std::string::npos);

    std::string mine = ReadFile(Prefix() / "share/orvane/Reports/outgoing.rpt");
    const size_t line = mine.find(shipped);
    // Without a match, replace would throw std::out_of_range for the position npos.
    ASSERT_NE(line, std::string::npos);
    mine.replace(line, shipped.size(), "Every one of my faxes");
    // Writing the file also makes the Reports folder, so the same call now finds the user's
    // template first.
    WriteFile(work.File("data/orvane/Reports/outgoing.rpt"), mine);
    EXPECT_NE(reportText(work.File("mine.pdf")).find("Every one of my faxes"), std::string::npos);
}

// The installed orvane-query reads the settings file the window keeps (here the drive letter of
// a stored table path) and the journal in the user's data folder, not files beside /usr/bin.
TEST_F(InstallTest, TheInstalledQueryProgramReadsTheWindowsSettingsAndJournal)
{
    ASSERT_TRUE(s_installed);
    CTempDirectory work;
    const CQueueLayout layout(CQueueLayout::Kind::Send);
    ASSERT_TRUE(layout.CreateTable(work.File("sendlog.dbf").c_str()));
    CQueryFileWriter query(0);
    // The path names a drive, which exists only through the [Drives] entry written below: F:
    // stands for the work folder, so the table is found as sendlog.dbf in it.
    query.AddTable("F:\\sendlog.dbf");
    query.AddColumn(0, 1, 100, 60, "SUBJECT", "Subject");
    ASSERT_TRUE(query.Write(work.File("Outgoing").c_str()));
    WriteFile(work.File(".config/orvane/Orvane.ini"), "[Drives]\nF=" + work.Path() + "\n");
    // The line is no valid record, so the program has to complain and name the file. That message
    // is how the test learns which journal was read.
    WriteFile(work.File(".local/share/orvane/requests.jsonl"), "damaged\n");
    const std::string program = (Prefix() / "bin/orvane-query").string();
    const std::vector<std::string> environment = {"HOME=" + work.Path(), "LC_ALL=C.UTF-8"};
    std::string output;
    std::string errors;
    EXPECT_EQ(RunProgram({program, work.File("Outgoing")}, &environment, &output, &errors), 0) << errors;
    // The new table has no rows, so the column heading is the whole output.
    EXPECT_EQ(output, "Subject\n");
    // The damaged line is reported on standard error, yet the exit status stays 0.
    EXPECT_EQ(RunProgram({program, "--journal", "--no-header"}, &environment, &output, &errors), 0) << errors;
    EXPECT_NE(errors.find(work.File(".local/share/orvane/requests.jsonl")), std::string::npos) << errors;
}

// Needs no installation and so stands outside the fixture: the path given is that of the program
// in the build tree.
TEST(ProgramFolders, RunFromTheBuildTreeEverythingLiesBesideTheProgram)
{
    CTempDirectory home;
    const CProgramFolders folders(ORVANE_BIN_DIR "/Orvane", home.Path().c_str(), nullptr, nullptr);
    EXPECT_FALSE(folders.IsInstalled());
    EXPECT_EQ(folders.GetSettingsFile(), ORVANE_BIN_DIR "/Orvane.ini");
    EXPECT_EQ(folders.GetQueriesDirectory(), ORVANE_BIN_DIR "/Queries");
    EXPECT_EQ(folders.GetReportsDirectory(), ORVANE_BIN_DIR "/Reports");
    EXPECT_EQ(folders.GetHelpFile(), ORVANE_BIN_DIR "/doc/index.html");
    EXPECT_TRUE(fs::is_regular_file(folders.GetHelpFile()));
    std::string error;
    // There is nothing to copy here, and that counts as success; the empty home afterwards shows
    // that no folder was made in it.
    EXPECT_TRUE(folders.CopyDefaults(error));
    EXPECT_TRUE(fs::is_empty(home.Path()));
}

}  // namespace
