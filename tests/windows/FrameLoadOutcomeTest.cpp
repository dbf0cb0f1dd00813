// What the window shows after a query's load, whatever its end: tables that cannot be read
// (missing, damaged, empty, one of two, under another process's lock, the share gone) are named
// in the status bar with orvane-query's words and in the list's place, with no count and with
// Refresh left on to try again; live refresh keeps rows it cannot read again, marked as not
// current; a cancelled prompt or load and an invalid query file leave the query shown before,
// its title and its place in the tree; and F5 keeps the selected and current records.
#include <QHeaderView>
#include <QImage>
#include <QItemSelectionModel>
#include <QLabel>
#include <QTest>

#include <cstdio>
#include <functional>

#include "platform/FileHandle.h"
#include "platform/FileSystem.h"
#include "platform/SystemMessages.h"
#include "query/Criterion.h"
#include "query/QueryPrompter.h"
#include "query/QueryResult.h"
#include "query/RecordSet.h"
#include "resources/ResourceIds.h"
#include "storage/DbfTable.h"
#include "tests/browser/RecordTestTables.h"
#include "tests/platform/ChildHandshake.h"
#include "tests/windows/WindowFixture.h"
#include "tests/windows/ListReads.h"
#include "windows/frame/ApplicationCommands.h"
#include "windows/frame/DesktopIds.h"
#include "windows/desktop/LiveRefresh.h"
#include "windows/frame/LoadProgressBar.h"
#include "windows/frame/MainFrame.h"
#include "windows/list/PxQueueListView.h"
#include "windows/tree/PxQueueTreeView.h"
#include "windows/frame/SplashWnd.h"

namespace {

// Holds the table's whole-file lock, as a writer does, until the parent lets go.
ORVANE_CHILD(FrameHoldTable)
{
    CQueueTable table(args.at(2).c_str(), Platform::ACCESS_READ | Platform::ACCESS_WRITE,
                      Platform::SHARE_READ | Platform::SHARE_WRITE);
    return CChildHandshake::ReportAndWait(args, table.Open() && table.Lock());
}

// Answers every prompt with the subject, or cancels it.
class CSubjectPrompter : public CQueryPrompter {
public:
    BOOL Prompt(CRecordSet&, int, const std::vector<CCriterion*>& prompted) override
    {
        ++calls;
        for (CCriterion* criterion : prompted)
            criterion->SetAnswer("fax");
        return answer;
    }
    BOOL answer = TRUE;
    int calls = 0;
};

constexpr int kBigTable = 3 * CRecordSet::PROGRESS_STEP;

class FrameLoadOutcomeTest : public CWindowTest {
protected:
    void SetUp() override
    {
        CWindowTest::SetUp();
        share = dir.File("share");
        ASSERT_TRUE(Platform::CreateDirectory(share.c_str()));
        sendLog = share + "/sendlog.dbf";
        second = share + "/second.dbf";
        WriteFaxes(sendLog, 3);
        WriteFaxes(second, 1);
        WriteFaxes(dir.File("recent.dbf"), 2);
        WriteFaxes(dir.File("big.dbf"), kBigTable);
        WriteQueryOver("Daily", {sendLog});
        WriteQueryOver("Both", {sendLog, second});
        WriteQueryOver("Prompted", {sendLog}, true);
        WriteQueryOver("Recent", {dir.File("recent.dbf")});
        WriteQueryOver("Big", {dir.File("big.dbf")});
        WriteWholeFile(QueryPath("Short"), std::string(10, 'x'));
        document.GetRecordSet().SetPrompter(&prompter);
        frame = std::make_unique<CMainFrame>(document, Settings(), QueriesDirectory().c_str(), &commands);
        ASSERT_TRUE(frame->Create());
        CSplashWnd::HideSplash();
        frame->resize(800, 500);
        frame->show();
        QApplication::processEvents();
        Progress().SetShowDelay(0);
        QObject::connect(&Progress(), &CLoadProgressBar::ProgressShown, [this] {
            if (duringLoad)
                duringLoad();
        });
    }
    void TearDown() override
    {
        frame.reset();
        CWindowTest::TearDown();
    }

