/*
 * Checks the form that a run of a query uses to ask for its open criteria. Form() stores a query,
 * runs it with a prompter that keeps the prompted criteria, and builds the form on the same record
 * set; the tests then fill its fields, by hand or through Answer, and call Store. Store writes the
 * answers into the run's criteria, which RunCriteria lists as text, or leaves them alone and gives
 * the failing field and a message. The layout tests compare rectangles with fixed numbers.
 */
#include "editor/PromptForm.h"

#include "editor/EditorDate.h"
#include "query/CriteriaGroup.h"
#include "tests/editor/EditorFixture.h"

namespace {

using Strings = std::vector<std::string>;

// Keeps the prompted criteria of a run and lets it go on unanswered, leaving the run's criteria
// in the record set for the form to work on (a cancelled run would put back the criteria of the
// run before).
class CCapturingPrompter : public CQueryPrompter {
public:
    BOOL Prompt(CRecordSet&, int, const std::vector<CCriterion*>& criteria) override
    {
        prompted = criteria;
        return TRUE;
    }
    std::vector<CCriterion*> prompted;
};

class PromptFormTest : public CEditorTest {
protected:
    // Runs a query of the kind with the stored criteria through its prompt and makes the form.
    CPromptForm& Form(DWORD fileType, const std::vector<std::vector<const char*>>& criteria,
                      CPromptForm::Defaults defaults = CPromptForm::Defaults::kLastAnswers)
    {
        // A criterion is a field, an operator and a value. A value between percent signs makes it
        // a prompt with that text as its label, as %Subject:% gives Subject:. An empty pair, %%,
        // is used for the end of a date range.
        const std::string path = WriteQuery("prompt.qry", fileType, {Table("send.dbf", {})}, criteria);
        m_definition.reset(Definition(path));
        // Must be set before Run, which calls it with the prompted criteria the form is then made
        // from.
        m_recordSet.SetPrompter(&m_prompter);
        EXPECT_NE(m_recordSet.Run(m_definition.get(), TRUE, TRUE, TRUE), nullptr);
        m_form = std::make_unique<CPromptForm>(m_recordSet, int(fileType), m_prompter.prompted,
                                               defaults);
        return *m_form;
    }

    // The run's criteria as name, operator text and answer.
    Strings RunCriteria() const
    {
        // Groups are flattened in their order. A criterion without an answer ends after its
        // operator, as in SUBJECT?.
        Strings texts;
        for (int g = 0; g < m_recordSet.GetGroupCount(); ++g) {
            const CCriteriaGroup* group = m_recordSet.GetGroup(g);
            for (size_t i = 0; i < group->GetCount(); ++i) {
                const CCriterion* c = group->GetAt(i);
                texts.push_back(std::string(c->GetName()) + CCriterion::GetOperatorText(c->GetOperator()) +
                                c->GetAnswer());
            }
        }
        return texts;
    }

    static void ExpectRect(const CPromptRect& rect, int left, int top, int right, int bottom)
    {
        EXPECT_EQ(rect.left, left);
        EXPECT_EQ(rect.top, top);
        EXPECT_EQ(rect.right, right);
        EXPECT_EQ(rect.bottom, bottom);
    }

