// Field texts and setters of the record objects, on real send and receive tables.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <string>

#include "browser/PxQueueDoc.h"
#include "browser/ReceiveRecord.h"
#include "browser/SendRecord.h"
#include "platform/FileHandle.h"
#include "platform/Locale.h"
#include "query/QueryDefinition.h"
#include "query/QueryResult.h"
#include "query/RecordSet.h"
#include "statustext/Pyrite.h"
#include "tests/ScriptedPrompt.h"
#include "tests/TestSupport.h"
#include "tests/browser/RecordTestTables.h"
#include "tools/QueryFileWriter.h"

namespace {

// Reads and sets fields through record objects and then checks what reached the table file. Each
// test writes small tables in a temporary directory and builds a send or receive record on them,
// from a path and a record number counted from 0 or from a result row. After a change, StoredText
// and StoredDate open the table a second time, so they see the file and not the record's own
// buffer. The expected texts of status codes come from the status library through ShortStatus, so
// the tests do not depend on its wording.
std::string ShortStatus(DWORD code)
{
    char text[256] = "";
    statusShortString(code, text, sizeof text);
    return text;
}

// Day-month-year with a 24-hour clock, so that texts are predictable.
class CFixedLocale {
public:
    // The current locale is saved in the initialiser list, before the body replaces it.
    CFixedLocale() : m_saved(Platform::CLocale::Current())
    {
        Platform::CLocale locale;
        locale.shortDatePattern = "dd.MM.yyyy";
        locale.timePattern = "HH:mm:ss";
        locale.dateOrder = 1;
        locale.dateSeparator = ".";
        Platform::CLocale::SetCurrent(locale);
    }
    // Restores the locale also when a failed ASSERT leaves the test early, so later tests in the
    // process are not affected.
    ~CFixedLocale() { Platform::CLocale::SetCurrent(m_saved); }

private:
    Platform::CLocale m_saved;
};


// The field's text as another reader of the file sees it.
std::string StoredText(const std::string& table, long record, const char* field)
{
    // The record under test usually still has the table open, so this reader shares both reading
    // and writing.
    CQueueTable reader(table.c_str(), Platform::ACCESS_READ,
                       Platform::SHARE_READ | Platform::SHARE_WRITE);
    char text[256] = "";
    // The marker keeps a table or record that cannot be read apart from a field that is merely
    // empty.
    if (!reader.Open() || !reader.GoTo(record))
        return "<unreadable>";
    reader.GetText(reader.FindField(field), text, 255);
    return text;
}

// A date or date/time field as another reader sees it: "YYYYMMDD HHMMSS", "" when empty.
std::string StoredDate(const std::string& table, long record, const char* field)
{
    CQueueTable reader(table.c_str(), Platform::ACCESS_READ,
                       Platform::SHARE_READ | Platform::SHARE_WRITE);
    SYSTEMTIME time;
    if (!reader.Open() || !reader.GoTo(record))
        return "<unreadable>";
    // GetDate returns FALSE for an empty date; time is then not used.
    if (!reader.GetDate(reader.FindField(field), time))
        return "";
    char text[32];
    snprintf(text, sizeof text, "%04u%02u%02u %02u%02u%02u", time.wYear, time.wMonth, time.wDay,
             time.wHour, time.wMinute, time.wSecond);
    return text;
}

}  // namespace

struct SendStatusCase {
    const char* status;
    const char* completed;
    const char* deferred;
    const char* priority;
    // Passed on to GetFieldText: TRUE asks for the status in words, FALSE for the text as stored.
    BOOL statusFlag;
    std::string expected;
};

class SendStatusTest : public testing::TestWithParam<SendStatusCase> {};

TEST_P(SendStatusTest, StatusReadsAsItsWordAndCode)
{
    const SendStatusCase& c = GetParam();
    CTempDirectory directory;
    const std::string table = directory.File("sendlog.dbf");
    ASSERT_TRUE(WriteSendTable(table, {{{"STATUS", c.status},
                                        {"COMP_DATE", c.completed},
                                        {"DEFERRED", c.deferred},
                                        {"PRIORITY", c.priority}}}));
    CPxQueueDoc document;  // no query: an outgoing folder
    CSendRecord record(&document, table.c_str(), 0);
    // A start value that no case expects, so a getter that returns TRUE without writing would be
    // noticed.
    std::string text = "untouched";
    EXPECT_TRUE(record.GetFieldText("STATUS", text, c.statusFlag));
    EXPECT_EQ(text, c.expected);
}