    // count faxes, the newest first in the list: "fax 0" is the oldest.
    static void WriteFaxes(const std::string& path, int count)
    {
        std::vector<CTestRecord> faxes;
        for (int i = 0; i < count; ++i)
            faxes.push_back({{"SUBJECT", "fax " + std::to_string(i)}, {"SUB_DATE", "20261202"},
                             {"SUB_TIME", std::to_string(100000 + i % 500 * 100)}, {"COMP_DATE", "20261202"},
                             {"COMP_TIME", "180000"}});
        ASSERT_TRUE(WriteSendTable(path, faxes));
    }
    void WriteQueryOver(const char* name, const std::vector<std::string>& tables, bool prompted = false)
    {
        CQueryFileWriter writer(0);
        for (const std::string& table : tables)
            writer.AddTable(table.c_str());
        writer.AddColumn(0, 1, 150, 30, "SUBJECT", "Subject");
        writer.AddColumn(3, 1, 160, 40, "SUB_DATE/TIME", "Submission Date/Time");
        if (prompted)
            writer.AddCriterion("SUBJECT", "?", "%Subject:%");
        ASSERT_TRUE(writer.Write(QueryPath(name).c_str()));
    }

    CPxQueueTreeView& Tree() { return *frame->GetTreeView(); }
    CPxQueueListView& List() { return *frame->GetListView(); }
    CQueueListModel& Model() { return List().GetModel(); }
    CLoadProgressBar& Progress() { return *FindControl<CLoadProgressBar>(frame.get(), IDW_LOAD_PROGRESS); }
    QTreeWidgetItem* Item(const char* label) { return FindItem(Tree(), label); }
    // A click on the query's item, as the user selects it.
    void Select(const char* label)
    {
        Tree().scrollToItem(Item(label));
        QTest::mouseClick(Tree().viewport(), Qt::LeftButton, {}, Tree().visualItemRect(Item(label)).center());
        // The list reads its rows again once the load has ended.
        WaitForLoad();
        ASSERT_TRUE(AwaitListReads(*frame->GetListView()));
    }
    std::vector<std::string> SelectedTree()
    {
        std::vector<std::string> labels;
        for (const QTreeWidgetItem* item : Tree().selectedItems())
            labels.push_back(item->text(0).toStdString());
        return labels;
    }
    std::vector<std::string> Subjects()
    {
        std::vector<std::string> subjects;
        for (int row = 0; row < Model().rowCount(); ++row)
            subjects.push_back(Model().data(Model().index(row, 0)).toString().toStdString());
        return subjects;
    }
    std::vector<std::string> SelectedSubjects()
    {
        std::vector<std::string> subjects;
        for (const QModelIndex& index : List().selectionModel()->selectedRows())
            subjects.push_back(Model().data(Model().index(index.row(), 0)).toString().toStdString());
        std::sort(subjects.begin(), subjects.end());
        return subjects;
    }
    std::string CurrentSubject() { return Model().data(Model().index(List().currentIndex().row(), 0)).toString().toStdString(); }
    std::string RecordPane()
    {
        return FindControl<QLabel>(frame.get(), ID_INDICATOR_RECORDS)->text().toStdString();
    }
    bool RefreshEnabled()
    {
        return frame->FindAction(ID_VIEW_REFRESH)->isEnabled();
    }
    // F5 in the list, as the user presses it.
    void PressRefresh()
    {
        QTest::keyClick(&List(), Qt::Key_F5);
        WaitForLoad();
    }
    std::string Caption()
    {
        return frame->windowTitle().toStdString();
    }
    static std::string NotOpened(const std::string& table, DWORD error)
    {
        return "the queue table " + table + " cannot be opened: " + Platform::GetSystemMessageText(error);
    }
    // The list's viewport holds more than its background: the line in its place is painted.
    bool ViewportShowsText()
    {
        const QImage image = List().viewport()->grab().toImage();
        const QRgb background = image.pixel(0, 0);
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                if (image.pixel(x, y) != background)
                    return true;
            }
        }
        return false;
    }

    std::string share, sendLog, second;
    CSubjectPrompter prompter;
    CApplicationCommands commands{dir.File("Orvane.HLP")};
    std::unique_ptr<CMainFrame> frame;
    std::function<void()> duringLoad;
};

