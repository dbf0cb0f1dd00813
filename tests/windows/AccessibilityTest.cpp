// The window and every dialog as assistive technology and the keyboard meet them, on the demo
// share: each walked through its accessible interfaces (every visible text exposed, every
// control named by its label) and, for the dialogs, through the keys (Tab in reading order,
// mnemonics that land, Enter's default, Escape).
#include <QLabel>
#include <QMenu>
#include <QStatusBar>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include <functional>

#include "editor/QueryPromptDialog.h"
#include "query/RecordSet.h"
#include "resources/ResourceIds.h"
#include "tests/AccessibilityWalk.h"
#include "tests/reports/RecordingEngine.h"
#include "tests/windows/WindowFixture.h"
#include "tools/DbfWriter.h"
#include "tools/DemoShare.h"
#include "windows/frame/ApplicationCommands.h"
#include "windows/frame/DesktopIds.h"
#include "windows/frame/LoadProgressBar.h"
#include "windows/frame/MainFrame.h"
#include "windows/list/PxQueueListView.h"
#include "windows/tree/PxQueueTreeView.h"
#include "windows/frame/SplashWnd.h"

namespace {

class AccessibilityTest : public CWindowTest {
protected:
    void SetUp() override
    {
        CWindowTest::SetUp();
        CDemoShare demo(document, 1);
        ASSERT_EQ(demo.Make(dir.File("share"), QueriesDirectory()), CDemoShare::MADE) << demo.GetMessage();
        // A query that reads long enough for the load's progress to show.
        CDbfWriter table;
        table.AddField("SUBJECT", 'C', 20);
        table.AddField("PRI_DEST", 'C', 20);
        ASSERT_TRUE(table.Write(dir.File("big.dbf").c_str(),
                                std::vector<std::vector<std::string>>(
                                    3 * CRecordSet::PROGRESS_STEP, {"Invoice", "5550100"})));
        CQueryFileWriter big(0);
        big.AddTable(dir.File("big.dbf").c_str());
        big.AddColumn(0, 1, 100, 20, "SUBJECT", "Subject");
        ASSERT_TRUE(big.Write(QueryPath("Big").c_str()));
        frame = std::make_unique<CMainFrame>(document, Settings(), QueriesDirectory().c_str(), &commands);
        ASSERT_TRUE(frame->Create());
        CSplashWnd::HideSplash();
        frame->SetReportEngine(&engine);
        document.GetRecordSet().SetPrompter(&prompter);
        frame->resize(1000, 600);
        frame->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(frame.get()));
    }
    void TearDown() override
    {
        document.GetRecordSet().SetPrompter(nullptr);
        frame.reset();
        CWindowTest::TearDown();
    }

    QTreeWidgetItem* Item(const char* label) const { return FindItem(*frame->GetTreeView(), label); }
    // Selects the query in the tree, which runs it.
    void Show(const char* query)
    {
        QTreeWidgetItem* item = Item(query);
        ASSERT_NE(item, nullptr) << query;
        frame->GetTreeView()->setCurrentItem(item);
        WaitForLoad();
        ASSERT_GT(frame->GetListView()->model()->rowCount(), 0) << query;
    }
    // Rows of the list selected, the first of them right-clicked (its menu closed unused), as
    // the list's fax commands take them.
    void SelectRows(std::initializer_list<int> rows)
    {
        CPxQueueListView& list = *frame->GetListView();
        list.selectionModel()->clearSelection();
        for (int row : rows)
            list.selectionModel()->select(list.model()->index(row, 0),
                                          QItemSelectionModel::Select | QItemSelectionModel::Rows);
        const QRect rect = list.visualRect(list.model()->index(*rows.begin(), 0));
        CloseNextMenu([](QMenu&) {});
        QContextMenuEvent event(QContextMenuEvent::Mouse, rect.center(),
                                list.viewport()->mapToGlobal(rect.center()));
        QApplication::sendEvent(list.viewport(), &event);
    }

    // Walks the modal dialog that open shows, both ways; Escape closes it at the end.
    void WalkDialog(const std::string& name, const std::function<void()>& open)
    {
        SCOPED_TRACE(name);
        bool walked = false;
        QTimer timer;
        timer.setInterval(5);
        QObject::connect(&timer, &QTimer::timeout, [&] {
            auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            if (!dialog)
                return;
            timer.stop();
            walked = true;
            EXPECT_EQ(JoinFaults(FindReadingFaults(*dialog)), "");
            EXPECT_EQ(JoinFaults(FindKeyboardFaults(*dialog)), "");
            if (dialog->isVisible())
                dialog->reject();
        });
        timer.start();
        open();
        // A prompt comes with the load that the open started.
        WaitForLoad();
        EXPECT_TRUE(walked);
    }

    QLabel* Pane(UINT id) const { return FindControl<QLabel>(frame.get(), id); }

    CApplicationCommands commands{dir.File("Orvane.HLP")};
    CRecordingEngine engine;
    std::unique_ptr<CMainFrame> frame;
    CPromptDialogPrompter prompter{nullptr};
};

