// Templates, made here, whose formulas or layout would cost without bound: each formula is
// checked once and evaluated at most once a record, so that large ones finish by their nature;
// what nests too deeply, could give too long a text or is too wide for a page is an error that
// names its line, before any page is made; running out of memory fails the report.
#include <gtest/gtest.h>

#include <new>

#include "reportengine/ReportTemplate.h"
#include "tests/reportengine/ReportEngineFixture.h"

namespace {

class FormulaCostTest : public ReportEngineTest {
protected:
    // Three records whose SUBJECT is One, Two and Three.
    std::string WriteRecords()
    {
        std::vector<std::vector<std::string>> records;
        for (const char* subject : {"One", "Two", "Three"})
            records.push_back({"ADA", "555-0100", "0", "19980213", "080000", "", "", "", "", "", "",
                               "F", subject});
        return WriteTable(records);
    }

    // F0 = first, then count - 1 formulas F1... each made of the one before by next (in which
    // @ stands for it).
    static std::string Chain(int count, const std::string& first, const std::string& next)
    {
        std::string text = "table send\nformula F0 = " + first + "\n";
        for (int i = 1; i < count; ++i) {
            std::string formula = next;
            const std::string previous = "{@F" + std::to_string(i - 1) + "}";
            for (size_t at = formula.find('@'); at != std::string::npos;
                 at = formula.find('@', at + previous.size()))
                formula.replace(at, 1, previous);
            text += "formula F" + std::to_string(i) + " = " + formula + "\n";
        }
        return text;
    }

    // depth calls of IfEmpty around the subject.
    static std::string Nested(int depth)
    {
        std::string text;
        for (int i = 0; i < depth; ++i)
            text += "IfEmpty(";
        text += "{SUBJECT}";
        for (int i = 0; i < depth; ++i)
            text += ", \"\")";
        return text;
    }

    // The error of opening a job on the template, or "" when it opens.
    std::string OpenError(const std::string& text)
    {
        std::unique_ptr<CReportJob> job(engine.OpenJob(WriteTemplate(text).c_str()));
        return job ? std::string() : engine.GetErrorText();
    }

