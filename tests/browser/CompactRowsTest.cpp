// The rows of a real load, each as long as its texts, read through every reader of a result:
// the printer prints what the table holds (texts of every length, cp1252 letters, statuses,
// dates made when read, a date field's text, numbers, logicals, a missing field), the sorts
// order every column as the comparison does and keep ties in place, the find bar's copy holds
// the folded texts the list shows and finds in them what the cells hold, and the listed fax of
// each row is its table's record.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "browser/FoldedRows.h"
#include "browser/ListedFax.h"
#include "browser/ResultList.h"
#include "browser/ResultPrinter.h"
#include "browser/ResultSort.h"
#include "browser/RowFilter.h"
#include "statustext/Pyrite.h"
#include "storage/TextFunctions.h"
#include "tests/browser/BrowserFixture.h"

namespace {

class CompactRows : public CBrowserTest {
protected:
    void SetUp() override
    {
        CBrowserTest::SetUp();
        table = Table("send.dbf", {
            {.status = "3200", .subDate = "19980213", .subTime = "102030", .compDate = "19980213",
             .compTime = "103000", .priDest = "+49 69 1234567", .subject = "Rechnung f\xFCr M\xFCller",
             .deferred = "F", .priority = "R", .pages = "12", .plainDate = "20000301"},
            {.subDate = "19990101", .subTime = "000000", .subject = "cancelled", .priority = "0"},
            {.status = "0", .subDate = "20010909", .subTime = "453030", .compDate = "20010909",
             .compTime = "120000", .subject = "An hour of 45"},
            {.subDate = "19600101", .subTime = "080000", .subject = "deferred, before 1970", .deferred = "T"},
            {.subject = "deleted", .deleted = true},
            {},
            {.subDate = "19980213", .subTime = "102030", .priDest = "12345678901234567890",
             .subject = "A subject that fills all of it", .deferred = "F", .pages = "7"},
        });
        CQueryFileWriter writer(0);
        writer.AddTable(table.c_str());
        writer.AddColumn(0, 1, 100, 30, "SUBJECT", "Subject");
        writer.AddColumn(0, 1, 100, 30, "STATUS", "Status");
        writer.AddColumn(3, 1, 100, 40, "SUB_DATE/TIME", "Submitted");
        writer.AddColumn(3, 1, 100, 40, "PLAIN_DATE", "Plain");
        writer.AddColumn(1, 1, 100, 20, "N_PAGES", "Pages");
        writer.AddColumn(2, 1, 100, 6, "DEFERRED", "Deferred");
        writer.AddColumn(0, 1, 100, 30, "PRI_DEST", "Fax Number");
        writer.AddColumn(0, 1, 100, 30, "MISSING", "Missing");
        writer.AddColumn(0, 1, 100, 14, "SUB_DATE/TIME", "Submitted as text");
        writer.AddColumn(3, 0, 100, 40, "COMP_DATE/TIME", "Completed");
        writer.AddColumn(0, 0, 100, 1, "PRIORITY", "Priority");
        const std::string query = directory.File("rows.pxq");
        ASSERT_TRUE(writer.Write(query.c_str()));
        document.SetListView(&list);
        ASSERT_TRUE(document.RunQuery(Definition(query), FALSE, TRUE, TRUE, TRUE));
        result = document.GetRecordSet().GetResult();
        ASSERT_NE(result, nullptr);
        ASSERT_EQ(result->GetRowCount(), 6);
    }

    // What the printer writes for the rows of the list, in load order.
    std::string Print(CResultPrinter::Format format)
    {
        CResultList shown;
        EXPECT_TRUE(shown.Show(result));
        std::vector<const CResultRow*> rows;
        for (int i = 0; i < result->GetRowCount(); ++i)
            rows.push_back(result->GetRow(i));
        FILE* output = tmpfile();
        CResultPrinter printer(output, format, CResultPrinter::Controls::Kept);
        EXPECT_TRUE(printer.Print(shown, rows, "rows.pxq", 0));
        std::string text;
        rewind(output);
        char piece[4096];
        for (size_t read; (read = fread(piece, 1, sizeof piece, output)) > 0;)
            text.append(piece, read);
        fclose(output);
        return text;
    }

    static std::string Code(DWORD code)
    {
        char text[256];
        return statusShortString(code, text, sizeof text);
    }

