/*
 * Checks how the filter page translates between its fields and the criteria strings of a query
 * file. Form loads a CFilterForm with the layout of the file type; the tests set its public fields
 * as a user would set the controls, then call Apply, which either writes the criteria or refuses
 * with one message and the ID of the control to focus. StoredCriteria reads the result back from
 * the file without the "+" entries. Other tests stop after the load and look at the fields, or
 * compare the bytes of the file before and after.
 */
#include "editor/FilterForm.h"

#include "editor/EditorDate.h"
#include "tests/editor/EditorFixture.h"

namespace {

using Strings = std::vector<std::string>;

// Holds one form at a time for the query under test. Many tests write send.qry or recv.qry again
// in each round of a loop, so the form of one round must not be used in the next.
class FilterFormTest : public CEditorTest {
protected:
    // Loads the outgoing or incoming form of the query at path.
    CFilterForm& Form(const std::string& path, DWORD fileType)
    {
        // The layout comes from fileType and not from the file, so the caller must pass the type
        // the query was written with: 0 for SendQuery, 1 for ReceiveQuery.
        m_form = std::make_unique<CFilterForm>(QueryFile(path), CFilterLayout::ForFileType(fileType));
        EXPECT_TRUE(m_form->Load());
        return *m_form;
    }

    std::unique_ptr<CFilterForm> m_form;
};

// Outgoing text rows by position: To, Fax Number, Subject, Account, User ID, From.
constexpr size_t TO = 0, FAX_NUMBER = 1, SUBJECT = 2, ACCOUNT = 3, USER_ID = 4, FROM = 5;

TEST_F(FilterFormTest, ApplyWritesTheCriteriaOfEveryOutgoingChoice)
{
    struct CCase {
        const char* what;
        const char* from;
        const char* to;
        int status;
        Strings expected;
    };
    // Dates are stored as year, month and day without separators, so 2/13/1998 becomes 19980213,
    // and they stand before the status. All and Pending both store STATUS>=0; the bare COMP_DATE,
    // with no operator or value, is what tells them apart.
    const CCase cases[] = {
        {"All, no dates", "", "", 0, {"STATUS>=0"}},
        {"Failed with a range", "2/13/1998", "2/14/1998", 1,
         {"SUB_DATE>=19980213", "SUB_DATE<=19980214", "STATUS>0"}},
        {"Sent keeps no completion criterion", "", "", 2, {"STATUS=0"}},
        {"Pending: the completion date is empty", "", "", 3, {"STATUS>=0", "COMP_DATE"}},
    };
    for (const CCase& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = SendQuery({});
        CFilterForm& form = Form(path, 0);
        form.fromDate = c.from;
        form.toDate = c.to;
        form.status = c.status;
        int focus = 0;
        ASSERT_TRUE(form.Apply(focus));
        EXPECT_EQ(StoredCriteria(QueryFile(path)), c.expected);
        // SendQuery writes the same send.qry in the next round, so the fixture's files and paths
        // are emptied first.
        files.clear();
        paths.clear();
    }
}

TEST_F(FilterFormTest, PromptedCriteriaAreStoredLastInPromptingOrder)
{
    // PRIORITY is not on the page and stays first. The stored SUBJECT loses its text "old" and its
    // second place: as a prompt it moves behind the date and the status.
    const std::string path = SendQuery({{"PRIORITY", "=", "U"}, {"SUBJECT", "?", "old"}});
    CFilterForm& form = Form(path, 0);
    // One prompt covers both ends of the range: the start carries the label "Date:", the end is
    // stored as a bare %%.
    form.datePrompt = TRUE;
    form.statusPrompt = TRUE;
    for (size_t row : {TO, FAX_NUMBER, SUBJECT, ACCOUNT, USER_ID, FROM})
        form.textPrompts[row] = TRUE;
    int focus = 0;
    ASSERT_TRUE(form.Apply(focus));
    // The criteria the page does not edit keep their place; the User ID prompt is asked
    // before the Account prompt although its row stands below.
    const Strings expected = {"PRIORITY=U",           "SUB_DATE>=%Date:%",    "SUB_DATE<=%%",
                              "STATUS>=%Status:%",    "SEND_TO_1?%To:%",      "PRI_DEST?%Fax Number:%",
                              "SUBJECT?%Subject:%",   "USER_ID?%User ID:%",   "ACCOUNT?%Account:%",
                              "SENDER_1?%From:%"};
    EXPECT_EQ(StoredCriteria(QueryFile(path)), expected);

    // The section is laid out as every rewrite lays it out: each string and "+", zeros after.
    CQueryDefinition definition(&QueryFile(path));
    // Each criterion counts its name, its value and 6 more bytes, whatever the length of its
    // operator. PRIORITY=U gives 8 + 1 + 6 = 15, SUB_DATE>=%Date:% gives 8 + 7 + 6 = 21.
    size_t size = 0;
    for (const std::string& text : expected) {
        const CCriterion criterion(text.c_str());
        size += strlen(criterion.GetName()) + strlen(criterion.GetValue()) + 6;
    }
    const std::string bytes = ReadWholeFile(path);
    // The DWORD at byte 20 of the file is the offset of the criteria section. The section runs to
    // the end of the file, so the difference is its whole size, and a leftover byte from the
    // longer or shorter old section would show.
    const DWORD criteriaOffset = *reinterpret_cast<const DWORD*>(bytes.data() + 20);
    EXPECT_EQ(bytes.size() - criteriaOffset, size);
}

TEST_F(FilterFormTest, IncomingStatusChoicesSetTheViewedCriterion)
{
    struct CCase {
        int status;
        Strings expected;
    };
    // Both stored VIEWED criteria are there in each round. Status 0 removes them, while 1 and 2
    // rewrite the first with TRUE or FALSE; STATUS>=0 is stored in all three cases.
    const CCase cases[] = {
        {0, {"STATUS>=0"}},
        // The first stored VIEWED keeps its place, the second goes.
        {1, {"VIEWED=TRUE", "STATUS>=0"}},
        {2, {"VIEWED=FALSE", "STATUS>=0"}},
    };
    for (const CCase& c : cases) {
        SCOPED_TRACE(c.status);
        const std::string path = ReceiveQuery({{"VIEWED", "=", "TRUE"}, {"VIEWED", "=", "FALSE"}});
        CFilterForm& form = Form(path, 1);
        form.status = c.status;
        // Row 0 of the incoming layout edits RECV_CSID, unlike the outgoing row 0, which is To.
        // Text criteria follow the status, so the expected string is appended last.
        form.texts[0] = "49";
        int focus = 0;
        ASSERT_TRUE(form.Apply(focus));
        Strings expected = c.expected;
        expected.push_back("RECV_CSID?49");
        EXPECT_EQ(StoredCriteria(QueryFile(path)), expected);
        files.clear();
        paths.clear();
    }
}

TEST_F(FilterFormTest, LoadShowsWhatTheStoredCriteriaStandFor)
{
    struct CCase {
        const char* what;
        DWORD fileType;
        std::vector<std::vector<const char*>> criteria;
        std::string from;
        std::string to;
        BOOL datePrompt;
        int status;
        BOOL statusPrompt;
    };
    const std::string today = CEditorDate::FormatToday();
    // The status is read from the operator together with its companion: STATUS>=0 alone gives 0,
    // with COMP_DATE beside it 3. A prompted status sets its flag and still takes the number from
    // the companion. VIEWED is compared with regard to case, so "true" does not count as TRUE and
    // gives 2. A stored date that cannot be read leaves its field empty instead of failing the
    // load.
    const CCase cases[] = {
        {"no criteria", 0, {}, "", "", FALSE, 0, FALSE},
        {"a stored range", 0, {{"SUB_DATE", ">=", "19980213"}, {"SUB_DATE", "<=", "19980301"}},
         "2/13/1998", "3/1/1998", FALSE, 0, FALSE},
        {"month 13 is no date", 0, {{"SUB_DATE", ">=", "19981301"}}, "", "", FALSE, 0, FALSE},
        {"outgoing prompted range shows today", 0,
         {{"SUB_DATE", ">=", "%Date:%"}, {"SUB_DATE", "<=", "%%"}}, today, "", TRUE, 0, FALSE},
        {"incoming prompted range stays empty", 1,
         {{"RECV_DATE", ">=", "%Date:%"}, {"RECV_DATE", "<=", "%%"}}, "", "", TRUE, 0, FALSE},
        {"failed", 0, {{"STATUS", ">", "0"}}, "", "", FALSE, 1, FALSE},
        {"sent", 0, {{"STATUS", "=", "0"}}, "", "", FALSE, 2, FALSE},
        {">= without completion is All", 0, {{"STATUS", ">=", "0"}}, "", "", FALSE, 0, FALSE},
        {">= with completion is Pending", 0, {{"STATUS", ">=", "0"}, {"COMP_DATE", "", ""}}, "",
         "", FALSE, 3, FALSE},
        {"prompted status keeps its companion", 0,
         {{"STATUS", ">=", "%Status:%"}, {"COMP_DATE", "", ""}}, "", "", FALSE, 3, TRUE},
        {"read", 1, {{"STATUS", ">=", "0"}, {"VIEWED", "=", "TRUE"}}, "", "", FALSE, 1, FALSE},
        {"lower-case true is Unread", 1, {{"STATUS", ">=", "0"}, {"VIEWED", "=", "true"}}, "", "",
         FALSE, 2, FALSE},
    };
    for (const CCase& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = c.fileType == 1 ? ReceiveQuery(c.criteria) : SendQuery(c.criteria);
        const CFilterForm& form = Form(path, c.fileType);
        EXPECT_EQ(form.fromDate, c.from);
        EXPECT_EQ(form.toDate, c.to);
        EXPECT_EQ(form.datePrompt, c.datePrompt);
        EXPECT_EQ(form.status, c.status);
        EXPECT_EQ(form.statusPrompt, c.statusPrompt);
        files.clear();
        paths.clear();
    }
}

TEST_F(FilterFormTest, TextRowsLoadTheirValueOrTheirPrompt)
{
    const std::string path =
        SendQuery({{"SUBJECT", "?", "Caf\xE9"}, {"USER_ID", "?", "%User ID:%"}, {"SUBJECT", "?", "x"}});
    const CFilterForm& form = Form(path, 0);
    EXPECT_EQ(form.texts[SUBJECT], "Caf\xC3\xA9");  // shown in UTF-8; only the first is edited
    EXPECT_FALSE(form.textPrompts[SUBJECT]);
    EXPECT_TRUE(form.textPrompts[USER_ID]);
    // A prompted row shows no text, so the stored %User ID:% does not appear as if it had been
    // typed in.
    EXPECT_EQ(form.texts[USER_ID], "");
}

// An empty range removes every stored start and end; a To date alone is kept as the end of an
// open range, and loads back as such.
TEST_F(FilterFormTest, AToDateWithoutAFromDateIsACriterionOfItsOwn)
{
    // Two starts, one end and one exact date. Only >= and <= count as ends of a range, so
    // SUB_DATE=19990101 has to survive every case below.
    const std::vector<std::vector<const char*>> stored = {
        {"SUB_DATE", ">=", "19980101"}, {"SUB_DATE", "<=", "19980131"},
        {"SUB_DATE", ">=", "19970101"}, {"SUB_DATE", "=", "19990101"}};
    struct CCase {
        const char* to;
        Strings expected;
    };
    // A field of blanks counts as empty, as does the single blank set as From date. Both spellings
    // of February 1 are stored as 19980201, and the new end takes a place ahead of the exact date.
    const CCase cases[] = {
        {"", {"SUB_DATE=19990101", "STATUS>=0"}},
        {"   ", {"SUB_DATE=19990101", "STATUS>=0"}},
        {"2/1/1998", {"SUB_DATE<=19980201", "SUB_DATE=19990101", "STATUS>=0"}},
        {"1998-02-01", {"SUB_DATE<=19980201", "SUB_DATE=19990101", "STATUS>=0"}},
    };
    for (const CCase& c : cases) {
        SCOPED_TRACE(c.to);
        const std::string path = SendQuery(stored);
        CFilterForm& form = Form(path, 0);
        form.fromDate = " ";
        form.toDate = c.to;
        int focus = 0;
        ASSERT_TRUE(form.Apply(focus));
        EXPECT_EQ(StoredCriteria(QueryFile(path)), c.expected);
        files.clear();
        paths.clear();
    }
    const CFilterForm& again = Form(SendQuery({{"SUB_DATE", "<=", "19980201"}}), 0);
    EXPECT_EQ(again.fromDate, "");
    EXPECT_EQ(again.toDate, "2/1/1998");
}

TEST_F(FilterFormTest, ANewRangeReplacesEveryStoredStartAndEnd)
{
    // Two starts and two ends are stored; one pair must remain, or the old bounds would go on
    // narrowing the query.
    const std::string path = SendQuery({{"SUB_DATE", ">=", "19980101"}, {"SUB_DATE", ">=", "19970101"},
                                        {"SUB_DATE", "<=", "19980131"}, {"SUB_DATE", "<=", "19970131"}});
    CFilterForm& form = Form(path, 0);
    form.fromDate = "1998-03-01";  // as orvane-query's answers take it
    form.toDate = "3/2/1998";
    int focus = 0;
    ASSERT_TRUE(form.Apply(focus));
    EXPECT_EQ(StoredCriteria(QueryFile(path)),
              (Strings{"SUB_DATE>=19980301", "SUB_DATE<=19980302", "STATUS>=0"}));
}

TEST_F(FilterFormTest, RefusedFieldsChangeNothingAndNameTheirControl)
{
    struct CCase {
        const char* what;
        DWORD fileType;
        const char* from;
        const char* to;
        size_t row;
        const char* text;
        const char* message;
        int focus;
    };
    // The date cases use row 0 with an empty text, which passes the text check. The row constants
    // fit the outgoing layout only, so the incoming case gives its row as 1, the Routing Digits. A
    // From date needs a To date, although a To date may stand alone. The ends are compared as
    // dates and not as typed: 2/14/1998 is after 1998-02-13.
    const CCase cases[] = {
        {"no To date", 0, "2/13/1998", "", 0, "", "Please enter a valid Submit To date", CFilterLayout::ID_TO_DATE},
        {"an impossible From date", 1, "2/30/1998", "3/1/1998", 0, "",
         "Please enter a valid Receive From date", CFilterLayout::ID_FROM_DATE},
        {"a year after 2099", 0, "1/1/2100", "1/2/2100", 0, "",
         "Please enter a valid Submit From date", CFilterLayout::ID_FROM_DATE},
        {"an impossible ISO date", 0, "1998-02-30", "3/1/1998", 0, "",
         "Please enter a valid Submit From date", CFilterLayout::ID_FROM_DATE},
        {"a To date alone that is no date", 1, "", "13/45/2026", 0, "",
         "Please enter a valid Receive To date", CFilterLayout::ID_TO_DATE},
        {"a range that ends before it starts", 0, "2/14/1998", "1998-02-13", 0, "",
         "The Submit To date is before the Submit From date", CFilterLayout::ID_TO_DATE},
        {"a percent sign", 0, "", "", SUBJECT, "50%", "The Subject: text cannot hold %, <, >, = or -?.", 1090},
        {"a less-than sign", 0, "", "", TO, "a<b", "The To: text cannot hold %, <, >, = or -?.", 1023},
        {"a greater-than sign", 1, "", "", 1, "9>", "The Routing Digits: text cannot hold %, <, >, = or -?.", 1017},
        {"an equals sign", 0, "", "", FROM, "a=b", "The From: text cannot hold %, <, >, = or -?.", 1091},
        {"does-not-contain", 0, "", "", ACCOUNT, "x-?y", "The Account: text cannot hold %, <, >, = or -?.", 1025},
        {"outside cp1252", 0, "", "", USER_ID, "\xE2\x9C\x93",
         "The User ID: text holds a character that a query cannot store.", 1099},
    };
    for (const CCase& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = c.fileType == 1 ? ReceiveQuery({{"STATUS", "=", "7"}})
                                                 : SendQuery({{"STATUS", "=", "7"}});
        const std::string before = ReadWholeFile(path);
        CFilterForm& form = Form(path, c.fileType);
        form.fromDate = c.from;
        form.toDate = c.to;
        // A valid change beside the refused field: it must not get through on its own.
        form.status = 1;
        form.texts[c.row] = c.text;
        // Emptied after the load, so that the comparison below sees just what Apply reports.
        ui.messages.clear();
        int focus = 0;
        EXPECT_FALSE(form.Apply(focus));
        EXPECT_EQ(focus, c.focus);
        EXPECT_EQ(ui.messages, Strings{c.message});
        // STATUS=7 was loaded. Had status 1 been taken over before the refusal, the criterion
        // would now have the operator of STATUS>0.
        EXPECT_EQ(ReadWholeFile(path), before);
        // Nothing changed in the page's criteria either: the status stays as loaded.
        EXPECT_EQ(form.Find("STATUS", CFilterForm::ANY_OPERATOR)->GetOperator(), 0);
        files.clear();
        paths.clear();
    }
}

TEST_F(FilterFormTest, AnApplyThatChangesNothingLeavesTheFileAsItWas)
{
    // The stored order is not the one a new range would get: SUBJECT stands before SUB_DATE here.
    // Equal bytes therefore show that plain and prompted criteria alike keep their places when
    // their fields are unchanged.
    const std::string path = SendQuery({{"PRIORITY", "=", "U"}, {"STATUS", ">", "0"},
                                        {"SUBJECT", "?", "inv"}, {"SUB_DATE", ">=", "%Date:%"},
                                        {"SUB_DATE", "<=", "%%"}, {"PRI_DEST", "?", "%Fax Number:%"}});
    const std::string before = ReadWholeFile(path);
    CFilterForm& form = Form(path, 0);
    int focus = 0;
    ASSERT_TRUE(form.Apply(focus));
    EXPECT_EQ(ReadWholeFile(path), before);
}

TEST_F(FilterFormTest, AFailedWriteFailsTheApply)
{
    const std::string path = SendQuery({});
    CFilterForm& form = Form(path, 0);
    // Static, so that the lambda can compare with it without a capture; other files still write
    // normally.
    static std::string target;
    target = QueryFile(path).GetNativePath();
    Platform::SetWriteFaultHook([](const std::string& native, uint64_t, DWORD) -> DWORD {
        return native == target ? ERROR_DISK_FULL : 0;
    });
    int focus = 0;
    const BOOL applied = form.Apply(focus);
    // Taken away before the checks, so that no later write meets the fault.
    Platform::SetWriteFaultHook(nullptr);
    EXPECT_FALSE(applied);
    ASSERT_EQ(ui.messages.size(), 1u);
    // Finding the text from position 0 only makes this a test for the start of the message: it
    // must name the file by its native path, and what follows is left open.
    EXPECT_EQ(ui.messages[0].rfind("The query could not be saved - " + target, 0), 0u);
}

}  // namespace
