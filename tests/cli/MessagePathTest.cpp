// What orvane-query says about paths that lead nowhere useful: a FIFO or a device named as a
// table, a symbolic-link loop, and names holding control bytes, which are shown escaped.
#include <sys/stat.h>
#include <unistd.h>

#include "platform/SystemMessages.h"
#include "tests/cli/CliFixture.h"

TEST_F(CliTest, TablesThatAreNoDataFilesAreNamedWithWhatTheyAre)
{
    const std::string fifo = m_dir.File("fifo.dbf");
    // No process holds the other end of this FIFO, so a program that opened it for reading in the
    // plain blocking way would hang here instead of reporting a reason.
    ASSERT_EQ(mkfifo(fifo.c_str(), 0666), 0);
    const std::string loop = m_dir.File("loop.dbf");
    // The relative target is looked up in the link's own directory, so the link leads to itself
    // and following it never reaches a file.
    ASSERT_EQ(symlink("loop.dbf", loop.c_str()), 0);
    const std::string notAFile = Platform::GetSystemMessageText(ERROR_BAD_FILE_TYPE);
    const std::string unresolved = Platform::GetSystemMessageText(ERROR_CANT_RESOLVE_FILENAME);
    const struct {
        std::string table;
        std::string reason;
    } cases[] = {
        {fifo, notAFile},
        {"/dev/zero", notAFile},
        {loop, unresolved},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.table);
        const CCliRun run = RunQuery({WriteSendQuery({c.table})});
        EXPECT_EQ(run.status, 3);
        EXPECT_EQ(run.output, "");
        EXPECT_EQ(run.errors, "orvane-query: the queue table " + c.table + " cannot be opened: " + c.reason + "\n");
    }
}

TEST_F(CliTest, ControlBytesInPathsAreShownEscaped)
{
    // An escape sequence that would clear the screen, and a line break that would forge a line.
    const std::string query = m_dir.File("q\x1b[2J\nfake.qry");
    // This file exists but holds no query, so its run prints the invalid-file line alone; the
    // missing gone\r.qry below also gets a second line with the system's reason.
    WriteWholeFile(query, "not a query file");
    // The doubled backslashes make the expected text hold four printable characters for one
    // control byte: 0x1B becomes \x1B with upper-case digits, while the "[2J" after it stays as it
    // is.
    const std::string shownQuery = m_dir.File("q\\x1B[2J\\x0Afake.qry");
    // The table is never created, so the reason is a missing file. 0x7F is in the name because it
    // is a control byte that lies above the printable ASCII range.
    const std::string table = m_dir.File("t\tab\x7f.dbf");
    const std::string shownTable = m_dir.File("t\\x09ab\\x7F.dbf");
    const std::string notFound = Platform::GetSystemMessageText(ERROR_FILE_NOT_FOUND);
    const struct {
        std::vector<std::string> args;
        int status;
        std::string errors;
    } cases[] = {
        {{query}, 2, shownQuery + " - is an invalid query file.\n"},
        {{m_dir.File("gone\r.qry")}, 2,
         m_dir.File("gone\\x0D.qry") + " - is an invalid query file.\norvane-query: cannot open " +
             m_dir.File("gone\\x0D.qry") + ": " + notFound + "\n"},
        {{WriteSendQuery({table})}, 3, "orvane-query: the queue table " + shownTable + " cannot be opened: " + notFound + "\n"},
        {{"--bell\a"}, 1, "orvane-query: unknown option --bell\\x07\nTry 'orvane-query --help' for more information.\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.errors);
        const CCliRun run = RunQuery(c.args);
        EXPECT_EQ(run.status, c.status);
        EXPECT_EQ(run.output, "");
        EXPECT_EQ(run.errors, c.errors);
    }
}
