// A result too large for one thread to print: in every format the output is the one the
// printer gives for the same rows printed a few thousand at a time.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "browser/ResultList.h"
#include "browser/ResultPrinter.h"
#include "tests/browser/PrintedText.h"
#include "tests/browser/ResultBlockBuilder.h"

namespace {

// What the printer writes for rows, read back from a temporary file.
std::string PrintToText(CResultPrinter::Format format, const CResultList& list,
                        const std::vector<const CResultRow*>& rows,
                        CResultPrinter::Controls controls = CResultPrinter::Controls::Kept)
{
    return PrintedText(
        format, [&](CResultPrinter& printer) { return printer.Print(list, rows, "large.pxq", 0); }, controls);
}

TEST(ResultPrinterLarge, PrintsWhatItPrintsForTheSameRowsInPieces)
{
    // Texts that each format escapes or quotes, cp1252 letters, numbers and dates.
    const char* const texts[] = {"plain", "tab\there", "comma, quote \"x\"", "back\\slash", "line\r\nbreak",
                                 "\xC4nderung \x80", ""};
    CResultBlockBuilder builder;
    builder.AddColumn(0, "SUBJECT");
    builder.AddColumn(1, "N_PAGES");
    builder.AddColumn(3, "SUB_DATE/TIME");
    builder.AddColumn(0, "USER_ID", 0);
    constexpr DWORD kRows = 20000;
    for (DWORD i = 0; i < kRows; ++i)
        builder.AddRow(i, {{0, texts[i % std::size(texts)] + std::to_string(i)},
                           {i * 7, ""},
                           {886400000 + i % 977, i % 3 ? "2/13/1998 08:05:09" : ""},
                           {0, "u" + std::to_string(i % 11)}});
    const std::unique_ptr<CQueryResult> result = builder.Build();
    CResultList list;
    ASSERT_TRUE(list.Show(result.get()));
    const std::vector<const CResultRow*>& rows = list.GetRows();
    ASSERT_EQ(rows.size(), kRows);

    constexpr size_t kPiece = 3000;
    for (const CResultPrinter::Format format :
         {CResultPrinter::Format::Tsv, CResultPrinter::Format::Csv, CResultPrinter::Format::Json}) {
        SCOPED_TRACE(static_cast<int>(format));
        std::string expected;
        std::string suffix;
        for (size_t first = 0; first < rows.size(); first += kPiece) {
            const std::vector<const CResultRow*> piece(rows.begin() + first,
                                                       rows.begin() + std::min(first + kPiece, rows.size()));
            const std::string text = PrintToText(format, list, piece);
            if (format == CResultPrinter::Format::Json) {
                // The objects of the piece's rows lie between the rows' opening and the end.
                const std::string opening = "\"rows\": [\n";
                const size_t begin = text.find(opening) + opening.size();
                suffix = "\n  ]\n}\n";
                ASSERT_EQ(text.compare(text.size() - suffix.size(), suffix.size(), suffix), 0);
                if (first == 0)
                    expected = text.substr(0, begin);
                else
                    expected += ",\n";
                expected += text.substr(begin, text.size() - suffix.size() - begin);
            } else {
                // Every piece begins with the header line.
                const size_t body = text.find('\n') + 1;
                expected += first == 0 ? text : text.substr(body);
            }
        }
        expected += suffix;
        EXPECT_EQ(PrintToText(format, list, rows), expected);
    }
}

}  // namespace

// For a terminal, every part of a large printing shows the control bytes it is given.
TEST(ResultPrinterLarge, EveryPartShowsTheControlBytesForATerminal)
{
    CResultBlockBuilder builder;
    builder.AddColumn(0, "SUBJECT");
    constexpr DWORD kRows = 20000;
    for (DWORD i = 0; i < kRows; ++i)
        builder.AddRow(i, {{0, "a\x1b[2J" + std::to_string(i) + "\x7f"}});
    const std::unique_ptr<CQueryResult> result = builder.Build();
    CResultList list;
    ASSERT_TRUE(list.Show(result.get()));
    const std::string kept = PrintToText(CResultPrinter::Format::Tsv, list, list.GetRows());
    const std::string shown =
        PrintToText(CResultPrinter::Format::Tsv, list, list.GetRows(), CResultPrinter::Controls::Escaped);
    std::string expected;
    for (const char c : kept)
        expected += c == '\x1b' ? std::string("\\x1B") : c == '\x7f' ? std::string("\\x7F") : std::string(1, c);
    EXPECT_EQ(std::count(kept.begin(), kept.end(), '\x1b'), kRows);
    EXPECT_EQ(shown, expected);
}
