// Record objects act on the fax that was listed, not on whatever the slot holds by then: another
// process may have deleted the fax and appended a new one into the same slot, changed fields
// since the object read the record, or (the fax server) rewritten its status.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "browser/ReceiveRecord.h"
#include "browser/SendRecord.h"
#include "platform/FileSystem.h"
#include "platform/LastError.h"
#include "tests/browser/BrowserFixture.h"
#include "tests/browser/RecordTestTables.h"

namespace {

// Another user's or the fax server's change of one text field of a record.
ORVANE_CHILD(RewriteField)
{
    CQueueTable table(args[0].c_str(), Platform::ACCESS_READ | Platform::ACCESS_WRITE,
                      Platform::SHARE_READ | Platform::SHARE_WRITE);
    if (!table.Open() || !table.GoTo(std::stol(args[1])))
        return 2;
    if (!table.SetText(table.FindField(args[2].c_str()), args[3].c_str()) || !table.Update())
        return 3;
    return 0;
}

// Deletes a record and appends another fax, which takes the freed slot; exits with that slot.
ORVANE_CHILD(ReuseSlot)
{
    CQueueTable table(args[0].c_str(), Platform::ACCESS_READ | Platform::ACCESS_WRITE,
                      Platform::SHARE_READ | Platform::SHARE_WRITE);
    if (!table.Open() || !table.GoTo(std::stol(args[1])) || !table.Delete())
        return 100;
    table.Blank();
    for (size_t i = 2; i + 1 < args.size(); i += 2)
        table.SetText(table.FindField(args[i].c_str()), args[i + 1].c_str());
    if (!table.Append())
        return 101;
    return static_cast<int>(table.GetCurrentRecord());
}

// Deletes a record (not the last, so its slot stays as a deleted record).
ORVANE_CHILD(DeleteRecord)
{
    CQueueTable table(args[0].c_str(), Platform::ACCESS_READ | Platform::ACCESS_WRITE,
                      Platform::SHARE_READ | Platform::SHARE_WRITE);
    return table.Open() && table.GoTo(std::stol(args[1])) && table.Delete() ? 0 : 1;
}

std::string StoredText(const std::string& table, long record, const char* field)
{
    CQueueTable reader(table.c_str(), Platform::ACCESS_READ,
                       Platform::SHARE_READ | Platform::SHARE_WRITE);
    char text[256] = "";
    if (!reader.Open() || !reader.GoTo(record))
        return "<unreadable>";
    if (reader.GetRecordBuffer()[0] != ' ')
        return "<deleted>";
    reader.GetText(reader.FindField(field), text, 255);
    return text;
}

class RecordReverifyTest : public CBrowserTest {
protected:
    void SetUp() override
    {
        CBrowserTest::SetUp();
        document.SetListView(&list);
        WriteTables();
    }

    // A send log and a receive log of two faxes each; record 0 is the one the tests list.
    void WriteTables()
    {
        sendLog = directory.File("sendlog.dbf");
        recvLog = directory.File("recvlog.dbf");
        faxFile = directory.File("FAX0001.TIF");
        otherFile = directory.File("FAX0002.TIF");
        WriteWholeFile(faxFile, "II*\0first");
        WriteWholeFile(otherFile, "II*\0second");
        std::vector<CTestField> sendFields = SendTableFields();
        sendFields.push_back({"VIEWED", 'L', 1});
        ASSERT_TRUE(WriteTestTable(
            sendLog, sendFields,
            {{{"PRI_DEST", "555-0100"}, {"SUB_DATE", "20261201"}, {"SUB_TIME", "101500"},
              {"SUBJECT", "listed"}, {"STATUS", "0"}, {"PRIORITY", "R"}, {"CIU_FILE", faxFile}},
             {{"PRI_DEST", "555-0101"}, {"SUB_DATE", "20261202"}, {"SUB_TIME", "090000"}}}));
        ASSERT_TRUE(WriteTestTable(
            recvLog, ReceiveTableFields(),
            {{{"RECV_FILE", "FAX0001.TIF"}, {"RECV_DATE", "20261201"}, {"RECV_TIME", "101500"},
              {"VIEWED", "F"}, {"USER_ID", "anne"}},
             {{"RECV_FILE", "FAX9999.TIF"}, {"RECV_DATE", "20261202"}, {"RECV_TIME", "090000"}}}));
    }