// A code other than 0 is shown as text and number, and a leading blank does not disturb it. For
// code 0 the other fields decide: deferred gives Deferred, priority 0 Cancelled, priority U
// Pending, and with a completion date the same priority U reads Sent.
INSTANTIATE_TEST_SUITE_P(
    Cases, SendStatusTest,
    testing::Values(SendStatusCase{"3070", "", "F", "R", TRUE, ShortStatus(3070) + " (3070)"},
                    SendStatusCase{" 3070", "", "F", "R", TRUE, ShortStatus(3070) + " (3070)"},
                    SendStatusCase{"3070", "", "F", "R", FALSE, "3070"},
                    SendStatusCase{"0", "", "T", "0", TRUE, "Deferred"},
                    SendStatusCase{"0", "", "F", "0", TRUE, "Cancelled"},
                    SendStatusCase{"0", "", "F", "U", TRUE, "Pending"},
                    SendStatusCase{"0", "19980213", "F", "U", TRUE, "Sent"}));

// A listed record reopens the table that the row came from (by its table index in the
// document's query) at the row's record number.
TEST(RecordListed, OpensTheRowsTableAtItsRecord)
{
    CTempDirectory directory;
    const std::string first = directory.File("recv1.dbf");
    const std::string second = directory.File("recv2.dbf");
    ASSERT_TRUE(WriteReceiveTable(first, {{{"RECV_CSID", "first"}, {"STATUS", "0"}}}));
    // Record numbers begin at 0 again in the second table, so a row needs both its table index and
    // its record number to be found.
    ASSERT_TRUE(WriteReceiveTable(second, {{{"RECV_CSID", "second-a"}, {"STATUS", "0"}},
                                           {{"RECV_CSID", "second-b"}, {"STATUS", "3070"}}}));
    CQueryFileWriter writer(1);
    writer.AddTable(first.c_str());
    writer.AddTable(second.c_str());
    const std::string queryPath = directory.File("incoming.qry");
    ASSERT_TRUE(writer.Write(queryPath.c_str()));
    // Declared before the document, so it is destroyed after it; the definition that the document
    // uses works on this handle.
    Platform::CFileHandle queryFile;
    ASSERT_TRUE(queryFile.Open(queryPath.c_str(), Platform::ACCESS_READ | Platform::ACCESS_WRITE,
                               Platform::SHARE_READ | Platform::SHARE_WRITE,
                               Platform::Disposition::OpenExisting));

    CPxQueueDoc document;
    // With no list registered this only makes the definition current. The rows come from calling
    // the record set directly below; the records need the definition in the document to turn a
    // table index into a path.
    document.RunQuery(new CQueryDefinition(&queryFile), FALSE, FALSE, FALSE, FALSE);
    const CQueryResult* result =
        document.GetRecordSet().Run(document.GetDefinition(), FALSE, TRUE, TRUE);
    ASSERT_NE(result, nullptr);
    ASSERT_EQ(result->GetRowCount(), 3);

    std::vector<std::string> seen;
    for (int i = 0; i < result->GetRowCount(); ++i) {
        CReceiveRecord record(&document, *result->GetRow(i));
        std::string csid, status;
        EXPECT_TRUE(record.GetFieldText("RECV_CSID", csid));
        EXPECT_TRUE(record.GetFieldText("STATUS", status));
        seen.push_back(csid + "|" + status);
        // Row 0 comes from the first table, rows 1 and 2 from the second.
        EXPECT_STREQ(record.GetTablePath().GetText(),
                     (i == 0 ? first : second).c_str());
    }
    EXPECT_EQ(seen, (std::vector<std::string>{"first|Received", "second-a|Received",
                                              "second-b|" + ShortStatus(3070) + " (3070)"}));
}