    CRecordSet m_recordSet{nullptr};
    CCapturingPrompter m_prompter;
    std::unique_ptr<CQueryDefinition> m_definition;
    // Declared last and so destroyed first, before the record set and the criteria it was made
    // from.
    std::unique_ptr<CPromptForm> m_form;
};

TEST_F(PromptFormTest, OneTextRowGivesTheSmallestWindow)
{
    const CPromptForm& form = Form(0, {{"SUBJECT", "?", "%Subject:%"}});
    ASSERT_EQ(form.GetFields().size(), 1u);
    const CPromptField& field = form.GetFields()[0];
    EXPECT_EQ(field.label, "Subject:");
    ExpectRect(field.labelRect, 10, 10, 210, 42);
    ExpectRect(field.controls[0], 100, 8, 300, 31);
    EXPECT_EQ(form.GetClientHeight(), 100);  // the last row position raised to 70, plus 30
    EXPECT_EQ(form.GetClientWidth(), 380);   // the edit's right edge, then the buttons
    // Placed from the bottom up: Cancel ends 10 above the height of 100 and is 23 high, so it
    // starts at 67; OK ends 5 above that, at 62, and starts at 39.
    ExpectRect(form.GetOkRect(), 310, 39, 370, 62);
    ExpectRect(form.GetCancelRect(), 310, 67, 370, 90);
}

TEST_F(PromptFormTest, ADateRangeSharesOneRowWithItsEnd)
{
    const CPromptForm& form = Form(0, {{"SUB_DATE", ">=", "%Date:%"}, {"SUB_DATE", "<=", "%%"},
                                       {"SEND_TO_1", "?", "%To:%"}, {"PRI_DEST", "?", "%Fax Number:%"},
                                       {"SUBJECT", "?", "%Subject:%"}, {"USER_ID", "?", "%User ID:%"}});
    const std::vector<CPromptField>& fields = form.GetFields();
    ASSERT_EQ(fields.size(), 6u);
    EXPECT_EQ(fields[0].label, "Date:");
    ExpectRect(fields[0].controls[0], 100, 8, 175, 31);
    // The end has no label text of its own and gets a dash. The start's box ends at 175, the dash
    // follows 5 further on, and the end's box stands 10 after the dash.
    EXPECT_EQ(fields[1].label, "-");
    EXPECT_TRUE(fields[1].rangeEnd);
    ExpectRect(fields[1].labelRect, 180, 10, 190, 42);
    ExpectRect(fields[1].controls[0], 200, 8, 275, 31);
    // Four text rows below: five rows in all.
    for (size_t i = 2; i < 6; ++i) {
        SCOPED_TRACE(i);
        // Fields 0 and 1 share the first row, so field i stands one row higher than its index:
        // field 2 at 10 + 25 = 35, field 5 at 10 + 100 = 110.
        const int top = 10 + 25 * int(i - 1);
        ExpectRect(fields[i].labelRect, 10, top, 210, top + 32);
        ExpectRect(fields[i].controls[0], 100, top - 2, 300, top + 21);
    }
    EXPECT_EQ(form.GetClientHeight(), 135 + 30);
    EXPECT_EQ(form.GetClientWidth(), 380);
    // The buttons stand right of every row.
    EXPECT_GE(form.GetOkRect().left, 300 + 10);
}

TEST_F(PromptFormTest, StatusRadiosAndARangeEndWithoutAStart)
{
    const CPromptForm& form = Form(0, {{"SUB_DATE", "<=", "%%"}, {"STATUS", ">=", "%Status:%"}});
    const std::vector<CPromptField>& fields = form.GetFields();
    ASSERT_EQ(fields.size(), 2u);
    // The end of a range with no date row before it gets a row of its own.
    EXPECT_FALSE(fields[0].rangeEnd);
    ExpectRect(fields[0].labelRect, 10, 10, 210, 42);
    ExpectRect(fields[0].controls[0], 100, 8, 175, 31);
    EXPECT_EQ(fields[1].choiceWords, (Strings{"All", "Failed", "Sent", "Pending"}));
    ASSERT_EQ(fields[1].controls.size(), 4u);
    // The fourth radio starts at 100 + 3 * 60 = 280; the second row's controls are at 35 - 2 = 33.
    ExpectRect(fields[1].controls[3], 280, 33, 340, 56);
    EXPECT_EQ(form.GetClientWidth(), 420);
}

// A window font wider than the fixed numbers: the inputs move right of the widest label, the
// range's end with them, and the radios take the room their words need; never less than fixed.
TEST_F(PromptFormTest, FittingTheTextsWidensTheLabelColumnAndTheRadios)
{
    CPromptForm& form = Form(0, {{"SUB_DATE", ">=", "%Date:%"}, {"SUB_DATE", "<=", "%%"},
                                 {"PRI_DEST", "?", "%Fax Number:%"}, {"STATUS", ">=", "%Status:%"}});
    // The three arguments are the width of a label, of a radio's word, and of a date box. The
    // widest label gives 10 + 120 + 6 = 136 as the start of the inputs.
    form.FitTexts([](const std::string& text) { return text == "Fax Number:" ? 120 : 30; },
                  [](const std::string& word) { return word == "Pending" ? 75 : 40; }, 80);
    const std::vector<CPromptField>& fields = form.GetFields();
    ASSERT_EQ(fields.size(), 4u);
    ExpectRect(fields[0].controls[0], 136, 8, 216, 31);
    ExpectRect(fields[1].labelRect, 221, 10, 231, 42);
    ExpectRect(fields[1].controls[0], 241, 8, 321, 31);
    ExpectRect(fields[2].labelRect, 10, 35, 246, 67);
    ExpectRect(fields[2].controls[0], 136, 33, 336, 56);
    ASSERT_EQ(fields[3].controls.size(), 4u);
    ExpectRect(fields[3].controls[0], 136, 58, 196, 81);
    // A radio is at least 60 wide. The three before Pending measure 40 and get the 60, so it
    // starts at 136 + 180 = 316 and takes its own 75.
    ExpectRect(fields[3].controls[3], 316, 58, 391, 81);
    EXPECT_EQ(form.GetClientWidth(), 391 + 10 + 60 + 10);

    // Texts that fit keep the fixed layout.
    form.FitTexts([](const std::string&) { return 20; }, [](const std::string&) { return 50; }, 70);
    // A second fitting starts from the fixed numbers again, not from the widened layout: the date
    // width of 70 rises to 75 and the word width of 50 to 60.
    ExpectRect(fields[0].controls[0], 100, 8, 175, 31);
    ExpectRect(fields[1].labelRect, 180, 10, 190, 42);
    ExpectRect(fields[1].controls[0], 200, 8, 275, 31);
    ExpectRect(fields[3].controls[3], 280, 58, 340, 81);
}

TEST_F(PromptFormTest, DefaultsComeFromTheLastAnswers)
{
    // VIEWED has a plain value and is not prompted, so the fields are the start, the end, the
    // status and the CSID.
    CPromptForm& form = Form(1, {{"RECV_DATE", ">=", "%Date:%"}, {"RECV_DATE", "<=", "%%"},
                                 {"STATUS", ">=", "%Status:%"}, {"VIEWED", "=", "TRUE"},
                                 {"RECV_CSID", "?", "%CSID:%"}});
    std::vector<CPromptField>& fields = form.GetFields();
    EXPECT_EQ(fields[0].text, CEditorDate::FormatToday());
    EXPECT_EQ(fields[2].choice, 1);  // Read: the stored VIEWED "TRUE"
    EXPECT_EQ(fields[3].text, "");

    fields[0].text = "2/13/1998";
    fields[1].text = "2/14/1998";
    fields[3].text = "49";
    int failed = -1;
    std::string message;
    ASSERT_TRUE(form.Store(failed, message));
    // A second prompt of the same run starts from these answers.
    const CPromptForm again(m_recordSet, 1, m_prompter.prompted, CPromptForm::Defaults::kLastAnswers);
    // The run keeps dates as digits such as 19980213; the new form turns them back into the
    // locale's form.
    EXPECT_EQ(again.GetFields()[0].text, "2/13/1998");
    EXPECT_EQ(again.GetFields()[1].text, "2/14/1998");
    EXPECT_EQ(again.GetFields()[3].text, "49");
}

TEST_F(PromptFormTest, StatusChoicesSetTheirCompanions)
{
    struct CCase {
        DWORD fileType;
        int choice;
        Strings expected;
    };
    // Choices are numbered in the order of their words: All, Failed, Sent, Pending for type 0 and
    // All, Read, Unread for type 1. Sent, choice 2, gives STATUS=0 with a COMP_DATE after
    // 19000101; Pending leaves that companion with no operator or answer in its text.
    const CCase cases[] = {
        {0, 0, {"STATUS>=0"}},
        {0, 1, {"STATUS>0", "COMP_DATE>19000101"}},
        {0, 2, {"STATUS=0", "COMP_DATE>19000101"}},
        {0, 3, {"STATUS>=0", "COMP_DATE"}},
        {1, 0, {"STATUS>=0"}},
        {1, 1, {"STATUS>=0", "VIEWED=TRUE"}},
        {1, 2, {"STATUS>=0", "VIEWED=FALSE"}},
    };
    for (const CCase& c : cases) {
        SCOPED_TRACE(c.fileType * 10 + c.choice);
        const char* companion = c.fileType == 1 ? "VIEWED" : "COMP_DATE";
        // The companion starts with a value that no expected list has: All must take it out, and
        // the other choices must replace it.
        CPromptForm& form = Form(c.fileType, {{"STATUS", ">=", "%Status:%"}, {companion, "=", "X"}});
        form.GetFields()[0].choice = c.choice;
        int failed = -1;
        std::string message;
        ASSERT_TRUE(form.Store(failed, message));
        EXPECT_EQ(RunCriteria(), c.expected);
        files.clear();
        paths.clear();
    }
}

TEST_F(PromptFormTest, ACompanionThatAnotherRowAnswersIsNeverRemoved)
{
    // VIEWED is itself a prompt here, so choosing All must leave it standing, unlike a companion
    // with a stored value.
    CPromptForm& form = Form(1, {{"STATUS", ">=", "%Status:%"}, {"VIEWED", "=", "%Viewed:%"}});
    std::vector<CPromptField>& fields = form.GetFields();
    ASSERT_EQ(fields.size(), 2u);
    fields[0].choice = 0;  // All
    fields[1].text = "TRUE";
    int failed = -1;
    std::string message;
    ASSERT_TRUE(form.Store(failed, message));
    EXPECT_EQ(RunCriteria(), (Strings{"STATUS>=0", "VIEWED=TRUE"}));

    fields[0].choice = 2;  // Unread: a companion of its own beside the answered row
    ASSERT_TRUE(form.Store(failed, message));
    EXPECT_EQ(RunCriteria(), (Strings{"STATUS>=0", "VIEWED=TRUE", "VIEWED=FALSE"}));
}

TEST_F(PromptFormTest, AnInvalidDateStoresNothing)
{
    CPromptForm& form = Form(0, {{"SUBJECT", "?", "%Subject:%"}, {"STATUS", ">=", "%Status:%"},
                                 {"SUB_DATE", ">=", "%Date:%"}});
    std::vector<CPromptField>& fields = form.GetFields();
    // Good answers ahead of the bad date; they would reach the criteria if Store wrote before
    // checking the last field.
    fields[0].text = "inv";
    fields[1].choice = 2;
    // The year form needs two digits for month and day, so 1998-2-13 fails; the 30th of February
    // fails in both forms, and blanks count as no date.
    for (const char* date : {"2/30/1998", "1/1/2100", "1998-2-13", "1998-02-30", "", "   "}) {
        SCOPED_TRACE(date);
        fields[2].text = date;
        int failed = -1;
        std::string message;
        EXPECT_FALSE(form.Store(failed, message));
        EXPECT_EQ(failed, 2);
        EXPECT_EQ(message, "Date is Invalid");
        EXPECT_EQ(RunCriteria(), (Strings{"SUBJECT?", "STATUS>=", "SUB_DATE>="}));
    }
}

// The dialog takes what orvane-query's answers take: the locale's short form and YYYY-MM-DD,
// blanks around either left out.
TEST_F(PromptFormTest, ADateIsTakenInTheLocalesFormOrAsYearMonthDay)
{
    for (const char* date : {"2/13/1998", "1998-02-13", " 1998-02-13 ", "2/13/98"}) {
        SCOPED_TRACE(date);
        CPromptForm& form = Form(0, {{"SUB_DATE", ">=", "%Date:%"}});
        form.GetFields()[0].text = date;
        int failed = -1;
        std::string message;
        ASSERT_TRUE(form.Store(failed, message)) << message;
        EXPECT_EQ(RunCriteria(), Strings{"SUB_DATE>=19980213"});
        files.clear();
        paths.clear();
    }
}

TEST_F(PromptFormTest, ARangeWhoseEndIsBeforeItsStartStoresNothing)
{
    CPromptForm& form = Form(0, {{"SUB_DATE", ">=", "%Date:%"}, {"SUB_DATE", "<=", "%%"}});
    std::vector<CPromptField>& fields = form.GetFields();
    ASSERT_EQ(fields.size(), 2u);
    ASSERT_TRUE(fields[1].rangeEnd);
    // As text the start sorts before the end, 1 before 2; the refusal needs a comparison of the
    // dates themselves.
    fields[0].text = "1998-02-14";
    fields[1].text = "2/13/1998";
    int failed = -1;
    std::string message;
    EXPECT_FALSE(form.Store(failed, message));
    EXPECT_EQ(failed, 1);
    EXPECT_EQ(message, CPromptForm::RANGE_TEXT);
    EXPECT_EQ(RunCriteria(), (Strings{"SUB_DATE>=", "SUB_DATE<="}));

    fields[1].text = "2/14/1998";  // a range of one day
    ASSERT_TRUE(form.Store(failed, message));
    EXPECT_EQ(RunCriteria(), (Strings{"SUB_DATE>=19980214", "SUB_DATE<=19980214"}));
}

TEST_F(PromptFormTest, AnswersFillThePromptsOfTheirFieldInOrder)
{
    CPromptForm& form = Form(0, {{"SUB_DATE", ">=", "%Date:%"}, {"SUB_DATE", "<=", "%%"},
                                 {"STATUS", ">=", "%Status:%"}, {"SUBJECT", "?", "%Subject:%"}},
                             CPromptForm::Defaults::kNone);
    struct CCase {
        const char* field;
        const char* value;
        BOOL taken;
        const char* message;
    };
    // The first SUB_DATE answer goes to the start of the range and the second to its end, with
    // field names matched without regard to case; a third finds no prompt left. Status words are
    // matched the same way, so sent picks the choice Sent.
    const CCase cases[] = {
        {"SUB_DATE", "1998-02-13", TRUE, ""},
        {"sub_date", "2/14/1998", TRUE, ""},
        {"SUB_DATE", "1998-02-15", FALSE, "more answers than the query prompts for SUB_DATE"},
        {"STATUS", "sent", TRUE, ""},
        {"PRI_DEST", "555", FALSE, "the query prompts for no field PRI_DEST"},
    };
    for (const CCase& c : cases) {
        SCOPED_TRACE(c.value);
        int field = -1;
        std::string message;
        EXPECT_EQ(form.Answer(c.field, c.value, field, message), c.taken);
        EXPECT_EQ(message, c.message);
    }
    int field = -1;
    std::string message;
    EXPECT_FALSE(form.Answer("STATUS", "Read", field, message));  // answered already
    int failed = -1;
    // The refused answers have changed nothing, so Store succeeds. The query had no COMP_DATE, so
    // the companion of Sent is added after its own criteria.
    ASSERT_TRUE(form.Store(failed, message));
    // The unanswered Subject prompt has an empty answer, and so accepts every record.
    EXPECT_EQ(RunCriteria(), (Strings{"SUB_DATE>=19980213", "SUB_DATE<=19980214", "STATUS=0",
                                      "SUBJECT?", "COMP_DATE>19000101"}));
}

TEST_F(PromptFormTest, AnUnknownStatusWordIsRefused)
{
    CPromptForm& form = Form(1, {{"STATUS", ">=", "%Status:%"}}, CPromptForm::Defaults::kNone);
    int field = -1;
    std::string message;
    // Failed is a status of type 0; type 1 has its own words.
    EXPECT_FALSE(form.Answer("STATUS", "Failed", field, message));
    EXPECT_EQ(message, "unknown status Failed (All, Read, Unread)");
    EXPECT_TRUE(form.Answer("STATUS", "UNREAD", field, message));
}

}  // namespace
