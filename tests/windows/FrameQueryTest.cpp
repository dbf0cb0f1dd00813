// The main frame with a query shown: caption, record count and the enabling that depends on the
// current query; the pane keys.

#include <QLabel>
#include <QTest>

#include "query/CriteriaGroup.h"
#include "resources/ResourceIds.h"
#include "tests/query/RecordSetFixture.h"
#include "tests/windows/WindowFixture.h"
#include "tests/windows/ListReads.h"
#include "windows/frame/ApplicationCommands.h"
#include "windows/frame/MainFrame.h"
#include "windows/list/PxQueueListView.h"
#include "windows/tree/PxQueueTreeView.h"
#include "windows/frame/SplashWnd.h"

namespace {

// Answers the prompted subject and, as the prompt dialog does for a date range, adds a
// companion criterion of its own with an empty value and an answer.
class CCompanionPrompter : public CQueryPrompter {
public:
    // Stands in for the dialog and always reports success. It gives the same answer to each
    // prompted criterion and then sets up the companion.
    BOOL Prompt(CRecordSet& recordSet, int, const std::vector<CCriterion*>& prompted) override
    {
        ++calls;
        for (CCriterion* criterion : prompted)
            criterion->SetAnswer("invoice");
        // The companion is looked up first because a second prompt on the same record set finds
        // the one added by the first. Adding without looking would pile up duplicates.
        CCriterion* companion = recordSet.FindCriterion("PRI_DEST");
        if (!companion)
            companion = recordSet.AddCriterion("PRI_DEST");
        companion->SetOperator(CCriterion::OPERATOR_CONTAINS);
        companion->SetAnswer("555");
        return TRUE;
    }
    // Counts prompts, so a test can tell a command that asks again from one that reuses the
    // answers.
    int calls = 0;
};

}  // namespace

class FrameQueryTest : public CWindowTest {
protected:
    void SetUp() override
    {
        CWindowTest::SetUp();
        table = dir.File("sendlog.dbf");
        // Sent faxes: requests waiting would be stuck and counted in the records pane.
        WriteSendTable(table, {
            {.subDate = "20261201", .subTime = "101500", .compDate = "20261201",
             .compTime = "102000", .priDest = "555 0101", .subject = "invoice 1"},
            {.subDate = "20261202", .subTime = "111500", .compDate = "20261202",
             .compTime = "112000", .priDest = "777 0102", .subject = "invoice 2"},
            {.subDate = "20261203", .subTime = "121500", .compDate = "20261203",
             .compTime = "122000", .priDest = "555 0103", .subject = "order 3"},
        });
        WriteQueryOver("Plain", {});
        WriteQueryOver("Prompted", {{"SUBJECT", "?", "%Subject:%"}});
        document.GetRecordSet().SetPrompter(&prompter);
        frame = std::make_unique<CMainFrame>(document, Settings(), QueriesDirectory().c_str(),
                                             &commands);
        ASSERT_TRUE(frame->Create());
        CSplashWnd::HideSplash();
        frame->resize(800, 500);
        frame->show();
        QApplication::processEvents();
    }
    void TearDown() override
    {
        frame.reset();
        CWindowTest::TearDown();
    }

    // Writes a query file over the shared table with three fixed columns. Each criterion must hold
    // exactly three strings, as they are read by index without a check. An empty list gives a
    // query that shows all records.
    void WriteQueryOver(const char* name, const std::vector<std::vector<const char*>>& criteria)
    {
        CQueryFileWriter writer(0);
        writer.AddTable(table.c_str());
        writer.AddColumn(0, 1, 100, 30, "SUBJECT", "Subject");
        writer.AddColumn(0, 1, 100, 20, "PRI_DEST", "Fax Number");
        writer.AddColumn(3, 0, 0, 40, "SUB_DATE/TIME", "Submission Date/Time");
        for (const auto& criterion : criteria)
            writer.AddCriterion(criterion[0], criterion[1], criterion[2]);
        ASSERT_TRUE(writer.Write(QueryPath(name).c_str()));
    }

    void Select(const char* name)
    {
        CPxQueueTreeView* tree = frame->GetTreeView();
        tree->setCurrentItem(
            tree->findItems(QString::fromUtf8(name), Qt::MatchExactly | Qt::MatchRecursive).value(0));
        // The list reads its rows again once the load has ended.
        WaitForLoad();
        ASSERT_TRUE(AwaitListReads(*frame->GetListView()));
    }

    bool Enabled(UINT id)
    {
        return frame->FindAction(id)->isEnabled();
    }

    int ListRows() { return frame->GetListView()->GetItemCount(); }

    std::string table;
    CCompanionPrompter prompter;
    CApplicationCommands commands{dir.File("Orvane.HLP")};
    std::unique_ptr<CMainFrame> frame;
};

