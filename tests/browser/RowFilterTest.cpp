// The quick search over the rows a list holds: which rows stay, in which order, through sorts
// and removals, and which cells it looks at.
#include <gtest/gtest.h>

#include "browser/ResultList.h"
#include "browser/RowFilter.h"
#include "query/ResultCell.h"
#include "storage/TextFunctions.h"
#include "storage/Utf8Text.h"
#include "tests/browser/ResultBlockBuilder.h"

namespace {

std::vector<DWORD> RecordsOf(const std::vector<const CResultRow*>& rows)
{
    std::vector<DWORD> records;
    for (const CResultRow* row : rows)
        records.push_back(row->GetRecordNumber());
    return records;
}

class RowFilter : public ::testing::Test {
protected:
    void SetUp() override
    {
        builder.AddColumn(0, "SUBJECT", 1, 0);
        builder.AddColumn(3, "SUB_DATE/TIME", 1, 80);
        builder.AddColumn(1, "N_PAGES", 1, 55);
        builder.AddColumn(0, "NOTES", 0, 0);
        // cp1252 texts: 0xC4 is A with diaeresis, 0xE4 its lower case.
        builder.AddRow(0, {{0, "Invoice \xC4rger"}, {100, "01.02.2026 Mo"}, {12, ""}, {0, "hidden match"}});
        builder.AddRow(1, {{0, "invoice march"}, {300, "03.02.2026 Mi"}, {3, ""}, {0, ""}});
        builder.AddRow(2, {{0, "Quote"}, {200, "02.02.2026 Di"}, {120, ""}, {0, ""}});
        result = builder.Build();
        list.Show(result.get());
    }

