// Reports and property prints through the real engine and the Qt renderer, written as PDF files
// (no printer is set up) and read back with pdftotext; the preview window, which outlives its
// job and extract.
#include <gtest/gtest.h>
#include <unistd.h>

#include <regex>

#include <QDir>
#include <QPointer>
#include <QPrintPreviewWidget>
#include <QPrinterInfo>

#include "platform/NativePath.h"
#include "platform/SystemMessages.h"
#include "reportengine/QtReportPreview.h"
#include "tests/TestDisk.h"
#include "reportengine/QtReportRenderer.h"
#include "reportengine/ReportEngine.h"
#include "reports/ReportCommand.h"
#include "tests/QtTestSupport.h"
#include "tests/reports/ReportsFixture.h"

namespace {

// Runs reports from query to finished page: a test writes a send log and a query, runs the query,
// and has the command build a report that the engine paints through the Qt renderer into a PDF.
// prompt.Show() tells whether the command succeeded and keeps its error texts in prompt.messages;
// a successful print leaves its note in ui.statusTexts. The renderer remembers the last PDF it
// wrote, and PdfText() turns that one into text, so it has to be called after the print it is
// meant for. The preview test takes another way, looking for the window among the application's
// widgets and making it paint again.
class ReportPdfTest : public ReportsTest {
protected:
    void SetUp() override
    {
        // Qt needs its application object before fonts, painting and widgets can be used, so this
        // comes ahead of the rest.
        TestApplication();
        ReportsTest::SetUp();
        // The shipped templates are copied out of the source tree, so the tests check the real
        // ones, and a test may overwrite its copy, as the file name test does with
        // outgoing_prop.rpt.
        for (const char* name : {"outgoing.rpt", "outgoing_prop.rpt", "o-by-status.rpt"})
            WriteWholeFile(ReportsDirectory() + "/" + name,
                           ReadWholeFile(std::string(ORVANE_SOURCE_DIR) + "/reports/templates/" + name));
        renderer.SetPdfDirectory(QString::fromStdString(directory.File("pdf")));
        engine.Open();
        // The engine gets the renderer's address. A test that needs a renderer of its own sets it
        // here again before it runs the command.
        engine.SetRenderer(&renderer);
        engine.SetStatusSource(&document);
        command.SetReportsDirectory(ReportsDirectory());
    }

    // The text of the last PDF written, pages separated by form feeds.
    std::string PdfText()
    {
        // A Google Test ASSERT can't be used in a function that returns a value, so both checks
        // here are EXPECTs and the text read so far is returned even after a failure.
        const std::string path = renderer.GetLastPdfFile().toStdString();
        EXPECT_FALSE(path.empty());
        std::string text;
        // "-layout" keeps the columns of a line side by side, which the searches for whole lines
        // rely on; "-" sends the text to standard output, where RunProgram collects it.
        EXPECT_EQ(RunProgram({"pdftotext", "-layout", path, "-"}, &text), 0);
        return text;
    }

    // Runs of blanks as one blank: the columns' padding is the layout's business.
    static std::string Squeezed(const std::string& text)
    {
        std::string squeezed;
        for (const char c : text) {
            // A blank is left out only if the last character kept is a blank too, so "Cost :
            // $12.05" becomes "Cost : $12.05". Line ends and form feeds stay, and an indented line
            // keeps one blank in front.
            if (c != ' ' || squeezed.empty() || squeezed.back() != ' ')
                squeezed += c;
        }
        return squeezed;
    }

    // pdftotext ends the last page with a form feed as well, so the number of form feeds is the
    // number of pages, without adding one.
    static size_t PageCount(const std::string& text)
    {
        return static_cast<size_t>(std::count(text.begin(), text.end(), '\f'));
    }