// The tree, the list, the find bar and the status bar, with a query shown and the find bar
// open; then the load progress, while a load shows it; then the splash over the window.
TEST_F(AccessibilityTest, TheWindowExposesWhatItShows)
{
    Show("All Outgoing");
    frame->FindAction(ID_EDIT_FIND)->trigger();
    WaitForLoad();
    EXPECT_EQ(JoinFaults(FindReadingFaults(*frame)), "");

    auto* progress = FindControl<CLoadProgressBar>(frame.get(), IDW_LOAD_PROGRESS);
    ASSERT_NE(progress, nullptr);
    progress->SetShowDelay(0);
    bool walked = false;
    QObject::connect(progress, &CLoadProgressBar::ProgressShown, frame.get(), [&] {
        walked = true;
        EXPECT_EQ(JoinFaults(FindReadingFaults(*frame)), "");
    });
    Show("Big");
    EXPECT_TRUE(walked);

    CSplashWnd::EnableSplash(TRUE);
    CSplashWnd::ShowSplash(frame.get());
    CSplashWnd* splash = CSplashWnd::GetCurrent();
    ASSERT_NE(splash, nullptr);
    EXPECT_EQ(JoinFaults(FindReadingFaults(*splash)), "");
    CSplashWnd::HideSplash();
}

// The message, count and lock panes are read as what they show now (with no fixed name, a label
// tells assistive technology of each new text); a blank lock pane has nothing to say.
TEST_F(AccessibilityTest, TheStatusBarPanesAreReadAsTheirCurrentTexts)
{
    EXPECT_EQ(AccessibleName(Pane(ID_SEPARATOR)).toStdString(), "For Help, press F1");
    EXPECT_EQ(AccessibleName(Pane(ID_INDICATOR_RECORDS)).toStdString(), "0 Records");
    Show("All Outgoing");
    frame->SetStatusText(QStringLiteral("Something happened"));
    EXPECT_EQ(AccessibleName(Pane(ID_SEPARATOR)).toStdString(), "Something happened");
    const QString count = Pane(ID_INDICATOR_RECORDS)->text();
    EXPECT_TRUE(count.endsWith(" Records") && count != "0 Records") << count.toStdString();
    EXPECT_EQ(AccessibleName(Pane(ID_INDICATOR_RECORDS)).toStdString(), count.toStdString());
    for (const UINT id : {ID_SEPARATOR, ID_INDICATOR_RECORDS, ID_INDICATOR_CAPS, ID_INDICATOR_NUM,
                          ID_INDICATOR_SCRL})
        EXPECT_EQ(Pane(id)->accessibleName().toStdString(), "") << id;
    // Offscreen, the lock states are unknown: the panes are blank and nameless.
    for (const UINT id : {ID_INDICATOR_CAPS, ID_INDICATOR_NUM, ID_INDICATOR_SCRL}) {
        EXPECT_EQ(Pane(id)->text().toStdString(), "") << id;
        EXPECT_EQ(AccessibleName(Pane(id)).toStdString(), "") << id;
    }
}

TEST_F(AccessibilityTest, EveryDialogIsReadableAndWorksFromTheKeyboard)
{
    CPxQueueTreeView& tree = *frame->GetTreeView();
    CPxQueueListView& list = *frame->GetListView();
    WalkDialog("About", [&] { frame->FindAction(ID_APP_ABOUT)->trigger(); });
    WalkDialog("Options", [&] { frame->FindAction(ID_VIEW_OPTIONS)->trigger(); });
    Show("Sent");
    WalkDialog("New Folder", [&] { tree.FindAction(ID_TREE_NEW_FOLDER)->trigger(); });
    WalkDialog("outgoing query editor", [&] { tree.FindAction(ID_QUERY_PROPERTIES)->trigger(); });
    WalkDialog("Columns editor", [&] { frame->FindAction(ID_VIEW_COLUMNS)->trigger(); });
    WalkDialog("new query editor", [&] { frame->FindAction(ID_FILE_NEW)->trigger(); });
    WalkDialog("Reports", [&] { frame->FindAction(ID_FILE_REPORTS)->trigger(); });
    WalkDialog("Requests", [&] { frame->FindAction(ID_VIEW_REQUESTS)->trigger(); });
#ifdef ORVANE_HAVE_CHARTS
    WalkDialog("Statistics", [&] { frame->FindAction(ID_VIEW_STATISTICS)->trigger(); });
#endif
    SelectRows({0});
    WalkDialog("Send Properties", [&] { list.FindAction(ID_FAX_PROPERTIES)->trigger(); });
    SelectRows({0, 1});
    WalkDialog("Copy & Send of two faxes", [&] { list.FindAction(ID_FAX_COPY_SEND)->trigger(); });
    Show("Failed");
    SelectRows({0});
    WalkDialog("Resubmit", [&] { list.FindAction(ID_FAX_RESUBMIT)->trigger(); });
    Show("All Incoming");
    WalkDialog("incoming query editor", [&] { tree.FindAction(ID_QUERY_PROPERTIES)->trigger(); });
    SelectRows({0});
    WalkDialog("Receive Properties", [&] { list.FindAction(ID_FAX_PROPERTIES)->trigger(); });
    WalkDialog("Copy & Send of a received fax", [&] { list.FindAction(ID_FAX_COPY_SEND)->trigger(); });
    for (const char* query : {"Outgoing by Date", "Outgoing by Status", "Outgoing by Fax Number"})
        WalkDialog(std::string("prompt of ") + query,
                   [&] { tree.setCurrentItem(Item(query)); });
}

}  // namespace
