// A long load in the main window: the status bar's progress with its Cancel button while the
// load runs, gone after; Escape or a click on Cancel stopping it with the previous rows,
// selection and record count left as they were; every other input refused meanwhile; a load
// left to finish replacing the rows; a close during the load stopping it and closing after.
// The same for the second reading of the tables that Print, Print Preview and the Reports
// dialog's reports make (their extract): a stopped one makes no report and leaves no file.
#include <QLabel>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>

#include <algorithm>
#include <filesystem>
#include <functional>

#include "platform/FileHandle.h"
#include "query/QueryDefinition.h"
#include "query/RecordSet.h"
#include "resources/ResourceIds.h"
#include "storage/DbfTable.h"
#include "reports/ReportsDialog.h"
#include "tests/browser/RecordTestTables.h"
#include "tests/reports/RecordingEngine.h"
#include "tests/windows/WindowFixture.h"
#include "windows/frame/ApplicationCommands.h"
#include "windows/frame/DesktopIds.h"
#include "windows/desktop/LiveRefresh.h"
#include "windows/frame/LoadProgressBar.h"
#include "windows/frame/MainFrame.h"
#include "windows/list/PxQueueListView.h"
#include "windows/tree/PxQueueTreeView.h"
#include "windows/frame/SplashWnd.h"

namespace {

// More records than a few progress steps.
constexpr int kBigTable = 5 * CRecordSet::PROGRESS_STEP;

class LoadProgressTest : public CWindowTest {
protected:
    void SetUp() override
    {
        CWindowTest::SetUp();
        WriteFaxes(3);
        WriteQuery("Daily");
        frame = std::make_unique<CMainFrame>(document, Settings(), QueriesDirectory().c_str(), &commands);
        ASSERT_TRUE(frame->Create());
        CSplashWnd::HideSplash();
        frame->resize(700, 400);
        frame->show();
        QApplication::processEvents();
        file = std::make_unique<Platform::CFileHandle>();
        ASSERT_TRUE(file->Open(QueryPath("Daily").c_str(), Platform::ACCESS_READ | Platform::ACCESS_WRITE,
                               Platform::SHARE_READ | Platform::SHARE_WRITE, Platform::Disposition::OpenExisting));
        ASSERT_TRUE(document.RunQuery(new CQueryDefinition(file.get()), TRUE, TRUE, TRUE, TRUE));
        WaitForLoad();
        List().setFocus();
        List().selectionModel()->setCurrentIndex(Model().index(1, 0),
                                                 QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        // The bar comes up at the load's first progress, whatever the machine's pace.
        Progress().SetShowDelay(0);
        QObject::connect(&Progress(), &CLoadProgressBar::ProgressShown, [this] {
            ++shownCount;
            shownText = FindControl<QLabel>(frame.get(), IDC_LOAD_PROGRESS_TEXT)->text();
            barVisibleWhileLoading = Progress().isVisible() &&
                                     FindControl<QPushButton>(frame.get(), IDC_LOAD_CANCEL)->isVisible();
            if (duringLoad)
                duringLoad();
        });
    }
    void TearDown() override
    {
        frame.reset();
        CWindowTest::TearDown();
    }

    void WriteFaxes(int count)
    {
        std::vector<CTestRecord> faxes;
        for (int i = 0; i < count; ++i)
            faxes.push_back({{"SUBJECT", "fax " + std::to_string(i)}, {"SUB_DATE", "20261202"},
                             {"SUB_TIME", "08" + std::to_string(10 + i % 50) + "00"}, {"COMP_DATE", "20261202"},
                             {"COMP_TIME", "090000"}});
        ASSERT_TRUE(WriteSendTable(dir.File("sendlog.dbf"), faxes));
    }

    CLoadProgressBar& Progress() { return *FindControl<CLoadProgressBar>(frame.get(), IDW_LOAD_PROGRESS); }
    CPxQueueListView& List() { return *frame->GetListView(); }
    CQueueListModel& Model() { return List().GetModel(); }
    QString RecordPane()
    {
        return FindControl<QLabel>(frame.get(), ID_INDICATOR_RECORDS)->text();
    }
    std::vector<std::string> Subjects()
    {
        std::vector<std::string> subjects;
        for (int row = 0; row < Model().rowCount(); ++row)
            subjects.push_back(Model().data(Model().index(row, 0)).toString().toStdString());
        return subjects;
    }
    std::vector<int> SelectedRows()
    {
        std::vector<int> rows;
        for (const QModelIndex& index : List().selectionModel()->selectedRows())
            rows.push_back(index.row());
        return rows;
    }
    // F5, as the user presses it in the list, and the refresh's load to its end.
    void PressRefresh()
    {
        QTest::keyClick(&List(), Qt::Key_F5);
        WaitForLoad();
    }

    // The next Reports dialog chooses its first template.
    static void ChooseFirstReport()
    {
        QTimer::singleShot(0, [] {
            auto* dialog = dynamic_cast<CReportsDialog*>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr);
            FindControl<QListWidget>(dialog, CReportsDialog::ID_TEMPLATES)->item(0)->setSelected(true);
            FindControl<QPushButton>(dialog, Platform::IDOK)->click();
        });
    }
    // A report command as the user gives it, and its extract to its end; Print and Print
    // Preview reach the list queued.
    void RunReportCommand(UINT id)
    {
        if (id == ID_FILE_REPORTS)
            ChooseFirstReport();
        ASSERT_TRUE(frame->FindAction(id)->isEnabled());
        frame->FindAction(id)->trigger();
        QApplication::processEvents();
        WaitForLoad();
    }
    bool Logged(const std::string& prefix) const
    {
        return std::any_of(engine.script.log.begin(), engine.script.log.end(),
                           [&prefix](const std::string& call) { return call.rfind(prefix, 0) == 0; });
    }
    static bool IsEmptyDirectory(const std::string& path)
    {
        return std::filesystem::is_empty(std::filesystem::path(path));
    }

