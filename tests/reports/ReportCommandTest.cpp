// The report commands against a recording engine: the calls in their order, the formulas they
// set, the messages of every failure, jobs deleted on every path, and the extracts.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <regex>

#include "platform/Clock.h"
#include "reports/ReportCommand.h"
#include "storage/DbfTable.h"
#include "tests/reports/RecordingEngine.h"
#include "tests/reports/ReportsFixture.h"

namespace {

// Runs a query through the fixture, calls the report command, and compares what the recording
// engine logged with the calls a report should make. The engine writes its calls as text into one
// log, which grows until a test clears it, so a test that runs several reports clears it in
// between. The prompt turns a command's outcome into true or false and keeps the messages of
// failures. Query, document and temporary files come from the base fixture, and the engine and
// command are members here, made anew for each test.
class ReportCommandTest : public ReportsTest {
protected:
    // The base fixture is set up before its reports directory is used. A template has to exist as
    // a file, because the command stops with a message when it cannot find one.
    void SetUp() override
    {
        ReportsTest::SetUp();
        command.SetReportsDirectory(ReportsDirectory());
        AddTemplate("outgoing.rpt");
        AddTemplate("incoming.rpt");
        AddTemplate("o-daily.rpt");
        AddTemplate("outgoing_prop.rpt");
    }

    // The value SetFormula gave the named formula, or "(unchanged)".
    std::string FormulaSet(const std::string& name) const
    {
        // The comma and blank belong to the search text, so a name that merely begins like another
        // cannot match.
        const std::string start = "SetFormula(" + name + ", ";
        // The first match wins, so after two reports without a cleared log this would give the
        // older value. For SetFormula(GroupItem, {PRI_DEST}) the result is {PRI_DEST}: the start
        // is cut off, and the last character, the closing parenthesis, is dropped. Quotes around a
        // text stay in the result.
        for (const std::string& call : engine.script.log) {
            if (call.rfind(start, 0) == 0)
                return call.substr(start.size(), call.size() - start.size() - 1);
        }
        return "(unchanged)";
    }

    // Keeps the calls in log order, which matters because the first sort field outranks the
    // second.
    std::vector<std::string> SortCalls() const
    {
        std::vector<std::string> calls;
        for (const std::string& call : engine.script.log) {
            if (call.rfind("SetSortField", 0) == 0)
                calls.push_back(call);
        }
        return calls;
    }