    static std::string Failed(const std::string& error) { return "(failed) " + error; }
};

TEST_F(FormulaCostTest, AFormulaUsedTwiceByTheNextIsEvaluatedOnceARecord)
{
    // Evaluated at each use, F29 would evaluate F0 2^29 times for each record.
    const std::string text =
        Chain(30, "{SUBJECT}", "IfEmpty(@, @)") + "field \"v\" {@F29}\nsummary {@F29}\n";
    EXPECT_EQ(Print(text, WriteRecords()),
              (std::vector<std::string>{"v One", "v Two", "v Three", "", ""}));
}

TEST_F(FormulaCostTest, ATextThatCouldGrowPastItsBoundIsRefusedNamingItsLine)
{
    // F0 gives 4 bytes and each formula after it twice as many: F14 gives 65536, F15 more.
    const auto lines = Print(Chain(15, "\"abcd\"", "@ + @") + "field \"v\" {@F14}\n", WriteRecords());
    ASSERT_EQ(lines.size(), 3u) << lines.front();
    EXPECT_EQ(lines[0].size(), 2u + 65536);
    EXPECT_EQ(lines[0].substr(0, 10), "v abcdabcd");
    renderer.pages.clear();
    EXPECT_EQ(Print(Chain(26, "\"abcd\"", "@ + @") + "field \"v\" {@F1}\n", WriteRecords()),
              std::vector<std::string>{
                  Failed("Formula F15 of line 17 can give a text of more than 65536 bytes.")});
    EXPECT_TRUE(renderer.pages.empty());
}

TEST_F(FormulaCostTest, AChainOfFormulasIsCheckedOnceAndNestsAtMostSixtyFourLevels)
{
    // F1 refers to F0, F2 to F1 and so on: Fn nests n levels. Checking each formula anew from
    // every one above it once took minutes for 4,000 of them; past 64 levels it gave nothing.
    const std::string table = WriteRecords();
    std::unique_ptr<CReportJob> job =
        OpenJob(Chain(4000, "{SUBJECT}", "@") + "field \"v\" {@F1}\n", table);
    ASSERT_TRUE(job);
    const std::string tooDeep =
        "Formula F65 of line 67 nests calls and formulas more than 64 levels deep.";
    EXPECT_TRUE(job->CheckFormula("F64")) << job->GetErrorText();
    EXPECT_FALSE(job->CheckFormula("F3999"));
    EXPECT_EQ(job->GetErrorText(), tooDeep);
    ASSERT_TRUE(job->OutputToPrinter(1));
    EXPECT_FALSE(job->Start(1));
    EXPECT_EQ(job->GetErrorText(), tooDeep);

    EXPECT_EQ(Print(Chain(64, "{SUBJECT}", "@") + "field \"v\" {@F63}\n", table),
              (std::vector<std::string>{"v One", "v Two", "v Three"}));
    // A call around the deepest formula is one level more.
    EXPECT_EQ(Print(Chain(64, "{SUBJECT}", "@") + "field \"v\" Unit({@F63}, \"\")\n", table),
              std::vector<std::string>{Failed(
                  "The field of line 66 nests calls and formulas more than 64 levels deep.")});
}

TEST_F(FormulaCostTest, FormulasThatShareWhatTheyReferToAreCheckedOnceEach)
{
    // Thirty layers of a hundred formulas, each referring to two of the layer below: from the
    // top, every path down is a way to the same formulas.
    std::string text = "table send\n";
    const auto name = [](int layer, int index) {
        return "L" + std::to_string(layer) + "_" + std::to_string(index % 100);
    };
    for (int index = 0; index < 100; ++index)
        text += "formula " + name(0, index) + " = {SUBJECT}\n";
    for (int layer = 1; layer < 30; ++layer) {
        for (int index = 0; index < 100; ++index)
            text += "formula " + name(layer, index) + " = IfEmpty({@" + name(layer - 1, index) +
                    "}, {@" + name(layer - 1, index + 1) + "})\n";
    }
    text += "field \"v\" {@L29_0}\n";
    EXPECT_EQ(Print(text, WriteRecords()),
              (std::vector<std::string>{"v One", "v Two", "v Three"}));
}

TEST_F(FormulaCostTest, CallsNestedDeeperThanTheBoundAreRefusedWhenTheTemplateIsRead)
{
    // 15,000 nested calls once overflowed the stack; the 65th call starts at character 513.
    EXPECT_EQ(OpenError("table send\nformula A = " + Nested(15000) + "\nfield \"v\" {@A}\n"),
              "Unable to open the report file " + directory.File("test.rpt") +
                  ": line 2: formula A: calls nested deeper than 64 levels at character 513");
    EXPECT_EQ(OpenError("table send\nfield \"v\" " + Nested(65) + "\n"),
              "Unable to open the report file " + directory.File("test.rpt") +
                  ": line 2: calls nested deeper than 64 levels at character 513");
    const std::string table = WriteRecords();
    EXPECT_EQ(Print("table send\nfield \"v\" " + Nested(64) + "\n", table),
              (std::vector<std::string>{"v One", "v Two", "v Three"}));

    std::unique_ptr<CReportJob> job = OpenJob("table send\nformula A = \"a\"\nfield \"v\" {@A}\n", table);
    ASSERT_TRUE(job);
    EXPECT_FALSE(job->SetFormula("A", Nested(15000).c_str()));
    EXPECT_EQ(job->GetErrorText(), "Formula A: calls nested deeper than 64 levels at character 513.");
}

TEST_F(FormulaCostTest, ColumnsWiderThanAPageAreRefusedWhenTheTemplateIsRead)
{
    const auto columns = [](int count) {
        std::string text = "table send\n";
        for (int i = 0; i < count; ++i)
            text += "column 1 \"c\" {SUBJECT}\n";
        return text;
    };
    // 125 columns and the blanks between them fill 249 characters. 30,000 of them once took
    // 10 GB for a few records.
    const std::string tooWide = "Unable to open the report file " + directory.File("test.rpt") +
                                ": line 127: the columns are wider than a page: 251 characters, "
                                "250 at most";
    EXPECT_EQ(OpenError(columns(126)), tooWide);
    EXPECT_EQ(OpenError(columns(30000)), tooWide);
    EXPECT_EQ(OpenError(columns(125)), "");
    const auto lines = Print("table send\ncolumn 200 \"a\" {SUBJECT}\ncolumn 49 \"b\" {SUBJECT}\n",
                             WriteRecords());
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[1], "One" + std::string(198, ' ') + "One");
}

TEST_F(FormulaCostTest, MoreTextThanARecordMayGiveIsRefusedBeforeAnyPage)
{
    // Each field may give 60,001 bytes; twenty of them and their formula give more than 1 MiB.
    std::string text = "table send\nformula Big = \"" + std::string(60000, 'x') + "\"\n";
    for (int i = 0; i < 20; ++i)
        text += "field \"v\" {@Big} + \"" + std::to_string(i % 10) + "\"\n";
    const auto lines = Print(text, WriteRecords());
    // A report made would show sixty thousand x's a line: only the start of the first line.
    EXPECT_EQ(lines.front().substr(0, 200),
              Failed("The report's formulas and lines can give more than 1048576 bytes of text "
                     "for one record."));
    EXPECT_TRUE(renderer.pages.empty());
}

// Runs out of memory while it lays the pages out.
class CExhaustedRenderer : public CCollectingRenderer {
public:
    BOOL Print(WORD, const std::string&, CReportLayout&, std::string&) override
    {
        throw std::bad_alloc();
    }
};

TEST_F(FormulaCostTest, RunningOutOfMemoryFailsTheReportWithItsMessage)
{
    CExhaustedRenderer exhausted;
    engine.SetRenderer(&exhausted);
    std::unique_ptr<CReportJob> job = OpenJob("table send\nfield \"v\" {SUBJECT}\n", WriteRecords());
    ASSERT_TRUE(job);
    ASSERT_TRUE(job->OutputToPrinter(1));
    EXPECT_FALSE(job->Start(1));
    EXPECT_EQ(job->GetErrorText(), "There is not enough memory to make the report.");
    // The job is whole: with memory it makes its report.
    engine.SetRenderer(&renderer);
    EXPECT_TRUE(job->Start(1)) << job->GetErrorText();
    EXPECT_EQ(renderer.BodyLines(), (std::vector<std::string>{"v One", "v Two", "v Three"}));
}

}  // namespace
