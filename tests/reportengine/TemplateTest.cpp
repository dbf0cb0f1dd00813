// The template reader: a template's parts, and every way a file is not a template, named by its
// line.
#include <gtest/gtest.h>

#include "reportengine/ReportTemplate.h"
#include "tests/TestSupport.h"

namespace {

TEST(ReportTemplateTest, ReadsEveryPartInOrder)
{
    CReportTemplate report;
    std::string error;
    // The text mixes what the reader has to tolerate: a comment and an empty line ahead of the
    // table statement, and one line ending in a carriage return that must not become part of the
    // table name.
    ASSERT_TRUE(report.Read("# comment\n\ntable send\r\npage 40\nformula Title = \"T\"\n"
                            "formula Other = {@Title} + \"x\"\nheader {@Title}\n"
                            "group {USER_ID}\ngrouphead \"User \" + {USER_ID}\n"
                            "column 12 \"Fax \"\"No\"\"\" {PRI_DEST}\ncolumn 5 \"Pages\" {N_PAGES}\n"
                            "footer \"Page \" + PageNumber()\nsummary RecordCount()\n",
                            error))
        << error;
    EXPECT_EQ(report.GetTableName(), "send");
    EXPECT_EQ(report.GetLinesPerPage(), 40);
    ASSERT_EQ(report.GetFormulas().size(), 2u);
    // Formulas keep the order of the file, so Other, declared second, has index 1. Its text is
    // returned as written, with the reference to Title unresolved.
    EXPECT_EQ(report.GetFormulas()[1].first, "Other");
    EXPECT_EQ(report.GetFormulas()[1].second.GetText(), "{@Title} + \"x\"");
    EXPECT_TRUE(report.HasGroup());
    ASSERT_EQ(report.GetColumns().size(), 2u);
    // A doubled quote inside a quoted caption stands for one quote.
    EXPECT_EQ(report.GetColumns()[0].caption, "Fax \"No\"");
    EXPECT_EQ(report.GetColumns()[0].width, 12);
    EXPECT_EQ(report.GetFooter().size(), 1u);
    EXPECT_EQ(report.GetSummary().size(), 1u);
}

struct CBadTemplate {
    const char* text;
    const char* error;
};

TEST(ReportTemplateTest, RejectsWhatIsNoTemplateNamingTheLine)
{
    // Errors tied to a statement give its line, counted from 1. A missing table in an empty text
    // and missing columns or fields concern the template as a whole and carry no line. An error
    // inside a formula keeps the parser's own message, whose character is counted from the start
    // of the formula's text: the open quote in formula A is at character 1, not at its place in
    // the line. Columns and fields exclude each other in either order.
    const CBadTemplate cases[] = {
        {"", "the template names no data table"},
        {"column 5 \"A\" {X}\n", "line 1: the data table comes first"},
        {"table send\ntable other\n", "line 2: a second table"},
        {"table send ; rm\n", "line 1: a table name is a word"},
        {"table send\ninclude /etc/passwd\n", "line 2: unknown statement include"},
        {"table send\nformula A = \"x\"\nformula A = \"y\"\n", "line 3: a second formula A"},
        {"table send\nformula 1A = \"x\"\n", "line 2: a formula is a name, = and its text"},
        {"table send\nformula A = \"x\n", "line 2: formula A: a text has no closing quote at character 1"},
        {"table send\ncolumn 0 \"A\" {X}\n",
         "line 2: a column is a width from 1 to 200, a quoted caption and its value"},
        {"table send\ncolumn 5 A {X}\n",
         "line 2: a column is a width from 1 to 200, a quoted caption and its value"},
        {"table send\ncolumn 5 \"A\" {X}\nfield \"B\" {Y}\n", "line 3: columns and fields in one template"},
        {"table send\nfield \"B\" {Y}\ncolumn 5 \"A\" {X}\n", "line 3: columns and fields in one template"},
        {"table send\nheading \"A\" {X}\n", "line 2: a heading is a quoted text"},
        {"table send\npage 10\n", "line 2: page takes a number of lines from 20 to 200, once"},
        {"table send\nrecord line\n", "line 2: record takes the word page"},
        {"table send\ngroup\n", "line 2: one group with a value"},
        {"table send\nheader \"only a header\"\n", "the template has no columns and no fields"},
    };
    for (const CBadTemplate& bad : cases) {
        CReportTemplate report;
        std::string error;
        EXPECT_FALSE(report.Read(bad.text, error)) << bad.text;
        EXPECT_EQ(error, bad.error) << bad.text;
    }
}

TEST(ReportTemplateTest, AZeroByteMakesNoTextLine)
{
    CReportTemplate report;
    std::string error;
    // The array keeps the zero byte in the middle. The string below must be built with an explicit
    // length, less the literal's own terminator, because building it from the pointer alone would
    // stop at the first zero and test a shorter text.
    const char text[] = "table send\nfield \"a\0b\" {X}\n";
    EXPECT_FALSE(report.Read(std::string(text, sizeof text - 1), error));
    EXPECT_EQ(error, "line 2: not a text line");
}

TEST(ReportTemplateTest, AFileThatIsMissingOrTooLargeIsNoTemplate)
{
    CTempDirectory directory;
    CReportTemplate report;
    std::string error;
    EXPECT_FALSE(report.ReadFile(directory.File("missing.rpt").c_str(), error));
    // Only the presence of a message is required here, not its wording.
    EXPECT_FALSE(error.empty());
    const std::string large = directory.File("large.rpt");
    // The text starts as a valid template, and the 25 bytes of its two lines push the file just
    // past the limit. The filler is one long comment line, so size is the only reason to refuse
    // the file.
    WriteWholeFile(large, "table send\nfield \"a\" {X}\n" +
                              std::string(CReportTemplate::kMaximumFileSize, '#'));
    EXPECT_FALSE(report.ReadFile(large.c_str(), error));
    EXPECT_EQ(error, "the file is too large for a report template");
}

}  // namespace