TEST_F(FrameQueryTest, ShownQueryNamesTheCaptionAndCountsItsRecords)
{
    Select("Plain");
    WaitForLoad();
    EXPECT_EQ(frame->windowTitle(), QStringLiteral("Plain - Parvex Queue Manager"));
    EXPECT_EQ(FindControl<QLabel>(frame.get(), ID_INDICATOR_RECORDS)->text(),
              QStringLiteral("3 Records"));
    EXPECT_EQ(ui.statusTexts.back(), "Plain - Loaded");

    const struct {
        UINT id;
        bool enabled;
    } cases[] = {
        {ID_VIEW_REFRESH, true},
        // No prompted criterion: nothing to ask again.
        {ID_VIEW_QUERY, false},
        // The Columns editor works on the shown query's file.
        {ID_VIEW_COLUMNS, true},
        // This frame has no report engine.
        {ID_FILE_REPORTS, false},
        {ID_FILE_PRINT, false},
        {ID_FILE_PRINT_PREVIEW, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Enabled(c.id), c.enabled) << c.id;
}

// The commands, the caption and the record count follow the document as it changes, with no
// turn of the event loop in between: a query shown, then let go.
TEST_F(FrameQueryTest, CommandsAndPanesFollowTheQueryAsItComesAndGoes)
{
    Select("Plain");
    WaitForLoad();
    EXPECT_TRUE(Enabled(ID_VIEW_REFRESH));
    EXPECT_TRUE(Enabled(ID_VIEW_COLUMNS));
    EXPECT_FALSE(Enabled(ID_VIEW_QUERY));
    ASSERT_TRUE(document.CloseQuery());
    EXPECT_FALSE(Enabled(ID_VIEW_REFRESH));
    EXPECT_FALSE(Enabled(ID_VIEW_COLUMNS));
    EXPECT_TRUE(Enabled(ID_VIEW_QUERY));
    EXPECT_EQ(frame->windowTitle(), QStringLiteral("Parvex Queue Manager"));
    EXPECT_EQ(FindControl<QLabel>(frame.get(), ID_INDICATOR_RECORDS)->text(), QStringLiteral("0 Records"));
}

TEST_F(FrameQueryTest, QueryAsksAgainAndTheEnablingLeavesTheAnswersAlone)
{
    Select("Prompted");
    WaitForLoad();
    ASSERT_EQ(prompter.calls, 1);
    EXPECT_EQ(ListRows(), 1) << "subject holds invoice, fax number holds 555";
    EXPECT_TRUE(Enabled(ID_VIEW_QUERY));

    // The enabling is worked out again at every change of the query (here each refresh); the
    // companion's answer stays in force.
    for (int i = 0; i < 3; ++i) {
        frame->FindAction(ID_VIEW_REFRESH)->trigger();
        WaitForLoad();
        EXPECT_TRUE(Enabled(ID_VIEW_QUERY));
        EXPECT_EQ(ListRows(), 1);
    }

    frame->FindAction(ID_VIEW_QUERY)->trigger();
    WaitForLoad();
    EXPECT_EQ(prompter.calls, 2);
    EXPECT_EQ(ListRows(), 1);
    EXPECT_EQ(ui.waitDepth, 0);
}

TEST_F(FrameQueryTest, RefreshStaysEnabledAfterARefreshThatFoundNoTable)
{
    Select("Plain");
    WaitForLoad();
    ASSERT_TRUE(Enabled(ID_VIEW_REFRESH));
    ASSERT_TRUE(Platform::DeleteFile(table.c_str()));

    frame->FindAction(ID_VIEW_REFRESH)->trigger();
    WaitForLoad();

    EXPECT_EQ(ListRows(), 0);
    // The table may come back: Refresh tries again.
    EXPECT_TRUE(Enabled(ID_VIEW_REFRESH));
    EXPECT_EQ(ui.statusTexts.back().rfind("Query - Plain Refresh failed: the queue table " + table, 0), 0u)
        << ui.statusTexts.back();
}

TEST_F(FrameQueryTest, PaneKeysMoveBetweenTreeAndList)
{
    frame->activateWindow();
    QWidget* list = frame->GetListView();
    QWidget* tree = frame->GetTreeView();
    ASSERT_EQ(frame->GetActiveView(), static_cast<QWidget*>(list)) << "the list is active at start";

    QTest::keyClick(list, Qt::Key_F6);
    EXPECT_EQ(frame->GetActiveView(), static_cast<QWidget*>(tree));
    QTest::keyClick(tree, Qt::Key_F6, Qt::ShiftModifier);
    EXPECT_EQ(frame->GetActiveView(), static_cast<QWidget*>(list));
}
