// orvane-query --stuck MINUTES: only the stuck requests of a pending queue's query, with why, in
// every format; nothing at all when none is stuck; the minutes checked.
#include <gtest/gtest.h>

#include <ctime>
#include <string>
#include <vector>

#include "tests/cli/CliFixture.h"
#include "tools/QueueLayout.h"

namespace {

// Each test builds its requests with Request, stores them with WritePendingQuery and passes the
// returned path to Run. The ages count back from the moment Request is called.
class QueryStuckTest : public CliTest {
protected:
    // A request submitted minutes ago (UTC, as the program's clock is run below) naming
    // sendFile.
    CQueueValues Request(const char* subject, long minutesAgo, const std::string& sendFile = "") const
    {
        // 45 minutes ago is 2700 seconds off the current time; gmtime_r then splits it in UTC,
        // which has to match the TZ that Run sets, or the waits would be off by the local offset.
        const time_t when = time(nullptr) - minutesAgo * 60;
        struct tm utc;
        gmtime_r(&when, &utc);
        char date[16];
        char clock[16];
        strftime(date, sizeof date, "%Y%m%d", &utc);
        strftime(clock, sizeof clock, "%H%M%S", &utc);
        return {{"SUBJECT", subject}, {"PRIORITY", "R"}, {"STATUS", "0"}, {"SUB_DATE", date},
                {"SUB_TIME", clock},  {"SEND_FILE", sendFile}};
    }

    // Writes the table in the send queue's layout and a query over it, and returns the query's
    // path. The file names are fixed, so a second call in the same test would aim at the same two
    // files.
    std::string WritePendingQuery(const std::vector<CQueueValues>& records) const
    {
        const CQueueLayout layout(CQueueLayout::Kind::Send);
        CDbfWriter writer;
        layout.AddFields(writer);
        const std::string table = m_dir.File("pending.dbf");
        EXPECT_TRUE(writer.Create(table.c_str()));
        for (const CQueueValues& record : records)
            EXPECT_TRUE(writer.AddRecord(layout.OrderValues(record)));
        EXPECT_TRUE(writer.Close());
        CQueryFileWriter query(0);
        query.AddTable(table.c_str());
        query.AddColumn(TEXT, 1, 150, 30, "SUBJECT", "Subject");
        query.AddColumn(TEXT, 1, 80, 30, "STATUS", "Status");
        // This column and the next have 0 where the two above have 1, and the output expected
        // below shows neither of them.
        query.AddColumn(TEXT, 0, 0, 10, "PRIORITY", "Priority");
        query.AddColumn(DATE, 0, 0, 40, "COMP_DATE/TIME", "Completed Date/Time");
        const std::string path = m_dir.File("pending.qry");
        EXPECT_TRUE(query.Write(path.c_str()));
        return path;
    }

    // The program's clock in UTC, as the requests' times are written.
    static CCliRun Run(const std::vector<std::string>& args) { return RunQuery(args, {"TZ=UTC"}); }
};

TEST_F(QueryStuckTest, OnlyTheStuckRowsWithWhyInEveryFormat)
{
    const std::string document = m_dir.File("letter.tif");
    WriteWholeFile(document, "image");
    const std::string gone = m_dir.File("gone.tif");
    // Old enough to pass the limit of 30 minutes, but with PRIORITY "0" it must not be listed.
    CQueueValues cancelled = Request("cancelled", 300, document);
    cancelled["PRIORITY"] = "0";
    // "late" is over the limit with its document in place; "gone" is only 5 minutes old but names
    // a file that was never written; "fresh" has neither reason.
    const std::string query = WritePendingQuery({Request("late", 45, document), Request("fresh", 5, document),
                                                 Request("gone", 5, gone), cancelled});
    const std::string late = "Waiting 45 minutes since its submission (the limit is 30 minutes).";
    const std::string missing = "The document " + gone + " is missing.";
    CCliRun run = Run({"--stuck", "30", query});
    ASSERT_EQ(run.status, 0) << run.errors;
    // The list's order: the query shows no date, so the table's.
    EXPECT_EQ(run.output, "Subject\tStatus\tStuck\nlate\tPending\t" + late + "\ngone\tPending\t" + missing + "\n");
    // Also covers the --stuck=30 spelling, with the value joined to the option.
    run = Run({"--stuck=30", "--format", "csv", "--no-header", query});
    EXPECT_EQ(run.output, "late,Pending," + late + "\r\ngone,Pending," + missing + "\r\n");
    run = Run({"--stuck", "30", "--format", "json", query});
    // The closing brace in the expected text pins the reason as the last member of its row's
    // object.
    EXPECT_NE(run.output.find("\"stuck\": \"" + late + "\"}"), std::string::npos) << run.output;
    EXPECT_EQ(run.output.find("fresh"), std::string::npos) << run.output;
    // Only the missing document is stuck under a longer limit.
    run = Run({"--stuck", "60", "--no-header", query});
    // 45 minutes is under 60, so "late" drops out, while a missing document counts at any age.
    EXPECT_EQ(run.output, "gone\tPending\t" + missing + "\n");
}

TEST_F(QueryStuckTest, NothingAtAllWhenNothingIsStuck)
{
    // No document is named here, and an empty SEND_FILE must not be reported as a missing one.
    const std::string query = WritePendingQuery({Request("fresh", 5)});
    for (const char* format : {"tsv", "csv", "json"}) {
        const CCliRun run = Run({"--stuck", "30", "--format", format, query});
        EXPECT_EQ(run.status, 0) << run.errors;
        // --no-header is not given, so this also shows that neither a header nor an empty JSON
        // frame is printed.
        EXPECT_EQ(run.output, "") << format;
    }
    // Empty, negative, not a number, a number with text after it, one above the accepted range,
    // and one too large for 64 bits.
    for (const char* minutes : {"", "-1", "thirty", "30m", "525601", "99999999999999999999"}) {
        const CCliRun run = Run({"--stuck", minutes, query});
        EXPECT_EQ(run.status, 1) << minutes;
        EXPECT_NE(run.errors.find("--stuck needs the minutes"), std::string::npos) << run.errors;
    }
    // The option as the last argument, with no value after it, is an error as well.
    EXPECT_EQ(Run({"--stuck"}).status, 1);
}

}  // namespace
