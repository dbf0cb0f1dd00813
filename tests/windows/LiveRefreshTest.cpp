// Live refresh in the main window over a real send log that changes under it: the option and
// its dialog, a refresh that keeps the selected record and the click sort, none while a dialog
// is open, and none when a table cannot be opened (the list stays, marked as not current).
#include <QCheckBox>
#include <QDialog>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QPushButton>
#include <QTimer>

#include <cstdio>

#include "platform/FileHandle.h"
#include "platform/UserInterface.h"
#include "query/QueryDefinition.h"
#include "tests/browser/RecordTestTables.h"
#include "tests/windows/WindowFixture.h"
#include "windows/frame/ApplicationCommands.h"
#include "windows/frame/DesktopIds.h"
#include "windows/desktop/LiveRefresh.h"
#include "windows/frame/MainFrame.h"
#include "windows/list/PxQueueListView.h"
#include "windows/frame/SplashWnd.h"

namespace {

// Puts a main frame over the query "Daily" on a three-record send log, rewrites that log and calls
// Check by hand, so that each test decides when the tables are looked at. Check tells whether a
// refresh was started; the rows arrive with the load it starts, so the tests call WaitForLoad
// before they read the model. SetUp leaves the option off, and a test that needs it turns it on
// itself.
class LiveRefreshTest : public CWindowTest {
protected:
    void SetUp() override
    {
        CWindowTest::SetUp();
        // The log and the query file have to exist first: the file is opened below with
        // OpenExisting, and the query's load reads the log.
        WriteFaxes({"Invoice 1", "Quote", "Letter"});
        WriteQuery("Daily");
        frame = std::make_unique<CMainFrame>(document, Settings(), QueriesDirectory().c_str(), &commands);
        ASSERT_TRUE(frame->Create());
        CSplashWnd::HideSplash();
        frame->resize(700, 400);
        frame->show();
        // The query definition gets a plain pointer to this handle, so the handle is a member and
        // stays open after SetUp returns.
        file = std::make_unique<Platform::CFileHandle>();
        ASSERT_TRUE(file->Open(QueryPath("Daily").c_str(), Platform::ACCESS_READ | Platform::ACCESS_WRITE,
                               Platform::SHARE_READ | Platform::SHARE_WRITE, Platform::Disposition::OpenExisting));
        ASSERT_TRUE(document.RunQuery(new CQueryDefinition(file.get()), TRUE, TRUE, TRUE, TRUE));
        WaitForLoad();
    }
    void TearDown() override
    {
        // The frame was built over the base fixture's document, so it goes before the base is torn
        // down.
        frame.reset();
        CWindowTest::TearDown();
    }

    // Replaces the whole log. Times follow the position, from 08:10:00 a minute apart, so "Quote"
    // as second name is 08:11:00 in each version; new names go at the end to leave the earlier
    // records as they were. Two-digit minutes last for 50 names.
    void WriteFaxes(const std::vector<std::string>& subjects)
    {
        std::vector<CTestRecord> faxes;
        int minute = 10;
        for (const std::string& subject : subjects)
            faxes.push_back({{"SUBJECT", subject}, {"SUB_DATE", "20261202"}, {"SUB_TIME", "08" + std::to_string(minute++) + "00"}});
        ASSERT_TRUE(WriteSendTable(dir.File("sendlog.dbf"), faxes));
    }

    CQueueListModel& Model() { return frame->GetListView()->GetModel(); }
    std::vector<std::string> Subjects()
    {
        std::vector<std::string> subjects;
        for (int row = 0; row < Model().rowCount(); ++row)
            subjects.push_back(Model().data(Model().index(row, 0)).toString().toStdString());
        return subjects;
    }
    // Gives the selection as subjects, not row numbers, since a refresh may move the selected
    // record to another row.
    std::vector<std::string> SelectedSubjects()
    {
        std::vector<std::string> subjects;
        for (const QModelIndex& index : frame->GetListView()->selectionModel()->selectedRows())
            subjects.push_back(Model().data(Model().index(index.row(), 0)).toString().toStdString());
        return subjects;
    }
    CLiveRefresh& Live() { return *frame->GetLiveRefresh(); }