TEST_F(FrameLoadOutcomeTest, ATableThatCannotBeReadIsNamedAndRefreshTriesAgain)
{
    CChildHandshake holder;
    const std::string away = dir.File("away");
    struct CCase {
        const char* name;
        const char* query;
        std::string table;
        DWORD error;
        std::function<void()> breakIt, mend;
    };
    const std::vector<CCase> cases = {
        {"a missing table", "Daily", sendLog, ERROR_FILE_NOT_FOUND,
         [&] { ASSERT_TRUE(Platform::DeleteFile(sendLog.c_str())); }, [&] { WriteFaxes(sendLog, 3); }},
        {"a damaged header", "Daily", sendLog, ERROR_INVALID_DATA,
         [&] { WriteWholeFile(sendLog, std::string(32, '\0')); }, [&] { WriteFaxes(sendLog, 3); }},
        {"an empty file", "Daily", sendLog, ERROR_HANDLE_EOF, [&] { WriteWholeFile(sendLog, ""); },
         [&] { WriteFaxes(sendLog, 3); }},
        {"one missing table of two", "Both", second, ERROR_FILE_NOT_FOUND,
         [&] { ASSERT_TRUE(Platform::DeleteFile(second.c_str())); }, [&] { WriteFaxes(second, 1); }},
        {"another process's whole-file lock", "Daily", sendLog, ERROR_LOCK_VIOLATION,
         [&] { ASSERT_TRUE(holder.Start("FrameHoldTable", {sendLog})); }, [&] { EXPECT_EQ(holder.Finish(), 0); }},
        {"a share gone away", "Daily", sendLog, ERROR_PATH_NOT_FOUND,
         [&] { ASSERT_EQ(rename(share.c_str(), away.c_str()), 0); },
         [&] { ASSERT_EQ(rename(away.c_str(), share.c_str()), 0); }},
    };
    for (const CCase& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.error == ERROR_LOCK_VIOLATION && !LocksStopOtherHandlesTransfers())
            continue;
        Select("Recent");
        WaitForLoad();
        ASSERT_EQ(Model().rowCount(), 2);
        c.breakIt();
        Select(c.query);
        WaitForLoad();

        const std::string why = NotOpened(c.table, c.error);
        EXPECT_EQ(ui.statusTexts.back(), std::string(c.query) + " - Load failed: " + why);
        EXPECT_EQ(Model().rowCount(), 0);
        EXPECT_EQ(RecordPane(), "");
        QString line = QString::fromStdString(why);
        line[0] = line[0].toUpper();
        EXPECT_EQ(List().GetPlaceholderText(), line + QStringLiteral("\n\nView, Refresh (F5) tries again."));
        EXPECT_TRUE(ViewportShowsText());
        EXPECT_EQ(Caption(), std::string(c.query) + " - Parvex Queue Manager");
        EXPECT_EQ(SelectedTree(), (std::vector<std::string>{c.query}));
        EXPECT_TRUE(RefreshEnabled());

        // Still unreadable, F5 says so again; once the table is back it shows the rows.
        PressRefresh();
        EXPECT_EQ(ui.statusTexts.back(), "Query - " + std::string(c.query) + " Refresh failed: " + why);
        EXPECT_TRUE(RefreshEnabled());
        c.mend();
        PressRefresh();
        EXPECT_EQ(ui.statusTexts.back(), "Query - " + std::string(c.query) + " Refreshed");
        EXPECT_EQ(Model().rowCount(), c.table == second ? 4 : 3);
        EXPECT_EQ(RecordPane(), c.table == second ? "4 Records" : "3 Records");
        EXPECT_EQ(List().GetPlaceholderText(), QString());
    }
}

