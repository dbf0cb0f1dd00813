// Running a query: what each column keeps and the bytes a row takes, table order, prompting,
// failures, growth of the image area and the criteria operations.
#include <gtest/gtest.h>

#include <cstring>

#include "query/ByteOrder.h"
#include "query/CriteriaGroup.h"
#include "query/QueryColumn.h"
#include "query/QueryResult.h"
#include "storage/FileTime.h"
#include "tests/query/RecordSetFixture.h"

namespace {

// The value a date cell must have, as seconds since 1970. A time that cannot be converted fails
// the test here.
DWORD Seconds(WORD year, WORD month, WORD day, WORD hour, WORD minute, WORD second)
{
    SYSTEMTIME time = {year, month, 0, day, hour, minute, second, 0};
    CFileTime fileTime;
    EXPECT_TRUE(fileTime.SetFromSystemTime(&time));
    return fileTime.ToSeconds1970();
}

// Writes query files and opens them as a run would find them, so definitions are read from disk
// and not put together in memory.
class RecordSetRun : public CRecordSetTest {
protected:
    // A query over the given tables with the given criteria and SUBJECT / N_PAGES columns.
    std::unique_ptr<CQueryDefinition> Query(const std::vector<std::string>& tables,
                                            const std::vector<std::vector<const char*>>& criteria,
                                            const char* name = "query.pxq", bool columns = true)
    {
        CQueryFileWriter writer(0);
        for (const std::string& table : tables)
            writer.AddTable(table.c_str());
        // Without columns the query still has tables and criteria, which is a case of its own
        // below.
        if (columns) {
            writer.AddColumn(0, 1, 100, 30, "SUBJECT", "Subject");
            writer.AddColumn(1, 1, 80, 20, "N_PAGES", "Pages");
        }
        // A criterion is its field name, operator and value, in this order. Each comes to stand in
        // a group of its own.
        for (const auto& criterion : criteria)
            writer.AddCriterion(criterion[0], criterion[1], criterion[2]);
        const std::string path = directory.File(name);
        EXPECT_TRUE(writer.Write(path.c_str()));
        // The definition is built on a bare pointer to this handle, so the handle stays in the
        // fixture. Tests that make several queries pass different names, since the same name would
        // write over a file still open.
        files.push_back(OpenQueryFile(path));
        auto definition = std::make_unique<CQueryDefinition>(files.back().get());
        EXPECT_TRUE(definition->IsValid());
        return definition;
    }

    // Relies on SUBJECT being the first column of the query.
    static std::vector<std::string> Subjects(const CQueryResult& result)
    {
        std::vector<std::string> subjects;
        for (int i = 0; i < result.GetRowCount(); ++i)
            subjects.push_back(result.GetRow(i)->GetCell(0).GetText());
        return subjects;
    }