    // Runs a query over the send log (fileType 0) or the receive log (1) and returns the row of
    // record 0.
    const CResultRow& ListRecordZero(DWORD fileType)
    {
        // Each run has a query file of its own, as the tree's items do.
        const std::string name = std::to_string(++queries) + ".pxq";
        std::string path;
        if (fileType == 0) {
            path = WriteQuery(name.c_str(), 0, {sendLog});
        } else {
            CQueryFileWriter writer(1);
            writer.AddTable(recvLog.c_str());
            writer.AddColumn(0, 1, 100, 40, "RECV_FILE", "Receive File");
            writer.AddColumn(3, 1, 100, 40, "RECV_DATE/TIME", "Date/Time");
            writer.AddColumn(2, 0, 0, 2, "VIEWED", "Viewed");
            path = directory.File(name);
            EXPECT_TRUE(writer.Write(path.c_str()));
        }
        EXPECT_TRUE(document.RunQuery(Definition(path), FALSE, TRUE, FALSE, TRUE));
        const CQueryResult* result = document.GetRecordSet().GetResult();
        EXPECT_NE(result, nullptr);
        for (int i = 0; result && i < result->GetRowCount(); ++i) {
            if (result->GetRow(i)->GetRecordNumber() == 0)
                return *result->GetRow(i);
        }
        ADD_FAILURE() << "record 0 is not listed";
        return *result->GetRow(0);
    }

    CFakeList list;
    CPxQueueDoc document;
    std::string sendLog, recvLog, faxFile, otherFile;
    int queries = 0;
};

struct CAction {
    const char* name;
    DWORD fileType;
    std::function<BOOL(CPxQueueDoc&, const CResultRow&)> run;
};

const std::vector<CAction>& Actions()
{
    static const std::vector<CAction> actions = {
        {"delete a sent fax", 0,
         [](CPxQueueDoc& doc, const CResultRow& row) {
             return CSendRecord(&doc, row).DeleteWithFiles(TRUE);
         }},
        {"cancel", 0,
         [](CPxQueueDoc& doc, const CResultRow& row) {
             return CSendRecord(&doc, row).SetFieldText("PRIORITY", "0", TRUE);
         }},
        {"mark a sent fax viewed", 0,
         [](CPxQueueDoc& doc, const CResultRow& row) {
             return CSendRecord(&doc, row).SetFieldText("VIEWED", "T", TRUE);
         }},
        {"delete a received fax", 1,
         [](CPxQueueDoc& doc, const CResultRow& row) { return CReceiveRecord(&doc, row).Delete(); }},
        {"mark a received fax viewed", 1,
         [](CPxQueueDoc& doc, const CResultRow& row) {
             return CReceiveRecord(&doc, row).SetFieldText("VIEWED", "T");
         }},
    };
    return actions;
}

}  // namespace

TEST_F(RecordReverifyTest, ASlotReusedByAnotherProcessIsLeftAloneWithItsFiles)
{
    for (const CAction& action : Actions()) {
        WriteTables();
        const CResultRow& row = ListRecordZero(action.fileType);
        const std::string& table = action.fileType == 0 ? sendLog : recvLog;
        const std::vector<std::string> newFax =
            action.fileType == 0
                ? std::vector<std::string>{table, "0", "PRI_DEST", "555-0199", "SUB_DATE",
                                           "20261203", "CIU_FILE", otherFile, "PRIORITY", "U"}
                : std::vector<std::string>{table, "0", "RECV_FILE", "FAX0002.TIF", "RECV_DATE",
                                           "20261203", "USER_ID", "bob"};
        ASSERT_EQ(0, WaitChild(SpawnChild("ReuseSlot", newFax))) << action.name;

        EXPECT_FALSE(action.run(document, row)) << action.name;
        EXPECT_EQ(ERROR_FILE_NOT_FOUND, Platform::GetLastError()) << action.name;
        const char* field = action.fileType == 0 ? "PRI_DEST" : "RECV_FILE";
        EXPECT_EQ(action.fileType == 0 ? "555-0199" : "FAX0002.TIF", StoredText(table, 0, field))
            << action.name;
        EXPECT_EQ("", StoredText(table, 0, "VIEWED")) << action.name;
        if (action.fileType == 0) {
            EXPECT_EQ("U", StoredText(table, 0, "PRIORITY")) << action.name;
        }
        EXPECT_TRUE(Platform::IsRegularFile(otherFile.c_str())) << action.name;
    }
}

