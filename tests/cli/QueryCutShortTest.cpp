// A query whose load is cut short prints nothing: a record another process keeps locked longer
// than the table's retries wait, or memory that cannot be had, ends orvane-query with 3 and a
// message naming the table and the reason, never with part of the list or an abort.
#include <string>
#include <vector>

#include "platform/FileHandle.h"
#include "storage/DbfTable.h"
#include "tests/cli/CliFixture.h"
#include "tests/platform/ChildHandshake.h"

namespace {

// Locks length bytes at offset of the file at path until the parent lets go.
ORVANE_CHILD(CliHoldRange)
{
    Platform::CFileHandle file;
    const bool locked = file.Open(args.at(2).c_str(), Platform::ACCESS_READ | Platform::ACCESS_WRITE,
                                  Platform::SHARE_READ | Platform::SHARE_WRITE,
                                  Platform::Disposition::OpenExisting) &&
                        file.Lock(std::stoull(args.at(3)), std::stoull(args.at(4)));
    return CChildHandshake::ReportAndWait(args, locked);
}

// A send log of count records, every one live and pending.
std::vector<std::vector<std::string>> PendingRecords(int count)
{
    std::vector<std::vector<std::string>> records;
    for (int i = 0; i < count; ++i)
        records.push_back({"R", "0", "F", "19980213", "093000", "", "", "Fax " + std::to_string(i), "555-0100", "1"});
    return records;
}

bool SanitizerBuild()
{
#if defined(__SANITIZE_ADDRESS__)
    return true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
    return true;
#endif
#endif
    return false;
}

}  // namespace

TEST_F(CliTest, ARecordLockedLongerThanTheRetriesPrintsNothingAndExitsWithThree)
{
    // More records than a read-ahead block holds: the scan has read some before it fails.
    constexpr int kRecords = 14000;
    const std::string table = WriteSendTable("sendlog.dbf", PendingRecords(kRecords));
    const std::string query = WriteSendQuery({table});
    CQueueTable layout(table.c_str(), Platform::ACCESS_READ, Platform::SHARE_READ | Platform::SHARE_WRITE);
    ASSERT_TRUE(layout.Open());
    const uint64_t last = layout.GetHeaderLength() + uint64_t(kRecords - 1) * layout.GetRecordLength();
    layout.Close();

    {
        CChildHandshake holder;
        ASSERT_TRUE(holder.Start("CliHoldRange", {table, std::to_string(last), "1"}));
        const CCliRun run = RunQuery({"--format", "json", query});
        EXPECT_EQ(run.status, 3);
        EXPECT_EQ(run.output, "");
        EXPECT_EQ(run.errors, "orvane-query: reading the queue table " + table +
                                  " was cut short: The process cannot access the file because "
                                  "another process has locked a portion of the file.\n");
        EXPECT_EQ(holder.Finish(), 0);
    }
    const CCliRun run = RunQuery({query});
    EXPECT_EQ(run.status, 0) << run.errors;
    EXPECT_EQ(FirstColumn(run.output).size(), size_t(kRecords));
}

TEST_F(CliTest, MemoryThatCannotBeHadIsAMessageAndExitThree)
{
    if (SanitizerBuild())
        GTEST_SKIP() << "the sanitizer's shadow memory cannot start under an address-space limit";
    // Many copies of one table give a result far larger than the limit, even in rows as short as
    // their texts.
    const std::string table = WriteSendTable("sendlog.dbf", PendingRecords(2000));
    const std::vector<std::string> tables(1200, table);
    const std::string query = WriteSendQuery(tables);
    const std::string program = std::string(ORVANE_BIN_DIR) + "/orvane-query";
    const std::vector<std::string> environment = {"LC_ALL=C.UTF-8"};
    CCliRun run;
    run.status = RunProgram({"/bin/sh", "-c", "ulimit -v 65536 && exec \"$0\" \"$1\"", program, query},
                            &environment, &run.output, &run.errors);
    EXPECT_EQ(run.status, 3) << run.errors;
    EXPECT_EQ(run.output, "");
    EXPECT_NE(run.errors.find("orvane-query: "), std::string::npos) << run.errors;
    EXPECT_NE(run.errors.find("Not enough storage is available to complete this operation."),
              std::string::npos)
        << run.errors;
    // Each table whose records did not fit is named, with what to do and the allocation.
    EXPECT_NE(run.errors.find("orvane-query: There is not enough memory to hold the query's records: the rest of "
                              "the queue table " + table + " is left out. Close other programs or narrow the "
                              "query's criteria, then run it again. (LocalReAlloc)\n"),
              std::string::npos)
        << run.errors;
}