    CApplicationCommands commands{dir.File("Orvane.HLP")};
    CRecordingEngine engine;
    std::unique_ptr<CMainFrame> frame;
    std::unique_ptr<Platform::CFileHandle> file;
    std::function<void()> duringLoad;
    int shownCount = 0;
    QString shownText;
    bool barVisibleWhileLoading = false;
};

TEST_F(LoadProgressTest, EscapeOrCancelStopsTheLoadAndLeavesTheListAsItWas)
{
    const std::vector<std::string> before = Subjects();
    ASSERT_EQ(before.size(), 3u);
    EXPECT_EQ(RecordPane(), "3 Records");
    WriteFaxes(kBigTable);

    struct CCancel {
        const char* how;
        std::function<void()> give;
    };
    const CCancel cancels[] = {
        {"Escape in the list", [this] { QTest::keyClick(&List(), Qt::Key_Escape); }},
        {"a click on Cancel",
         [this] { QTest::mouseClick(FindControl<QPushButton>(frame.get(), IDC_LOAD_CANCEL), Qt::LeftButton); }},
    };
    for (const CCancel& cancel : cancels) {
        SCOPED_TRACE(cancel.how);
        shownCount = 0;
        duringLoad = [&] {
            // The views are disabled while the load runs on the document's worker, and so are
            // the commands that would change the document.
            EXPECT_FALSE(List().isEnabled());
            EXPECT_FALSE(frame->GetTreeView()->isEnabled());
            EXPECT_FALSE(frame->FindAction(ID_VIEW_REFRESH)->isEnabled());
            EXPECT_FALSE(frame->FindAction(ID_EDIT_FIND)->isEnabled());
            EXPECT_TRUE(frame->FindAction(ID_APP_ABOUT)->isEnabled());
            // Everything but the cancel is refused: keys and clicks in the list, command keys.
            QTest::keyClick(&List(), Qt::Key_Down);
            const QRect first = List().visualRect(Model().index(0, 0));
            QTest::mouseClick(List().viewport(), Qt::LeftButton, {}, first.center());
            QTest::keyClick(&List(), Qt::Key_F, Qt::ControlModifier);
            EXPECT_EQ(List().currentIndex().row(), 1);
            EXPECT_FALSE(FindControl<QWidget>(frame.get(), IDW_FIND_BAR)->isVisible());
            // Nor does live refresh start a load of its own.
            frame->GetLiveRefresh()->SetEnabled(TRUE);
            EXPECT_FALSE(frame->GetLiveRefresh()->Check());
            frame->GetLiveRefresh()->SetEnabled(FALSE);
            cancel.give();
        };
        PressRefresh();
        EXPECT_EQ(shownCount, 1);
        EXPECT_TRUE(barVisibleWhileLoading);
        EXPECT_EQ(shownText, QStringLiteral("%1 of %2 records read").arg(CRecordSet::PROGRESS_STEP).arg(kBigTable));
        EXPECT_FALSE(Progress().isVisible());
        EXPECT_FALSE(Progress().IsLoading());
        EXPECT_EQ(Subjects(), before);
        EXPECT_EQ(SelectedRows(), (std::vector<int>{1}));
        EXPECT_EQ(List().currentIndex().row(), 1);
        EXPECT_EQ(RecordPane(), "3 Records");
        EXPECT_EQ(ui.statusTexts.back(), "Query - Daily Refresh cancelled");
        // The list is back, with the focus.
        EXPECT_TRUE(List().isEnabled());
        EXPECT_EQ(QApplication::focusWidget(), &List());
        EXPECT_TRUE(frame->FindAction(ID_VIEW_REFRESH)->isEnabled());
    }
}

TEST_F(LoadProgressTest, ALoadLeftToFinishShowsItsProgressAndReplacesTheRows)
{
    WriteFaxes(kBigTable);
    PressRefresh();
    EXPECT_EQ(shownCount, 1);
    EXPECT_TRUE(barVisibleWhileLoading);
    EXPECT_FALSE(Progress().isVisible());
    EXPECT_EQ(Model().rowCount(), kBigTable);
    EXPECT_EQ(RecordPane(), QStringLiteral("%1 Records").arg(kBigTable));
    EXPECT_EQ(ui.statusTexts.back(), "Query - Daily Refreshed");

    // The same query run again from the Query command, stopped: the new rows stay.
    duringLoad = [this] { QTest::keyClick(&List(), Qt::Key_Escape); };
    ASSERT_TRUE(document.RunQuery(new CQueryDefinition(file.get()), FALSE, FALSE, TRUE, TRUE));
    WaitForLoad();
    EXPECT_EQ(shownCount, 2);
    EXPECT_EQ(Model().rowCount(), kBigTable);
    EXPECT_EQ(document.GetLoadedStatusText(), "Daily - Load cancelled");
}

TEST_F(LoadProgressTest, ClosingTheWindowDuringALoadStopsItAndClosesAfterwards)
{
    WriteFaxes(kBigTable);
    bool closedDuringLoad = true;
    duringLoad = [&] { closedDuringLoad = frame->close(); };
    PressRefresh();
    EXPECT_FALSE(closedDuringLoad);
    EXPECT_EQ(Model().rowCount(), 3);
    EXPECT_TRUE(frame->isVisible());
    QApplication::processEvents();
    EXPECT_FALSE(frame->isVisible());
}

TEST_F(LoadProgressTest, AStoppedReportExtractMakesNoReportAndLeavesTheListAsItWas)
{
    CTempDirectory temporary;
    CEnvironmentVariable temporaryDirectory(kTempDirectoryVariable, temporary.Path());
    frame->SetReportEngine(&engine);
    const std::vector<std::string> before = Subjects();
    // The list shows three rows; the report's extract reads the table as it is now.
    WriteFaxes(kBigTable);

    struct CCase {
        const char* how;
        UINT command;
        std::function<void()> cancel;
        const char* status;
    };
    const CCase cases[] = {
        {"Print Preview, Escape", ID_FILE_PRINT_PREVIEW, [this] { QTest::keyClick(&List(), Qt::Key_Escape); },
         "Daily - Print cancelled"},
        {"Print, a click on Cancel", ID_FILE_PRINT,
         [this] { QTest::mouseClick(FindControl<QPushButton>(frame.get(), IDC_LOAD_CANCEL), Qt::LeftButton); },
         "Daily - Print cancelled"},
        {"a report of the Reports dialog, Escape", ID_FILE_REPORTS,
         [this] { QTest::keyClick(&List(), Qt::Key_Escape); }, "Daily - Report cancelled"},
    };
    for (const CCase& c : cases) {
        SCOPED_TRACE(c.how);
        shownCount = 0;
        engine.script.log.clear();
        ui.statusTexts.clear();
        bool extracting = false;
        duringLoad = [&] {
            extracting = document.IsLoading();
            // Other input waits as during a load.
            QTest::keyClick(&List(), Qt::Key_Down);
            EXPECT_EQ(List().currentIndex().row(), 1);
            c.cancel();
        };
        RunReportCommand(c.command);
        EXPECT_EQ(shownCount, 1);
        EXPECT_TRUE(extracting);
        EXPECT_TRUE(barVisibleWhileLoading);
        EXPECT_EQ(shownText, QStringLiteral("%1 of %2 records read").arg(CRecordSet::PROGRESS_STEP).arg(kBigTable));
        EXPECT_FALSE(Progress().isVisible());
        EXPECT_FALSE(Progress().IsLoading());
        EXPECT_FALSE(document.IsLoading());
        // The job was opened for the report and deleted unused: no preview, no printer job.
        ASSERT_FALSE(engine.script.log.empty());
        EXPECT_TRUE(Logged("OpenJob("));
        EXPECT_FALSE(Logged("SetTableLocation"));
        EXPECT_FALSE(Logged("Output"));
        EXPECT_FALSE(Logged("Start"));
        EXPECT_EQ(engine.script.log.back(), "delete");
        EXPECT_TRUE(ui.messages.empty()) << ui.messages.front();
        EXPECT_NE(std::find(ui.statusTexts.begin(), ui.statusTexts.end(), c.status), ui.statusTexts.end());
        EXPECT_TRUE(IsEmptyDirectory(temporary.Path()));
        EXPECT_EQ(Subjects(), before);
        EXPECT_EQ(SelectedRows(), (std::vector<int>{1}));
        EXPECT_EQ(RecordPane(), "3 Records");
    }
}

TEST_F(LoadProgressTest, AReportExtractLeftToFinishShowsItsProgressAndMakesTheReport)
{
    CTempDirectory temporary;
    CEnvironmentVariable temporaryDirectory(kTempDirectoryVariable, temporary.Path());
    frame->SetReportEngine(&engine);
    WriteFaxes(kBigTable);
    RunReportCommand(ID_FILE_PRINT_PREVIEW);
    EXPECT_EQ(shownCount, 1);
    EXPECT_FALSE(Progress().isVisible());
    EXPECT_TRUE(Logged("OutputToWindow(Daily - Print"));
    EXPECT_TRUE(Logged("Start(1)"));
    EXPECT_TRUE(ui.messages.empty()) << ui.messages.front();
    // The extract holds the whole table; the list still shows what it showed.
    CQueueTable extract(engine.script.location.c_str(), Platform::ACCESS_READ, Platform::SHARE_READ);
    ASSERT_TRUE(extract.Open());
    EXPECT_EQ(extract.GetRecordCount(), static_cast<DWORD>(kBigTable));
    EXPECT_EQ(RecordPane(), "3 Records");
}

TEST_F(LoadProgressTest, ClosingTheWindowDuringAReportExtractMakesNoReportAndClosesAfterwards)
{
    CTempDirectory temporary;
    CEnvironmentVariable temporaryDirectory(kTempDirectoryVariable, temporary.Path());
    frame->SetReportEngine(&engine);
    WriteFaxes(kBigTable);
    bool closedDuringExtract = true;
    duringLoad = [&] { closedDuringExtract = frame->close(); };
    frame->FindAction(ID_FILE_PRINT_PREVIEW)->trigger();
    // The command runs from the event loop; the extract it starts is closed during, and the
    // close is queued behind its end.
    QApplication::processEvents();
    WaitForLoad();
    EXPECT_FALSE(closedDuringExtract);
    EXPECT_FALSE(Logged("Output"));
    EXPECT_TRUE(IsEmptyDirectory(temporary.Path()));
    QApplication::processEvents();
    EXPECT_FALSE(frame->isVisible());
}

}  // namespace