    // Must stand before the command, which is built with it: members are initialized in the order
    // of their declaration.
    CRecordingEngine engine;
    CReportCommand command{document, engine, temporaryFiles};
};

TEST_F(ReportCommandTest, PrintPreviewMakesTheCallsInOrderAndDeletesTheJob)
{
    // The condition on STATUS makes the criteria formula say something: it comes out in words, as
    // Status is Failed.
    RunQuery(WriteSendQuery(WriteStandardSendLog(), "Failed.qry", {{"STATUS", ">", "0"}}));
    ASSERT_TRUE(prompt.Show(command.PrintPreview("")));
    const std::string path = TemplatePath("outgoing.rpt");
    // The formulas are walked by index, and one is set right after it is read. Without a sort name
    // the two group formulas are read but not set, and StatusFormat is never set. Checking begins
    // only after the last formula is set, and covers the unchanged ones too. Entry 8 is compared
    // with itself because it holds the current time.
    EXPECT_EQ(engine.script.log,
              (std::vector<std::string>{
                  "OpenJob(" + path + ")", "GetTableLocation(0)", "SetTableLocation(0)",
                  "SetSortField(0, {@SubmitDateTime}, 0)", "GetFormulaCount", "GetFormula(0)",
                  "SetFormula(Title, \"Print Outgoing - (Failed.qry)\")", "GetFormula(1)",
                  engine.script.log[8], "GetFormula(2)",
                  "SetFormula(ReportCriteria, \"[Status is Failed] \")", "GetFormula(3)",
                  "GetFormula(4)", "GetFormula(5)", "CheckFormula(Title)",
                  "CheckFormula(ReportDate)", "CheckFormula(ReportCriteria)",
                  "CheckFormula(GroupItem)", "CheckFormula(GroupByName)",
                  "CheckFormula(StatusFormat)",
                  "OutputToWindow(Failed.qry - Print, 10, 10, default, default, 0, none)",
                  "Start(1)", "delete"}));
    // Only the beginning of the date formula can be foretold; its value has a test of its own.
    EXPECT_EQ(engine.script.log[8].rfind("SetFormula(ReportDate, \"", 0), 0u) << engine.script.log[8];
    EXPECT_TRUE(prompt.messages.empty());
    // Zero means that each wait begun during the report was also ended.
    EXPECT_EQ(ui.waitDepth, 0);
    EXPECT_EQ(engine.GetJobCount(), 0u);
    // The extract outlives the job: its path stays registered, and it is the very path the engine
    // was given as the table's location.
    ASSERT_EQ(temporaryFiles.GetPaths().size(), 1u);
    EXPECT_EQ(engine.script.location, temporaryFiles.GetPaths()[0]);
}

TEST_F(ReportCommandTest, AFolderTemplateIsAReport)
{
    RunQuery(WriteSendQuery(WriteStandardSendLog(), "Sent.qry"));
    // The same outgoing query gets other wording here than in a preview: Outgoing Report instead
    // of Print Outgoing, and Report instead of Print in the window's title.
    ASSERT_TRUE(prompt.Show(command.RunReport(FALSE, 0, "o-daily.rpt", "")));
    EXPECT_EQ(FormulaSet("Title"), "\"Outgoing Report - (Sent.qry)\"");
    EXPECT_NE(std::find(engine.script.log.begin(), engine.script.log.end(),
                        "OutputToWindow(Sent.qry - Report, 10, 10, default, default, 0, none)"),
              engine.script.log.end());
}

// One sort name with the sort calls and the two group formulas it must lead to; a group text of
// (unchanged) means that the formula was not set.
struct CSortCase {
    const char* sortName;
    std::vector<std::string> sortCalls;
    const char* groupItem;
    const char* groupByName;
};

TEST_F(ReportCommandTest, TheSortNameGivesSortFieldsAndGroup)
{
    RunQuery(WriteSendQuery(WriteStandardSendLog(), "Sent.qry"));
    // A valid name becomes sort field 0 with direction 1, and the submit time follows as field 1
    // with direction 0, even when the name is the submit time itself. The group may use another
    // field than the sort: STATUS sorts by {STATUS} but groups by {@StatusFormat}. A name that is
    // refused leaves the submit time as the only sort field. The last case shows that a name must
    // match as a whole, not just begin like a field.
    const CSortCase cases[] = {
        {"", {"SetSortField(0, {@SubmitDateTime}, 0)"}, "(unchanged)", "(unchanged)"},
        {"PRI_DEST", {"SetSortField(0, {PRI_DEST}, 1)", "SetSortField(1, {@SubmitDateTime}, 0)"},
         "{PRI_DEST}", "\"Fax Number\""},
        {"@SubmitDateTime",
         {"SetSortField(0, {@SubmitDateTime}, 1)", "SetSortField(1, {@SubmitDateTime}, 0)"},
         "{SUB_DATE}", "\"Submission Date/Time\""},
        {"STATUS", {"SetSortField(0, {STATUS}, 1)", "SetSortField(1, {@SubmitDateTime}, 0)"},
         "{@StatusFormat}", "\"Status\""},
        {"COMP_DATE/TIME",
         {"SetSortField(0, {COMP_DATE/TIME}, 1)", "SetSortField(1, {@SubmitDateTime}, 0)"},
         "{COMP_DATE/TIME}", "\"Completed Date/Time\""},
        // Anything that is no field name is no sort: it never reaches a formula.
        {"X} + {@Title", {"SetSortField(0, {@SubmitDateTime}, 0)"}, "(unchanged)", "(unchanged)"},
        {"A\"B", {"SetSortField(0, {@SubmitDateTime}, 0)"}, "(unchanged)", "(unchanged)"},
        {"SUB_DATE/TIMEX", {"SetSortField(0, {@SubmitDateTime}, 0)"}, "(unchanged)", "(unchanged)"},
    };
    for (const CSortCase& sort : cases) {
        // Without this, the lookups would still find the calls of the case before.
        engine.script.log.clear();
        ASSERT_TRUE(prompt.Show(command.PrintPreview(sort.sortName))) << sort.sortName;
        EXPECT_EQ(SortCalls(), sort.sortCalls) << sort.sortName;
        EXPECT_EQ(FormulaSet("GroupItem"), sort.groupItem) << sort.sortName;
        EXPECT_EQ(FormulaSet("GroupByName"), sort.groupByName) << sort.sortName;
    }
}

TEST_F(ReportCommandTest, AnIncomingFolderSortsByReceiveTimeOnItsTemplate)
{
    CQueryFileWriter query(1);
    CDbfWriter writer;
    // Date and time are two fields of the table, while the query's column and the sort name treat
    // them as one.
    writer.AddField("RECV_DATE", 'D', 8);
    writer.AddField("RECV_TIME", 'C', 6);
    writer.AddField("USER_ID", 'C', 10);
    const std::string table = directory.File("recvlog.dbf");
    ASSERT_TRUE(writer.Write(table.c_str(), {{"19980301", "101500", "ADA"}}));
    query.AddTable(table.c_str());
    query.AddColumn(3, 1, 140, 40, "RECV_DATE/TIME", "Date/Time");
    ASSERT_TRUE(query.Write(directory.File("In.qry").c_str()));
    RunQuery(directory.File("In.qry"));
    ASSERT_TRUE(prompt.Show(command.PrintPreview("@ReceiveDateTime")));
    EXPECT_EQ(engine.script.log.front(), "OpenJob(" + TemplatePath("incoming.rpt") + ")");
    // The receive time takes the place of the submit time as the closing sort field, so sorting by
    // it names it twice, with directions 1 and 0.
    EXPECT_EQ(SortCalls(), (std::vector<std::string>{"SetSortField(0, {@ReceiveDateTime}, 1)",
                                                     "SetSortField(1, {@ReceiveDateTime}, 0)"}));
    EXPECT_EQ(FormulaSet("Title"), "\"Print Incoming - (In.qry)\"");
    EXPECT_EQ(FormulaSet("GroupItem"), "{RECV_DATE}");
    EXPECT_EQ(FormulaSet("GroupByName"), "\"Date/Time\"");
}

// The day a report was printed, read months later: the locale's short date with the year in
// four digits, in the locale's order and separators, a blank and the locale's time.
TEST_F(ReportCommandTest, TheReportDateHasItsYearInFourDigits)
{
    RunQuery(WriteSendQuery(WriteStandardSendLog(), "Sent.qry"));
    // Y stands for the year.
    const struct {
        const char* date;
        const char* time;
        const char* expected;
    } cases[] = {
        {"M/d/yy", "h:mm:ss tt", R"(\d{1,2}/\d{1,2}/Y \d{1,2}:\d\d:\d\d [AP]M)"},
        {"dd.MM.yy", "HH:mm:ss", R"(\d\d\.\d\d\.Y \d\d:\d\d:\d\d)"},
        {"yy-MM-dd", "HH:mm", R"(Y-\d\d-\d\d \d\d:\d\d)"},
        {"d.MM.yy '\u0433.'", "H:mm:ss", "\\d{1,2}\\.\\d\\d\\.Y \u0433\\. \\d{1,2}:\\d\\d:\\d\\d"},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.date);
        Platform::CLocale locale;
        locale.shortDatePattern = test.date;
        locale.timePattern = test.time;
        Platform::CLocale::SetCurrent(locale);
        engine.script.log.clear();
        // The time is taken on both sides of the report, so the year it used is one of the two.
        SYSTEMTIME before {}, after {};
        Platform::GetLocalTime(before);
        ASSERT_TRUE(prompt.Show(command.RunReport(FALSE, 0, "outgoing.rpt", "")));
        Platform::GetLocalTime(after);
        // The year of the moment the report was made (a new year may begin meanwhile).
        std::string expected = test.expected;
        // Replaces the first Y with both years as alternatives, for example (1999|2000) over a new
        // year, and usually the same year twice.
        expected.replace(expected.find('Y'), 1,
                         "(" + std::to_string(before.wYear) + "|" + std::to_string(after.wYear) + ")");
        const std::string value = FormulaSet("ReportDate");
        // The whole value must match, including the double quotes that make it a text in the
        // formula language.
        EXPECT_TRUE(std::regex_match(value, std::regex("\"" + expected + "\""))) << value;
    }
}

