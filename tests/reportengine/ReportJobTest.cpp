// Jobs of the engine: their 16-bit numbers, the calls' results and error texts, and the checks
// of formulas: references resolved against the data table, cycles rejected.
#include <gtest/gtest.h>

#include "reportengine/ReportTemplate.h"
#include "tests/reportengine/ReportEngineFixture.h"

namespace {

// A job that makes no report: numbers are all that is tested on it.
class CBareJob : public CReportJob {
public:
    CBareJob(CReportEngine& engine, WORD number) : CReportJob(engine, number, nullptr) {}
};

class CBareEngine : public CReportEngine {
protected:
    // The template path and the error text are ignored, so "a.rpt" need not exist, and a null from
    // OpenJob in the test below comes from the engine's own checks.
    CReportJob* MakeJob(WORD number, const char*, std::string&) override
    {
        return new CBareJob(*this, number);
    }
};

TEST(ReportJobNumberTest, NumbersAreNeverZeroAndComeFreeWhenAJobIsDeleted)
{
    CBareEngine engine;
    // Before Open no job is made at all; a second Open on an open engine still returns true.
    EXPECT_EQ(engine.OpenJob("a.rpt"), nullptr);
    EXPECT_EQ(engine.GetErrorText(), "The report engine is not open.");
    ASSERT_TRUE(engine.Open());
    EXPECT_TRUE(engine.Open());
    std::vector<CReportJob*> jobs;
    // 0xFFFF rounds use up every 16-bit number except zero: the first job gets 1 and the last
    // 65535. The ASSERT stops at the first null, so the vector holds real jobs only.
    for (int i = 0; i < 0xFFFF; ++i) {
        CReportJob* job = engine.OpenJob("a.rpt");
        ASSERT_NE(job, nullptr) << i;
        jobs.push_back(job);
    }
    EXPECT_EQ(jobs.front()->GetNumber(), 1);
    EXPECT_EQ(jobs.back()->GetNumber(), 0xFFFF);
    EXPECT_EQ(engine.OpenJob("a.rpt"), nullptr);
    EXPECT_EQ(engine.GetErrorText(), "No more report jobs can be opened: 65535 jobs are open.");

    // The number is read before the delete, as the job is gone afterwards. With all the others
    // taken, it is the one number the next job can get.
    const WORD freed = jobs[1000]->GetNumber();
    delete jobs[1000];
    CReportJob* again = engine.OpenJob("a.rpt");
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->GetNumber(), freed);
    // A call that succeeds clears the text left by the earlier refusal.
    EXPECT_EQ(engine.GetErrorText(), "");

    // From here the pointers in jobs and again dangle; deleting them as well would free the jobs
    // twice.
    engine.Close();  // deletes every job still open
    EXPECT_EQ(engine.GetJobCount(), 0u);
}

TEST_F(ReportEngineTest, ATemplateThatCannotBeReadOpensNoJob)
{
    EXPECT_EQ(engine.OpenJob(directory.File("missing.rpt").c_str()), nullptr);
    EXPECT_NE(engine.GetErrorText().find("Unable to open the report file " +
                                         directory.File("missing.rpt")),
              std::string::npos);
    EXPECT_EQ(engine.OpenJob(WriteTemplate("table send\nfield \"a\" \"x\n").c_str()), nullptr);
    EXPECT_NE(engine.GetErrorText().find("line 2: a text has no closing quote"), std::string::npos)
        << engine.GetErrorText();
    // Neither failure may leave a half-made job in the engine's count.
    EXPECT_EQ(engine.GetJobCount(), 0u);
}

TEST_F(ReportEngineTest, TableLocationsAreWholeRecordsOfTableZero)
{
    // The pointer deletes the job at the end of the test body, while the fixture's engine still
    // exists. It must not outlive the engine's Close, which deletes open jobs itself.
    std::unique_ptr<CReportJob> job(
        engine.OpenJob(WriteTemplate("table send\nfield \"a\" {PRI_DEST}\n").c_str()));
    ASSERT_TRUE(job);
    CTableLocation location;
    ASSERT_TRUE(job->GetTableLocation(0, location));
    EXPECT_EQ(location.structSize, 258);
    EXPECT_STREQ(location.location, "");
    EXPECT_FALSE(job->GetTableLocation(1, location));
    EXPECT_EQ(job->GetErrorText(), "The report has no table 1.");

    CTableLocation wrongSize;
    wrongSize.structSize = 256;
    EXPECT_FALSE(job->SetTableLocation(0, wrongSize));
    CTableLocation unterminated;
    // Every byte is filled, so there is no terminating zero. The size keeps its initial value, so
    // the text alone is the reason for this refusal.
    memset(unterminated.location, 'a', sizeof unterminated.location);
    EXPECT_FALSE(job->SetTableLocation(0, unterminated));
    EXPECT_EQ(job->GetErrorText(),
              "The table location record is not a 258-byte record with a terminated text.");
    snprintf(location.location, sizeof location.location, "%s", "/x/extract.dbf");
    EXPECT_TRUE(job->SetTableLocation(0, location));
    EXPECT_EQ(job->GetErrorText(), "");
    CTableLocation read;
    ASSERT_TRUE(job->GetTableLocation(0, read));
    EXPECT_STREQ(read.location, "/x/extract.dbf");
}

