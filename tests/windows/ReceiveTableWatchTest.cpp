// The watch of receive tables over real files that other processes change: the first look only
// notes what is there; faxes appended, written into a deleted record's place or received in the
// same second as the newest one count once; deletions, updates and tables that are no receive
// logs count nothing; a table named twice is looked at once; a table that cannot be read now
// (moved away, under another process's whole-file lock) counts its new faxes once it can be.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "platform/FileHandle.h"
#include "platform/FileSystem.h"
#include "storage/DbfTable.h"
#include "tests/TestSupport.h"
#include "tests/browser/RecordTestTables.h"
#include "tests/platform/ChildHandshake.h"
#include "tools/RecordFiller.h"
#include "windows/desktop/ReceiveTableWatch.h"

namespace {

// The fax server receives a fax. args: the table, the record to delete first (-1: none, so the
// fax is appended; else it takes that record's place), then the date, the time, the CSID and the
// image file of the fax.
ORVANE_CHILD(WatchReceiveFax)
{
    CQueueTable table(args.at(0).c_str(), Platform::ACCESS_READ | Platform::ACCESS_WRITE,
                      Platform::SHARE_READ | Platform::SHARE_WRITE);
    if (!table.Open())
        return 2;
    const long freed = std::stol(args.at(1));
    if (freed >= 0 && !(table.GoTo(freed) && table.Delete()))
        return 3;
    const std::string& date = args.at(2);
    const std::string& time = args.at(3);
    SYSTEMTIME received = {};
    received.wYear = WORD(std::stoi(date.substr(0, 4)));
    received.wMonth = WORD(std::stoi(date.substr(4, 2)));
    received.wDay = WORD(std::stoi(date.substr(6, 2)));
    received.wHour = WORD(std::stoi(time.substr(0, 2)));
    received.wMinute = WORD(std::stoi(time.substr(2, 2)));
    received.wSecond = WORD(std::stoi(time.substr(4, 2)));
    table.Blank();
    CRecordFiller record(table);
    if (!record.SetDateTime("RECV_DATE/TIME", received) || !record.SetText("RECV_CSID", args.at(4)) ||
        !record.SetText("RECV_FILE", args.at(5)))
        return 4;
    return table.Append() ? 0 : 5;
}

// Another user deletes a fax, or marks it as viewed. args: the table, the record, "delete" or
// "view".
ORVANE_CHILD(WatchChangeFax)
{
    CQueueTable table(args.at(0).c_str(), Platform::ACCESS_READ | Platform::ACCESS_WRITE,
                      Platform::SHARE_READ | Platform::SHARE_WRITE);
    if (!table.Open() || !table.GoTo(std::stol(args.at(1))))
        return 2;
    if (args.at(2) == "delete")
        return table.Delete() ? 0 : 3;
    return table.SetLogical(table.FindField("VIEWED"), TRUE) && table.Update() ? 0 : 4;
}

// Holds the table's whole-file lock, as a writer does, until the parent lets go.
ORVANE_CHILD(WatchHoldTable)
{
    CQueueTable table(args.at(2).c_str(), Platform::ACCESS_READ | Platform::ACCESS_WRITE,
                      Platform::SHARE_READ | Platform::SHARE_WRITE);
    return CChildHandshake::ReportAndWait(args, table.Open() && table.Lock());
}

class ReceiveTableWatchTest : public testing::Test {
protected:
    void SetUp() override
    {
        log = dir.File("recvlog.dbf");
        ASSERT_TRUE(WriteReceiveTable(log, {Fax("101000", "+49 69 1", "RX0001.TIF"), Fax("100500", "+49 69 2", "RX0002.TIF")}));
    }

    static CTestRecord Fax(const std::string& time, const std::string& csid, const std::string& file)
    {
        return {{"RECV_DATE", "20261202"}, {"RECV_TIME", time}, {"RECV_CSID", csid}, {"RECV_FILE", file}};
    }
    // The server receives a fax into table at 2026-12-02 time, taking the place of record freed.
    static void Receive(const std::string& table, const std::string& time, const std::string& csid,
                        const std::string& file, long freed = -1)
    {
        EXPECT_EQ(WaitChild(SpawnChild("WatchReceiveFax", {table, std::to_string(freed), "20261202", time, csid, file})), 0);
    }
    static void Change(const std::string& table, long record, const char* how)
    {
        EXPECT_EQ(WaitChild(SpawnChild("WatchChangeFax", {table, std::to_string(record), how})), 0);
    }
    std::pair<int, std::string> Look(const std::vector<std::string>& tables)
    {
        const CReceiveTableWatch::CNewFaxes found = watch.Look(tables);
        return {found.count, found.newestCsid};
    }
    using Found = std::pair<int, std::string>;