    // Declared before the frame, which gets its address, and so destroyed after it.
    CApplicationCommands commands{dir.File("Orvane.HLP")};
    std::unique_ptr<CMainFrame> frame;
    std::unique_ptr<Platform::CFileHandle> file;
};

TEST_F(LiveRefreshTest, ChangedTablesRefreshTheListKeepingSelectionAndSort)
{
    EXPECT_FALSE(Live().IsEnabled());
    WriteFaxes({"Invoice 1", "Quote", "Letter", "Memo"});
    EXPECT_FALSE(Live().Check());  // off: nothing is looked at
    EXPECT_EQ(Model().rowCount(), 3);

    Live().SetEnabled(TRUE);
    EXPECT_FALSE(Live().Check());  // the first look only notes the tables
    frame->GetListView()->header()->sectionClicked(0);
    // "Memo", written while the option was off, is still missing: the first look took the
    // four-record table as its starting point without loading it.
    EXPECT_EQ(Subjects(), (std::vector<std::string>{"Invoice 1", "Letter", "Quote"}));
    const int quote = 2;
    frame->GetListView()->selectionModel()->setCurrentIndex(
        Model().index(quote, 0), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    EXPECT_FALSE(Live().Check());  // unchanged

    WriteFaxes({"Invoice 1", "Quote", "Letter", "Agenda", "Memo"});
    EXPECT_TRUE(Live().Check());
    WaitForLoad();
    // "Agenda" and "Memo" sort in ahead of "Quote", which moves from row 2 to row 4. A selection
    // kept by row number would now be on "Letter".
    EXPECT_EQ(Subjects(), (std::vector<std::string>{"Agenda", "Invoice 1", "Letter", "Memo", "Quote"}));
    EXPECT_EQ(SelectedSubjects(), (std::vector<std::string>{"Quote"}));
    EXPECT_EQ(frame->GetListView()->currentIndex().row(), 4);

    // A reversed sort comes back reversed, its indicator with it.
    frame->GetListView()->header()->sectionClicked(0);
    WriteFaxes({"Invoice 1", "Quote", "Letter", "Agenda", "Memo", "Bill"});
    EXPECT_TRUE(Live().Check());
    WaitForLoad();
    EXPECT_EQ(Subjects(), (std::vector<std::string>{"Quote", "Memo", "Letter", "Invoice 1", "Bill", "Agenda"}));
    EXPECT_EQ(frame->GetListView()->header()->sortIndicatorOrder(), Qt::DescendingOrder);
    EXPECT_TRUE(frame->GetListView()->header()->isSortIndicatorShown());
}

TEST_F(LiveRefreshTest, NoRefreshWhileADialogIsOpenOrATableCannotBeOpened)
{
    Live().SetEnabled(TRUE);
    Live().Check();
    WaitForLoad();
    WriteFaxes({"Invoice 1", "Quote", "Letter", "Memo"});
    QDialog dialog(frame.get());
    // Starts as TRUE so that the test also fails if the timer's function never runs.
    BOOL refreshedInDialog = TRUE;
    // Queued before exec, which blocks: the function runs in the dialog's own event loop and ends
    // it with accept.
    QTimer::singleShot(0, &dialog, [&] {
        refreshedInDialog = Live().Check();
        WaitForLoad();
        dialog.accept();
    });
    dialog.exec();
    EXPECT_FALSE(refreshedInDialog);
    EXPECT_EQ(Model().rowCount(), 3);
    // The look refused during the dialog must not use up the change; the same fourth record is
    // still found here.
    EXPECT_TRUE(Live().Check());
    WaitForLoad();
    EXPECT_EQ(Model().rowCount(), 4);

    // A table away for the moment (moved, locked, the share gone) leaves the rows shown, which
    // are read again once it is back.
    ASSERT_EQ(rename(dir.File("sendlog.dbf").c_str(), dir.File("away.dbf").c_str()), 0);
    EXPECT_FALSE(Live().Check());
    WaitForLoad();
    EXPECT_EQ(Model().rowCount(), 4);
    EXPECT_TRUE(frame->GetListView()->IsNotCurrent());
    ASSERT_EQ(rename(dir.File("away.dbf").c_str(), dir.File("sendlog.dbf").c_str()), 0);
    // The file comes back with the contents it had, yet counts as changed, because the rows are
    // marked as not current until they are read again.
    EXPECT_TRUE(Live().Check());
    WaitForLoad();
    EXPECT_FALSE(frame->GetListView()->IsNotCurrent());
    EXPECT_FALSE(Live().Check());
    WaitForLoad();
}

TEST_F(LiveRefreshTest, TheOptionsDialogStoresTheOptionInTheSettingsFile)
{
    bool shown = false;
    // Has to be queued before the action is triggered, as it operates the modal dialog from within
    // that dialog's event loop. A failed ASSERT leaves only this function, so the check of shown
    // afterwards proves that the dialog came up.
    QTimer::singleShot(0, frame.get(), [&] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        shown = true;
        auto* box = FindControl<QCheckBox>(dialog, IDC_OPTIONS_LIVE_REFRESH);
        ASSERT_NE(box, nullptr);
        EXPECT_FALSE(box->isChecked());
        box->setChecked(true);
        FindControl<QPushButton>(dialog, Platform::IDOK)->click();
    });
    frame->FindAction(ID_VIEW_OPTIONS)->trigger();
    WaitForLoad();
    EXPECT_TRUE(shown);
    EXPECT_TRUE(Live().IsEnabled());
    int stored = 0;
    EXPECT_TRUE(Settings().ReadInt("Options\0LiveRefresh", stored));
    EXPECT_EQ(stored, 1);

    // A new window starts with the stored option.
    frame.reset();
    // The option was never set on this frame, so finding it enabled shows that it was read from
    // the settings.
    frame = std::make_unique<CMainFrame>(document, Settings(), QueriesDirectory().c_str(), &commands);
    ASSERT_TRUE(frame->Create());
    CSplashWnd::HideSplash();
    EXPECT_TRUE(Live().IsEnabled());
}

}  // namespace
