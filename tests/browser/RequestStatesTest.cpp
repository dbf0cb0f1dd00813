// Where each journal entry stands: in the queue waiting or taken, in a send log beside it sent,
// failed or sent twice, or nowhere; tables of the folder that are no send logs are passed over.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "browser/PxQueueDoc.h"
#include "browser/RequestStates.h"
#include "platform/FileHandle.h"
#include "resources/OrvaneModule.h"
#include "statustext/Pyrite.h"
#include "storage/OwnModule.h"
#include "tests/TestSupport.h"
#include "tests/browser/RecordTestTables.h"
#include "tools/DbfWriter.h"
#include "tools/QueueLayout.h"

namespace {

CJournalEntry Entry(const std::string& pending, const std::string& sendFile, const std::string& submitted)
{
    CJournalEntry entry;
    entry.pendingTable = pending;
    entry.sendFile = sendFile;
    entry.submitted = submitted;
    return entry;
}

void WriteTable(const std::string& path, const std::vector<CQueueValues>& records)
{
    const CQueueLayout layout(CQueueLayout::Kind::Send);
    CDbfWriter writer;
    layout.AddFields(writer);
    ASSERT_TRUE(writer.Create(path.c_str()));
    for (const CQueueValues& record : records)
        ASSERT_TRUE(writer.AddRecord(layout.OrderValues(record)));
    ASSERT_TRUE(writer.Close());
}

TEST(RequestStatesTest, EachEntryIsFoundWhereItStands)
{
    RecordOwnModule(&GetOrvaneModule());
    CTempDirectory share;
    const std::string pending = share.File("pending.dbf");
    // A, B in the queue (B accepted); C sent twice, once by each log; D failed; E nowhere.
    // Entries match by documents and submission time: a record with A's document but another
    // time is another request.
    WriteTable(pending, {{{"SEND_FILE", "A"}, {"SUB_DATE", "20240101"}, {"SUB_TIME", "100000"}, {"STATUS", "0"}},
                         {{"SEND_FILE", "B"}, {"SUB_DATE", "20240101"}, {"SUB_TIME", "100000"}, {"STATUS", "0"},
                          {"ACC_DATE", "20240101"}, {"ACC_TIME", "100500"}},
                         {{"SEND_FILE", "E"}, {"SUB_DATE", "20240102"}, {"SUB_TIME", "100000"}}});
    WriteTable(share.File("sendlog.dbf"),
               {{{"SEND_FILE", "C"}, {"SUB_DATE", "20240101"}, {"SUB_TIME", "100000"}, {"STATUS", "0"},
                 {"COMP_DATE", "20240101"}, {"COMP_TIME", "110000"}},
                {{"SEND_FILE", "D"}, {"SUB_DATE", "20240101"}, {"SUB_TIME", "100000"}, {"STATUS", "3011"},
                 {"COMP_DATE", "20240101"}, {"COMP_TIME", "110000"}}});
    WriteTable(share.File("OLDLOG.DBF"), {{{"SEND_FILE", "C"}, {"SUB_DATE", "20240101"}, {"SUB_TIME", "100000"},
                                           {"STATUS", "0"}, {"COMP_DATE", "20240102"}, {"COMP_TIME", "090000"}}});
    ASSERT_TRUE(WriteReceiveTable(share.File("recvlog.dbf"), {{{"RECV_FILE", "C"}}}));
    const std::vector<CJournalEntry> entries = {
        Entry(pending, "A", "2024-01-01 10:00:00"), Entry(pending, "B", "2024-01-01 10:00:00"),
        Entry(pending, "C", "2024-01-01 10:00:00"), Entry(pending, "D", "2024-01-01 10:00:00"),
        Entry(pending, "E", "2024-01-01 10:00:00")};
    char failure[256];
    statusShortString(3011, failure, sizeof failure);
    CPxQueueDoc document;
    const std::vector<CRequestStates::CState> states = CRequestStates::Find(entries, document);
    ASSERT_EQ(states.size(), 5u);
    const struct {
        CRequestStates::State state;
        std::string status;
        int results;
        const char* completed;
    } expected[] = {
        {CRequestStates::State::Waiting, "Pending", 0, ""},
        {CRequestStates::State::Taken, "Pending", 0, ""},
        {CRequestStates::State::Sent, "Sent", 2, "2024-01-02 09:00:00"},
        {CRequestStates::State::Failed, failure, 1, "2024-01-01 11:00:00"},
        {CRequestStates::State::NotFound, "", 0, ""},
    };
    for (size_t i = 0; i < states.size(); ++i) {
        EXPECT_EQ(states[i].state, expected[i].state) << i;
        EXPECT_EQ(states[i].status, expected[i].status) << i;
        EXPECT_EQ(states[i].results, expected[i].results) << i;
        EXPECT_EQ(states[i].completed, expected[i].completed) << i;
    }
    EXPECT_EQ(Slashed(states[2].table), share.File("OLDLOG.DBF"));
    EXPECT_EQ(states[0].record, 0);
    EXPECT_STREQ(CRequestStates::GetStateText(states[4].state), "Not found");

    // A send log that another process holds locked past the retries: what it may hold is
    // unknown, not missing.
    if (!LocksStopOtherHandlesTransfers())
        return;
    Platform::CFileHandle writer;
    ASSERT_TRUE(writer.Open(share.File("sendlog.dbf").c_str(), Platform::ACCESS_READ | Platform::ACCESS_WRITE,
                            Platform::SHARE_READ_WRITE, Platform::Disposition::OpenExisting));
    ASSERT_TRUE(writer.Lock(0, 0xFFFFFFFFu));
    const std::vector<CRequestStates::CState> locked = CRequestStates::Find(entries, document);
    EXPECT_EQ(locked[2].state, CRequestStates::State::Sent);  // in the other log
    EXPECT_EQ(locked[3].state, CRequestStates::State::Unknown);
    EXPECT_NE(locked[3].reason.find("sendlog.dbf cannot be read"), std::string::npos) << locked[3].reason;
    EXPECT_EQ(locked[4].state, CRequestStates::State::Unknown);
    EXPECT_TRUE(writer.Unlock(0, 0xFFFFFFFFu));
}

}  // namespace
