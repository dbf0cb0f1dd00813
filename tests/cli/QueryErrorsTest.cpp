// How orvane-query fails: wrong usage (1), query files that cannot be opened or are invalid (2),
// queue tables that cannot be opened (3), each with its text on standard error and nothing on
// standard output; and how it shares the query file with the window.
#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/FileHandle.h"
#include "platform/SystemMessages.h"
#include "tests/cli/CliFixture.h"

namespace {

// Second line of the text after a usage error. The tests compare standard error whole, so the
// closing newline counts too.
const std::string TRY_HELP = "Try 'orvane-query --help' for more information.\n";

// Runs orvane-query with standard output on outputPath and standard error into errorPath.
int RunWithOutputOn(const char* outputPath, const std::string& errorPath, const std::string& query)
{
    const std::string program = std::string(ORVANE_BIN_DIR) + "/orvane-query";
    char* argv[] = {const_cast<char*>(program.c_str()), const_cast<char*>(query.c_str()), nullptr};
    // An array rather than a literal, because the environment takes pointers to writable
    // characters. LC_ALL is the one variable passed, so the test runner's own settings cannot
    // change the messages or dates.
    char locale[] = "LC_ALL=C.UTF-8";
    char* environment[] = {locale, nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Opened without O_CREAT, so outputPath has to exist already, as a device does; a mistyped
    // path fails instead of quietly becoming a regular file.
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, outputPath, O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, errorPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    pid_t pid = -1;
    const int rc = posix_spawn(&pid, argv[0], &actions, nullptr, argv, environment);
    posix_spawn_file_actions_destroy(&actions);
    // When the spawn fails pid names no child to wait for. The -1 returned instead matches no exit
    // status a test expects.
    return rc == 0 ? WaitChild(pid) : -1;
}

}  // namespace

TEST_F(CliTest, WrongUsageExitsWithOne)
{
    // A query that runs, so the arguments are the one thing wrong in the cases that name it.
    const std::string query = WriteSendQuery({WriteSendLog()});
    struct CUsageCase {
        std::vector<std::string> args;
        std::string message;
    };
    // "--format=" carries an empty value, which leaves two spaces in its message. SUBJ is the
    // start of SUBJECT and is still refused, so a column is not found by a prefix of its name. An
    // unknown column counts as wrong usage and gives 1, not the 2 of a bad query file.
    const CUsageCase cases[] = {
        {{}, "no query file given"},
        {{"--format"}, "--format needs a value: tsv, csv or json"},
        {{"--format", "xml", query}, "unknown format xml (tsv, csv or json)"},
        {{"--format=", query}, "unknown format  (tsv, csv or json)"},
        {{"--formats", query}, "unknown option --formats"},
        {{"-x", query}, "unknown option -x"},
        {{query, query}, "only one query file can be run"},
        {{query, "--sort"}, "--sort needs a field name"},
        {{"--sort", "SUBJ", query}, "the query has no column SUBJ"},
        // Sort names are exact, as column names are.
        {{"--sort", "subject", query}, "the query has no column subject"},
        {{"--reverse", query}, "--reverse needs --sort: it reverses the order of that column"},
    };
    for (const CUsageCase& test : cases) {
        SCOPED_TRACE(test.message);
        const CCliRun run = RunQuery(test.args);
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(run.output, "");
        EXPECT_EQ(run.errors, "orvane-query: " + test.message + "\n" + TRY_HELP);
    }
}

TEST_F(CliTest, HelpPrintsTheUsage)
{
    for (const char* option : {"--help", "-h"}) {
        const CCliRun run = RunQuery({option});
        EXPECT_EQ(run.status, 0);
        // rfind from position 0 can match at the very start only, so a result of 0 means the
        // output begins with this usage text; otherwise it is npos. The help that follows is
        // sampled by the two searches below.
        EXPECT_EQ(run.output.rfind("Usage: orvane-query [--format tsv|csv|json] [--no-header] [--sort FIELD [--reverse]]\n"
                                   "                    [--answer FIELD=VALUE]... [--progress] [--contacts FILE]\n"
                                   "                    [--stuck MINUTES | --stats day|line|user|number] QUERYFILE\n"
                                   "       orvane-query [--format tsv|csv|json] [--no-header] --journal[=FILE]\n",
                                   0),
                  0u);
        EXPECT_NE(run.output.find("hidden columns included"), std::string::npos);
        EXPECT_NE(run.output.find("All, Failed, Sent or Pending"), std::string::npos);
        EXPECT_EQ(run.errors, "");
    }
}

TEST_F(CliTest, QueryFilesThatCannotBeRunExitWithTwo)
{
    const std::string missing = m_dir.File("missing.qry");
    CCliRun run = RunQuery({missing});
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.output, "");
    // A file that cannot be opened gives two lines, the second with the system's reason. The
    // damaged files further down do open, so they give the first line alone.
    EXPECT_EQ(run.errors, missing + " - is an invalid query file.\norvane-query: cannot open " + missing +
                              ": " + Platform::GetSystemMessageText(ERROR_FILE_NOT_FOUND) + "\n");