TEST_F(ReportEngineTest, SortFieldsAreReferencesInBracesWithCodeZeroOrOne)
{
    std::unique_ptr<CReportJob> job = OpenJob("table send\nfield \"a\" {PRI_DEST}\n", WriteTable({}));
    ASSERT_TRUE(job);
    // Of the refused calls none stores a field: sort field 0 is still unset at the fourth, which
    // is why index 1 counts as a gap there. Once index 0 is set, index 1 is accepted.
    EXPECT_FALSE(job->SetSortField(0, "{PRI_DEST}", 2));
    EXPECT_EQ(job->GetErrorText(), "The sort code 2 is neither 0 nor 1.");
    EXPECT_FALSE(job->SetSortField(0, "PRI_DEST", 1));
    EXPECT_FALSE(job->SetSortField(0, "{PRI_DEST} + {@X}", 1));
    EXPECT_FALSE(job->SetSortField(1, "{PRI_DEST}", 1));
    EXPECT_EQ(job->GetErrorText(), "Sort field 1 would leave a gap in the sort order.");
    EXPECT_TRUE(job->SetSortField(0, "{PRI_DEST}", 1));
    // Only the form of the reference is looked at here, so an unknown name passes until Start.
    EXPECT_TRUE(job->SetSortField(1, "{NOT_A_FIELD}", 0));
    ASSERT_TRUE(job->OutputToPrinter(1));
    // A sort field is resolved when the job starts.
    EXPECT_FALSE(job->Start(1));
    EXPECT_EQ(job->GetErrorText(), "The sort field {NOT_A_FIELD}: unknown field NOT_A_FIELD.");
}

TEST_F(ReportEngineTest, FormulasAreReadReplacedAndChecked)
{
    std::unique_ptr<CReportJob> job = OpenJob(
        "table send\nformula Title = \"T\"\nformula Status = {STATUS}\nfield \"a\" {@Title}\n",
        WriteTable({}));
    ASSERT_TRUE(job);
    // Formulas are numbered from 0 in the template's order: Title is 0 and Status 1, so 2 is the
    // first number out of range.
    ASSERT_EQ(job->GetFormulaCount(), 2);
    std::string name;
    std::string text;
    ASSERT_TRUE(job->GetFormula(1, name, text));
    EXPECT_EQ(name, "Status");
    EXPECT_EQ(text, "{STATUS}");
    EXPECT_FALSE(job->GetFormula(2, name, text));
    EXPECT_EQ(job->GetErrorText(), "The report has no formula 2.");

    // Without the C++ escapes the formula is "Daily ""faxes""", where a doubled quote stands for
    // one quote inside the text. GetFormula returns the formula as written, not its value.
    EXPECT_TRUE(job->SetFormula("Title", "\"Daily \"\"faxes\"\"\""));
    ASSERT_TRUE(job->GetFormula(0, name, text));
    EXPECT_EQ(text, "\"Daily \"\"faxes\"\"\"");
    EXPECT_FALSE(job->SetFormula("Missing", "\"x\""));
    EXPECT_EQ(job->GetErrorText(), "The report has no formula named Missing.");
    // The refused text does not replace the earlier one: Title still passes its check on the next
    // line.
    EXPECT_FALSE(job->SetFormula("Title", "\"broken"));
    EXPECT_TRUE(job->CheckFormula("Title"));
    EXPECT_TRUE(job->CheckFormula("Status"));
    EXPECT_FALSE(job->CheckFormula("Missing"));
}

struct CCheckCase {
    const char* formula;
    const char* error;  // "" when valid
};