    // Released with the fixture, after the definitions that a test holds as locals.
    std::vector<std::unique_ptr<Platform::CFileHandle>> files;
};

// Follows one table through a query with a column of each type, a missing field and a column cut
// short, then checks the column records, the cells and the exact number of bytes.
TEST_F(RecordSetRun, KeepsEachColumnAndARowTakesItsFixedPartsAndItsTexts)
{
    const std::string table = Table("send.dbf", {
        {.status = "3", .subDate = "19980213", .subTime = "102030", .subject = "Invoice 12",
         .deferred = "T", .pages = "7", .plainDate = "20000301"},
        {.subject = "deleted", .deleted = true},
        {.subject = "second", .deferred = "F"},
    });
    // Written by hand instead of through Query, because the columns are what is tested.
    CQueryFileWriter writer(0);
    writer.AddTable(table.c_str());
    // A column keeps what its text length says, cut to what the fields yield, at least 19
    // characters: a date's longest text ("12/28/2099 22:59:59") fits them, as does nothing.
    // A row takes its record number and table index (8), each column's fixed part and the
    // texts it has, each with a zero.
    writer.AddColumn(0, 1, 100, 30, "SUBJECT", "Subject");           // text: its length (1)
    writer.AddColumn(1, 1, 80, 20, "N_PAGES", "Pages");              // number: its value (4)
    writer.AddColumn(2, 0, 60, 6, "DEFERRED", "Deferred");           // logical (1)
    writer.AddColumn(3, 1, 120, 40, "SUB_DATE/TIME", "Submitted");   // date, packed (5)
    // The name is in lower case and still finds the STATUS field: columns find their fields
    // whatever the case. The cell has both the code 3 and the text made of it.
    writer.AddColumn(1, 1, 90, 30, "status", "Status");              // value and length (5)
    // A date field without a time beside it: the time shows as 00:00:00.
    writer.AddColumn(3, 1, 90, 40, "PLAIN_DATE", "Plain");           // date (5)
    writer.AddColumn(0, 1, 50, 30, "MISSING", "Missing");            // nothing (0)
    // The same field a second time with its own text length. Each column cuts its text for itself,
    // so "Invoice 12" is whole in column 0 and "Invoi" here.
    writer.AddColumn(0, 1, 50, 5, "SUBJECT", "Short");               // text (1)
    ASSERT_TRUE(writer.Write(directory.File("layout.pxq").c_str()));
    auto file = OpenQueryFile(directory.File("layout.pxq"));
    CQueryDefinition definition(file.get());

    // The status texts "S3" and "S0" come from this document.
    CFakeDocument document;
    CRecordSet recordSet(&document);
    const CQueryResult* result = recordSet.Run(&definition, TRUE, TRUE, TRUE);
    ASSERT_NE(result, nullptr);
    ASSERT_EQ(result->GetColumnCount(), 8);
    ASSERT_EQ(result->GetRowCount(), 2);

    // The column records as the query holds them, with the text length of what is kept.
    const DWORD textLengths[8] = {30, 19, 6, 19, 30, 19, 19, 5};
    // The kept length never falls below 19, and the text length shown is the smaller of it and the
    // query's. DEFERRED asks for 6 and keeps 19, so it shows 6; N_PAGES asks for 20 and keeps 19,
    // so it shows 19; the short SUBJECT stays at 5.
    const DWORD kept[8] = {30, 19, 19, 19, 30, 19, 19, 19};
    for (int i = 0; i < 8; ++i) {
        // The record in the definition is the measure for what the result's column passes on; only
        // the text length may differ from it.
        const CQueryColumn record(definition.GetColumnRecord(size_t(i)));
        const CResultColumn& column = *result->GetColumn(i);
        EXPECT_EQ(column.GetTypeCode(), record.GetTypeCode()) << i;
        EXPECT_EQ(column.IsShown(), record.IsShown()) << i;
        EXPECT_EQ(column.GetWidth(), record.GetWidth()) << i;
        EXPECT_STREQ(column.GetName(), record.GetName()) << i;
        EXPECT_STREQ(column.GetCaption(), record.GetCaption()) << i;
        EXPECT_EQ(column.GetTextLength(), textLengths[i]) << i;
        EXPECT_EQ(column.GetKeptLength(), kept[i]) << i;
    }

    struct CCell {
        DWORD value;
        const char* text;
    };
    // In column order. The number has a value and no text, the logical both, and the missing field
    // neither.
    const CCell first[8] = {{0, "Invoice 12"},
                            {7, ""},
                            {1, "T"},
                            {Seconds(1998, 2, 13, 10, 20, 30), "2/13/1998 10:20:30"},
                            {3, "S3"},
                            {Seconds(2000, 3, 1, 0, 0, 0), "3/1/2000 00:00:00"},
                            {0, ""},
                            {0, "Invoi"}};
    // Missing values: the empty page count reads as 0, the dates as 0 without text, and the empty
    // status as code 0, for which the document still gives "S0".
    const CCell second[8] = {{0, "second"}, {0, ""}, {0, "F"}, {0, ""}, {0, "S0"}, {0, ""}, {0, ""}, {0, "secon"}};
    // Record 2: the deleted record 1 is skipped but counted.
    EXPECT_EQ(result->GetRow(0)->GetRecordNumber(), 0u);
    EXPECT_EQ(result->GetRow(1)->GetRecordNumber(), 2u);
    for (int i = 0; i < 8; ++i) {
        // Pair makes pointers of the two arrays, so both rows go through the same checks and the
        // row number printed on failure tells them apart.
        for (const auto& [row, cells] : {std::pair{0, first}, std::pair{1, second}}) {
            const CResultCell cell = result->GetRow(row)->GetCell(i);
            EXPECT_EQ(cell.GetValue(), cells[i].value) << row << " " << i;
            EXPECT_STREQ(cell.GetText(), cells[i].text) << row << " " << i;
        }
    }
    // Fixed parts 8 + 1 + 4 + 1 + 5 + 5 + 5 + 0 + 1, then "Invoice 12", "S3" and "Invoi", and
    // "second", "S0" and "secon", each with its zero.
    EXPECT_EQ(recordSet.GetResultBytes(), 84u * 8 + (30 + 20) + (30 + 16));

    EXPECT_STREQ(result->GetColumn(3)->GetName(), "SUB_DATE/TIME");
    EXPECT_FALSE(result->GetColumn(2)->IsShown());
    const CResultRow* row = result->GetRow(1);
    EXPECT_EQ(row->GetTableIndex(), 0u);
    // The submit date is found through its column name, here column 3. The query names no receive
    // date, so that cell is absent in the check below.
    EXPECT_EQ(result->GetRow(0)->GetSubmitDateCell().GetValue(), Seconds(1998, 2, 13, 10, 20, 30));
    EXPECT_FALSE(row->GetReceiveDateCell().IsPresent());
}

// The order of the query's list decides, not that of the names or of the files' creation.
TEST_F(RecordSetRun, ReadsTablesInListOrderAndMarksEachImage)
{
    const std::string first = Table("first.dbf", {{.subject = "a0"}, {.subject = "a1"}});
    // The deleted first record shifts the numbers: the rows kept from this table are records 1 and
    // 2, not 0 and 1.
    const std::string second = Table("second.dbf", {{.subject = "b0", .deleted = true},
                                                     {.subject = "b1"},
                                                     {.subject = "b2"}});
    // Second.dbf is listed first and so gets table index 0.
    auto definition = Query({second, first}, {});
    CRecordSet recordSet(nullptr);
    const CQueryResult* result = recordSet.Run(definition.get(), TRUE, TRUE, TRUE);
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(Subjects(*result), (std::vector<std::string>{"b1", "b2", "a0", "a1"}));
    // Pairs of record number and table index. Record numbers start again with each table, so a
    // record is known only by both together.
    const DWORD expected[][2] = {{1, 0}, {2, 0}, {0, 1}, {1, 1}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(result->GetRow(i)->GetRecordNumber(), expected[i][0]) << i;
        EXPECT_EQ(result->GetRow(i)->GetTableIndex(), expected[i][1]) << i;
    }
}

// A column keeps as many characters as its text length says: a text that fills its field, or
// the column, shows whole, and longer ones keep that many characters, whatever makes the text.
TEST_F(RecordSetRun, EachColumnKeepsAsManyCharactersAsItsTextLength)
{
    // The values fill their fields to the last character, 30 for SUBJECT, 20 for PRI_DEST and 4
    // for N_PAGES, so a character lost to an ending zero would show.
    const std::string table = Table("send.dbf", {
        {.status = "12345", .subDate = "19981228", .subTime = "223040",
         .priDest = "12345678901234567890", .subject = "A subject that fills its fiel.", .pages = "1234"},
    });
    struct CCase {
        BYTE type;
        const char* name;
        DWORD textLength;
        const char* text;
    };
    // A date column with too little room drops the whole time: length 11 leaves "12/28/1998". A
    // text column on the same field cuts at the character instead: length 14 leaves "12/28/1998
    // 22:". The status is cut after its text is made, so 4 leaves "S123", the added letter
    // counted.
    const CCase cases[] = {
        {0, "SUBJECT", 30, "A subject that fills its fiel."},
        {0, "SUBJECT", 60, "A subject that fills its fiel."},
        {0, "SUBJECT", 12, "A subject th"},
        {0, "PRI_DEST", 20, "12345678901234567890"},
        {0, "PRI_DEST", 30, "12345678901234567890"},
        {0, "STATUS", 6, "S12345"},
        {0, "STATUS", 4, "S123"},
        {3, "SUB_DATE/TIME", 19, "12/28/1998 22:30:40"},
        {3, "SUB_DATE/TIME", 11, "12/28/1998"},  // no room for the time
        {0, "SUB_DATE/TIME", 19, "12/28/1998 22:30:40"},
        {0, "SUB_DATE/TIME", 14, "12/28/1998 22:"},
        {0, "N_PAGES", 4, "1234"},
        {0, "N_PAGES", 1, "1"},
    };
    CQueryFileWriter writer(0);
    writer.AddTable(table.c_str());
    // Each case becomes a column of the same query, so one row answers them together and cell i
    // belongs to case i.
    for (const CCase& c : cases)
        writer.AddColumn(c.type, 1, 100, c.textLength, c.name, c.name);
    ASSERT_TRUE(writer.Write(directory.File("lengths.pxq").c_str()));
    auto file = OpenQueryFile(directory.File("lengths.pxq"));
    CQueryDefinition definition(file.get());
    // Makes "S12345" of the status 12345, which the two STATUS cases need.
    CFakeDocument document;
    CRecordSet recordSet(&document);
    const CQueryResult* result = recordSet.Run(&definition, FALSE, TRUE, TRUE);
    ASSERT_NE(result, nullptr);
    ASSERT_EQ(result->GetRowCount(), 1);
    for (size_t i = 0; i < std::size(cases); ++i) {
        EXPECT_STREQ(result->GetRow(0)->GetCell(static_cast<int>(i)).GetText(), cases[i].text)
            << cases[i].name << " " << cases[i].textLength;
    }
}

TEST_F(RecordSetRun, AQueryWithoutColumnsGivesRowsOfEightBytes)
{
    // Three records with empty fields: they count as rows although nothing of them is kept.
    const std::string table = Table("send.dbf", {{}, {}, {}});
    auto definition = Query({table}, {}, "query.pxq", false);
    CRecordSet recordSet(nullptr);
    const CQueryResult* result = recordSet.Run(definition.get(), TRUE, TRUE, TRUE);
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(result->GetColumnCount(), 0);
    EXPECT_EQ(result->GetRowCount(), 3);
    // Without columns there are no column records either. What is left is the record number and
    // table index of each row, 24 bytes in all.
    EXPECT_EQ(recordSet.GetResultBytes(), 3u * 8);
    EXPECT_EQ(result->GetRow(2)->GetRecordNumber(), 2u);
}

TEST_F(RecordSetRun, KeepsOnlyAcceptedRecords)
{
    // The second record fails on its subject alone and the third on its pages alone, so each
    // criterion is seen to work.
    const std::string table = Table("send.dbf", {{.subject = "Invoice 1", .pages = "3"},
                                                 {.subject = "Letter", .pages = "3"},
                                                 {.subject = "invoice 2", .pages = "9"}});
    // Both criteria must accept a record. The search for "INV" finds "Invoice 1", so this operator
    // ignores case.
    auto definition = Query({table}, {{"SUBJECT", "?", "INV"}, {"N_PAGES", "<", "5"}});
    CRecordSet recordSet(nullptr);
    const CQueryResult* result = recordSet.Run(definition.get(), TRUE, TRUE, TRUE);
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(Subjects(*result), (std::vector<std::string>{"Invoice 1"}));
}

TEST_F(RecordSetRun, ATableThatCannotBeOpenedLeavesNoResult)
{
    const std::string table = Table("send.dbf", {{.subject = "a"}});
    auto good = Query({table}, {}, "good.pxq");
    // The missing table comes second, after one that could be read: the rows of the first must not
    // be left as half a result.
    auto bad = Query({table, directory.File("missing.dbf")}, {}, "bad.pxq");
    CRecordSet recordSet(nullptr);
    ASSERT_NE(recordSet.Run(good.get(), TRUE, TRUE, TRUE), nullptr);
    EXPECT_EQ(recordSet.Run(bad.get(), TRUE, TRUE, TRUE), nullptr);
    // Unlike a cancelled prompt or a stopped load, this failure also takes away the result of the
    // run before.
    EXPECT_EQ(recordSet.GetResult(), nullptr);
    EXPECT_EQ(recordSet.GetResultBytes(), 0u);
}

TEST_F(RecordSetRun, PromptsForMarkedCriteriaInOrderAndUsesTheAnswers)
{
    // Record 1 differs in the number and record 2 in the subject, so the prompted answer and the
    // fixed criterion each have one record to turn away.
    const std::string table = Table("send.dbf", {{.priDest = "555123", .subject = "Invoice"},
                                                 {.priDest = "555999", .subject = "Invoice"},
                                                 {.priDest = "555123", .subject = "Letter"}});
    // A value between percent signs marks a criterion to be asked for, with the text between them
    // as the prompt. The first criterion has a plain value and is not asked.
    auto definition = Query({table}, {{"SUBJECT", "?", "inv"},
                                      {"PRI_DEST", "?", "%Fax Number:%"},
                                      {"SUBJECT", "-?", "%Subject:%"}});
    CFakePrompter prompter;
    // Nothing is set for SUBJECT, so that prompt stays unanswered.
    prompter.answers["PRI_DEST"] = "123";
    CRecordSet recordSet(nullptr);
    recordSet.SetPrompter(&prompter);
    const CQueryResult* result = recordSet.Run(definition.get(), TRUE, TRUE, TRUE);
    ASSERT_NE(result, nullptr);
    // One call for both marked criteria together, not one for each.
    EXPECT_EQ(prompter.calls, 1);
    EXPECT_EQ(prompter.lastFileType, 0);
    // In the order of the query and without the first SUBJECT criterion, which needs no answer.
    EXPECT_EQ(prompter.names, (std::vector<std::string>{"PRI_DEST", "SUBJECT"}));
    // The unmarked criterion got its value as answer; the unanswered prompt restricts nothing.
    EXPECT_STREQ(recordSet.GetGroup(0)->GetAt(0)->GetAnswer(), "inv");
    // "123" is found within "555123" and not in "555999", and "Letter" does not contain "inv".
    // Only record 0 passes both.
    EXPECT_EQ(result->GetRowCount(), 1);
    EXPECT_EQ(result->GetRow(0)->GetRecordNumber(), 0u);

    // A refresh runs with the same answers and shows nothing.
    result = recordSet.Run(definition.get(), FALSE, FALSE, FALSE);
    ASSERT_NE(result, nullptr);
    // Still one call: the criteria and the answers in them are those of the run before.
    EXPECT_EQ(prompter.calls, 1);
    EXPECT_EQ(result->GetRowCount(), 1);
}

TEST_F(RecordSetRun, WithoutPrompterPromptedCriteriaRestrictNothing)
{
    const std::string table = Table("send.dbf", {{.priDest = "1"}, {.priDest = "2"}});
    // With no prompter set the marked value gets no answer. It must not be compared as it stands,
    // or the text between the percent signs would turn both records away.
    auto definition = Query({table}, {{"PRI_DEST", "?", "%Fax Number:%"}});
    CRecordSet recordSet(nullptr);
    const CQueryResult* result = recordSet.Run(definition.get(), TRUE, TRUE, TRUE);
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(result->GetRowCount(), 2);
}

TEST_F(RecordSetRun, ACancelledPromptKeepsThePreviousResult)
{
    const std::string table = Table("send.dbf", {{.subject = "a"}, {.subject = "b"}});
    auto plain = Query({table}, {}, "plain.pxq");
    auto prompted = Query({table}, {{"SUBJECT", "=", "%Subject:%"}}, "prompted.pxq");
    CFakePrompter prompter;
    // The prompter is still asked but answers as if the user had cancelled.
    prompter.answerOk = FALSE;
    CRecordSet recordSet(nullptr);
    recordSet.SetPrompter(&prompter);
    // This query has no marked criterion, so the prompter is not called here and the count below
    // is 1.
    const CQueryResult* before = recordSet.Run(plain.get(), TRUE, TRUE, TRUE);
    ASSERT_NE(before, nullptr);
    const size_t bytes = recordSet.GetResultBytes();

    // Null is the outcome of this run, while the record set goes on holding the result before. The
    // prompt therefore has to come before anything of the old result is given up.
    EXPECT_EQ(recordSet.Run(prompted.get(), TRUE, TRUE, TRUE), nullptr);
    EXPECT_EQ(prompter.calls, 1);
    // The same address, so no new result with equal rows was put in its place.
    EXPECT_EQ(recordSet.GetResult(), before);
    EXPECT_EQ(recordSet.GetResultBytes(), bytes);
    EXPECT_EQ(Subjects(*before), (std::vector<std::string>{"a", "b"}));
}

TEST_F(RecordSetRun, AFailedGrowthKeepsTheImagesSoFarAndReadsTheNextTable)
{
    // The subjects have two characters each, so the rows of both tables are equally long and the
    // limit can be reckoned in rows.
    const std::string first = Table("first.dbf", {{.subject = "a0"}, {.subject = "a1"},
                                                  {.subject = "a2"}, {.subject = "a3"}});
    const std::string second = Table("second.dbf", {{.subject = "b0"}, {.subject = "b1"}});
    auto definition = Query({first, second}, {});
    CRecordSet recordSet(nullptr);
    // Room for two column records and exactly three rows (8 + 1 + 4 bytes and "a0").
    recordSet.SetBlockLimit(2 * 84 + 3 * 16);
    // The limit is 168 + 48 = 216 bytes. The fourth row would need 232, so "a3" is left out, and
    // "b0" of the next table, also 16 bytes long, fits no better.
    const CQueryResult* result = recordSet.Run(definition.get(), TRUE, TRUE, TRUE);
    ASSERT_NE(result, nullptr);
    // The run still succeeds with the rows that fitted. That something is left out shows only in
    // the notices, which a caller has to look at.
    EXPECT_EQ(Subjects(*result), (std::vector<std::string>{"a0", "a1", "a2"}));
    // One notice for the first table, one for the second that still tried, for the caller to
    // tell: what the user can do, the allocation that failed in the detail. The record set
    // shows nothing itself.
    const std::vector<COutcome>& notices = recordSet.GetLoadNotices();
    // Asserted, since the loop below takes the two notices to belong to the first and the second
    // table in this order.
    ASSERT_EQ(notices.size(), 2u);
    for (size_t i = 0; i < notices.size(); ++i) {
        EXPECT_EQ(notices[i].GetText(), "There is not enough memory to hold the query's records: the rest of the "
                                        "queue table " + (i == 0 ? first : second) + " is left out. Close other "
                                        "programs or narrow the query's criteria, then run it again.");
        EXPECT_EQ(notices[i].GetDetail(), "LocalReAlloc");
        EXPECT_EQ(notices[i].GetCode(), ERROR_OUTOFMEMORY);
    }
    // Ui records the messages shown, so an empty list means that telling the user is left to the
    // caller.
    EXPECT_TRUE(ui.messages.empty());
    // The next run has notices of its own only.
    recordSet.SetBlockLimit(1 << 20);
    // The same definition and criteria, now with a limit of 1048576 bytes, far more than six rows
    // need.
    ASSERT_NE(recordSet.Run(definition.get(), FALSE, FALSE, FALSE), nullptr);
    EXPECT_TRUE(recordSet.GetLoadNotices().empty());
}

TEST_F(RecordSetRun, ManyRecordsPassThroughRepeatedGrowth)
{
    // 20000 rows of 14 bytes are 280000 bytes, enough for the image area to grow more than once
    // while records are read.
    std::vector<CSendRow> rows(20000);
    // The remainder keeps the count to four digits, which the N_PAGES field holds.
    for (size_t i = 0; i < rows.size(); ++i)
        rows[i].pages = std::to_string(i % 10000);
    const std::string table = Table("big.dbf", rows);
    auto definition = Query({table}, {});
    CRecordSet recordSet(nullptr);
    const CQueryResult* result = recordSet.Run(definition.get(), TRUE, TRUE, TRUE);
    ASSERT_NE(result, nullptr);
    ASSERT_EQ(result->GetRowCount(), 20000);
    // Each row 8 + 1 + 4 bytes and an empty subject's zero.
    EXPECT_EQ(recordSet.GetResultBytes(), 2u * 84 + 20000u * 14);
    // Steps of 997 look at rows spread over the whole area. Row 10967 must still have its own
    // number 10967 but the page count 967, so a row read from the wrong place shows.
    for (int i = 0; i < 20000; i += 997) {
        EXPECT_EQ(result->GetRow(i)->GetRecordNumber(), DWORD(i));
        EXPECT_EQ(result->GetRow(i)->GetCell(1).GetValue(), DWORD(i % 10000));
    }
    // Growth within the limit is ordinary work and leaves no notice.
    EXPECT_TRUE(recordSet.GetLoadNotices().empty());
    EXPECT_TRUE(ui.messages.empty());
}

TEST_F(RecordSetRun, ColumnsOfAnotherDefinitionAreRebuiltEvenWhenNotAsked)
{
    const std::string table = Table("send.dbf", {{.priDest = "555", .subject = "hello"}});
    auto twoColumns = Query({table}, {}, "two.pxq");
    CQueryFileWriter writer(0);
    writer.AddTable(table.c_str());
    // A different field from the two columns before, so a cell read with the old columns would
    // show "hello" and not the number.
    writer.AddColumn(0, 1, 100, 60, "PRI_DEST", "Fax Number");
    ASSERT_TRUE(writer.Write(directory.File("one.pxq").c_str()));
    auto file = OpenQueryFile(directory.File("one.pxq"));
    CQueryDefinition oneColumn(file.get());

    CRecordSet recordSet(nullptr);
    // Leaves the record set with columns of its own, SUBJECT and N_PAGES, that do not fit the next
    // definition.
    ASSERT_NE(recordSet.Run(twoColumns.get(), TRUE, TRUE, TRUE), nullptr);
    // A refresh-style run (columns kept) of a definition with other columns.
    const CQueryResult* result = recordSet.Run(&oneColumn, FALSE, FALSE, TRUE);
    // The third argument did not ask for new columns. They are rebuilt all the same, because the
    // record set's columns must match the definition its records are read for.
    ASSERT_NE(result, nullptr);
    ASSERT_EQ(recordSet.GetColumnCount(), 1);
    ASSERT_EQ(result->GetColumnCount(), 1);
    // Text length 60 on a field of 20: 20 characters.
    EXPECT_EQ(result->GetColumn(0)->GetKeptLength(), 20u);
    // The field is PRI_DEST now, which proves that the new column was used on the record and not
    // just counted.
    EXPECT_STREQ(result->GetRow(0)->GetCell(0).GetText(), "555");
}

TEST_F(RecordSetRun, CriteriaOperationsWorkOnTheRunsGroups)
{
    const std::string table = Table("send.dbf", {{.status = "1"}});
    // The second criterion stands in group 1, which is where the search by name finds it below.
    auto definition = Query({table}, {{"STATUS", ">", "0"}, {"COMP_DATE", ">", "19000101"}});
    CRecordSet recordSet(nullptr);
    ASSERT_NE(recordSet.Run(definition.get(), TRUE, TRUE, TRUE), nullptr);
    // Two criteria, each followed by "+": three groups, the last one empty.
    ASSERT_EQ(recordSet.GetGroupCount(), 3);
    // The pointer is to the criterion in its group and not to a copy, so it can be handed to
    // RemoveCriterion.
    CCriterion* completed = recordSet.FindCriterion("COMP_DATE");
    ASSERT_NE(completed, nullptr);
    EXPECT_EQ(completed, recordSet.GetGroup(1)->GetAt(0));
    // Criteria are found by the exact name, unlike the fields of columns, where case does not
    // matter.
    EXPECT_EQ(recordSet.FindCriterion("comp_date"), nullptr);

    EXPECT_TRUE(recordSet.RemoveCriterion(completed));
    EXPECT_EQ(recordSet.FindCriterion("COMP_DATE"), nullptr);
    // The criterion is in no group any more, so a second removal answers FALSE and changes
    // nothing.
    EXPECT_FALSE(recordSet.RemoveCriterion(completed));

    // The new criterion goes into a new group at the end: index 3, behind the empty group that the
    // query's last "+" left.
    CCriterion* viewed = recordSet.AddCriterion("VIEWED");
    ASSERT_EQ(recordSet.GetGroupCount(), 4);
    EXPECT_EQ(recordSet.GetGroup(3)->GetAt(0), viewed);
    EXPECT_STREQ(viewed->GetName(), "VIEWED");
    // A new criterion has its name and nothing else; operator and value are for the caller to set.
    EXPECT_EQ(viewed->GetOperator(), 0);
    EXPECT_STREQ(viewed->GetValue(), "");
    EXPECT_STREQ(viewed->GetAnswer(), "");

    // Criteria kept between runs unless reloaded.
    ASSERT_NE(recordSet.Run(definition.get(), FALSE, FALSE, FALSE), nullptr);
    // Compares addresses: a run that keeps the criteria keeps the objects themselves, so pointers
    // to them stay good.
    EXPECT_EQ(recordSet.FindCriterion("VIEWED"), viewed);
    // The last argument reloads the criteria from the definition. What was added is gone and what
    // was removed is back, and a pointer from before, such as viewed, must not be used after this.
    ASSERT_NE(recordSet.Run(definition.get(), FALSE, FALSE, TRUE), nullptr);
    EXPECT_EQ(recordSet.FindCriterion("VIEWED"), nullptr);
    EXPECT_NE(recordSet.FindCriterion("COMP_DATE"), nullptr);
}

TEST_F(RecordSetRun, AnInvalidDefinitionGivesNoResult)
{
    // Ten bytes are too few for a query file, so the definition reads as invalid.
    WriteWholeFile(directory.File("broken.pxq"), std::string(10, '\0'));
    auto file = OpenQueryFile(directory.File("broken.pxq"));
    CQueryDefinition definition(file.get());
    ASSERT_FALSE(definition.IsValid());
    CRecordSet recordSet(nullptr);
    EXPECT_EQ(recordSet.Run(&definition, TRUE, TRUE, TRUE), nullptr);
    // A null definition is refused in the same way as an invalid one and need not be checked by
    // the caller.
    EXPECT_EQ(recordSet.Run(nullptr, TRUE, TRUE, TRUE), nullptr);
}

}  // namespace

