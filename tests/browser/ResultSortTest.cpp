// The record list's order: comparison by column type, the date tie-break, the default sort
// column, the sort on keys giving the comparison's order, and a contact column sorted by the
// names of its numbers.
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>

#include "browser/ContactBook.h"
#include "browser/ResultSort.h"
#include "tests/browser/ResultBlockBuilder.h"
#include "tests/browser/BrowserFixture.h"

namespace {

// Fixture for the sort tests that go through real files. Run writes the rows to a table and a
// query file and runs that query; Sorted then sorts pointers to the result's rows and gives back
// their record numbers, so an expected order reads as the positions of the rows in the test's own
// list. Column indexes follow the order of the AddColumn calls: 0 to 3, with the submission date
// at 4 when present.
class ResultSort : public CBrowserTest {
protected:
    // Runs a query with columns SUBJECT (text), N_PAGES (number), DEFERRED (logical),
    // COMP_DATE/TIME (date) and, unless left out, SUB_DATE/TIME.
    const CQueryResult* Run(const std::vector<CSendRow>& rows, bool submitColumn = true)
    {
        const std::string table = Table("send.dbf", rows);
        CQueryFileWriter writer(0);
        writer.AddTable(table.c_str());
        writer.AddColumn(0, 1, 100, 30, "SUBJECT", "Subject");
        writer.AddColumn(1, 1, 100, 20, "N_PAGES", "Pages");
        writer.AddColumn(2, 1, 100, 6, "DEFERRED", "Deferred");
        writer.AddColumn(3, 1, 100, 40, "COMP_DATE/TIME", "Completed");
        // The submission date comes last, so leaving it out does not shift the indexes the tests
        // use for the other columns.
        if (submitColumn)
            writer.AddColumn(3, 0, 100, 40, "SUB_DATE/TIME", "Submitted");
        EXPECT_TRUE(writer.Write(directory.File("sort.pxq").c_str()));
        // Held in a member so that the definition outlives this call while the test still reads
        // the result. Another call destroys the previous definition.
        definition = std::make_unique<CQueryDefinition>(&QueryFile(directory.File("sort.pxq")));
        return recordSet.Run(definition.get(), FALSE, TRUE, TRUE);
    }

    // The record numbers of the rows sorted by column.
    static std::vector<DWORD> Sorted(const CQueryResult& result, int column)
    {
        // Rows go in by result order, so rows that tie under a stable sort come out with ascending
        // record numbers.
        std::vector<const CResultRow*> rows;
        for (int i = 0; i < result.GetRowCount(); ++i)
            rows.push_back(result.GetRow(i));
        CResultSort::Sort(rows, column);
        std::vector<DWORD> order;
        for (const CResultRow* row : rows)
            order.push_back(row->GetRecordNumber());
        return order;
    }