    CResultBlockBuilder builder;
    std::unique_ptr<CQueryResult> result;
    CResultList list;
};

TEST_F(RowFilter, KeepsRowsWhoseShownTextsContainTheTextInAnyCase)
{
    struct CCase {
        const char* text;
        std::vector<DWORD> records;  // in list order: newest first
    };
    const CCase cases[] = {
        {"", {1, 2, 0}},
        {"INVOICE", {1, 0}},
        {"voice m", {1}},
        {"\xC3\xA4rg", {0}},         // UTF-8 typed, folded against the cp1252 table text
        {"\xC3\x84RG", {0}},
        {"12", {2, 0}},              // number cells as the list shows them
        {"03.02", {1}},              // date cells as the locale formats them
        {"hidden", {}},              // columns the list does not show are not searched
        {"\xE2\x82\xAC", {}},        // text with no match
        {"\xE4\xB8\xAD", {}},        // text the tables' code page cannot hold
        {"rger01", {}},              // no match runs from one cell into the next
    };
    for (const CCase& test : cases) {
        SCOPED_TRACE(test.text);
        std::vector<const CResultRow*> matches;
        CRowFilter(test.text).Select(*result, list.GetAllRows(), list.GetShownColumns(), matches);
        EXPECT_EQ(RecordsOf(matches), test.records);
    }
}

TEST_F(RowFilter, ListFilterSurvivesSortsRemovalsAndNewResults)
{
    ASSERT_TRUE(list.SetFilter("e"));
    EXPECT_TRUE(list.IsFiltered());
    EXPECT_EQ(RecordsOf(list.GetRows()), (std::vector<DWORD>{1, 2, 0}));
    ASSERT_TRUE(list.SetFilter("inv"));
    EXPECT_EQ(RecordsOf(list.GetRows()), (std::vector<DWORD>{1, 0}));
    EXPECT_EQ(list.GetAllRows().size(), 3u);

    list.SortBy(2);  // pages ascending: 3, 12
    EXPECT_EQ(RecordsOf(list.GetRows()), (std::vector<DWORD>{1, 0}));
    EXPECT_EQ(RecordsOf(list.GetAllRows()), (std::vector<DWORD>{1, 0, 2}));

    // A removal names a shown row and takes it out of both.
    list.RemoveRow(1);
    EXPECT_EQ(RecordsOf(list.GetRows()), (std::vector<DWORD>{1}));
    EXPECT_EQ(RecordsOf(list.GetAllRows()), (std::vector<DWORD>{1, 2}));

    list.Show(result.get());
    EXPECT_EQ(RecordsOf(list.GetRows()), (std::vector<DWORD>{1, 0}));

    ASSERT_TRUE(list.SetFilter(""));
    EXPECT_FALSE(list.IsFiltered());
    EXPECT_EQ(RecordsOf(list.GetRows()), (std::vector<DWORD>{1, 2, 0}));
}

// What a search of each shown cell finds: the rows of rows (in their order) with text in a
// shown cell, cp1252 in text and number cells, UTF-8 in date cells.
std::vector<DWORD> FoundByCell(const std::vector<const CResultRow*>& rows, const std::vector<int>& shownColumns,
                               const std::string& text)
{
    std::string ansi;
    const bool mappable = CUtf8Text::ToAnsi(text.c_str(), ansi);
    std::vector<DWORD> records;
    for (const CResultRow* row : rows) {
        bool found = false;
        char number[24];
        for (const int column : shownColumns) {
            const CResultCell cell = row->GetCell(column);
            const char* needle = cell.GetTypeCode() == 3 ? text.c_str() : ansi.c_str();
            if ((cell.GetTypeCode() == 3 || mappable) && FindNoCase(cell.GetDisplayText(number, sizeof number), needle))
                found = true;
        }
        if (found)
            records.push_back(row->GetRecordNumber());
    }
    return records;
}

// Every text of many rows against every part of them, and parts of none, in many cases and
// places: the scan over the rows' folded copy must find what a search of each shown cell finds,
// whether the text is new or typed on letter by letter from an earlier one (when only the
// earlier text's rows are looked at).
TEST(RowFilterScan, FindsWhatASearchOfEachShownCellFinds)
{
    CResultBlockBuilder builder;
    builder.AddColumn(0, "SUBJECT", 1, 0);
    builder.AddColumn(0, "NOTES", 0, 0);  // hidden, between shown columns
    builder.AddColumn(1, "N_PAGES", 1, 0);
    builder.AddColumn(0, "TO_NAME", 1, 0);
    builder.AddColumn(3, "SUB_DATE/TIME", 1, 0);
    const char* const words[] = {"Invoice", "QUOTE", "m\xE4rz", "M\xC4RZ", "x", "desk 12", "Sales desk",
                                 "a much longer text than sixteen bytes, with Invoice at its end"};
    unsigned state = 7;
    const auto next = [&state](unsigned bound) {
        state = state * 1103515245u + 12345u;
        return (state >> 16) % bound;
    };
    std::vector<std::string> texts;
    for (DWORD record = 0; record < 200; ++record) {
        std::string subject = std::string(words[next(8)]) + " " + words[next(8)];
        std::string notes = words[next(8)];
        std::string to = next(3) ? words[next(8)] : "";
        builder.AddRow(record, {{0, subject}, {0, notes}, {next(2000), ""}, {0, to}, {100 + record, "1/2/2026 08:00"}});
        texts.push_back(subject);
    }
    const std::unique_ptr<CQueryResult> result = builder.Build();
    CResultList list;
    list.Show(result.get());
    std::vector<std::string> parts = {"i", "INV", "invoice", "ice q", "\xC3\xA4rz", "desk", "12", "1/2", "08:00",
                                      "its end", "zz", "e, w", "Invoice Invoice", "d"};
    for (const std::string& text : texts)
        parts.push_back(text.substr(text.size() / 3));
    for (const std::string& ansiPart : parts) {
        std::string part;
        CUtf8Text::AppendAnsi(part, ansiPart.c_str());
        const std::vector<DWORD> expected = FoundByCell(list.GetAllRows(), list.GetShownColumns(), part);
        std::vector<const CResultRow*> matches;
        CRowFilter(part.c_str()).Select(*result, list.GetAllRows(), list.GetShownColumns(), matches);
        EXPECT_EQ(RecordsOf(matches), expected) << part;

        // Typed into the list a letter at a time, after the last part's text.
        for (size_t length = 1; length <= part.size(); ++length) {
            if (length < part.size() && (static_cast<unsigned char>(part[length]) & 0xC0) == 0x80)
                continue;  // inside a UTF-8 sequence
            const std::string typed = part.substr(0, length);
            ASSERT_TRUE(list.SetFilter(typed.c_str()));
            EXPECT_EQ(RecordsOf(list.GetRows()), FoundByCell(list.GetAllRows(), list.GetShownColumns(), typed)) << typed;
        }
        EXPECT_EQ(RecordsOf(list.GetRows()), expected) << part;
    }
    // Letters taken away again widen the search to every row.
    ASSERT_TRUE(list.SetFilter("invoice"));
    ASSERT_TRUE(list.SetFilter("inv"));
    EXPECT_EQ(RecordsOf(list.GetRows()), FoundByCell(list.GetAllRows(), list.GetShownColumns(), "inv"));
}

// A result large enough to be copied and searched in several chunks: rows at the chunks' edges
// (the first, the last, and scattered ones), every one of them found, with nothing else.
TEST(RowFilterScan, FindsTheRowsOfALargeResultAtEveryPlace)
{
    CResultBlockBuilder builder;
    builder.AddColumn(0, "SUBJECT", 1, 0);
    builder.AddColumn(1, "N_PAGES", 1, 0);
    builder.AddColumn(3, "SUB_DATE/TIME", 1, 0);
    constexpr DWORD kRows = 150000;
    std::vector<DWORD> marked;
    for (DWORD record = 0; record < kRows; ++record) {
        const bool mark = record == 0 || record == kRows - 1 || record % 997 == 0 || record % 1009 == 1;
        if (mark)
            marked.push_back(record);
        builder.AddRow(record, {{0, mark ? "Sales DESK" : "Order"}, {record % 40, ""}, {100, "1/2/2026"}});
    }
    const std::unique_ptr<CQueryResult> result = builder.Build();
    CResultList list;
    list.Show(result.get());  // all rows share one date: the list keeps the block's order
    ASSERT_EQ(list.GetAllRows().size(), kRows);
    ASSERT_TRUE(list.SetFilter("desk"));
    EXPECT_EQ(RecordsOf(list.GetRows()), marked);
    ASSERT_TRUE(list.SetFilter("desk!"));
    EXPECT_TRUE(list.GetRows().empty());
    ASSERT_TRUE(list.SetFilter("39"));
    EXPECT_EQ(list.GetRows().size(), kRows / 40);
    EXPECT_GT(list.GetFilterMemorySize(), 0u);
    ASSERT_TRUE(list.SetFilter(""));
    EXPECT_EQ(list.GetFilterMemorySize(), 0u);
    EXPECT_EQ(list.GetRows().size(), kRows);

    // While the find bar is open the copy is there without a text, and again after a Show,
    // until the bar closes.
    ASSERT_TRUE(list.BeginFind());
    EXPECT_GT(list.GetFilterMemorySize(), 0u);
    ASSERT_TRUE(list.SetFilter("DESK"));
    EXPECT_EQ(RecordsOf(list.GetRows()), marked);
    ASSERT_TRUE(list.SetFilter(""));
    EXPECT_GT(list.GetFilterMemorySize(), 0u);
    list.Show(result.get());
    EXPECT_GT(list.GetFilterMemorySize(), 0u);
    ASSERT_TRUE(list.SetFilter("desk"));
    EXPECT_EQ(RecordsOf(list.GetRows()), marked);
    ASSERT_TRUE(list.SetFilter(""));
    list.EndFind();
    EXPECT_EQ(list.GetFilterMemorySize(), 0u);
}

}  // namespace