    // Declared before the engine, and so destroyed after it, because the engine is given its
    // address in SetUp. The command comes last as it is built from the engine.
    CQtReportRenderer renderer;
    CReportEngine engine;
    CReportCommand command{document, engine, temporaryFiles};
};

TEST_F(ReportPdfTest, APrintShowsTitleCriteriaAndGroupsInSortOrder)
{
    // The criterion's "?" operator has to come out in words on the page, as "[Fax Number contains
    // 555]", and the PRI_DEST given to RunReport below makes the "Fax Number:" groups.
    RunQuery(WriteSendQuery(WriteStandardSendLog(), "Sent.qry", {{"PRI_DEST", "?", "555"}}));
    ASSERT_TRUE(prompt.Show(command.RunReport(TRUE, 1, "outgoing.rpt", "PRI_DEST"))) << ::testing::PrintToString(prompt.messages);
    // Skipped only after the print, so that a machine that can't turn a PDF into text still checks
    // that the report runs.
    if (kWhyNoPdfText)
        GTEST_SKIP() << kWhyNoPdfText;
    const std::string text = PdfText();
    EXPECT_NE(text.find("Print Outgoing - (Sent.qry)"), std::string::npos) << text;
    EXPECT_NE(text.find("[Fax Number contains 555]"), std::string::npos) << text;
    // The day it was printed in the locale's short date (the US default), its year in full.
    EXPECT_TRUE(std::regex_search(text, std::regex(R"(\nPrinted \d{1,2}/\d{1,2}/\d{4} \d{1,2}:\d\d:\d\d [AP]M\n)")))
        << text;
    const size_t first = text.find("Fax Number: 555-0100");
    const size_t second = text.find("Fax Number: 555-0101");
    const size_t third = text.find("Fax Number: 555-0103");
    ASSERT_NE(first, std::string::npos) << text;
    EXPECT_LT(first, second);
    EXPECT_LT(second, third);
    // Within a group the newest first; the status texts as the list shows them.
    EXPECT_LT(text.find("Weekly report"), text.find("Order")) << text;
    EXPECT_NE(text.find("Invoice \"12\""), std::string::npos);
    EXPECT_NE(text.find("4 faxes"), std::string::npos);
    EXPECT_EQ(PageCount(text), 1u);
    // One print leaves exactly one note, and it names the file the renderer really wrote.
    ASSERT_EQ(ui.statusTexts.size(), 1u);
    EXPECT_EQ(ui.statusTexts[0], "Report written to " + renderer.GetLastPdfFile().toStdString());
    EXPECT_EQ(renderer.GetLastPdfFile().toStdString(), directory.File("pdf") + "/Print Outgoing - (Sent.qry).pdf");
}

// The shipped print template grouped by user, with more of one user's faxes than a page holds.
TEST_F(ReportPdfTest, AGroupThatRunsOverAPageBreakShowsItsHeadingAgainThere)
{
    std::vector<std::vector<std::string>> records;
    for (int i = 0; i < 70; ++i) {
        // The minute is filled up to two digits: fax 7 gets "100700". Faxes 60 to 69 start again
        // at minute 0 but on the next day, so no two of the 70 share a time.
        const std::string minute = (i % 60 < 10 ? "0" : "") + std::to_string(i % 60);
        records.push_back({"ADA", "555-" + std::to_string(1000 + i), "0",
                           i < 60 ? "19980212" : "19980213", "10" + minute + "00", "", "",
                           "Fax " + std::to_string(i)});
    }
    // JSMITH sorts after ADA, so this single fax starts a new group on the second page, below the
    // continued one. It also brings the total to 71.
    records.push_back({"JSMITH", "555-0100", "0", "19980211", "080000", "", "", "Weekly report"});
    RunQuery(WriteSendQuery(WriteSendLog(records), "Sent.qry"));
    // With an empty sort field the print groups by user, which the "User:" headings below depend
    // on.
    ASSERT_TRUE(prompt.Show(command.RunReport(TRUE, 1, "outgoing.rpt", ""))) << ::testing::PrintToString(prompt.messages);
    if (kWhyNoPdfText)
        GTEST_SKIP() << kWhyNoPdfText;
    const std::string text = Squeezed(PdfText());
    ASSERT_EQ(PageCount(text), 2u) << text;
    const std::string first = text.substr(0, text.find('\f'));
    // The 1 steps over the form feed between the pages.
    const std::string second = text.substr(first.size() + 1);
    EXPECT_NE(first.find("User: ADA\n"), std::string::npos) << first;
    EXPECT_EQ(first.find("(continued)"), std::string::npos) << first;
    // Under the page's captions, before its first fax; the next group plain.
    const size_t continued = second.find("\nUser: ADA (continued)\n");
    ASSERT_NE(continued, std::string::npos) << second;
    // The captions' last line ends in "Status Line", so these two checks fix the order: captions,
    // repeated heading, first fax number.
    EXPECT_LT(second.find("Status Line\n"), continued);
    EXPECT_LT(continued, second.find(" 555-"));
    EXPECT_NE(second.find("User: JSMITH\n"), std::string::npos) << second;
    EXPECT_NE(second.find("71 faxes"), std::string::npos) << second;
}

// The report fills one page, so three copies make one PDF of three pages with the title on each,
// not three files.
TEST_F(ReportPdfTest, CopiesArePaintedOneAfterTheOther)
{
    RunQuery(WriteSendQuery(WriteStandardSendLog(), "Sent.qry"));
    ASSERT_TRUE(prompt.Show(command.RunReport(TRUE, 3, "o-by-status.rpt", "")));
    if (kWhyNoPdfText)
        GTEST_SKIP() << kWhyNoPdfText;
    const std::string text = PdfText();
    EXPECT_EQ(PageCount(text), 3u);
    size_t titles = 0;
    // The search goes on one character after the last hit; from the hit itself it would find the
    // same title forever.
    for (size_t at = text.find("Outgoing Report - (Sent.qry)"); at != std::string::npos;
         at = text.find("Outgoing Report - (Sent.qry)", at + 1))
        ++titles;
    EXPECT_EQ(titles, 3u);
}

// Two faxes in two copies, with a page for each fax, make the four pages expected.
TEST_F(ReportPdfTest, APropertyPrintHasEveryFieldAFaxAPage)
{
    RunQuery(WriteSendQuery(WriteStandardSendLog(), "Sent.qry"));
    // Newest first: Price list (pending, deferred), Invoice "12" (failed, urgent, 1205).
    ASSERT_TRUE(prompt.Show(command.PrintProperties({list.GetList().GetRows()[0], list.GetList().GetRows()[1]}, 2)));
    if (kWhyNoPdfText)
        GTEST_SKIP() << kWhyNoPdfText;
    const std::string text = Squeezed(PdfText());
    EXPECT_EQ(PageCount(text), 4u);
    const std::string first = text.substr(0, text.find('\f'));
    EXPECT_NE(first.find("Subject :"), std::string::npos) << first;
    EXPECT_NE(first.find("Price list"), std::string::npos);
    EXPECT_NE(first.find("Completed : (None)"), std::string::npos) << first;
    EXPECT_NE(first.find("Deferred : Yes"), std::string::npos) << first;
    EXPECT_NE(first.find("Status : Deferred"), std::string::npos) << first;
    // This is everything after the first page, pages 2 to 4, not the second page alone.
    const std::string second = text.substr(first.size() + 1);
    // The log holds the cost in hundredths: 1205 is shown as $12.05.
    EXPECT_NE(second.find("Cost : $12.05"), std::string::npos) << second;
    EXPECT_NE(second.find("Priority : Urgent"), std::string::npos) << second;
    EXPECT_NE(second.find("Send Type: Fax"), std::string::npos) << second;
}

// One locale and the texts expected under it. firstCost and submitted are looked for on the first
// page, secondCost after it.
struct CLocaleCase {
    // Only labels a failure; the locale itself is described in full by the next field.
    const char* name;
    Platform::CLocale locale;
    // What the property print shows of the two faxes, newest first.
    const char* firstCost;
    const char* secondCost;
    const char* submitted;
};

// Builds a locale from its money format. Date and time patterns are the same for all callers,
// which is why the en_GB row expects 14.02.1998 too; the Greek case replaces them afterwards.
Platform::CLocale MoneyLocale(const char* symbol, bool symbolFirst, bool spaceBetween,
                              const char* decimal, const char* thousands)
{
    Platform::CLocale locale;
    locale.currencySymbol = symbol;
    locale.currencySymbolFirst = symbolFirst;
    locale.currencySpaceBetween = spaceBetween;
    locale.decimalSeparator = decimal;
    locale.thousandsSeparator = thousands;
    locale.shortDatePattern = "dd.MM.yyyy";
    locale.timePattern = "HH:mm:ss";
    return locale;
}

// The locale's texts are UTF-8, the table's cp1252: both reach the page as the characters they
// are, in the amounts, the dates, the criteria and the table's own texts.
TEST_F(ReportPdfTest, LocaleTextsReachThePageAsTheirCharacters)
{
    // Skipped before anything is printed, as the checks that matter here all read the text.
    if (kWhyNoPdfText)
        GTEST_SKIP() << kWhyNoPdfText;
    Platform::CLocale greek = MoneyLocale("\u20ac", false, true, ",", ".");
    greek.shortDatePattern = "d/M/yyyy";
    // "tt" stands for the AM or PM sign. The newer fax was sent at 12:00:00, which is PM, so the
    // time must end in the pmSymbol set below.
    greek.timePattern = "h:mm:ss tt";
    greek.amSymbol = "\u03c0\u03bc";
    greek.pmSymbol = "\u03bc\u03bc";
    const CLocaleCase cases[] = {
        {"de_DE", MoneyLocale("\u20ac", false, true, ",", "."), "Cost : 1.234,56 \u20ac",
         "Cost : 0,54 \u20ac", "Submitted : 14.02.1998 12:00:00"},
        {"en_GB", MoneyLocale("\u00a3", true, false, ".", ","), "Cost : \u00a31,234.56",
         "Cost : \u00a30.54", "Submitted : 14.02.1998 12:00:00"},
        // Neither the zloty's sign nor the narrow blank between its thousands is cp1252 (the
        // blank reads back as a blank).
        {"pl_PL", MoneyLocale("z\u0142", false, true, ",", "\u202f"), "Cost : 1 234,56 z\u0142",
         "Cost : 0,54 z\u0142", "Submitted : 14.02.1998 12:00:00"},
        {"el_GR", greek, "Cost : 1.234,56 \u20ac", "Cost : 0,54 \u20ac",
         "Submitted : 14/2/1998 12:00:00 \u03bc\u03bc"},
    };
    // The subject's bytes are cp1252: \xfc is the u with two dots and \x80 the euro sign. The
    // second record is the newer one, so it becomes row 0 and the first page; its 123456 gives
    // 1.234,56 in the German format.
    RunQuery(WriteSendQuery(WriteSendLog({
        {"ADA", "555-0103", "3200", "19980213", "150000", "", "", "M\xfcller \x80 5", "54"},
        {"ADA", "555-0100", "0", "19980214", "120000", "", "", "Price list", "123456"},
    }), "Sent.qry"));
    // The query has run once, before any of these locales is set, so amounts and dates must take
    // their format when the page is printed, not when the list is filled.
    for (const CLocaleCase& locale : cases) {
        SCOPED_TRACE(locale.name);
        Platform::CLocale::SetCurrent(locale.locale);
        ASSERT_TRUE(prompt.Show(command.PrintProperties({list.GetList().GetRows()[0], list.GetList().GetRows()[1]}, 1)))
            << ::testing::PrintToString(prompt.messages);
        const std::string text = Squeezed(PdfText());
        const std::string first = text.substr(0, text.find('\f'));
        EXPECT_NE(first.find(locale.firstCost), std::string::npos) << first;
        EXPECT_NE(first.find(locale.submitted), std::string::npos) << first;
        const std::string second = text.substr(first.size() + 1);
        EXPECT_NE(second.find(locale.secondCost), std::string::npos) << second;
        EXPECT_NE(second.find("Subject : M\u00fcller \u20ac 5"), std::string::npos) << second;
    }
}

TEST_F(ReportPdfTest, DatesInTheLocaleAndTheQueryNameReachAFolderReportAsTheirCharacters)
{
    if (kWhyNoPdfText)
        GTEST_SKIP() << kWhyNoPdfText;
    // The Bulgarian short date ends in the year's sign, which cp1252 has not.
    Platform::CLocale bulgarian;
    // The quotes mark the year's sign as literal text. 1 February 1998 becomes "1.02.1998"
    // followed by the sign: a day without a leading zero, a month with one.
    bulgarian.shortDatePattern = "d.MM.yyyy '\u0433.'";
    bulgarian.timePattern = "H:mm:ss";
    Platform::CLocale::SetCurrent(bulgarian);
    RunQuery(WriteSendQuery(WriteSendLog({
        {"ADA", "555-0103", "3200", "19980213", "150000", "", "", "M\xfcller \x80 5", "54"},
    }), "\u0421\u043f\u0440\u0430\u0432\u043a\u0430.qry", {{"SUB_DATE", ">=", "19980201"}}));
    ASSERT_TRUE(prompt.Show(command.RunReport(TRUE, 1, "outgoing.rpt", ""))) << ::testing::PrintToString(prompt.messages);
    const std::string text = Squeezed(PdfText());
    EXPECT_NE(text.find("Print Outgoing - (\u0421\u043f\u0440\u0430\u0432\u043a\u0430.qry)"),
              std::string::npos) << text;
    // The query file holds the date as 19980201; in the criteria line it has to appear in the
    // locale's form, just as in the fax lines.
    EXPECT_NE(text.find("[Submission Date >= 1.02.1998 \u0433.]"), std::string::npos) << text;
    EXPECT_NE(text.find("13.02.1998 \u0433. 15:00:00 555-0103"), std::string::npos) << text;
    EXPECT_NE(text.find("M\u00fcller \u20ac 5"), std::string::npos) << text;
}

TEST_F(ReportPdfTest, AFormulaNestedTooDeeplyStopsTheReportNamingItsLine)
{
    // F1 refers to F0, F2 to F1 and so on: F65 nests 65 levels.
    std::string text = "table send\nformula F0 = {SUBJECT}\n";
    for (int i = 1; i < 70; ++i)
        text += "formula F" + std::to_string(i) + " = {@F" + std::to_string(i - 1) + "}\n";
    // The field uses F1 alone, which nests one level. The report must fail all the same, so
    // formulas that no field reaches are checked too.
    AddTemplate("o-deep.rpt", text + "field \"v\" {@F1}\n");
    RunQuery(WriteSendQuery(WriteStandardSendLog(), "Sent.qry"));
    EXPECT_FALSE(prompt.Show(command.RunReport(TRUE, 1, "o-deep.rpt", "")));
    EXPECT_EQ(prompt.messages, (std::vector<std::string>{
                               "Report formula \"F65\" is incorrect: Formula F65 of line 67 nests "
                               "calls and formulas more than 64 levels deep."}));
    EXPECT_TRUE(renderer.GetLastPdfFile().isEmpty());
}

TEST_F(ReportPdfTest, WithoutAPrinterThePdfGoesWhereTheSettingsFileSays)
{
    // With a printer set up the renderer would print on it, and there would be no PDF to look for.
    if (!QPrinterInfo::availablePrinters().isEmpty())
        GTEST_SKIP() << "a printer is set up here: the report would be printed";
    const std::string settings = directory.File("Orvane.ini");
    WriteWholeFile(settings, "[Reports]\nPdfDirectory=" + directory.File("chosen") + "\n");
    const std::string previous = Platform::GetSettingsFilePath();
    Platform::SetSettingsFilePath(settings.c_str());
    // A fresh renderer that gets no SetPdfDirectory call; the fixture's own has a folder set,
    // which would hide the one from the settings file.
    CQtReportRenderer printer;
    engine.SetRenderer(&printer);
    RunQuery(WriteSendQuery(WriteStandardSendLog(), "Sent.qry"));
    const BOOL printed = prompt.Show(command.RunReport(TRUE, 1, "outgoing.rpt", ""));
    // Put back before the ASSERT below, which leaves the test at once when it fails and would pass
    // the changed path on to later tests.
    Platform::SetSettingsFilePath(previous.c_str());
    ASSERT_TRUE(printed) << ::testing::PrintToString(prompt.messages);
    const std::string path = printer.GetLastPdfFile().toStdString();
    EXPECT_EQ(path, directory.File("chosen") + "/Print Outgoing - (Sent.qry).pdf");
    EXPECT_TRUE(Platform::IsRegularFile(path.c_str()));
    ASSERT_EQ(ui.statusTexts.size(), 1u);
    // Both sides go through Slashed, so the kind of separator in the path makes no difference.
    EXPECT_EQ(Slashed(ui.statusTexts[0]), "Report written to " + Slashed(path));
}

// Without a printer the PDF is named after the report's title, made a name that any system
// takes: no separators, control or format characters, no leading dots, at most 160 bytes, ended
// at a character's end.
TEST_F(ReportPdfTest, APdfMadeWithoutAPrinterIsNamedAfterItsTitleMadeSafe)
{
    // One hundred letters of two bytes are 200 bytes; the limit of 160 falls between two letters
    // and leaves 80 of them.
    const std::string cyrillic = [] {
        std::string text;
        for (int i = 0; i < 100; ++i)
            text += "\u0416";
        return text;
    }();
    // The leading "a" shifts the four-byte characters so that byte 160 falls inside one. Of them
    // 39 fit, 1 + 39 * 4 = 157 bytes; a fortieth would end at 161, so the name is cut at 157.
    std::string faces = "a";
    for (int i = 0; i < 50; ++i)
        faces += "\U0001F600";
    // Characters a name can't have become blanks, runs of blanks shrink to one and the ends are
    // trimmed; a title with nothing left becomes "Report". The literal "a\x01" is closed before
    // the "b" because b is a hex digit and would be read as part of the escape.
    const struct {
        const char* what;
        std::string title;  // as the formula's text gives it
        std::string name;
    } cases[] = {
        {"a print", "Print Outgoing - (Failed.qry)", "Print Outgoing - (Failed.qry).pdf"},
        {"separators and dots", "../../etc/passwd", "etc passwd.pdf"},
        {"controls and format", "a\x01" "b\tc\x7f d\u202e", "a b c d.pdf"},
        {"what Windows refuses", "Q: what? <all> | \"x\" *\\", "Q what all x.pdf"},
        {"nothing left", " ... ", "Report.pdf"},
        {"letters of two bytes", cyrillic, cyrillic.substr(0, 160) + ".pdf"},
        {"characters of four bytes", faces, faces.substr(0, 1 + 39 * 4) + ".pdf"},
    };
    RunQuery(WriteSendQuery(WriteStandardSendLog(), "Sent.qry"));
    int folder = 0;
    for (const auto& test : cases) {
        SCOPED_TRACE(test.what);
#ifdef _WIN32
        // The Windows backend names files in the ANSI code page, which holds neither.
        if (std::string(test.what) == "letters of two bytes" || std::string(test.what) == "characters of four bytes")
            continue;
#endif
        std::string quoted;
        // In a template's string a quote is written twice, so "x" in the title goes into the file
        // as ""x"" and the formula gives it back with single ones.
        for (const char c : test.title)
            quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
        // Replaces the copied property template, so that the title, and with it the file name, is
        // the one under test.
        AddTemplate("outgoing_prop.rpt", "table send\nformula Title = \"" + quoted + "\"\nfield \"Subject :\" {SUBJECT}\n");
        // A new folder for each title: two cases can't meet and earn a number, and the folder must
        // hold exactly one file afterwards.
        const std::string pdfs = directory.File("named" + std::to_string(++folder));
        renderer.SetPdfDirectory(QString::fromStdString(pdfs));
        ASSERT_TRUE(prompt.Show(command.PrintProperties({list.GetList().GetRows()[0]}, 1))) << ::testing::PrintToString(prompt.messages);
        EXPECT_EQ(renderer.GetLastPdfFile().toStdString(), pdfs + "/" + test.name);
        EXPECT_EQ(NamesIn(pdfs), std::vector<std::string>{test.name});
        // The name checks above need no text tool, so only this last one depends on it.
        if (!kWhyNoPdfText) {
            EXPECT_NE(PdfText().find("Price list"), std::string::npos);
        }
    }
}

// A name that anything has gets the next number: another report, a folder, a link that leads
// nowhere; nothing is replaced or written through.
TEST_F(ReportPdfTest, APdfWhoseNameIsTakenGetsANumberAndReplacesNothing)
{
    if (const char* why = WhyNoSymbolicLinks())
        GTEST_SKIP() << why;
    if (kWhyNoPdfText)
        GTEST_SKIP() << kWhyNoPdfText;
    const std::string pdfs = directory.File("taken");
    ASSERT_TRUE(MakeDirectory(pdfs));
    const std::string name = pdfs + "/Print Outgoing - (Sent.qry)";
    WriteWholeFile(name + ".pdf", "yesterday's report");
    ASSERT_TRUE(MakeDirectory(name + " (2).pdf"));
    // The link's target doesn't exist. A test for existence that follows links would call this
    // name free, and writing to it would create "nowhere".
    ASSERT_TRUE(MakeSymbolicLink(pdfs + "/nowhere", name + " (3).pdf"));
    renderer.SetPdfDirectory(QString::fromStdString(pdfs));
    RunQuery(WriteSendQuery(WriteStandardSendLog(), "Sent.qry"));
    ASSERT_TRUE(prompt.Show(command.RunReport(TRUE, 1, "outgoing.rpt", ""))) << ::testing::PrintToString(prompt.messages);
    // The plain name, (2) and (3) are taken by a file, a folder and a link, so 4 is the first free
    // number. The second print then finds the first one's file and moves on to 5.
    EXPECT_EQ(renderer.GetLastPdfFile().toStdString(), name + " (4).pdf");
    ASSERT_TRUE(prompt.Show(command.RunReport(TRUE, 1, "outgoing.rpt", ""))) << ::testing::PrintToString(prompt.messages);
    EXPECT_EQ(renderer.GetLastPdfFile().toStdString(), name + " (5).pdf");
    EXPECT_NE(PdfText().find("Print Outgoing - (Sent.qry)"), std::string::npos);
    EXPECT_EQ(ReadWholeFile(name + ".pdf"), "yesterday's report");
    EXPECT_TRUE(Platform::IsSymbolicLink((name + " (3).pdf").c_str()));
    EXPECT_FALSE(Platform::IsRegularFile((pdfs + "/nowhere").c_str()));
    // The whole folder is compared, so a leftover working file would show up. The numbered names
    // sort first because a blank comes before a dot.
    EXPECT_EQ(NamesIn(pdfs), (std::vector<std::string>{
                                 "Print Outgoing - (Sent.qry) (2).pdf", "Print Outgoing - (Sent.qry) (3).pdf",
                                 "Print Outgoing - (Sent.qry) (4).pdf", "Print Outgoing - (Sent.qry) (5).pdf",
                                 "Print Outgoing - (Sent.qry).pdf"}));
}

TEST_F(ReportPdfTest, PrintToAFullDiskSaysSoAndLeavesNoPdf)
{
    if (!QPrinterInfo::availablePrinters().isEmpty())
        GTEST_SKIP() << "a printer is set up here: the report would be printed";
    ASSERT_TRUE(MakeDirectory(directory.File("disk")));
    // The disk has to be too small for the PDF, or the print would succeed. Where such a disk
    // can't be set up, WhyNone() gives the reason and the test is skipped.
    CTestDisk disk(std::string(ORVANE_BIN_DIR) + "/orvane-slow-share", directory.File("disk"), 4096);
    if (!disk.WhyNone().empty())
        GTEST_SKIP() << disk.WhyNone();
    CQtReportRenderer printer;
    printer.SetPdfDirectory(QString::fromStdString(disk.Path()));
    engine.SetRenderer(&printer);
    RunQuery(WriteSendQuery(WriteStandardSendLog(), "Sent.qry"));
    EXPECT_FALSE(prompt.Show(command.RunReport(TRUE, 1, "outgoing.rpt", "")));
    ASSERT_EQ(prompt.messages.size(), 1u);
    EXPECT_NE(prompt.messages[0].find(std::string(" cannot be written: ") +
                                  Platform::GetSystemMessageText(ERROR_DISK_FULL)),
              std::string::npos)
        << prompt.messages[0];
    // A failed print must not be remembered as the last PDF, nor announced in the status line.
    EXPECT_TRUE(printer.GetLastPdfFile().isEmpty());
    EXPECT_TRUE(ui.statusTexts.empty());
    // Hidden entries are listed too, so a half-written file under a name with a leading dot would
    // also be found.
    EXPECT_TRUE(QDir(QString::fromStdString(disk.Path())).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).isEmpty());
}