TEST_F(ReportCommandTest, UsersTextsReachTheFormulasQuoted)
{
#ifdef _WIN32
    GTEST_SKIP() << "a Windows file name cannot hold the double quotes that the query's name gives the title";
#endif
    // Both the file name and the searched text contain double quotes. Inside a formula text each
    // is doubled, so "hi" becomes ""hi"" and does not end the text early; {@X} then remains plain
    // characters rather than a reference to a formula.
    RunQuery(WriteSendQuery(WriteStandardSendLog(), "Say \"hi\" + {@X}.qry",
                            {{"SUBJECT", "?", "\"12\""}}));
    ASSERT_TRUE(prompt.Show(command.PrintPreview("")));
    EXPECT_EQ(FormulaSet("Title"), "\"Print Outgoing - (Say \"\"hi\"\" + {@X}.qry)\"");
    EXPECT_EQ(FormulaSet("ReportCriteria"), "\"[Subject contains \"\"12\"\"] \"");
}

TEST_F(ReportCommandTest, EveryFailingCallIsReportedWithTheJobsTextAndTheJobIsDeleted)
{
    RunQuery(WriteSendQuery(WriteStandardSendLog(), "Sent.qry"));
    // These are calls from every stage, from the table's location to the start. A rejected formula
    // has its own test, since its message is worded differently.
    const char* calls[] = {"GetTableLocation", "SetTableLocation", "SetSortField", "GetFormula",
                           "SetFormula", "OutputToWindow", "Start"};
    for (const char* call : calls) {
        engine.script.log.clear();
        engine.script.failingCall = call;
        prompt.messages.clear();
        EXPECT_FALSE(prompt.Show(command.PrintPreview("PRI_DEST"))) << call;
        // Comparing the whole list also proves that one failure gives just one message.
        EXPECT_EQ(prompt.messages, (std::vector<std::string>{std::string(call) + " failed"}));
        EXPECT_EQ(engine.script.log.back(), "delete") << call;
        EXPECT_EQ(engine.GetJobCount(), 0u) << call;
        EXPECT_EQ(ui.waitDepth, 0);
    }
}