    // The tests read results through plain pointers obtained from this object and do not delete
    // them.
    CRecordSet recordSet{nullptr};
    std::unique_ptr<CQueryDefinition> definition;
};

TEST_F(ResultSort, EachColumnTypeSortsItsOwnWay)
{
    // No row has a submission date, so the tie-break finds equal values too and tied rows stay in
    // result order. Sorted by DEFERRED, F and the blank (rows 1 and 2) tie as false and come
    // before the two T rows, 0 and 3. The page counts 2, 10 and 4000 tell a sort by value from a
    // sort by text, which would put 10 before 2.
    const CQueryResult* result = Run({
        {.compDate = "19980214", .compTime = "101010", .subject = "banana", .deferred = "T",
         .pages = "10"},
        {.compDate = "19990101", .subject = "Apple", .deferred = "F", .pages = "2"},
        {.subject = "cherry", .pages = ""},
        {.compDate = "19980214", .compTime = "101010", .subject = "apricot", .deferred = "T",
         .pages = "4000"},
    });
    ASSERT_NE(result, nullptr);
    // Text A to Z without regard to case.
    EXPECT_EQ(Sorted(*result, 0), (std::vector<DWORD>{1, 3, 0, 2}));
    // Numbers smallest first (a blank number is 0).
    EXPECT_EQ(Sorted(*result, 1), (std::vector<DWORD>{2, 1, 0, 3}));
    // Logicals false first.
    EXPECT_EQ(Sorted(*result, 2), (std::vector<DWORD>{1, 2, 0, 3}));
    // Dates newest first; equal dates keep their order, an empty date is oldest.
    EXPECT_EQ(Sorted(*result, 3), (std::vector<DWORD>{1, 0, 3, 2}));
    // A column past the last one compares equal.
    EXPECT_EQ(Sorted(*result, 9), (std::vector<DWORD>{0, 1, 2, 3}));
    // Room for a number cell's text: a DWORD has at most ten digits. The blank page count was
    // stored as the number 0 and is shown as such.
    char text[24];
    EXPECT_STREQ(result->GetRow(2)->GetCell(1).GetDisplayText(text, sizeof text), "0");
    EXPECT_STREQ(result->GetRow(3)->GetCell(1).GetDisplayText(text, sizeof text), "4000");
}

TEST_F(ResultSort, DatesSortAsTheirTextsReadAcrossTheWholeRange)
{
    // Values count seconds since 1970, held between 1 and 4102444799, the last second of 2099. 0
    // is kept for the empty date, which is why midnight on 1 January 1970, really second 0,
    // becomes 1 and equals the second after it.
    const struct {
        const char* date;
        const char* time;
        DWORD value;  // 0: not checked
    } dates[] = {
        {"", "", 0},                          // 0: empty
        {"16010101", "000000", 1},            // 1: before 1970, held at the least non-empty value
        {"19691231", "235959", 1},            // 2
        {"19700101", "000000", 1},            // 3
        {"19700101", "000001", 1},            // 4
        {"20380119", "031408", 2147483648u},  // 5: past the signed 32 bits
        {"20990228", "120000", 4075963200u},  // 6
        {"20990231", "120000", 0},            // 7: no such day, no text: as empty
        {"20991231", "235959", 4102444799u},  // 8
        {"99991231", "235959", 4102444799u},  // 9: the year is held at 2099
        {"19980213", "245959", 887328000u},   // 10: no such hour, the date alone
        {"10000101", "000000", 1},            // 11: before the first file time
    };
    std::vector<CSendRow> rows;
    for (const auto& date : dates)
        rows.push_back({.compDate = date.date, .compTime = date.time});
    const CQueryResult* result = Run(rows);
    ASSERT_NE(result, nullptr);
    for (size_t i = 0; i < std::size(dates); ++i) {
        const CResultCell cell = result->GetRow(static_cast<int>(i))->GetCell(3);
        // Each row is compared, the two zeros included: the empty date and 31 February must both
        // be stored as 0.
        EXPECT_EQ(cell.GetValue(), dates[i].value) << i << " " << cell.GetText();
        // A cell has the value 0 exactly when it has no text, so a date held at 1 still shows a
        // text and sorts before the empty ones.
        EXPECT_EQ(cell.GetValue() == 0, *cell.GetText() == 0) << i;
    }
    // Holding a date within the range changes its text as well as its value, so what is shown
    // agrees with the sort. Likewise the impossible hour in row 10 leaves a text without a time.
    EXPECT_STREQ(result->GetRow(9)->GetCell(3).GetText(), "12/31/2099 23:59:59");
    EXPECT_STREQ(result->GetRow(10)->GetCell(3).GetText(), "2/13/1998");
    // Newest first needs an unsigned comparison: read as signed, rows 5, 6, 8 and 9 would be
    // negative and fall behind row 10. Rows 8 and 9 tie at the upper limit, rows 1, 2, 3, 4 and 11
    // at the value 1, and rows 0 and 7 at 0; each group keeps its result order.
    EXPECT_EQ(Sorted(*result, 3), (std::vector<DWORD>{8, 9, 6, 5, 10, 1, 2, 3, 4, 11, 0, 7}));
}

TEST_F(ResultSort, EqualRowsGoBySubmissionDateNewestFirst)
{
    // Subjects differ in case only and page counts are the same, so the submission date alone
    // decides: row 1 at 09:00, row 0 an hour earlier, row 2 from the month before.
    const CQueryResult* result = Run({
        {.subDate = "19980213", .subTime = "080000", .subject = "Same", .pages = "1"},
        {.subDate = "19980213", .subTime = "090000", .subject = "same", .pages = "1"},
        {.subDate = "19980101", .subTime = "090000", .subject = "SAME", .pages = "1"},
    });
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(Sorted(*result, 0), (std::vector<DWORD>{1, 0, 2}));
    EXPECT_EQ(Sorted(*result, 1), (std::vector<DWORD>{1, 0, 2}));
    // A positive result puts the first argument after the second. Row 0 is the older of the two,
    // so it goes behind row 1, and swapping the arguments flips the sign.
    EXPECT_EQ(CResultSort::Compare(*result->GetRow(0), *result->GetRow(1), 0), 1);
    EXPECT_EQ(CResultSort::Compare(*result->GetRow(1), *result->GetRow(0), 0), -1);
    // Dates have no tie-break.
    EXPECT_EQ(CResultSort::Compare(*result->GetRow(0), *result->GetRow(1), 3), 0);
}

TEST_F(ResultSort, WithoutSubmissionColumnEqualRowsGoByReceiveDate)
{
    CDbfWriter writer;
    writer.AddField("RECV_DATE", 'D', 8);
    writer.AddField("RECV_TIME", 'C', 6);
    writer.AddField("RECV_CSID", 'C', 20);
    const std::string table = directory.File("recv.dbf");
    // The row with "a" has the oldest date but still comes first, because the date counts only
    // between equal texts. "x" and "X" are equal, so the later of them, record 1, precedes record
    // 0.
    ASSERT_TRUE(writer.Write(table.c_str(), {{"19980213", "080000", "x"},
                                              {"19980214", "080000", "X"},
                                              {"19980212", "080000", "a"}}));
    CQueryFileWriter query(1);
    query.AddTable(table.c_str());
    query.AddColumn(0, 1, 100, 30, "RECV_CSID", "CSID");
    query.AddColumn(3, 0, 100, 40, "RECV_DATE/TIME", "Date/Time");
    ASSERT_TRUE(query.Write(directory.File("recv.pxq").c_str()));
    CQueryDefinition receive(&QueryFile(directory.File("recv.pxq")));
    const CQueryResult* result = recordSet.Run(&receive, FALSE, TRUE, TRUE);
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(Sorted(*result, 0), (std::vector<DWORD>{2, 1, 0}));
    EXPECT_EQ(CResultSort::GetDefaultColumn(*result), 1);
    // A receive or submission date column sorts under a fixed name starting with @, not under its
    // own column name.
    EXPECT_STREQ(CResultSort::GetSortName(*result, 1), "@ReceiveDateTime");
}

TEST_F(ResultSort, WithoutDateColumnsEqualRowsStayEqual)
{
    // The completion date column is still there, but it serves neither as tie-break nor as default
    // sort column. So "a" and "A" keep their result order and the default is -1.
    const CQueryResult* result = Run({{.subject = "b"}, {.subject = "a"}, {.subject = "A"}}, false);
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(Sorted(*result, 0), (std::vector<DWORD>{1, 2, 0}));
    EXPECT_EQ(CResultSort::GetDefaultColumn(*result), -1);
}

TEST_F(ResultSort, DefaultColumnPrefersTheSubmissionDate)
{
    const std::string table = Table("send.dbf", {{.subDate = "19980213"}});
    CQueryFileWriter writer(0);
    writer.AddTable(table.c_str());
    // The receive date is placed before the submission date, so a search that took the first date
    // column would give 0 instead of the expected 2.
    writer.AddColumn(3, 1, 100, 40, "RECV_DATE/TIME", "Date/Time");
    writer.AddColumn(0, 1, 100, 30, "SUBJECT", "Subject");
    writer.AddColumn(3, 0, 100, 40, "SUB_DATE/TIME", "Submitted");
    ASSERT_TRUE(writer.Write(directory.File("both.pxq").c_str()));
    CQueryDefinition both(&QueryFile(directory.File("both.pxq")));
    const CQueryResult* result = recordSet.Run(&both, FALSE, TRUE, TRUE);
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(CResultSort::GetDefaultColumn(*result), 2);
    EXPECT_STREQ(CResultSort::GetSortName(*result, 2), "@SubmitDateTime");
    EXPECT_STREQ(CResultSort::GetSortName(*result, 1), "SUBJECT");
    // An index past the last column gives an empty string, not a null pointer.
    EXPECT_STREQ(CResultSort::GetSortName(*result, 5), "");

    // No rows: no default sort.
    WriteSendTable(table, {});
    // The same definition runs again over the emptied table. Its date columns remain, so the -1
    // comes from the missing rows.
    result = recordSet.Run(&both, FALSE, FALSE, FALSE);
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(CResultSort::GetDefaultColumn(*result), -1);
}

}  // namespace

