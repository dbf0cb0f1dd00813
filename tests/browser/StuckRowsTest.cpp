// The stuck rows of a pending queue's query, read from the table as it stands after the load:
// late requests, missing documents (one named alone, in a send list, a key file), files on a share
// this machine does not reach, finished rows passed over, and a slot that now holds another
// request.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "browser/StuckRows.h"
#include "platform/Clock.h"
#include "query/QueryDefinition.h"
#include "query/QueryResult.h"
#include "query/RecordSet.h"
#include "tests/TestSupport.h"
#include "tests/query/RecordSetFixture.h"
#include "tools/DbfWriter.h"
#include "tools/QueryFileWriter.h"
#include "tools/QueueLayout.h"

namespace {

constexpr int64_t kNow = 1700000000;
constexpr uint64_t kFileTime1970 = 116444736000000000ull;
constexpr uint64_t kIntervalsPerSecond = 10000000ull;

// The local date and time of seconds since 1970 (UTC) as a table's date and time fields hold it.
void PutLocalTime(CQueueValues& values, const char* field, int64_t seconds)
{
    uint64_t local = 0;
    SYSTEMTIME time{};
    ASSERT_TRUE(Platform::FileTimeToLocalFileTime(kFileTime1970 + uint64_t(seconds) * kIntervalsPerSecond, local));
    ASSERT_TRUE(Platform::FileTimeToSystemTime(local, time));
    char date[16];
    char clock[16];
    snprintf(date, sizeof date, "%04u%02u%02u", time.wYear, time.wMonth, time.wDay);
    snprintf(clock, sizeof clock, "%02u%02u%02u", time.wHour, time.wMinute, time.wSecond);
    const std::string name(field);
    values[name + "_DATE"] = date;
    values[name + "_TIME"] = clock;
}

class StuckRowsTest : public testing::Test {
protected:
    // A request submitted minutes ago, with the files it names.
    CQueueValues Request(const char* subject, int64_t minutesAgo, const std::string& sendFile = "",
                         const std::string& keyFile = "")
    {
        CQueueValues values = {{"SUBJECT", subject}, {"PRIORITY", "R"}, {"STATUS", "0"},
                               {"SEND_FILE", sendFile}, {"KEY_FILE", keyFile}};
        PutLocalTime(values, "SUB", kNow - minutesAgo * 60);
        return values;
    }

    void WritePending(const std::vector<CQueueValues>& records)
    {
        const CQueueLayout layout(CQueueLayout::Kind::Send);
        CDbfWriter writer;
        layout.AddFields(writer);
        ASSERT_TRUE(writer.Create(pending.c_str()));
        for (const CQueueValues& record : records)
            ASSERT_TRUE(writer.AddRecord(layout.OrderValues(record)));
        ASSERT_TRUE(writer.Close());
    }

    // Runs the pending queue's query: subject and submission shown, the completion, priority
    // and status kept as the Columns page keeps them.
    const CQueryResult* Run()
    {
        CQueryFileWriter query(0);
        query.AddTable(pending.c_str());
        query.AddColumn(0, 1, 100, 30, "SUBJECT", "Subject");
        query.AddColumn(3, 1, 100, 40, "SUB_DATE/TIME", "Submission Date/Time");
        query.AddColumn(0, 0, 0, 10, "PRIORITY", "Priority");
        query.AddColumn(3, 0, 0, 40, "COMP_DATE/TIME", "Completed Date/Time");
        const std::string path = directory.File("pending.qry");
        EXPECT_TRUE(query.Write(path.c_str()));
        queryFile = OpenQueryFile(path);
        definition = std::make_unique<CQueryDefinition>(queryFile.get());
        return recordSet.Run(definition.get(), FALSE, TRUE, TRUE);
    }

    // Subject and reason of every stuck row of the result.
    std::vector<std::pair<std::string, std::string>> Stuck(const CQueryResult& result, const CStuckRule& rule)
    {
        std::vector<const CResultRow*> rows;
        for (int i = 0; i < result.GetRowCount(); ++i)
            rows.push_back(result.GetRow(i));
        std::vector<CStuckRows::CStuckRow> stuck;
        std::string problem;
        EXPECT_TRUE(CStuckRows::Find(*definition, rows, rule, kNow, stuck, problem)) << problem;
        std::vector<std::pair<std::string, std::string>> found;
        for (const CStuckRows::CStuckRow& row : stuck)
            found.emplace_back(row.row->GetCell(0).GetText(), row.reason);
        return found;
    }

    std::string File(const char* name, const std::string& bytes = "x")
    {
        const std::string path = directory.File(name);
        WriteWholeFile(path, bytes);
        return path;
    }