TEST(RecordFieldText, TextsByFieldType)
{
    // Set before any text is read, because the expected dates are written in this locale's format.
    CFixedLocale locale;
    CTempDirectory directory;
    const std::string sendTable = directory.File("sendlog.dbf");
    const std::string recvTable = directory.File("recvlog.dbf");
    ASSERT_TRUE(WriteSendTable(sendTable, {{{"SUBJECT", "  Offer  "},
                                            {"SUB_DATE", "19980213"},
                                            {"SUB_TIME", "143005"},
                                            {"DEF_DATE", "19980213"},
                                            {"N_PAGES", "12"},
                                            {"DEFERRED", "T"}}}));
    ASSERT_TRUE(WriteReceiveTable(recvTable, {{{"VIEWED", "T"}, {"PAGES", "3"}}}));
    CSendRecord send(nullptr, sendTable.c_str(), 0);
    CReceiveRecord receive(nullptr, recvTable.c_str(), 0);

    // Pointers to the base class let one loop read both kinds of record. "SUB_DATE/TIME" joins two
    // stored fields: 19980213 and 143005 become "13.02.1998 14:30:05". Blanks around a text are
    // cut off. An unknown field gives TRUE and an empty text, so the return value does not tell
    // whether a field exists.
    struct Case {
        CQueueRecord* record;
        const char* field;
        const char* expected;
    } cases[] = {
        {&send, "SUBJECT", "Offer"},
        {&send, "SUB_DATE/TIME", "13.02.1998 14:30:05"},
        {&send, "DEF_DATE", "13.02.1998 00:00:00"},  // a date shows midnight
        {&send, "N_PAGES", "12"},
        {&send, "DEFERRED", "T"},
        {&send, "COMP_DATE/TIME", ""},  // an empty date
        {&send, "NO_SUCH", ""},
        {&receive, "VIEWED", ""},  // a receive record shows no logical
        {&receive, "PAGES", "3"},
        {&receive, "NO_SUCH", ""},
    };
    for (const Case& c : cases) {
        // Set again for each case, so that an empty result is one the getter wrote and not one
        // left from the case before.
        std::string text = "untouched";
        EXPECT_TRUE(c.record->GetFieldText(c.field, text)) << c.field;
        EXPECT_EQ(text, c.expected) << c.field;
    }
}

TEST(RecordSetField, LogicalIsTrueOnlyForACapitalT)
{
    CTempDirectory directory;
    const std::string table = directory.File("recvlog.dbf");
    ASSERT_TRUE(WriteReceiveTable(table, {{{"VIEWED", "F"}}}));
    CReceiveRecord record(nullptr, table.c_str(), 0);
    // The first letter decides: "TRUE" is stored as T but "true" as F. No value is refused; those
    // not understood as true also return TRUE and store F.
    const struct {
        const char* value;
        const char* stored;
    } cases[] = {{"T", "T"}, {"true", "F"}, {"TRUE", "T"}, {"t", "F"}, {"", "F"}, {"Y", "F"}};
    for (const auto& c : cases) {
        EXPECT_TRUE(record.SetFieldText("VIEWED", c.value)) << c.value;
        EXPECT_EQ(StoredText(table, 0, "VIEWED"), c.stored) << c.value;
    }
}

// A receive record writes every change at once; a send record only with the write flag, and
// otherwise keeps it in the buffer for WriteRecord.
TEST(RecordSetField, WhenTheRecordIsWritten)
{
    CTempDirectory directory;
    const std::string recvTable = directory.File("recvlog.dbf");
    const std::string sendTable = directory.File("sendlog.dbf");
    ASSERT_TRUE(WriteReceiveTable(recvTable, {{{"VIEWED", "F"}}}));
    ASSERT_TRUE(WriteSendTable(sendTable, {{{"DEFERRED", "F"}, {"SUBJECT", "old"}}}));

    CReceiveRecord receive(nullptr, recvTable.c_str(), 0);
    EXPECT_TRUE(receive.SetFieldText("VIEWED", "T"));
    EXPECT_EQ(StoredText(recvTable, 0, "VIEWED"), "T");

    CSendRecord send(nullptr, sendTable.c_str(), 0);
    // FALSE leaves the change in the record's buffer, and both fields collect there until
    // WriteRecord.
    EXPECT_TRUE(send.SetFieldText("DEFERRED", "T", FALSE));
    EXPECT_TRUE(send.SetFieldText("SUBJECT", "new", FALSE));
    // The file still has the old value here, while the record itself already gives the new subject
    // below.
    EXPECT_EQ(StoredText(sendTable, 0, "DEFERRED"), "F");
    std::string text;
    EXPECT_TRUE(send.GetFieldText("SUBJECT", text, FALSE));
    EXPECT_EQ(text, "new");  // the buffer holds it
    // One call writes both pending changes.
    EXPECT_TRUE(send.WriteRecord());
    EXPECT_EQ(StoredText(sendTable, 0, "DEFERRED"), "T");
    EXPECT_EQ(StoredText(sendTable, 0, "SUBJECT"), "new");

    EXPECT_TRUE(send.SetFieldText("DEFERRED", "F", TRUE));
    EXPECT_EQ(StoredText(sendTable, 0, "DEFERRED"), "F");
}