// The sort on keys against a stable sort by the comparison, on results made in memory whose
// values tie often: texts that differ in case only, share a prefix of 8 bytes or more, are
// blank or hold Latin-1 letters; numbers across the sign bit; equal, empty and latest dates.
namespace {

// 0xC4 and 0xE4 are the two cases of one letter. 0xD7 and 0xF7 are the multiplication and division
// signs: they also lie 0x20 apart but are no case pair, so a key that folded the whole range by
// adding 0x20 would make them tie wrongly.
const char* const kTexts[] = {
    "apple", "Apple", "APPLE", "", "apple pie", "applesauce12345", "APPLESAUCE12345",
    "applesauce12344", "abcdefgh", "abcdefg", "ABCDEFGHi", "abcdefgh ", "\xC4pfel", "\xE4pfel",
    "\xD7x", "\xF7x", "zebra", " zebra", "b",
};
const DWORD kNumbers[] = {0, 1, 2, 0x7FFFFFFF, 0x80000000, UINT32_MAX};
// The repeated entries weight the draw: 0 and 886400000 each come up for two of the eight indexes,
// which gives more ties.
const DWORD kDates[] = {0, 0, 886400000, 886400000, 886403600, 0x7FFFFFFF, 0x80000000, UINT32_MAX};

// Columns: text, number, logical, date, a type code no column has, then the date columns asked
// for.
std::unique_ptr<CQueryResult> MakeTyingResult(CResultBlockBuilder& builder, bool submit, bool receive,
                                              int rowCount)
{
    builder.AddColumn(0, "SUBJECT");
    builder.AddColumn(1, "N_PAGES");
    builder.AddColumn(2, "DEFERRED");
    builder.AddColumn(3, "COMP_DATE/TIME");
    builder.AddColumn(7, "ODD");
    // Added after the five fixed columns, so the date columns asked for start at index 5. With
    // both present the receive date is 5 and the submission date 6, the less preferred one first.
    if (receive)
        builder.AddColumn(3, "RECV_DATE/TIME", 0);
    if (submit)
        builder.AddColumn(3, "SUB_DATE/TIME", 0);
    // A fixed seed and unsigned arithmetic, which wraps by definition, give the same rows on every
    // run, so a failure can be repeated.
    unsigned state = 12345;
    auto pick = [&state](size_t count) {
        state = state * 1103515245u + 12345u;
        // The low bits of such a generator repeat after very few steps; the lowest simply
        // alternates. Dropping eight bits keeps pick(2) from giving 0, 1, 0, 1.
        return (state >> 8) % count;
    };
    for (int i = 0; i < rowCount; ++i) {
        // Elements of a braced list are evaluated from left to right, so the order of the draws is
        // fixed. Seven cells are drawn whichever date columns exist, so the first five columns
        // hold the same values in each case.
        std::vector<CResultBlockBuilder::CCellValue> cells = {
            {0, kTexts[pick(std::size(kTexts))]},
            {kNumbers[pick(std::size(kNumbers))], ""},
            {static_cast<DWORD>(pick(2)), ""},
            {kDates[pick(std::size(kDates))], ""},
            {static_cast<DWORD>(pick(3)), "odd"},
            {kDates[pick(std::size(kDates))], ""},
            {kDates[pick(std::size(kDates))], ""},
        };
        builder.AddRow(static_cast<DWORD>(i), cells);
    }
    return builder.Build();
}

// The pointers refer to rows of the result and are valid only while it lives.
std::vector<const CResultRow*> RowsOf(const CQueryResult& result)
{
    std::vector<const CResultRow*> rows;
    for (int i = 0; i < result.GetRowCount(); ++i)
        rows.push_back(result.GetRow(i));
    return rows;
}

// The order the sort on keys must reproduce: a stable sort that asks Compare for each pair, so
// rows that compare equal keep the order they came in with.
void ReferenceSort(std::vector<const CResultRow*>& rows, int column)
{
    std::stable_sort(rows.begin(), rows.end(), [column](const CResultRow* a, const CResultRow* b) {
        return CResultSort::Compare(*a, *b, column) < 0;
    });
}

// Each row was given its index as record number, so two lists match only if tied rows stand in the
// same order too.
std::vector<DWORD> RecordsOf(const std::vector<const CResultRow*>& rows)
{
    std::vector<DWORD> records;
    for (const CResultRow* row : rows)
        records.push_back(row->GetRecordNumber());
    return records;
}

TEST(ResultSortKeys, GiveTheOrderOfTheComparison)
{
    struct CCase {
        const char* dates;
        bool submit;
        bool receive;
    };
    const CCase cases[] = {
        {"both date columns", true, true},
        {"receive date only", false, true},
        {"no date column", false, false},
    };
    for (const CCase& dateCase : cases) {
        CResultBlockBuilder builder;
        const std::unique_ptr<CQueryResult> result =
            MakeTyingResult(builder, dateCase.submit, dateCase.receive, 300);
        ASSERT_EQ(result->GetRowCount(), 300);
        // Runs one index past each end of the columns: with seven columns, from -1 to 7. There the
        // sort must treat rows just as Compare does.
        for (int column = -1; column <= result->GetColumnCount(); ++column) {
            SCOPED_TRACE(std::string(dateCase.dates) + ", column " + std::to_string(column));
            // From result order, and again from the order that sort left (a second click).
            std::vector<const CResultRow*> sorted = RowsOf(*result);
            std::vector<const CResultRow*> expected = sorted;
            // Both lists start reversed, so fully tied rows must come out with descending record
            // numbers. A sort that settled ties by the rows' place in the result would fail here.
            std::reverse(sorted.begin(), sorted.end());
            std::reverse(expected.begin(), expected.end());
            CResultSort::Sort(sorted, column);
            ReferenceSort(expected, column);
            EXPECT_EQ(RecordsOf(sorted), RecordsOf(expected));
            // Sorting by the completion date in between gives the last sort a different starting
            // order, whose traces must survive among tied rows.
            CResultSort::Sort(sorted, 3);
            ReferenceSort(expected, 3);
            CResultSort::Sort(sorted, column);
            ReferenceSort(expected, column);
            EXPECT_EQ(RecordsOf(sorted), RecordsOf(expected));

            // A new list sorted by a column at once is the default order clicked on it.
            std::vector<const CResultRow*> newList = RowsOf(*result);
            std::vector<const CResultRow*> twice = newList;
            CResultSort::SortNewList(newList, column);
            // Without a receive or submission date column there is no default order, and the new
            // list is sorted by the column alone.
            if (CResultSort::GetDefaultColumn(*result) >= 0)
                ReferenceSort(twice, CResultSort::GetDefaultColumn(*result));
            // The clicked column must be sorted last: the stable sort then leaves the default
            // order standing among its ties.
            ReferenceSort(twice, column);
            EXPECT_EQ(RecordsOf(newList), RecordsOf(twice));
        }
    }
}

// A sort of many rows shares its keys among the processors in buckets of key ranges; rows that
// tie in a key's bytes (the same text, texts alike past them, equal values) must land in one
// bucket and the order must stay the comparison's.
TEST(ResultSortKeys, ManyRowsSortedOnSeveralProcessorsGiveTheOrderOfTheComparison)
{
    CResultBlockBuilder builder;
    const int rowCount = static_cast<int>(CResultSort::PARALLEL_ROWS) + 4099;
    const std::unique_ptr<CQueryResult> result = MakeTyingResult(builder, true, false, rowCount);
    ASSERT_EQ(result->GetRowCount(), rowCount);
    for (const int column : {0, 1, 3}) {
        SCOPED_TRACE("column " + std::to_string(column));
        std::vector<const CResultRow*> sorted = RowsOf(*result);
        std::reverse(sorted.begin(), sorted.end());
        std::vector<const CResultRow*> expected = sorted;
        CResultSort::Sort(sorted, column);
        ReferenceSort(expected, column);
        EXPECT_EQ(RecordsOf(sorted), RecordsOf(expected));

        std::vector<const CResultRow*> newList = RowsOf(*result);
        std::vector<const CResultRow*> twice = newList;
        CResultSort::SortNewList(newList, column);
        ReferenceSort(twice, CResultSort::GetDefaultColumn(*result));
        ReferenceSort(twice, column);
        EXPECT_EQ(RecordsOf(newList), RecordsOf(twice));
    }
}

// Texts that agree past the 16 folded bytes a key holds: the sort keys them again run by
// run, 16 bytes at a time, and must still give the comparison's order.
TEST(ResultSortKeys, LongTextsThatTiePastTheKeyGiveTheOrderOfTheComparison)
{
    struct CCase {
        const char* ties;
        std::vector<const char*> texts;
    };
    // Ten digits and the letters a to f make 16 bytes, so the first group holds texts one byte
    // shorter, just as long and one byte longer than a key. In the second group the texts up to b
    // have 12 bytes and those up to n have 24, so they end in the middle of a 16-byte step.
    const CCase cases[] = {
        {"ending at or next to the 16th byte",
         {"0123456789abcdef", "0123456789ABCDEF", "0123456789abcde", "0123456789abcdefg",
          "0123456789ABCDEFG", "0123456789abcdef ", "0123456789abcdeg", "0123456789abcdef\xFF", ""}},
        {"ending at or next to the 12th and the 24th byte",
         {"0123456789ab", "0123456789AB", "0123456789a", "0123456789abc", "0123456789ab ",
          "0123456789abcdefghijklmn", "0123456789ABCDEFGHIJKLMN", "0123456789abcdefghijklm",
          "0123456789abcdefghijklmno", "0123456789abcdefghijklmn\xE4", "0123456789abcdefghijklmn\xC4", ""}},
        {"differing first past 16, 32 and 48 bytes",
         {"invoice order 0000000000000000001", "invoice order 0000000000000000002",
          "INVOICE ORDER 0000000000000000001", "invoice order 00000000000000000", "invoice order 000000000000000000",
          "invoice order 0000000000000000000000000000000000001", "invoice order 00000000000000000000000000000000000",
          "invoice order 0000000000000000000000000000000000002", "invoice order 1", "invoice order"}},
        {"case and cp1252 letters past the key",
         {"delivery note 2026 \xC4nderung", "delivery note 2026 \xE4nderung", "DELIVERY NOTE 2026 \xC4NDERUNG",
          "delivery note 2026 \xD7", "delivery note 2026 \xF7", "delivery note 2026 \xDE", "delivery note 2026 \xFE",
          "delivery note 2026 Z", "delivery note 2026 z", "delivery note 2026 \x80"}},
    };
    // Two of the four draws give the same date, so many rows with equal texts tie on the date as
    // well.
    const DWORD dates[] = {0, 886400000, 886400000, UINT32_MAX};
    for (const CCase& textCase : cases) {
        SCOPED_TRACE(textCase.ties);
        CResultBlockBuilder builder(60);
        builder.AddColumn(0, "SUBJECT");
        builder.AddColumn(3, "SUB_DATE/TIME");
        unsigned state = 777;
        auto pick = [&state](size_t count) {
            state = state * 1103515245u + 12345u;
            return (state >> 8) % count;
        };
        // 400 rows share at most 12 texts and 3 distinct dates, or 36 combinations, so at least
        // one combination has 12 rows or more. Such runs never separate, however many bytes are
        // keyed, and must keep their incoming order.
        for (int i = 0; i < 400; ++i)
            builder.AddRow(static_cast<DWORD>(i), {{0, textCase.texts[pick(textCase.texts.size())]},
                                                   {dates[pick(std::size(dates))], ""}});
        const std::unique_ptr<CQueryResult> result = builder.Build();
        std::vector<const CResultRow*> sorted = RowsOf(*result);
        std::reverse(sorted.begin(), sorted.end());
        // Copied after the reversal, so both sorts start from the same order.
        std::vector<const CResultRow*> expected = sorted;
        CResultSort::Sort(sorted, 0);
        ReferenceSort(expected, 0);
        EXPECT_EQ(RecordsOf(sorted), RecordsOf(expected));

        std::vector<const CResultRow*> newList = RowsOf(*result);
        std::vector<const CResultRow*> twice = newList;
        CResultSort::SortNewList(newList, 0);
        // Column 1, the submission date, is this result's default column, so sorting by it first
        // and by the text second gives the order expected of a new list.
        ReferenceSort(twice, 1);
        ReferenceSort(twice, 0);
        EXPECT_EQ(RecordsOf(newList), RecordsOf(twice));
    }
}

TEST(ResultSortKeys, FewRowsAndNoRows)
{
    CResultBlockBuilder builder;
    builder.AddColumn(0, "SUBJECT");
    builder.AddColumn(3, "SUB_DATE/TIME");
    builder.AddRow(0, {{0, "b"}, {5, ""}});
    const std::unique_ptr<CQueryResult> result = builder.Build();
    std::vector<const CResultRow*> rows;
    // Both sorts must accept an empty list, which has no first row from which to learn the column
    // types.
    CResultSort::Sort(rows, 0);
    CResultSort::SortNewList(rows, 0);
    EXPECT_TRUE(rows.empty());
    rows = RowsOf(*result);
    CResultSort::Sort(rows, 0);
    // Here the column asked for is also the default one, and a single row must come through
    // unchanged.
    CResultSort::SortNewList(rows, 1);
    EXPECT_EQ(RecordsOf(rows), std::vector<DWORD>{0});
}

// A contact column holds no text of its own: it sorts by the names the book gives its numbers,
// folded as texts are (a Latin-1 capital after "z", a letter cp1252 lacks after all), a number
// without a name as an empty text, ties by the submission date newest first, then by order.
TEST(ResultSortContacts, AContactColumnSortsByTheNamesOfItsNumbers)
{
    CContactBook book;
    std::string error;
    ASSERT_TRUE(book.LoadText("Name,Fax\nanna,100\nAnna,101\nbert,102\n\xC3\x84rger,103\nZed,104\n"
                              "\xCE\xA9mega,105\n",
                              "book.csv", error))
        << error;
    CResultBlockBuilder builder;
    builder.AddColumn(0, "Contact(PRI_DEST)");
    builder.AddColumn(0, "PRI_DEST", 0);
    builder.AddColumn(3, "SUB_DATE/TIME", 0);
    const struct {
        const char* number;
        DWORD submitted;
    } rows[] = {{"101", 300}, {"999", 100}, {"100", 200}, {"105", 500}, {"103", 100},
                {"104", 100}, {"102", 400}, {"100", 300}, {"555", 600}};
    for (size_t i = 0; i < std::size(rows); ++i)
        builder.AddRow(static_cast<DWORD>(i), {{0, ""}, {0, rows[i].number}, {rows[i].submitted, ""}});
    const std::unique_ptr<CQueryResult> result = builder.Build();

    const struct {
        const char* what;
        const CContactBook* book;
        bool reversedFirst;  // sorted from the rows' opposite order
        std::vector<DWORD> order;
    } cases[] = {
        {"by name", &book, false, {8, 1, 0, 7, 2, 6, 5, 4, 3}},
        {"ties of name and date keep their order", &book, true, {8, 1, 7, 0, 2, 6, 5, 4, 3}},
        {"no book: every name empty", nullptr, false, {8, 3, 6, 0, 7, 2, 1, 4, 5}},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.what);
        std::vector<const CResultRow*> sorted = RowsOf(*result);
        if (test.reversedFirst)
            std::reverse(sorted.begin(), sorted.end());
        CResultSort::Sort(sorted, 0, test.book);
        EXPECT_EQ(RecordsOf(sorted), test.order);
        if (test.reversedFirst)
            continue;
        // A new list sorted by it at once: the default order clicked on it.
        std::vector<const CResultRow*> newList = RowsOf(*result);
        CResultSort::SortNewList(newList, 0, test.book);
        EXPECT_EQ(RecordsOf(newList), test.order);
    }
    // The number column itself still sorts by its text.
    std::vector<const CResultRow*> byNumber = RowsOf(*result);
    CResultSort::Sort(byNumber, 1, &book);
    EXPECT_EQ(RecordsOf(byNumber), (std::vector<DWORD>{7, 2, 0, 6, 4, 5, 3, 8, 1}));
}

}  // namespace