TEST_F(ReportCommandTest, AFormulaTheEngineRejectsStopsTheReportNamingIt)
{
    RunQuery(WriteSendQuery(WriteStandardSendLog(), "Sent.qry"));
    // The check therefore has to cover the template's own formulas, not only those that were set.
    engine.script.rejectedFormula = "StatusFormat";  // one the program does not change
    EXPECT_FALSE(prompt.Show(command.PrintPreview("")));
    EXPECT_EQ(prompt.messages,
              (std::vector<std::string>{"Report formula \"StatusFormat\" is incorrect: rejected"}));
    EXPECT_EQ(engine.script.log.back(), "delete");
    // The report stops before it is started, so no output with a broken formula appears.
    EXPECT_EQ(std::count(engine.script.log.begin(), engine.script.log.end(), "Start(1)"), 0);
}

TEST_F(ReportCommandTest, AMissingTemplateOrJobStopsBeforeAnExtract)
{
    RunQuery(WriteSendQuery(WriteStandardSendLog(), "Sent.qry"));
    EXPECT_FALSE(prompt.Show(command.RunReport(FALSE, 0, "o-missing.rpt", "")));
    EXPECT_EQ(prompt.messages, (std::vector<std::string>{"Unable to locate report file - " +
                                                     TemplatePath("o-missing.rpt")}));
    // The template is looked for before the engine is asked for a job.
    EXPECT_TRUE(engine.script.log.empty());
    prompt.messages.clear();
    engine.refuseJobs = true;
    EXPECT_FALSE(prompt.Show(command.PrintPreview("")));
    EXPECT_EQ(prompt.messages, (std::vector<std::string>{"The engine refuses."}));
    // The job is opened before the extract is made, so a refused job leaves no file behind.
    EXPECT_TRUE(TemporaryFilesLeft().empty());
}

TEST_F(ReportCommandTest, ExtractsAreOwnerOnlyAndOneThatCannotBeFilledIsRemoved)
{
    const std::string table = WriteStandardSendLog();
    RunQuery(WriteSendQuery(table, "Sent.qry"));
    ASSERT_TRUE(prompt.Show(command.PrintPreview("")));
    ASSERT_EQ(temporaryFiles.GetPaths().size(), 1u);
#ifndef _WIN32
    // (Windows has no mode bits: a file in the user's own temporary folder is the user's.)
    struct stat info {};
    ASSERT_EQ(stat(temporaryFiles.GetPaths()[0].c_str(), &info), 0);
    // The mask removes the file type bits; 0600 is reading and writing for the owner and nothing
    // for others.
    EXPECT_EQ(info.st_mode & 0777, 0600u);
#endif

    // The query's table is gone: the extract cannot be filled.
    ASSERT_TRUE(Platform::DeleteFile(table.c_str()));
    engine.script.log.clear();
    EXPECT_FALSE(prompt.Show(command.PrintPreview("")));
    EXPECT_EQ(prompt.messages, (std::vector<std::string>{"Unable to prepare temporary DBase file."}));
    EXPECT_EQ(engine.script.log.back(), "delete");
    // The failed extract is neither registered nor left on disk; the one path is that of the first
    // report.
    EXPECT_EQ(temporaryFiles.GetPaths().size(), 1u);
    EXPECT_EQ(TemporaryFilesLeft().size(), 1u);  // the first report's extract only
}