TEST(RecordSetField, RefusedFields)
{
    CTempDirectory directory;
    const std::string recvTable = directory.File("recvlog.dbf");
    const std::string sendTable = directory.File("sendlog.dbf");
    ASSERT_TRUE(WriteReceiveTable(recvTable, {{{"RECV_DATE", "19980213"}, {"PAGES", "3"}}}));
    ASSERT_TRUE(WriteSendTable(sendTable, {{{"N_PAGES", "4"}}}));
    CReceiveRecord receive(nullptr, recvTable.c_str(), 0);
    CSendRecord send(nullptr, sendTable.c_str(), 0);
    // A receive record refuses a date, although a send record takes the same kind of value in the
    // next test. Number fields are refused by both kinds.
    EXPECT_FALSE(receive.SetFieldText("RECV_DATE/TIME", "86400"));
    EXPECT_FALSE(receive.SetFieldText("PAGES", "5"));
    EXPECT_FALSE(receive.SetFieldText("NO_SUCH", "x"));
    EXPECT_FALSE(send.SetFieldText("N_PAGES", "5", TRUE));
    EXPECT_FALSE(send.SetFieldText("NO_SUCH", "x", TRUE));
    // The table was written without a receive time, which reads as midnight; the refused seconds
    // have left no trace.
    EXPECT_EQ(StoredDate(recvTable, 0, "RECV_DATE/TIME"), "19980213 000000");
    EXPECT_EQ(StoredText(sendTable, 0, "N_PAGES"), "4");
}

// Seconds since 1970 are stored as the local date and time of that instant.
TEST(RecordSetField, DateFromSecondsIsLocalTime)
{
    // The constant is null where a test can set its own time zone, and otherwise holds the reason
    // for skipping.
    if (kWhyNoTimeZoneOfItsOwn)
        GTEST_SKIP() << kWhyNoTimeZoneOfItsOwn;
    CTempDirectory directory;
    const std::string table = directory.File("sendlog.dbf");
    ASSERT_TRUE(WriteSendTable(table, {{}}));
    // In these zone names a minus means east of UTC. 86400 seconds is midnight on 2 January 1970
    // in UTC, so XST-3 stores 03:00 that day, while XST+5 turns 14:30:05 into 09:30:05. The
    // leading blank in the last value is accepted.
    const struct {
        const char* zone;
        const char* seconds;
        const char* stored;
    } cases[] = {
        {"UTC0", "86400", "19700102 000000"},
        {"XST-3", "86400", "19700102 030000"},
        {"XST+5", " 887380205", "19980213 093005"},  // 13.02.1998 14:30:05 UTC
    };
    for (const auto& c : cases) {
        // Has to be in force before the field is set, since the conversion to local time happens
        // then.
        CTimeZone zone(c.zone);
        CSendRecord record(nullptr, table.c_str(), 0);
        EXPECT_TRUE(record.SetFieldText("SUB_DATE/TIME", c.seconds, TRUE)) << c.zone;
        EXPECT_EQ(StoredDate(table, 0, "SUB_DATE/TIME"), c.stored) << c.zone;
    }
}

// Without its table, or without its record (the table got shorter since the query ran), every
// operation fails and leaves the texts alone: the buffer would hold stale bytes.
class RecordWithoutTable : public testing::TestWithParam<bool> {};