TEST_F(ReportEngineTest, CheckFormulaResolvesReferencesAndRejectsCycles)
{
    // One table without records serves all the cases, since the check needs its fields and not its
    // data.
    const std::string table = WriteTable({});
    // The chain Checked, Chain, Leaf, {PRI_DEST} ends at a field and is valid. A cycle need not
    // contain the checked formula: for {@Loop1} the path goes on to Loop2 and back to Loop1, and
    // the message shows it from the first repeated formula, after the name of the formula checked.
    const CCheckCase cases[] = {
        {"{PRI_DEST} + {send.USER_ID} + {SUB_DATE} + {SUB_DATE/TIME}", ""},
        {"{@Chain}", ""},
        {"{NOPE}", "Formula Checked: unknown field NOPE."},
        {"{other.PRI_DEST}", "Formula Checked: unknown table other."},
        {"{@Nobody}", "Formula Checked: unknown formula @Nobody."},
        {"{@Checked}", "Formula Checked refers to itself: @Checked -> @Checked."},
        {"{@Loop1}", "Formula Checked refers to itself: @Loop1 -> @Loop2 -> @Loop1."},
        {"\"x\" + {@Loop2}", "Formula Checked refers to itself: @Loop2 -> @Loop1 -> @Loop2."},
    };
    for (const CCheckCase& check : cases) {
        // A new job for each case, so that no formula or error text carries over from the case
        // before.
        std::unique_ptr<CReportJob> job =
            OpenJob("table send\nformula Checked = \"\"\nformula Chain = {@Leaf}\n"
                    "formula Leaf = {PRI_DEST}\nformula Loop1 = {@Loop2}\n"
                    "formula Loop2 = {@Loop1}\nfield \"a\" \"b\"\n",
                    table);
        ASSERT_TRUE(job);
        // SetFormula accepts even references that lead nowhere or in a circle; CheckFormula is
        // what follows them.
        ASSERT_TRUE(job->SetFormula("Checked", check.formula)) << job->GetErrorText();
        // The comparison with FALSE turns the BOOL into a bool, which must be true exactly when
        // the expected error is empty.
        EXPECT_EQ(job->CheckFormula("Checked") != FALSE, *check.error == '\0') << check.formula;
        EXPECT_EQ(job->GetErrorText(), check.error) << check.formula;
    }
}

TEST_F(ReportEngineTest, ACycleThatOnlyTheLayoutUsesStopsTheStartInsteadOfHanging)
{
    std::unique_ptr<CReportJob> job =
        OpenJob("table send\nformula A = {@B}\nformula B = {@A}\nheader {@A}\nfield \"a\" \"b\"\n",
                WriteTable({{"U"}}));
    ASSERT_TRUE(job);
    ASSERT_TRUE(job->OutputToPrinter(1));
    // No CheckFormula comes first: Start itself has to find the cycle, which it reaches through
    // the header's {@A}.
    EXPECT_FALSE(job->Start(1));
    EXPECT_EQ(job->GetErrorText(), "Formula A refers to itself: @A -> @B -> @A.");
}

TEST_F(ReportEngineTest, StartNeedsAnOutputATableAndARenderer)
{
    std::unique_ptr<CReportJob> job(
        engine.OpenJob(WriteTemplate("table send\nfield \"a\" {PRI_DEST}\n").c_str()));
    ASSERT_TRUE(job);
    // Start reports one obstacle at a time: first the output, then the table's location, then the
    // opening of the table. Each step below removes one obstacle to bring out the next, so their
    // order matters.
    EXPECT_FALSE(job->Start(1));
    EXPECT_EQ(job->GetErrorText(),
              "The report has no output: neither a window nor a printer was chosen.");
    EXPECT_FALSE(job->OutputToPrinter(0));
    ASSERT_TRUE(job->OutputToPrinter(1));
    EXPECT_FALSE(job->Start(1));
    EXPECT_EQ(job->GetErrorText(), "The report's data table has no location.");
    CTableLocation location;
    snprintf(location.location, sizeof location.location, "%s", directory.File("none.dbf").c_str());
    ASSERT_TRUE(job->SetTableLocation(0, location));
    EXPECT_FALSE(job->Start(1));
    // rfind with position 0 tests for a prefix; the reason that follows the colon is left open.
    EXPECT_EQ(job->GetErrorText().rfind("The data table " + directory.File("none.dbf") +
                                        " cannot be opened: ", 0),
              0u)
        << job->GetErrorText();
    engine.SetRenderer(nullptr);
    EXPECT_FALSE(job->Start(1));
}

}  // namespace