namespace {

// Runs one query twice, with the largest text lengths and with modest ones. The cells must be
// equal, since what is kept depends on the fields and not on the number asked for.
TEST_F(RecordSetRun, HugeTextLengthsKeepWhatTheFieldsYieldAndCutTextsAsEver)
{
    // The first record fills its fields as far as the columns need, the second leaves nearly
    // everything empty, so both ends are compared.
    const std::string table = Table("send.dbf", {
        {.status = "3", .subDate = "19980213", .subTime = "102030", .priDest = "+49 69 1234567",
         .subject = "A subject that fills thirty ch", .deferred = "T", .pages = "17"},
        {.subject = "short"},
    });
    struct CColumn {
        BYTE type;
        const char* name;
    };
    // One column for each way of making a cell, among them a date and a number read as text and a
    // field that no table has.
    const CColumn columns[] = {
        {0, "SUBJECT"}, {0, "PRI_DEST"}, {3, "SUB_DATE/TIME"}, {1, "N_PAGES"},
        {2, "DEFERRED"}, {0, "STATUS"}, {0, "SUB_DATE"}, {0, "N_PAGES"}, {0, "NO_SUCH_FIELD"},
    };
    // Many columns and many copies of one table, each column of the largest text length, and
    // the same query with text lengths that hold every text whole.
    auto write = [&](const char* name, DWORD textLength) {
        // Builds both queries from the same tables and columns, so the text length is the one
        // thing in which they differ.
        CQueryFileWriter writer(0);
        for (int copy = 0; copy < 40; ++copy)
            writer.AddTable(table.c_str());
        // Eight times the nine columns gives 72, which multiplies any room reckoned from the text
        // lengths asked for.
        for (int repeat = 0; repeat < 8; ++repeat) {
            for (const CColumn& column : columns)
                writer.AddColumn(column.type, 1, 100, textLength, column.name, column.name);
        }
        EXPECT_TRUE(writer.Write(directory.File(name).c_str()));
        files.push_back(OpenQueryFile(directory.File(name)));
        return std::make_unique<CQueryDefinition>(files.back().get());
    };
    auto huge = write("huge.pxq", CQueryColumn::MAX_TEXT_LENGTH);
    // 100 is more than the longest text here, the subject's 30 characters, so this query cuts
    // nothing and can serve as the measure.
    auto whole = write("whole.pxq", 100);
    CFakeDocument document;
    CRecordSet hugeSet(&document);
    CRecordSet wholeSet(&document);
    const CQueryResult* hugeResult = hugeSet.Run(huge.get(), FALSE, TRUE, TRUE);
    const CQueryResult* wholeResult = wholeSet.Run(whole.get(), FALSE, TRUE, TRUE);
    ASSERT_NE(hugeResult, nullptr);
    ASSERT_NE(wholeResult, nullptr);
    // 40 copies of a table with two records. A table named again is read again.
    ASSERT_EQ(hugeResult->GetRowCount(), 80);
    // Kept: SUBJECT 30, PRI_DEST 20, the status text 255; the fewest (19) for the date, the
    // number, the logical, the date as text ("12/28/2099"), the number as text and the missing
    // field.
    const DWORD kept[] = {30, 20, 19, 19, 19, 255, 19, 19, 19};
    // The columns repeat in groups of nine, so cell % 9 finds the entry: cell 14 is the second
    // STATUS column, with 255.
    for (int cell = 0; cell < hugeResult->GetColumnCount(); ++cell)
        EXPECT_EQ(hugeResult->GetColumn(cell)->GetKeptLength(), kept[cell % 9]) << cell;
    for (int row = 0; row < 80; ++row) {
        for (int cell = 0; cell < hugeResult->GetColumnCount(); ++cell) {
            // Values and texts are compared cell by cell, 80 rows of 72 cells. The row and cell
            // printed on failure lead back to the column list.
            EXPECT_STREQ(hugeResult->GetRow(row)->GetCell(cell).GetText(),
                         wholeResult->GetRow(row)->GetCell(cell).GetText()) << row << " " << cell;
            EXPECT_EQ(hugeResult->GetRow(row)->GetCell(cell).GetValue(),
                      wholeResult->GetRow(row)->GetCell(cell).GetValue()) << row << " " << cell;
        }
    }
    // Fixed texts besides the comparison, since two results that were both empty would also be
    // equal.
    EXPECT_STREQ(hugeResult->GetRow(0)->GetCell(0).GetText(), "A subject that fills thirty ch");
    EXPECT_STREQ(hugeResult->GetRow(0)->GetCell(5).GetText(), "S3");
}

}  // namespace