    CTempDirectory dir;
    std::string log;
    CReceiveTableWatch watch;
};

TEST_F(ReceiveTableWatchTest, NewFaxesCountOnceWhereverTheServerWritesThem)
{
    EXPECT_EQ(Look({log}), Found(0, ""));  // the faxes that were there are no news
    EXPECT_EQ(Look({log}), Found(0, ""));

    Receive(log, "102000", "+49 69 3", "RX0003.TIF");
    EXPECT_EQ(Look({log}), Found(1, "+49 69 3"));
    EXPECT_EQ(Look({log}), Found(0, ""));

    // Two in one look, the newest's CSID told; one of them in the same second as the newest
    // fax of the last look.
    Receive(log, "102000", "+49 69 4", "RX0004.TIF");
    Receive(log, "103000", "Mueller & Co <Fax>", "RX0005.TIF");
    EXPECT_EQ(Look({log}), Found(2, "Mueller & Co <Fax>"));

    // Another user deletes a fax and marks one as viewed: nothing new. The newest deleted does
    // not make the one before it news.
    Change(log, 0, "delete");
    Change(log, 1, "view");
    Change(log, 4, "delete");
    EXPECT_EQ(Look({log}), Found(0, ""));

    // A fax written into a deleted record's place (the table keeps its size and record count),
    // and one sent without a CSID.
    Receive(log, "104000", "+49 69 6", "RX0006.TIF", 2);
    EXPECT_EQ(Look({log}), Found(1, "+49 69 6"));
    Receive(log, "104500", "", "RX0007.TIF");
    EXPECT_EQ(Look({log}), Found(1, ""));
}

TEST_F(ReceiveTableWatchTest, TablesNamedTwiceCountOnceAndOthersCountNothing)
{
    const std::string other = dir.File("second.dbf");
    const std::string sendLog = dir.File("sendlog.dbf");
    ASSERT_TRUE(WriteReceiveTable(other, {}));
    ASSERT_TRUE(WriteSendTable(sendLog, {{{"SUBJECT", "Quote"}, {"SUB_DATE", "20261202"}, {"SUB_TIME", "100000"}}}));
    const std::vector<std::string> tables = {log, dir.File(".") + "/recvlog.dbf", other, sendLog};
    EXPECT_EQ(Look(tables), Found(0, ""));

    Receive(log, "110000", "+49 69 3", "RX0003.TIF");
    Receive(other, "110500", "+49 30 1", "RX0004.TIF");
    ASSERT_TRUE(WriteSendTable(sendLog, {{{"SUBJECT", "Quote"}, {"SUB_DATE", "20261202"}, {"SUB_TIME", "100000"}},
                                         {{"SUBJECT", "Memo"}, {"SUB_DATE", "20261202"}, {"SUB_TIME", "120000"}}}));
    EXPECT_EQ(Look(tables), Found(2, "+49 30 1"));

    // A table no longer named is forgotten: named again, it is only noted.
    EXPECT_EQ(Look({log}), Found(0, ""));
    Receive(other, "111000", "+49 30 2", "RX0005.TIF");
    EXPECT_EQ(Look({log, other}), Found(0, ""));
}

TEST_F(ReceiveTableWatchTest, ATableThatCannotBeReadNowCountsItsFaxesOnceItCanBe)
{
    const std::string away = dir.File("away.dbf");
    EXPECT_EQ(Look({log}), Found(0, ""));

    // Moved away (the share gone) while faxes come.
    ASSERT_EQ(rename(log.c_str(), away.c_str()), 0);
    EXPECT_EQ(Look({log}), Found(0, ""));
    Receive(away, "120000", "+49 69 3", "RX0003.TIF");
    EXPECT_EQ(Look({log}), Found(0, ""));
    ASSERT_EQ(rename(away.c_str(), log.c_str()), 0);
    EXPECT_EQ(Look({log}), Found(1, "+49 69 3"));

    // Under another process's whole-file lock.
    if (!LocksStopOtherHandlesTransfers())
        GTEST_SKIP() << "locks here do not stop other handles' reads";
    Receive(log, "121000", "+49 69 4", "RX0004.TIF");
    {
        CChildHandshake holder;
        ASSERT_TRUE(holder.Start("WatchHoldTable", {log}));
        EXPECT_EQ(Look({log}), Found(0, ""));
        EXPECT_EQ(holder.Finish(), 0);
    }
    EXPECT_EQ(Look({log}), Found(1, "+49 69 4"));
}

}  // namespace