    const std::string table = WriteSendLog();
    const std::string whole = CQueryFileWriter(0).BuildImage();
    struct CDamageCase {
        const char* name;
        std::string bytes;
    };
    std::string wrongSize = whole;
    // Byte 4 is raised by one and the rest of the image, its length included, stays as the writer
    // built it. The cast brings the int sum back to a char.
    wrongSize[4] = static_cast<char>(wrongSize[4] + 1);
    const CDamageCase damaged[] = {
        {"short.qry", std::string(10, 'x')},
        {"empty.qry", ""},
        {"wrong-size.qry", wrongSize},
        // A queue table is no query file.
        {"table.qry", ReadWholeFile(table)},
    };
    for (const CDamageCase& test : damaged) {
        SCOPED_TRACE(test.name);
        const std::string path = m_dir.File(test.name);
        WriteWholeFile(path, test.bytes);
        run = RunQuery({"--format", "json", path});
        EXPECT_EQ(run.status, 2);
        EXPECT_EQ(run.output, "");
        EXPECT_EQ(run.errors, path + " - is an invalid query file.\n");
        // The file is only read.
        EXPECT_EQ(ReadWholeFile(path), test.bytes);
    }
}

TEST_F(CliTest, QueueTablesThatCannotBeOpenedExitWithThree)
{
    const std::string table = WriteSendLog();
    const std::string missing = m_dir.File("nolog.dbf");
    const std::string notFound = Platform::GetSystemMessageText(ERROR_FILE_NOT_FOUND);
    struct CTableCase {
        std::vector<std::string> tables;
        std::string errors;
    };
    const CTableCase cases[] = {
        {{missing}, "orvane-query: the queue table " + missing + " cannot be opened: " + notFound + "\n"},
        // The table that fails is named, not the first one.
        {{table, missing}, "orvane-query: the queue table " + missing + " cannot be opened: " + notFound + "\n"},
    };
    for (const CTableCase& test : cases) {
        // The number of tables, 1 or 2, tells the two cases apart in a failure message.
        SCOPED_TRACE(test.tables.size());
        const CCliRun run = RunQuery({WriteSendQuery(test.tables)});
        EXPECT_EQ(run.status, 3);
        EXPECT_EQ(run.output, "");
        EXPECT_EQ(run.errors, test.errors);
    }

    // A header that gives its records no length.
    const std::string damaged = m_dir.File("damaged.dbf");
    // Built from a count and a character, since a literal of zero bytes would end at its first
    // one. The file is found and opened, so the reason expected is invalid data, not a missing
    // file.
    WriteWholeFile(damaged, std::string(32, '\0'));
    const CCliRun run = RunQuery({WriteSendQuery({damaged})});
    EXPECT_EQ(run.status, 3);
    EXPECT_EQ(run.errors, "orvane-query: the queue table " + damaged + " cannot be opened: " +
                              Platform::GetSystemMessageText(ERROR_INVALID_DATA) + "\n");
}