TEST_P(RecordWithoutTable, EveryOperationFails)
{
    CTempDirectory directory;
    const std::string table = directory.File("gone.dbf");
    ASSERT_TRUE(WriteSendTable(table, {{{"SUBJECT", "x"}}}));
    const bool tableRemoved = GetParam();
    if (tableRemoved) {
        ASSERT_EQ(remove(table.c_str()), 0);
    }
    // The table has one record, number 0, so 1 is the first number past its end. With the table
    // removed any number would do.
    const long record = tableRemoved ? 0 : 1;

    CSendRecord send(nullptr, table.c_str(), record);
    CReceiveRecord receive(nullptr, table.c_str(), record);
    std::string text = "untouched";
    // Constructing the record reports no failure; a null table is the sign of it, the same in both
    // cases of this test.
    EXPECT_EQ(send.GetTable(), nullptr);
    EXPECT_FALSE(send.GetFieldText("SUBJECT", text, TRUE));
    EXPECT_FALSE(send.SetFieldText("SUBJECT", "y", TRUE));
    EXPECT_FALSE(send.DeleteWithFiles(TRUE));
    EXPECT_FALSE(send.Lock());
    EXPECT_FALSE(send.Unlock());
    EXPECT_FALSE(send.WriteRecord());
    EXPECT_FALSE(receive.GetFieldText("SUBJECT", text));
    EXPECT_FALSE(receive.SetFieldText("SUBJECT", "y"));
    EXPECT_FALSE(receive.Delete());
    EXPECT_FALSE(receive.Lock());
    // Both kinds of record were handed this text, and neither changed it.
    EXPECT_EQ(text, "untouched");
    // The path is kept although the table is of no use, so it can still be asked for.
    EXPECT_STREQ(send.GetTablePath().GetText(), table.c_str());
}

// Bool() runs the test with false and with true; the function turns these into readable test
// names.
INSTANTIATE_TEST_SUITE_P(TableOrRecordGone, RecordWithoutTable, testing::Bool(),
                         [](const testing::TestParamInfo<bool>& test) {
                             return std::string(test.param ? "TableRemoved" : "RecordPastTheEnd");
                         });

// The operations a record kind does not carry: the base's answers.
TEST(RecordBase, OperationsOfTheBase)
{
    CTempDirectory directory;
    const std::string table = directory.File("recvlog.dbf");
    ASSERT_TRUE(WriteReceiveTable(table, {{{"RECV_CSID", "x"}}}));
    CQueueRecord base(nullptr, table.c_str(), 0);
    std::string text = "untouched";
    // The base returns TRUE without touching the text, so a caller cannot take TRUE to mean that a
    // text was filled in.
    EXPECT_TRUE(base.GetFieldText("RECV_CSID", text));
    EXPECT_EQ(text, "untouched");
    EXPECT_FALSE(base.SetFieldText("RECV_CSID", "y"));
    EXPECT_FALSE(base.Delete());
    CScriptedPrompt prompt;
    // Submit hands back something that the scripted prompt runs; for the base it ends in TRUE with
    // nothing asked to be changed in the table.
    EXPECT_TRUE(prompt.Show(base.Submit(prompt)));
    EXPECT_TRUE(base.Lock());
    EXPECT_TRUE(base.Unlock());
    ASSERT_NE(base.GetTable(), nullptr);
    // The constructor has already moved the table to the record, so its fields can be read without
    // a further GoTo.
    EXPECT_EQ(base.GetTable()->GetCurrentRecord(), 0);

    CReceiveRecord receive(nullptr, table.c_str(), 0);
    // A receive record behaves like the base here: it reports success, creates no pending.dbf and
    // leaves its own record alone.
    EXPECT_TRUE(prompt.Show(receive.Submit(prompt)));
    EXPECT_FALSE(CPath(directory.File("pending.dbf").c_str()).Exists());
    EXPECT_EQ(StoredText(table, 0, "RECV_CSID"), "x");
}

// Through the base's operations a send record gives its texts with the status word and
// writes what it sets.
TEST(RecordBase, SendRecordThroughTheBase)
{
    CTempDirectory directory;
    const std::string table = directory.File("sendlog.dbf");
    ASSERT_TRUE(WriteSendTable(table, {{{"STATUS", "3070"}, {"SUBJECT", "old"}}}));
    CPxQueueDoc document;
    // Held through the base class, so the calls below take no status or write flag.
    std::unique_ptr<CQueueRecord> record =
        std::make_unique<CSendRecord>(&document, table.c_str(), 0);
    std::string text;
    EXPECT_TRUE(record->GetFieldText("STATUS", text));
    EXPECT_EQ(text, ShortStatus(3070) + " (3070)");
    // Without a flag the change is written at once, as the check of the file shows; nobody has to
    // call WriteRecord.
    EXPECT_TRUE(record->SetFieldText("SUBJECT", "new"));
    EXPECT_EQ(StoredText(table, 0, "SUBJECT"), "new");
    // The base's Delete refuses a send record and leaves it in place; a send record has
    // DeleteWithFiles for that, which takes a flag of its own.
    EXPECT_FALSE(record->Delete());
    EXPECT_EQ(StoredText(table, 0, "SUBJECT"), "new");
}
