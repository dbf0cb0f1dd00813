// What the printer adds to a result's columns: a Contact column after each fax number column,
// a column of notes, no header; tables of texts in the three formats; and a result large enough
// for several threads printed as it is printed in pieces.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "browser/ContactBook.h"
#include "browser/ResultList.h"
#include "browser/ResultPrinter.h"
#include "browser/TextTable.h"
#include "tests/browser/PrintedText.h"
#include "tests/browser/ResultBlockBuilder.h"

namespace {

// Fixture holding a result of two rows, one whose numbers the contact book knows and one it does
// not. Print sends the same list, rows and book through each format, so the tests vary just the
// format, the header and the notes.
class ResultPrinterColumnsTest : public testing::Test {
protected:
    void SetUp() override
    {
        std::string error;
        // The name holds a two-byte letter and double quotes, so each format has to show how it
        // escapes quotes and passes other bytes through.
        ASSERT_TRUE(book.LoadText("Name,Fax\nCaf\xC3\xA9 \"Bleu\",+44 20 7946 0181\n", "book.csv", error)) << error;
        builder.AddColumn(0, "SUBJECT");
        builder.AddColumn(0, "PRI_DEST");
        // Hidden column: TSV and CSV leave it out together with its contact, while JSON prints
        // both with "shown": false.
        builder.AddColumn(0, "RECV_CSID", 0);
        // The 0044 and +44 spellings must both find the book's +44 entry.
        builder.AddRow(0, {{0, "known"}, {0, "0044 20 7946 0181"}, {0, "+44 20 7946 0181"}});
        builder.AddRow(1, {{0, "unknown"}, {0, "555-0100"}, {0, ""}});
        result = builder.Build();
        ASSERT_TRUE(list.Show(result.get()));
        // The rows are passed in record order, so the expected texts do not rest on the order the
        // list sorts them into.
        rows = {result->GetRow(0), result->GetRow(1)};
    }

    std::string Print(CResultPrinter::Format format, BOOL header, const std::vector<std::string>* notes)
    {
        return PrintedText(format, [&](CResultPrinter& printer) {
            printer.SetHeader(header);
            printer.SetContactBook(&book);
            // Null notes add no column. "Why" is the caption in the TSV and CSV header, "why" the
            // key in each JSON row.
            printer.SetNotes("Why", "why", notes);
            return printer.Print(list, rows, "q", 0);
        });
    }