TEST_F(RecordReverifyTest, ADeletedRecordIsNotActedOn)
{
    for (const CAction& action : Actions()) {
        WriteTables();
        const CResultRow& row = ListRecordZero(action.fileType);
        const std::string& table = action.fileType == 0 ? sendLog : recvLog;
        ASSERT_EQ(0, WaitChild(SpawnChild("DeleteRecord", {table, "0"}))) << action.name;
        EXPECT_FALSE(action.run(document, row)) << action.name;
        EXPECT_EQ("<deleted>", StoredText(table, 0, "VIEWED")) << action.name;
        EXPECT_TRUE(Platform::IsRegularFile(faxFile.c_str())) << action.name;
    }
}

TEST_F(RecordReverifyTest, TheFaxServersWorkOnTheListedFaxDoesNotCount)
{
    for (const CAction& action : Actions()) {
        WriteTables();
        const CResultRow& row = ListRecordZero(action.fileType);
        const std::string& table = action.fileType == 0 ? sendLog : recvLog;
        ASSERT_EQ(0, WaitChild(SpawnChild("RewriteField", {table, "0", "STATUS", "3070"})));
        EXPECT_TRUE(action.run(document, row)) << action.name;
    }
}

// The viewed mark and Cancel change their field in the record as it stands when they write, so
// a change written after the record object read the record survives.
TEST_F(RecordReverifyTest, FieldsAreChangedInAFreshReadUnderTheLock)
{
    const CResultRow& sent = ListRecordZero(0);
    CSendRecord send(&document, sent);
    ASSERT_EQ(0, WaitChild(SpawnChild("RewriteField", {sendLog, "0", "SUBJECT", "changed"})));
    EXPECT_TRUE(send.SetFieldText("PRIORITY", "0", TRUE));
    EXPECT_EQ("0", StoredText(sendLog, 0, "PRIORITY"));
    EXPECT_EQ("changed", StoredText(sendLog, 0, "SUBJECT"));
    // The table's lock is released again: another writer gets it.
    EXPECT_EQ(0, WaitChild(SpawnChild("RewriteField", {sendLog, "0", "SUBJECT", "again"})));

    const CResultRow& received = ListRecordZero(1);
    CReceiveRecord receive(&document, received);
    ASSERT_EQ(0, WaitChild(SpawnChild("RewriteField", {recvLog, "0", "USER_ID", "carl"})));
    EXPECT_TRUE(receive.SetFieldText("VIEWED", "T"));
    EXPECT_EQ("T", StoredText(recvLog, 0, "VIEWED"));
    EXPECT_EQ("carl", StoredText(recvLog, 0, "USER_ID"));
}

// A record whose texts fill their columns is still the listed one: the reread keeps as many
// characters of the fields it compares as the list did (the fax number, and the submission
// date shown as text).
TEST_F(RecordReverifyTest, TextsThatFillTheirColumnsStillMatchTheListedFax)
{
    const std::string subject(60, 'S');
    const std::string number = "1234567890123456789012345678901234567890";
    ASSERT_TRUE(WriteTestTable(sendLog, SendTableFields(),
                               {{{"PRI_DEST", number}, {"SEND_TO_1", std::string(39, 'T') + "Z"},
                                 {"SUB_DATE", "20261228"}, {"SUB_TIME", "221500"}, {"SUBJECT", subject},
                                 {"PRIORITY", "R"}}}));
    CQueryFileWriter writer(0);
    writer.AddTable(sendLog.c_str());
    writer.AddColumn(0, 1, 100, 60, "SUBJECT", "Subject");
    writer.AddColumn(0, 1, 100, 20, "PRI_DEST", "Fax Number");
    writer.AddColumn(0, 1, 100, 40, "SEND_TO_1", "To");
    writer.AddColumn(0, 1, 100, 30, "SUB_DATE/TIME", "Submitted");
    const std::string path = directory.File("full.pxq");
    ASSERT_TRUE(writer.Write(path.c_str()));
    ASSERT_TRUE(document.RunQuery(Definition(path), FALSE, TRUE, FALSE, TRUE));
    const CResultRow& row = *document.GetRecordSet().GetResult()->GetRow(0);
    EXPECT_EQ(subject, row.GetCell(0).GetText());
    EXPECT_EQ(number.substr(0, 20), row.GetCell(1).GetText());
    EXPECT_EQ(std::string(39, 'T') + "Z", row.GetCell(2).GetText());
    EXPECT_STREQ("12/28/2026 22:15:00", row.GetCell(3).GetText());

    EXPECT_TRUE(CSendRecord(&document, row).SetFieldText("PRIORITY", "0", TRUE));
    EXPECT_EQ("0", StoredText(sendLog, 0, "PRIORITY"));
}
