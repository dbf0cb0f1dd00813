// The find bar in the main window: Ctrl+F from either pane, the list filtered as the user
// types, the record count pane while it filters, Escape from the field or the list, and the
// commands that then act on the rows shown.
#include <QLabel>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTest>

#include "platform/FileHandle.h"
#include "query/QueryDefinition.h"
#include "resources/ResourceIds.h"
#include "tests/browser/RecordTestTables.h"
#include "tests/windows/WindowFixture.h"
#include "windows/frame/ApplicationCommands.h"
#include "windows/frame/DesktopIds.h"
#include "windows/list/FindBar.h"
#include "windows/frame/MainFrame.h"
#include "windows/list/PxQueueListView.h"
#include "windows/tree/PxQueueTreeView.h"
#include "windows/frame/SplashWnd.h"

namespace {

class FindBarTest : public CWindowTest {
protected:
    void SetUp() override
    {
        CWindowTest::SetUp();
        std::vector<CTestRecord> faxes;
        for (const char* subject : {"Invoice 1", "Quote", "INVOICE 2", "Letter", "invoice 3"})
            faxes.push_back({{"SUBJECT", subject}, {"SUB_DATE", "20261202"}, {"SUB_TIME", "080000"}});
        ASSERT_TRUE(WriteSendTable(dir.File("sendlog.dbf"), faxes));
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
    }
    void TearDown() override
    {
        frame.reset();
        CWindowTest::TearDown();
    }

    QString RecordPane()
    {
        return FindControl<QLabel>(frame.get(), ID_INDICATOR_RECORDS)->text();
    }
    QWidget* Bar() { return FindControl<QWidget>(frame.get(), IDW_FIND_BAR); }
    QLineEdit* Field() { return FindControl<QLineEdit>(frame.get(), IDC_FIND_TEXT); }
    CPxQueueListView& List() { return *frame->GetListView(); }

    // The frame is given the address of this member. Members are destroyed in reverse order, so it
    // must stay declared above the frame to outlive it.
    CApplicationCommands commands{dir.File("Orvane.HLP")};
    std::unique_ptr<CMainFrame> frame;
    std::unique_ptr<Platform::CFileHandle> file;
};

TEST_F(FindBarTest, TypingFiltersTheListAndEscapeShowsEveryRowAgain)
{
    EXPECT_EQ(RecordPane(), "5 Records");
    ASSERT_NE(Bar(), nullptr);
    EXPECT_FALSE(Bar()->isVisible());

    EXPECT_EQ(List().GetModel().GetResultList().GetFilterMemorySize(), 0u);
    QTest::keyClick(&List(), Qt::Key_F, Qt::ControlModifier);
    ASSERT_TRUE(Bar()->isVisible());
    EXPECT_TRUE(Field()->hasFocus());
    // The open bar has the rows' folded texts ready before the first key.
    EXPECT_GT(List().GetModel().GetResultList().GetFilterMemorySize(), 0u);
    QTest::keyClicks(Field(), "invo");
    EXPECT_EQ(List().GetModel().rowCount(), 3);
    EXPECT_EQ(RecordPane(), "3 of 5 Records");
    // The keys add to the text already there, so the filter is now "invoice 2", which only
    // "INVOICE 2" matches.
    QTest::keyClicks(Field(), "ice 2");
    EXPECT_EQ(RecordPane(), "1 of 5 Records");
    QTest::keyClick(Field(), Qt::Key_Escape);
    EXPECT_FALSE(Bar()->isVisible());
    EXPECT_EQ(Field()->text(), "");
    EXPECT_EQ(RecordPane(), "5 Records");
    // Closed, the bar keeps nothing beside the rows.
    EXPECT_EQ(List().GetModel().GetResultList().GetFilterMemorySize(), 0u);

    // From the tree, and Escape in the list closes it as well.
    frame->SetActiveView(frame->GetTreeView());
    QTest::keyClick(frame->GetTreeView(), Qt::Key_F, Qt::ControlModifier);
    ASSERT_TRUE(Bar()->isVisible());
    QTest::keyClicks(Field(), "quote");
    EXPECT_EQ(RecordPane(), "1 of 5 Records");
    // The field had the focus, but keyClick delivers the key to the widget it is given, so this
    // goes through the list's own handling of Escape.
    QTest::keyClick(&List(), Qt::Key_Escape);
    EXPECT_FALSE(Bar()->isVisible());
    EXPECT_EQ(List().GetModel().rowCount(), 5);
}

TEST_F(FindBarTest, SelectAllAndDeleteActOnTheShownRowsOnly)
{
    frame->FindAction(ID_EDIT_FIND)->trigger();
    WaitForLoad();
    QTest::keyClicks(Field(), "letter");
    List().setFocus();
    List().selectAll();
    ui.answers = {Platform::IDYES};
    // Pending faxes: the menu would not offer Delete, whose own work is what is tested here.
    List().Delete();
    QTest::mouseClick(FindControl<QWidget>(frame.get(), IDC_FIND_CLOSE), Qt::LeftButton);
    EXPECT_FALSE(Bar()->isVisible());
    document.Refresh();
    WaitForLoad();
    EXPECT_EQ(RecordPane(), "4 Records");
    std::vector<std::string> subjects;
    for (int row = 0; row < List().GetModel().rowCount(); ++row)
        subjects.push_back(List().GetModel().data(List().GetModel().index(row, 0)).toString().toStdString());
    EXPECT_EQ(std::count(subjects.begin(), subjects.end(), "Letter"), 0);
    EXPECT_EQ(subjects.size(), 4u);
}

// A text that every row holds leaves the rows in the view: the selection and the current row
// stay. A text that leaves fewer rows takes them out.
TEST_F(FindBarTest, ATextEveryRowHoldsLeavesTheViewAsItWas)
{
    QItemSelectionModel& selection = *List().selectionModel();
    selection.setCurrentIndex(List().GetModel().index(3, 0), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    frame->FindAction(ID_EDIT_FIND)->trigger();
    WaitForLoad();
    QSignalSpy removed(&List().GetModel(), &QAbstractItemModel::rowsRemoved);
    QTest::keyClicks(Field(), "E");
    EXPECT_EQ(removed.count(), 0);
    EXPECT_EQ(RecordPane(), "5 of 5 Records");
    ASSERT_EQ(selection.selectedRows().size(), 1);
    EXPECT_EQ(selection.selectedRows().front().row(), 3);
    EXPECT_EQ(List().currentIndex().row(), 3);

    QTest::keyClicks(Field(), "t");
    EXPECT_EQ(removed.count(), 1);
    ASSERT_EQ(List().GetModel().rowCount(), 1);
    EXPECT_EQ(List().GetModel().data(List().GetModel().index(0, 0)).toString(), "Letter");
    QTest::keyClick(Field(), Qt::Key_Backspace);
    EXPECT_EQ(List().GetModel().rowCount(), 5);
    EXPECT_EQ(RecordPane(), "5 of 5 Records");
}

TEST_F(FindBarTest, ExportListAndFindAreCommandsOfTheWindow)
{
    QAction* exportList = frame->FindAction(ID_FILE_EXPORT_LIST);
    ASSERT_NE(exportList, nullptr);
    EXPECT_TRUE(exportList->isEnabled());
    EXPECT_EQ(exportList->text(), "&Export List...");
    QAction* find = frame->FindAction(ID_EDIT_FIND);
    ASSERT_NE(find, nullptr);
    EXPECT_EQ(find->shortcut(), QKeySequence(QKeySequence::Find));
}

}  // namespace
