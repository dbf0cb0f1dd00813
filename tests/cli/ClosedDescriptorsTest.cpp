// orvane-query started with a standard descriptor closed, as cron or a service may start it:
// its output never lands in the query file or a table, a lost standard output is an output
// that cannot be written (exit 4), and the query file stays as it was.
#include <unistd.h>

#include "platform/SystemMessages.h"
#include "tests/cli/CliFixture.h"

namespace {

CCliRun RunQueryWithClosed(int closed, const std::string& query)
{
    const std::vector<std::string> argv = {std::string(ORVANE_BIN_DIR) + "/orvane-query", query};
    const std::vector<std::string> environment = {"LC_ALL=C.UTF-8"};
    CCliRun run;
    run.status = RunProgramWithClosed(closed, argv, &environment, &run.output, &run.errors);
    return run;
}

}  // namespace

TEST_F(CliTest, AClosedStandardDescriptorNeverTakesTheQueryFilesPlace)
{
    const std::string table = WriteSendLog();
    const std::string query = WriteSendQuery({table});
    const std::string missingTable = WriteSendQuery({m_dir.File("gone.dbf")}, {}, "gone.qry");
    const std::string handleInvalid = Platform::GetSystemMessageText(ERROR_INVALID_HANDLE);
    const struct {
        int closed;
        std::string query;
        int status;
        size_t rows;
        std::string errors;
    } cases[] = {
        {STDIN_FILENO, query, 0, 5, ""},
        {STDOUT_FILENO, query, 4, 0, "orvane-query: cannot write the output: " + handleInvalid + "\n"},
        // The message about the missing table goes nowhere, and not into the query file.
        {STDERR_FILENO, missingTable, 3, 0, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("descriptor " + std::to_string(c.closed) + " closed");
        const std::string queryBefore = ReadWholeFile(c.query);
        const std::string tableBefore = ReadWholeFile(table);
        const CCliRun run = RunQueryWithClosed(c.closed, c.query);
        EXPECT_EQ(run.status, c.status) << run.errors;
        EXPECT_EQ(FirstColumn(run.output).size(), c.rows);
        EXPECT_EQ(run.errors, c.errors);
        EXPECT_TRUE(ReadWholeFile(c.query) == queryBefore) << "the query file was written";
        EXPECT_TRUE(ReadWholeFile(table) == tableBefore) << "the table was written";
    }
}