    CTempDirectory directory;
    std::string pending = directory.File("pending.dbf");
    std::unique_ptr<Platform::CFileHandle> queryFile;
    std::unique_ptr<CQueryDefinition> definition;
    CRecordSet recordSet{nullptr};
};

TEST_F(StuckRowsTest, LateRequestsAndMissingDocumentsAreStuck)
{
    const std::string document = File("letter.tif");
    const std::string key = File("key.txt");
    const std::string gone = directory.File("gone.tif");
    const std::string list = File("list.fls", document + "\r\n" + gone + "\r\n");
    CQueueValues done = Request("done", 600, document);
    PutLocalTime(done, "COMP", kNow - 500 * 60);
    CQueueValues cancelled = Request("cancelled", 600, gone);
    cancelled["PRIORITY"] = "0";
    WritePending({
        Request("late", 45, document, key),
        Request("fresh", 5, document, key),
        Request("list with a gone document", 5, list),
        Request("gone key file", 5, document, directory.File("gone.txt")),
        Request("gone list", 5, directory.File("gone.fls")),
        // A share that this machine reaches through no mount says nothing about the server's.
        Request("unreachable share", 5, "\\\\NOSUCHSERVER\\FAX\\Attach\\PxQ00001.TIF"),
        done,
        cancelled,
    });
    const CQueryResult* result = Run();
    ASSERT_NE(result, nullptr);
    const auto stuck = Stuck(*result, CStuckRule());
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"late", "Waiting 45 minutes since its submission (the limit is 30 minutes)."},
        {"list with a gone document", "The document " + gone + " is missing."},
        {"gone key file", "The key file " + directory.File("gone.txt") + " is missing."},
        {"gone list", "The send list " + directory.File("gone.fls") + " is missing."},
    };
    EXPECT_EQ(stuck, expected);
    // A longer limit leaves the late one alone; the missing ones stay stuck.
    EXPECT_EQ(Stuck(*result, CStuckRule(60)).size(), 3u);
}

TEST_F(StuckRowsTest, ARecordThatNowHoldsAnotherRequestOrNoneIsPassedOver)
{
    WritePending({Request("late", 45), Request("also late", 50)});
    const CQueryResult* result = Run();
    ASSERT_NE(result, nullptr);
    ASSERT_EQ(Stuck(*result, CStuckRule()).size(), 2u);
    // The server sent both; the first slot took a new request, the second is deleted.
    WritePending({Request("new", 40)});
    CQueueTable table(pending.c_str(), Platform::ACCESS_READ | Platform::ACCESS_WRITE, Platform::SHARE_READ_WRITE);
    ASSERT_TRUE(table.Open());
    ASSERT_TRUE(table.Append());
    ASSERT_TRUE(table.Delete());
    ASSERT_TRUE(table.Close());
    EXPECT_TRUE(Stuck(*result, CStuckRule()).empty());
}

TEST_F(StuckRowsTest, AnUnreadableTableIsSaidSoAndAnIncomingQueryHasNone)
{
    WritePending({Request("late", 45)});
    const CQueryResult* result = Run();
    ASSERT_NE(result, nullptr);
    std::vector<const CResultRow*> rows = {result->GetRow(0)};
    std::vector<CStuckRows::CStuckRow> stuck;
    std::string problem;
    // The same rows taken as an incoming folder's (a query file of file type 1).
    CQueryFileWriter incoming(1);
    incoming.AddTable(pending.c_str());
    const std::string path = directory.File("incoming.qry");
    ASSERT_TRUE(incoming.Write(path.c_str()));
    const auto file = OpenQueryFile(path);
    const CQueryDefinition incomingDefinition(file.get());
    EXPECT_TRUE(CStuckRows::Find(incomingDefinition, rows, CStuckRule(), kNow, stuck, problem));
    EXPECT_TRUE(stuck.empty());
    ASSERT_EQ(remove(pending.c_str()), 0);
    EXPECT_FALSE(CStuckRows::Find(*definition, rows, CStuckRule(), kNow, stuck, problem));
    EXPECT_NE(problem.find(pending), std::string::npos) << problem;
}

TEST_F(StuckRowsTest, ARecordThatCannotBeReadIsSaidSoNotPassedOver)
{
    WritePending({Request("late", 45)});
    const CQueryResult* result = Run();
    ASSERT_NE(result, nullptr);
    if (!LocksStopOtherHandlesTransfers())
        GTEST_SKIP() << "byte-range locks here do not stop another handle's reads";
    // Another writer holds the whole queue locked past the readers' retries.
    Platform::CFileHandle writer;
    ASSERT_TRUE(writer.Open(pending.c_str(), Platform::ACCESS_READ | Platform::ACCESS_WRITE, Platform::SHARE_READ_WRITE,
                            Platform::Disposition::OpenExisting));
    ASSERT_TRUE(writer.Lock(0, 0xFFFFFFFFu));
    std::vector<CStuckRows::CStuckRow> stuck;
    std::string problem;
    EXPECT_FALSE(CStuckRows::Find(*definition, {result->GetRow(0)}, CStuckRule(), kNow, stuck, problem));
    EXPECT_NE(problem.find("the queue table " + pending + " cannot be"), std::string::npos) << problem;
    EXPECT_TRUE(writer.Unlock(0, 0xFFFFFFFFu));
}

TEST(StuckRowsRootTest, TheRootOfEachFormOfPath)
{
    const std::pair<const char*, const char*> cases[] = {
        {"\\\\FAXSRV\\FAX\\Attach\\PxQ00001.TIF", "\\\\FAXSRV\\FAX\\"},
        {"//faxsrv/fax/a.tif", "//faxsrv/fax\\"},
        {"\\\\FAXSRV", "\\\\FAXSRV\\"},
        {"F:\\FAX\\a.tif", "F:\\"},
        {"/srv/fax/a.tif", "/"},
        {"Attach/a.tif", "."},
    };
    for (const auto& [path, root] : cases)
        EXPECT_EQ(CStuckRows::GetRoot(path), root) << path;
}

}  // namespace