TEST_F(ReportPdfTest, APreviewOutlivesItsJobAndExtract)
{
    RunQuery(WriteSendQuery(WriteStandardSendLog(), "Sent.qry"));
    ASSERT_TRUE(prompt.Show(command.PrintPreview("")));
    // The engine's job is already closed while the window is still open, so the preview can't lean
    // on it for its pages.
    EXPECT_EQ(engine.GetJobCount(), 0u);
    CQtReportPreview* preview = nullptr;
    // The command doesn't hand the window back, so it is looked up among the top-level widgets;
    // hidden ones are passed over.
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (auto* candidate = dynamic_cast<CQtReportPreview*>(widget); candidate && candidate->isVisible())
            preview = candidate;
    }
    ASSERT_NE(preview, nullptr);
    EXPECT_EQ(preview->windowTitle(), "Sent.qry - Print");
    // The extracts taken away behind the list's back (it holds them against deletion through
    // the platform, by another copy of the program).
#ifndef _WIN32
    // (Windows itself refuses to delete a file held open without delete sharing.)
    for (const std::string& path : temporaryFiles.GetPaths())
        ASSERT_EQ(unlink(path.c_str()), 0);
#endif
    auto* pages = preview->findChild<QPrintPreviewWidget*>();
    ASSERT_NE(pages, nullptr);
    // updatePreview() asks for the pages to be painted again. With job and extracts gone, they
    // have to come from what the preview itself holds.
    pages->updatePreview();
    EXPECT_EQ(pages->pageCount(), 1);
    // The preview deletes itself once closed; that happens when deferred deletions run.
    QPointer<CQtReportPreview> closed(preview);
    preview->close();
    // Deferred deletions wait for an event loop, and none runs in this test, so they are sent by
    // hand. The QPointer turns null once the window is really destroyed.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(closed.isNull());
}

}  // namespace