TEST_F(ReportCommandTest, AnExtractPathTooLongForTheLocationRecordIsAnError)
{
#ifdef _WIN32
    GTEST_SKIP() << "Windows makes no folder whose path is longer than 248 characters";
#endif
    RunQuery(WriteSendQuery(WriteStandardSendLog(), "Sent.qry"));
    // The query and its table are written before the temporary directory changes, so only the
    // extract gets the long path.
    std::string deep = TempDirectory();
    // Each round adds 41 characters, a slash and 40 letters, and creates that level at once so
    // that the next one has a parent.
    while (deep.size() < 260) {
        deep += "/" + std::string(40, 'd');
        ASSERT_TRUE(Platform::CreateDirectory(deep.c_str()));
    }
    SetEnvironmentValue(kTempDirectoryVariable, deep.c_str());
    EXPECT_FALSE(prompt.Show(command.PrintPreview("")));
    ASSERT_EQ(prompt.messages.size(), 1u);
    // Only the beginning is compared, because the rest of the file's name is made up at run time.
    EXPECT_EQ(prompt.messages[0].rfind("The temporary DBase file's path is too long for the report - " +
                                   deep + "/Px", 0),
              0u)
        << prompt.messages[0];
    // The location is read but never set, and the job is still deleted.
    EXPECT_EQ(engine.script.log, (std::vector<std::string>{
                                     "OpenJob(" + TemplatePath("outgoing.rpt") + ")",
                                     "GetTableLocation(0)", "delete"}));
}

TEST_F(ReportCommandTest, PrintTakesTheCopiesOfThePrintDialog)
{
    RunQuery(WriteSendQuery(WriteStandardSendLog(), "Sent.qry"));
    ASSERT_TRUE(prompt.Show(command.Print(3, "")));
    EXPECT_NE(std::find(engine.script.log.begin(), engine.script.log.end(), "OutputToPrinter(3)"),
              engine.script.log.end());
    // More than the engine takes is as many as it takes.
    engine.script.log.clear();
    // 65535 is the largest 16-bit number. Cutting 70000 down to 16 bits would instead leave 4464
    // copies.
    ASSERT_TRUE(prompt.Show(command.Print(70000, "")));
    EXPECT_NE(std::find(engine.script.log.begin(), engine.script.log.end(), "OutputToPrinter(65535)"),
              engine.script.log.end());
}

TEST_F(ReportCommandTest, PrintPropertiesPrintsTheSelectedRecordsInListOrder)
{
    RunQuery(WriteSendQuery(WriteStandardSendLog(), "Sent.qry"));
    // An empty selection fails without reaching the engine. It gives no message either: the list
    // compared at the end of this test holds only the later failure.
    EXPECT_FALSE(prompt.Show(command.PrintProperties({}, 1)));
    EXPECT_TRUE(engine.script.log.empty());

    // The rows are handed over against the list's order, the third before the first, so the
    // extract shows whether the command puts them back in order.
    const std::vector<const CResultRow*> selection = {list.GetList().GetRows()[2], list.GetList().GetRows()[0]};
    ASSERT_TRUE(prompt.Show(command.PrintProperties(selection, 2)));
    // Properties are printed without sort fields or formulas: after the location is set, the
    // output follows directly.
    EXPECT_EQ(engine.script.log,
              (std::vector<std::string>{"OpenJob(" + TemplatePath("outgoing_prop.rpt") + ")",
                                        "GetTableLocation(0)", "SetTableLocation(0)",
                                        "OutputToPrinter(2)", "Start(1)", "delete"}));
    // The job is already deleted, but the extract is still on disk and can be read back at the
    // location the engine was given.
    CQueueTable extract(engine.script.location.c_str(), Platform::ACCESS_READ,
                        Platform::SHARE_READ | Platform::SHARE_WRITE);
    ASSERT_TRUE(extract.Open());
    std::vector<std::string> subjects;
    for (BOOL found = extract.First(); found; found = extract.Next()) {
        // One place more than the length passed to GetText, for the closing zero.
        char subject[31];
        extract.GetText(extract.FindField("SUBJECT"), subject, 30);
        subjects.push_back(subject);
    }
    // The list shows the newest first.
    EXPECT_EQ(subjects, (std::vector<std::string>{"Weekly report", "Price list"}));

    engine.script.log.clear();
    // The printer is the output here, so this covers a failing path that the preview tests do not
    // reach.
    engine.script.failingCall = "OutputToPrinter";
    EXPECT_FALSE(prompt.Show(command.PrintProperties(selection, 2)));
    EXPECT_EQ(prompt.messages, (std::vector<std::string>{"OutputToPrinter failed"}));
    EXPECT_EQ(engine.script.log.back(), "delete");
}

}  // namespace