TEST_F(CliTest, TheQueryFileIsSharedAsTheWindowSharesIt)
{
    const std::string query = WriteSendQuery({WriteSendLog()});
    const std::string before = ReadWholeFile(query);
    Platform::CFileHandle window;
    // The window keeps every listed query open for reading and writing, sharing both.
    ASSERT_TRUE(window.Open(query.c_str(), Platform::ACCESS_READ | Platform::ACCESS_WRITE,
                            Platform::SHARE_READ | Platform::SHARE_WRITE, Platform::Disposition::OpenExisting));
    CCliRun run = RunQuery({query});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(FirstColumn(run.output).size(), 5u);
    EXPECT_EQ(ReadWholeFile(query), before);
    // Has to come before the next open: that handle shares reading only, which would clash with
    // the write access this one still holds.
    window.Close();

    // A handle that denies writing keeps the query from being opened as the tree opens it.
    Platform::CFileHandle exclusive;
    // Asks for reading alone, but by not sharing writing it refuses the program's open for reading
    // and writing. A sharing violation ends the run with 2; it does not fall back to reading only,
    // as missing write permission does in the next test.
    ASSERT_TRUE(exclusive.Open(query.c_str(), Platform::ACCESS_READ, Platform::SHARE_READ,
                               Platform::Disposition::OpenExisting));
    run = RunQuery({query});
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.errors, query + " - is an invalid query file.\norvane-query: cannot open " + query + ": " +
                              Platform::GetSystemMessageText(ERROR_SHARING_VIOLATION) + "\n");
}

// Run as a user who may read the query file and its table but write neither.
TEST_F(CliTest, AQueryFileWithoutWriteAccessIsRunReadOnly)
{
    // The body has two halves. The parent writes the files, starts the unprivileged child and
    // checks that the query is unchanged; the child, for which this condition is false, runs the
    // program.
    if (!InUnprivilegedChild()) {
        const std::string query = WriteSendQuery({WriteSendLog()});
        const std::string before = ReadWholeFile(query);
        {
            // The block ends the read-only state's lifetime before the query file is read again
            // and the test directory is cleaned up.
            CReadOnlyTree readOnly(m_dir.Path());
            RunAsUnprivileged(m_dir.Path());
        }
        EXPECT_EQ(ReadWholeFile(query), before);
        return;
    }
    const std::string program = std::string(ORVANE_BIN_DIR) + "/orvane-query";
    // The build directory may be closed to that user, which says nothing about the program, so the
    // test is skipped rather than failed.
    if (access(program.c_str(), X_OK) != 0)
        GTEST_SKIP() << "the unprivileged user cannot run " << program;
    const CCliRun run = RunQuery({GetUnprivilegedFixture() + "/send.qry"});
    EXPECT_EQ(run.status, 0);
    // Running without write access is not reported; the user sees an ordinary run.
    EXPECT_EQ(run.errors, "");
    EXPECT_EQ(FirstColumn(run.output).size(), 5u);
}

TEST_F(CliTest, OutputThatCannotBeWrittenExitsWithFour)
{
    // Linux offers this device, and a write to it fails with "no space left", which gives a full
    // disk without filling one.
    if (access("/dev/full", W_OK) != 0)
        GTEST_SKIP() << "no /dev/full";
    const std::string query = WriteSendQuery({WriteSendLog()});
    const std::string errors = m_dir.File("errors.txt");
    // The query itself is sound, so 4 can come from the output alone. RunWithOutputOn is used
    // because standard output must be the device here, not something the test collects.
    EXPECT_EQ(RunWithOutputOn("/dev/full", errors, query), 4);
    // The whole text is compared, so the failure must be reported once, however many writes
    // failed, and as the system's disk-full message.
    EXPECT_EQ(ReadWholeFile(errors), "orvane-query: cannot write the output: " +
                                         std::string(Platform::GetSystemMessageText(ERROR_DISK_FULL)) + "\n");
}