// Records the memory cannot hold: the window tells what was left out and what the user can do,
// with the allocation that failed behind the box's details, over the rows that were kept; F5
// tries again.
TEST_F(FrameLoadOutcomeTest, RecordsTheMemoryCannotHoldAreToldOverTheRowsKept)
{
    Select("Daily");
    WaitForLoad();
    ASSERT_EQ(Model().rowCount(), 3);
    // Room for the two column records and the first two of the three rows, in load order.
    const CQueryResult& loaded = *document.GetRecordSet().GetResult();
    ASSERT_EQ(loaded.GetColumnCount(), 2);
    size_t room = 2 * CQueryResult::COLUMN_RECORD_SIZE;
    for (int i = 0; i < 2; ++i)
        room += loaded.GetLayout().GetImageSize(loaded.GetRow(i)->GetImage());
    document.GetRecordSet().SetBlockLimit(room);
    ui.messages.clear();
    Select("Recent");
    WaitForLoad();
    Select("Daily");
    WaitForLoad();
    EXPECT_EQ(ui.messages, (std::vector<std::string>{
                               "There is not enough memory to hold the query's records: the rest of the queue table " +
                               sendLog + " is left out. Close other programs or narrow the query's criteria, then "
                               "run it again."}));
    EXPECT_EQ(ui.details, std::vector<std::string>{"LocalReAlloc"});
    EXPECT_EQ(Model().rowCount(), 2);
    EXPECT_EQ(RecordPane(), "2 Records");

    document.GetRecordSet().SetBlockLimit(1 << 20);
    ui.messages.clear();
    PressRefresh();
    EXPECT_EQ(Model().rowCount(), 3);
    EXPECT_TRUE(ui.messages.empty());
    EXPECT_EQ(ui.statusTexts.back(), "Query - Daily Refreshed");
}

TEST_F(FrameLoadOutcomeTest, RefreshAndLiveRefreshOverAShareThatWentAway)
{
    const std::string away = dir.File("away");
    const std::string why = NotOpened(sendLog, ERROR_PATH_NOT_FOUND);
    Select("Daily");
    WaitForLoad();
    ASSERT_EQ(Model().rowCount(), 3);
    CLiveRefresh& live = *frame->GetLiveRefresh();
    live.SetEnabled(TRUE);
    EXPECT_FALSE(live.Check());
    WaitForLoad();

    // Live refresh keeps the rows it cannot read again, marked as not current.
    ASSERT_EQ(rename(share.c_str(), away.c_str()), 0);
    EXPECT_FALSE(live.Check());
    WaitForLoad();
    EXPECT_EQ(Model().rowCount(), 3);
    EXPECT_EQ(RecordPane(), "3 Records (not current)");
    EXPECT_EQ(ui.statusTexts.back(), "Query - Daily Refresh failed: " + why);
    ASSERT_EQ(rename(away.c_str(), share.c_str()), 0);
    EXPECT_TRUE(live.Check());
    WaitForLoad();
    EXPECT_EQ(RecordPane(), "3 Records");
    EXPECT_EQ(ui.statusTexts.back(), "Query - Daily Refreshed");

    // F5 ends with the reason, not with "Refreshing Query - Daily"; live refresh then shows the
    // rows once the share is back.
    ASSERT_EQ(rename(share.c_str(), away.c_str()), 0);
    PressRefresh();
    EXPECT_EQ(ui.statusTexts.back(), "Query - Daily Refresh failed: " + why);
    EXPECT_EQ(Model().rowCount(), 0);
    EXPECT_EQ(RecordPane(), "");
    EXPECT_FALSE(live.Check());
    WaitForLoad();
    ASSERT_EQ(rename(away.c_str(), share.c_str()), 0);
    EXPECT_TRUE(live.Check());
    WaitForLoad();
    EXPECT_EQ(Model().rowCount(), 3);
    EXPECT_EQ(RecordPane(), "3 Records");
    // The columns come back with the query's widths, which leaving the query stores again.
    EXPECT_EQ(List().header()->sectionSize(0), 150);
    EXPECT_EQ(List().header()->sectionSize(1), 160);
}