    CContactBook book;
    CResultBlockBuilder builder;
    // The list points into this result, so it is declared before the list and is destroyed after
    // it.
    std::unique_ptr<CQueryResult> result;
    CResultList list;
    std::vector<const CResultRow*> rows;
};

TEST_F(ResultPrinterColumnsTest, AContactFollowsEachNumberColumnInEveryFormat)
{
    // The tab in the second note shows the formats' differences: TSV turns it into a space, CSV
    // keeps it unquoted, JSON writes \t.
    const std::vector<std::string> notes = {"late", "tab\there"};
    // A number without a contact still gets its empty cell, hence the tab that ends the last line.
    EXPECT_EQ(Print(CResultPrinter::Format::Tsv, TRUE, nullptr),
              "SUBJECT\tPRI_DEST\tContact\n"
              "known\t0044 20 7946 0181\tCaf\xC3\xA9 \"Bleu\"\n"
              "unknown\t555-0100\t\n");
    EXPECT_EQ(Print(CResultPrinter::Format::Tsv, FALSE, &notes),
              "known\t0044 20 7946 0181\tCaf\xC3\xA9 \"Bleu\"\tlate\n"
              "unknown\t555-0100\t\ttab here\n");
    // CSV lines end in CR LF. Quotes inside a cell are doubled and the cell is enclosed in quotes.
    EXPECT_EQ(Print(CResultPrinter::Format::Csv, TRUE, &notes),
              "SUBJECT,PRI_DEST,Contact,Why\r\n"
              "known,0044 20 7946 0181,\"Caf\xC3\xA9 \"\"Bleu\"\"\",late\r\n"
              "unknown,555-0100,,tab\there\r\n");
    // JSON lists its columns even with the header off. Both contact columns share a caption, so
    // their names carry the source column. Notes are a key of each row and do not appear among the
    // columns.
    EXPECT_EQ(Print(CResultPrinter::Format::Json, FALSE, &notes),
              "{\n"
              "  \"query\": \"q\",\n"
              "  \"fileType\": 0,\n"
              "  \"columns\": [\n"
              "    {\"name\": \"SUBJECT\", \"caption\": \"SUBJECT\", \"type\": 0, \"shown\": true, \"width\": 100},\n"
              "    {\"name\": \"PRI_DEST\", \"caption\": \"PRI_DEST\", \"type\": 0, \"shown\": true, \"width\": 100},\n"
              "    {\"name\": \"Contact(PRI_DEST)\", \"caption\": \"Contact\", \"type\": 0, \"shown\": true, \"width\": 0},\n"
              "    {\"name\": \"RECV_CSID\", \"caption\": \"RECV_CSID\", \"type\": 0, \"shown\": false, \"width\": 100},\n"
              "    {\"name\": \"Contact(RECV_CSID)\", \"caption\": \"Contact\", \"type\": 0, \"shown\": false, \"width\": 0}\n"
              "  ],\n"
              "  \"rows\": [\n"
              "    {\"record\": 0, \"table\": 0, \"cells\": [{\"text\": \"known\", \"value\": 0}, {\"text\": \"0044 20 7946 "
              "0181\", \"value\": 0}, {\"text\": \"Caf\xC3\xA9 \\\"Bleu\\\"\", \"value\": 0}, {\"text\": \"+44 20 7946 "
              "0181\", \"value\": 0}, {\"text\": \"Caf\xC3\xA9 \\\"Bleu\\\"\", \"value\": 0}], \"why\": \"late\"},\n"
              "    {\"record\": 1, \"table\": 0, \"cells\": [{\"text\": \"unknown\", \"value\": 0}, {\"text\": "
              "\"555-0100\", \"value\": 0}, {\"text\": \"\", \"value\": 0}, {\"text\": \"\", \"value\": 0}, {\"text\": "
              "\"\", \"value\": 0}], \"why\": \"tab\\there\"}\n"
              "  ]\n"
              "}\n");
}

TEST_F(ResultPrinterColumnsTest, ATableOfTextsInTheThreeFormats)
{
    CTextTable table("day");
    table.AddColumn("day", "Day");
    table.AddColumn("sent", "Sent");
    table.AddColumn("rate", "Failed %");
    table.AddColumn("files", "Files");
    table.AddRow();
    table.AddText("1998-02-13");
    table.AddNumber(3);
    // The second argument is the count of decimals: 125 with 1 prints 12.5, and 7 with 2 below
    // prints 0.07.
    table.AddDecimal(125, 1);
    // TSV and CSV join a list with "; ", and the comma inside "a, b" makes CSV quote the whole
    // cell. JSON keeps an array.
    table.AddList({"a, b", "c"});
    table.AddRow();
    table.AddText("caf\xC3\xA9");
    // An empty number is an empty cell in TSV and CSV and null in JSON; an empty list becomes []
    // there.
    table.AddEmptyNumber();
    table.AddDecimal(7, 2);
    table.AddList({});
    const auto print = [&](CResultPrinter::Format format, BOOL header, const char* query) {
        return PrintedText(format, [&](CResultPrinter& printer) {
            printer.SetHeader(header);
            return printer.PrintTable(table, query);
        });
    };
    EXPECT_EQ(print(CResultPrinter::Format::Tsv, TRUE, "q"),
              "Day\tSent\tFailed %\tFiles\n1998-02-13\t3\t12.5\ta, b; c\ncaf\xC3\xA9\t\t0.07\t\n");
    EXPECT_EQ(print(CResultPrinter::Format::Csv, FALSE, "q"), "1998-02-13,3,12.5,\"a, b; c\"\r\ncaf\xC3\xA9,,0.07,\r\n");
    // With a null query the "query" key is left out.
    EXPECT_EQ(print(CResultPrinter::Format::Json, FALSE, nullptr),
              "{\n"
              "  \"table\": \"day\",\n"
              "  \"columns\": [\n"
              "    {\"name\": \"day\", \"caption\": \"Day\"},\n"
              "    {\"name\": \"sent\", \"caption\": \"Sent\"},\n"
              "    {\"name\": \"rate\", \"caption\": \"Failed %\"},\n"
              "    {\"name\": \"files\", \"caption\": \"Files\"}\n"
              "  ],\n"
              "  \"rows\": [\n"
              "    {\"day\": \"1998-02-13\", \"sent\": 3, \"rate\": 12.5, \"files\": [\"a, b\", \"c\"]},\n"
              "    {\"day\": \"caf\xC3\xA9\", \"sent\": null, \"rate\": 0.07, \"files\": []}\n"
              "  ]\n"
              "}\n");
    CTextTable empty("number");
    empty.AddColumn("number", "Number");
    // A table without rows still prints its columns, and "rows" closes on the same line.
    EXPECT_EQ(PrintedText(CResultPrinter::Format::Json, [&](CResultPrinter& printer) { return printer.PrintTable(empty, "q"); }),
              "{\n  \"query\": \"q\",\n  \"table\": \"number\",\n  \"columns\": [\n    {\"name\": \"number\", \"caption\": "
              "\"Number\"}\n  ],\n  \"rows\": []\n}\n");
}

TEST(ResultPrinterColumnsLarge, SeveralThreadsPrintTheContactsAndNotesOfOne)
{
    CContactBook book;
    std::string error;
    ASSERT_TRUE(book.LoadText("Name,Fax\nEven,2\nOdd,1\n", "book.csv", error)) << error;
    CResultBlockBuilder builder;
    builder.AddColumn(0, "PRI_DEST");
    builder.AddColumn(1, "N_PAGES");
    constexpr DWORD kRows = 20000;
    std::vector<std::string> notes;
    // Page value and note both carry i, so a row printed out of place or with another row's note
    // shows up in the text.
    for (DWORD i = 0; i < kRows; ++i) {
        // Numbers the book knows, and every seventh one it does not.
        builder.AddRow(i, {{0, i % 7 == 0 ? "9" : i % 2 ? "1" : "2"}, {i, ""}});
        notes.push_back("note " + std::to_string(i));
    }
    const std::unique_ptr<CQueryResult> result = builder.Build();
    CResultList list;
    ASSERT_TRUE(list.Show(result.get()));
    for (const CResultPrinter::Format format :
         {CResultPrinter::Format::Tsv, CResultPrinter::Format::Csv, CResultPrinter::Format::Json}) {
        const auto print = [&](const std::vector<const CResultRow*>& rows, const std::vector<std::string>& rowNotes,
                               BOOL header) {
            return PrintedText(format, [&](CResultPrinter& printer) {
                printer.SetHeader(header);
                printer.SetContactBook(&book);
                printer.SetNotes("Note", "note", &rowNotes);
                return printer.Print(list, rows, "q", 0);
            });
        };
        // Notes pair with rows by position, so this needs the list to keep record order here. The
        // header is off because each piece would otherwise repeat it.
        const std::string whole = print(list.GetRows(), notes, FALSE);
        std::string pieces;
        for (size_t first = 0; first < kRows; first += 3000) {
            // The last piece is shorter: rows 18000 to 19999.
            const size_t last = std::min<size_t>(first + 3000, kRows);
            pieces += print({list.GetRows().begin() + first, list.GetRows().begin() + last},
                            {notes.begin() + first, notes.begin() + last}, FALSE);
        }
        // 19997 leaves 5 when divided by 7 and is odd, so it gets number 1 and Odd; row 7 gets the
        // unknown 9 and an empty contact.
        if (format == CResultPrinter::Format::Json) {
            // One JSON document against several: compare the rows.
            EXPECT_NE(whole.find("{\"text\": \"1\", \"value\": 0}, {\"text\": \"Odd\", \"value\": 0}, {\"text\": "
                                 "\"19997\", \"value\": 19997}], \"note\": \"note 19997\"}"),
                      std::string::npos);
            EXPECT_NE(whole.find("{\"text\": \"9\", \"value\": 0}, {\"text\": \"\", \"value\": 0}, {\"text\": \"7\", "
                                 "\"value\": 7}], \"note\": \"note 7\"}"),
                      std::string::npos);
            continue;
        }
        EXPECT_EQ(whole, pieces);
        // The leading line break ties the match to a whole line. Row 2 is even and no multiple of
        // 7, so its contact is Even.
        const char* row2 = format == CResultPrinter::Format::Tsv ? "\n2\tEven\t2\tnote 2\n" : "\n2,Even,2,note 2\r\n";
        // Equal texts could share the same mistake, so one known row is checked as well.
        EXPECT_NE(whole.find(row2), std::string::npos);
    }
}

}  // namespace