    std::string table;
    CFakeList list;
    CPxQueueDoc document;
    const CQueryResult* result = nullptr;
};

TEST_F(CompactRows, ThePrinterPrintsWhatTheTableHolds)
{
    const std::string expected =
        "Subject\tStatus\tSubmitted\tPlain\tPages\tDeferred\tFax Number\tMissing\tSubmitted as text\n"
        "Rechnung f\xC3\xBCr M\xC3\xBCller\t" + Code(3200) +
        "\t2/13/1998 10:20:30\t3/1/2000 00:00:00\t12\tF\t+49 69 1234567\t\t2/13/1998 10:2\n"
        "cancelled\tCancelled\t1/1/1999 00:00:00\t\t0\tF\t\t\t1/1/1999 00:00\n"
        "An hour of 45\tSent\t9/9/2001\t\t0\tF\t\t\t9/9/2001\n"
        "deferred, before 1970\tDeferred\t1/1/1960 08:00:00\t\t0\tT\t\t\t1/1/1960 08:00\n"
        "\tPending\t\t\t0\tF\t\t\t\n"
        "A subject that fills all of it\tPending\t2/13/1998 10:20:30\t\t7\tF\t12345678901234567890\t\t2/13/1998 10:2\n";
    EXPECT_EQ(Print(CResultPrinter::Format::Tsv), expected);
    // JSON gives every cell's value as well: the dates' seconds, the logicals and codes.
    const std::string json = Print(CResultPrinter::Format::Json);
    EXPECT_NE(json.find("{\"text\": \"2/13/1998 10:20:30\", \"value\": 887365230}"), std::string::npos);
    EXPECT_NE(json.find("{\"text\": \"" + Code(3200) + "\", \"value\": 3200}"), std::string::npos);
    EXPECT_NE(json.find("{\"text\": \"1/1/1960 08:00:00\", \"value\": 1}"), std::string::npos);
    EXPECT_NE(json.find("{\"text\": \"T\", \"value\": 1}"), std::string::npos);
    EXPECT_NE(json.find("{\"text\": \"R\", \"value\": 0}"), std::string::npos);
}

TEST_F(CompactRows, SortsOrderEveryColumnAsTheComparisonDoesAndKeepTies)
{
    for (int column = 0; column < result->GetColumnCount(); ++column) {
        SCOPED_TRACE(column);
        std::vector<const CResultRow*> rows;
        for (int i = 0; i < result->GetRowCount(); ++i)
            rows.push_back(result->GetRow(i));
        std::vector<const CResultRow*> expected = rows;
        std::stable_sort(expected.begin(), expected.end(), [column](const CResultRow* a, const CResultRow* b) {
            return CResultSort::Compare(*a, *b, column) < 0;
        });
        CResultSort::Sort(rows, column);
        EXPECT_EQ(rows, expected);
    }
}

TEST_F(CompactRows, TheFindCopyHoldsTheFoldedTextsTheListShowsAndFindsInThem)
{
    CResultList shown;
    ASSERT_TRUE(shown.Show(result));
    CFoldedRows folded;
    folded.Build(*result, shown.GetShownColumns());
    ASSERT_EQ(folded.GetChunks().size(), 1u);
    const CFoldedRows::CChunk& chunk = folded.GetChunks()[0];
    ASSERT_EQ(chunk.GetRowCount(), result->GetRowCount());
    for (int r = 0; r < result->GetRowCount(); ++r) {
        std::string texts;
        for (const int column : shown.GetShownColumns()) {
            char number[24];
            std::string text = result->GetRow(r)->GetCell(column).GetDisplayText(number, sizeof number);
            FoldNoCase(text.data());
            texts += text + '\0';
        }
        const size_t begin = chunk.starts[size_t(r)];
        EXPECT_EQ(std::string(chunk.text.data() + begin, chunk.starts[size_t(r) + 1] - begin), texts) << r;
    }
    // A date's text, a status, a number and a cp1252 letter typed in UTF-8.
    const struct {
        const char* text;
        std::vector<DWORD> records;
    } finds[] = {
        {"1998 10:20", {0, 6}},
        {"deferred", {3}},
        {"12", {0, 6}},
        {"m\xC3\xBC", {0}},
        {"9/9/2001", {2}},
    };
    for (const auto& find : finds) {
        SCOPED_TRACE(find.text);
        ASSERT_TRUE(shown.SetFilter(find.text));
        std::vector<DWORD> records;
        for (const CResultRow* row : shown.GetRows())
            records.push_back(row->GetRecordNumber());
        EXPECT_EQ(records, find.records);
    }
}

TEST_F(CompactRows, TheListedFaxOfEachRowIsItsTablesRecord)
{
    CQueueTable reader(table.c_str(), Platform::ACCESS_READ, Platform::SHARE_READ_WRITE);
    ASSERT_TRUE(reader.Open());
    for (int i = 0; i < result->GetRowCount(); ++i) {
        const CResultRow& row = *result->GetRow(i);
        ASSERT_TRUE(reader.GoTo(long(row.GetRecordNumber())));
        EXPECT_TRUE(CListedFax(row).IsCurrentRecord(reader)) << i;
        // Another record is another fax.
        const long other = long(result->GetRow((i + 1) % result->GetRowCount())->GetRecordNumber());
        ASSERT_TRUE(reader.GoTo(other));
        EXPECT_FALSE(CListedFax(row).IsCurrentRecord(reader)) << i;
    }
}

}  // namespace