TEST_F(FrameLoadOutcomeTest, ACancelledPromptOrLoadOfAnotherQueryLeavesTheQueryShown)
{
    struct CCase {
        const char* name;
        const char* query;
        std::function<void()> arrange;
    };
    const CCase cases[] = {
        {"the prompt cancelled", "Prompted", [this] { prompter.answer = FALSE; }},
        {"the load stopped", "Big", [this] { duringLoad = [this] { QTest::keyClick(&List(), Qt::Key_Escape); }; }},
    };
    for (const CCase& c : cases) {
        SCOPED_TRACE(c.name);
        Select("Daily");
        WaitForLoad();
        List().setFocus();
        List().selectionModel()->setCurrentIndex(Model().index(1, 0),
                                                 QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        c.arrange();
        Select(c.query);
        WaitForLoad();
        prompter.answer = TRUE;
        duringLoad = nullptr;

        EXPECT_EQ(ui.statusTexts.back(), std::string(c.query) + " - Load cancelled");
        EXPECT_EQ(Subjects(), (std::vector<std::string>{"fax 2", "fax 1", "fax 0"}));
        EXPECT_EQ(SelectedSubjects(), (std::vector<std::string>{"fax 1"}));
        EXPECT_EQ(RecordPane(), "3 Records");
        EXPECT_EQ(Caption(), "Daily - Parvex Queue Manager");
        EXPECT_EQ(SelectedTree(), (std::vector<std::string>{"Daily"}));
        EXPECT_TRUE(Tree().IsQuerySelected());
        // The item gone to stays current: the arrow keys go on from it.
        EXPECT_EQ(Tree().currentItem(), Item(c.query));
        // Refresh runs the query shown.
        PressRefresh();
        EXPECT_EQ(ui.statusTexts.back(), "Query - Daily Refreshed");
        EXPECT_EQ(Model().rowCount(), 3);
    }
    // Down goes on from the item gone to (Big) to the next one, not back to Big.
    Tree().setFocus();
    QTest::keyClick(&Tree(), Qt::Key_Down);
    WaitForLoad();
    EXPECT_EQ(SelectedTree(), (std::vector<std::string>{"Both"}));
    EXPECT_EQ(Caption(), "Both - Parvex Queue Manager");
}

TEST_F(FrameLoadOutcomeTest, AnInvalidQueryFileLeavesTheQueryShownAndItsPlaceInTheTree)
{
    Select("Daily");
    WaitForLoad();
    Select("Short");
    WaitForLoad();
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0], QueryPath("Short") + " - is an invalid query file.");
    EXPECT_EQ(Subjects(), (std::vector<std::string>{"fax 2", "fax 1", "fax 0"}));
    EXPECT_EQ(Caption(), "Daily - Parvex Queue Manager");
    EXPECT_EQ(SelectedTree(), (std::vector<std::string>{"Daily"}));
    EXPECT_TRUE(RefreshEnabled());

    // With nothing shown before, nothing is selected after.
    frame.reset();
    CPxQueueDoc fresh;
    frame = std::make_unique<CMainFrame>(fresh, Settings(), QueriesDirectory().c_str(), &commands);
    ASSERT_TRUE(frame->Create());
    CSplashWnd::HideSplash();
    frame->show();
    Select("Short");
    WaitForLoad();
    EXPECT_TRUE(SelectedTree().empty());
    EXPECT_FALSE(Tree().IsQuerySelected());
    EXPECT_EQ(Caption(), "Parvex Queue Manager");
    frame.reset();
}

TEST_F(FrameLoadOutcomeTest, RefreshKeepsTheSelectedAndTheCurrentRecords)
{
    Select("Daily");
    WaitForLoad();
    List().setFocus();
    List().selectionModel()->setCurrentIndex(Model().index(2, 0),
                                             QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    List().selectionModel()->select(Model().index(0, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    ASSERT_EQ(SelectedSubjects(), (std::vector<std::string>{"fax 0", "fax 2"}));
    // Two newer faxes come first and move the selected ones down.
    WriteFaxes(sendLog, 5);
    PressRefresh();
    EXPECT_EQ(Subjects(), (std::vector<std::string>{"fax 4", "fax 3", "fax 2", "fax 1", "fax 0"}));
    EXPECT_EQ(SelectedSubjects(), (std::vector<std::string>{"fax 0", "fax 2"}));
    EXPECT_EQ(CurrentSubject(), "fax 0");
}

}  // namespace
