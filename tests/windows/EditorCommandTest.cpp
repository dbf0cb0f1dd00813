// The query editor and the prompt dialog in the window: Properties from the tree, the Columns
// command of the frame, and the prompt of a query run.
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTimer>

#include "editor/ColumnChoice.h"
#include "editor/GeneralForm.h"
#include "editor/QueryEditorPage1.h"
#include "editor/QueryEditorSheet.h"
#include "editor/QueryPromptDialog.h"
#include "platform/DirectorySearch.h"
#include "platform/UserInterface.h"
#include "resources/ResourceIds.h"
#include "tests/windows/WindowFixture.h"
#include "tools/DbfWriter.h"
#include "windows/frame/ApplicationCommands.h"
#include "windows/frame/MainFrame.h"
#include "windows/list/PxQueueListView.h"
#include "windows/tree/PxQueueTreeView.h"
#include "windows/frame/SplashWnd.h"

namespace {

// Each test starts from a shown frame over Daily, Other, Prompted and an empty folder Archive. A
// dialog is modal, so its handler is given to OnNextModal before the command that opens it is
// triggered, and the handler itself has to press OK or Cancel.
class EditorCommandTest : public CWindowTest {
protected:
    void SetUp() override
    {
        CWindowTest::SetUp();
        CDbfWriter table;
        table.AddField("SUBJECT", 'C', 20);
        table.AddField("PRI_DEST", 'C', 20);
        // The only record of the table: the item counts of 1 and 0 in the tests below rest on it.
        ASSERT_TRUE(table.Write(dir.File("sendlog.dbf").c_str(), {{"Invoice", "555"}}));
        WriteQuery("Daily");
        WriteQuery("Other");
        Platform::CreateDirectory(QueryPath("Archive").c_str());
        CQueryFileWriter prompted(0);
        prompted.AddTable(dir.File("sendlog.dbf").c_str());
        prompted.AddColumn(0, 1, 100, 20, "SUBJECT", "Subject");
        // The question mark makes a run of this query ask for the subject first; the other queries
        // load without a prompt.
        prompted.AddCriterion("SUBJECT", "?", "%Subject:%");
        ASSERT_TRUE(prompted.Write(QueryPath("Prompted").c_str()));
        frame = std::make_unique<CMainFrame>(document, Settings(), QueriesDirectory().c_str(),
                                             &commands);
        ASSERT_TRUE(frame->Create());
        CSplashWnd::HideSplash();
        frame->resize(700, 400);
        frame->show();
        QApplication::processEvents();
    }
    void TearDown() override
    {
        // The frame was built over the fixture's document and commands, so it goes before the base
        // class takes down its own part.
        frame.reset();
        CWindowTest::TearDown();
    }

    // Searches the tree anew on each call, so a test sees the labels as they stand after a rename
    // or a new query, and a null result means that the label is gone.
    QTreeWidgetItem* Item(const char* label) const { return FindItem(*frame->GetTreeView(), label); }

    // Declared before the frame, which is given its address: members are destroyed in reverse
    // order, so the commands outlive the frame.
    CApplicationCommands commands{dir.File("Orvane.HLP")};
    std::unique_ptr<CMainFrame> frame;
};

// The loaded query and the right-clicked one differ on purpose: a command that took the selection
// would open Daily, and the name check in the dialog would fail.
TEST_F(EditorCommandTest, PropertiesOfARightClickedQueryRenameThatQuery)
{
    CPxQueueTreeView* tree = frame->GetTreeView();
    tree->setCurrentItem(Item("Daily"));  // selected and loaded
    WaitForLoad();
    ASSERT_STREQ(document.GetTitle(), "Daily");

    // Set only inside the handler. If no dialog came up, none of the checks in there would run,
    // and this flag is what fails the test.
    bool opened = false;
    OnNextModal([&](QDialog& dialog) {
        opened = dialog.windowTitle() == "Folder properties";
        auto* name = FindControl<QLineEdit>(&dialog, CGeneralForm::ID_FOLDER_NAME);
        ASSERT_NE(name, nullptr);
        EXPECT_EQ(name->text(), "Other");
        // The field holds the old name; selected, it is replaced by the typed one instead of being
        // joined to it.
        name->selectAll();
        QTest::keyClicks(name, "Renamed");
        QTest::mouseClick(FindControl<QPushButton>(&dialog, Platform::IDOK), Qt::LeftButton);
    });
    // A right click makes Other the context file without selecting it; its menu's Properties
    // is the command the tree then runs.
    CloseNextMenu([](QMenu&) {});
    // Both the item's rectangle and the event's position are in viewport coordinates, which is why
    // the event goes to the viewport and not to the tree.
    const QPoint where = tree->visualItemRect(Item("Other")).center();
    QContextMenuEvent event(QContextMenuEvent::Mouse, where, tree->viewport()->mapToGlobal(where));
    QApplication::sendEvent(tree->viewport(), &event);
    // The menu has closed by now, so the tree has to remember Other as the context file beyond the
    // menu's life.
    tree->FindAction(ID_QUERY_PROPERTIES)->trigger();
    WaitForLoad();
    EXPECT_TRUE(opened);
    // The item that owns the file takes the new name; the selected one keeps its own.
    EXPECT_NE(Item("Renamed"), nullptr);
    // In its place in name order: after Prompted, last.
    QTreeWidgetItem* root = tree->topLevelItem(0);
    // With the setup's entries Archive, Daily, Prompted and Renamed this is index 3 of 4.
    EXPECT_EQ(root->indexOfChild(Item("Renamed")), root->childCount() - 1);
    EXPECT_NE(Item("Daily"), nullptr);
    EXPECT_EQ(Item("Other"), nullptr);
    EXPECT_STREQ(document.GetTitle(), "Daily");
    EXPECT_TRUE(Platform::IsRegularFile(QueryPath("Renamed").c_str()));
    EXPECT_TRUE(ui.messages.empty());
}

TEST_F(EditorCommandTest, TheColumnsCommandEditsAndReloadsTheShownQuery)
{
    // No query is loaded yet, so there are no columns to choose; the command comes alive once
    // Daily is shown.
    EXPECT_FALSE(frame->FindAction(ID_VIEW_COLUMNS)->isEnabled());
    frame->GetTreeView()->setCurrentItem(Item("Daily"));
    WaitForLoad();
    ASSERT_TRUE(frame->FindAction(ID_VIEW_COLUMNS)->isEnabled());

    bool opened = false;
    OnNextModal([&](QDialog& dialog) {
        opened = dialog.windowTitle() == "Select the columns to be displayed";
        auto* available = FindControl<QListWidget>(&dialog, CColumnChoice::ID_AVAILABLE);
        ASSERT_NE(available, nullptr);
        const QList<QListWidgetItem*> fax = available->findItems("Fax Number", Qt::MatchExactly);
        ASSERT_EQ(fax.size(), 1);
        // The Add button works on the selected entries of the available list, so the selection
        // comes before the click.
        fax.front()->setSelected(true);
        QTest::mouseClick(FindControl<QPushButton>(&dialog, CColumnChoice::ID_ADD), Qt::LeftButton);
        QTest::mouseClick(FindControl<QPushButton>(&dialog, Platform::IDOK), Qt::LeftButton);
    });
    frame->FindAction(ID_VIEW_COLUMNS)->trigger();
    WaitForLoad();
    EXPECT_TRUE(opened);
    char header[64] = {};
    ASSERT_TRUE(frame->GetListView()->GetColumnHeaderText(0, header, sizeof header));
    // The added column stands first and Subject follows it at index 1, which also shows that the
    // list was loaded again with the new layout.
    EXPECT_STREQ(header, "Fax Number");
    ASSERT_TRUE(frame->GetListView()->GetColumnHeaderText(1, header, sizeof header));
    EXPECT_STREQ(header, "Subject");
}

TEST_F(EditorCommandTest, APromptedQueryAsksThroughTheDialogAndCancelKeepsTheList)
{
    // The record set is given a pointer to this local object, so the test takes it back with a
    // null before returning.
    CPromptDialogPrompter prompter(frame.get());
    document.GetRecordSet().SetPrompter(&prompter);

    OnNextModal([](QDialog& dialog) {
        auto* edit = dialog.findChild<QLineEdit*>("field0");
        ASSERT_NE(edit, nullptr);
        QTest::keyClicks(edit, "inv");
        QTest::mouseClick(FindControl<QPushButton>(&dialog, Platform::IDOK), Qt::LeftButton);
    });
    frame->GetTreeView()->setCurrentItem(Item("Prompted"));
    WaitForLoad();
    // "inv" finds "Invoice": the answer matches a part of the subject, whatever its case.
    EXPECT_EQ(frame->GetListView()->GetItemCount(), 1);

    OnNextModal([](QDialog& dialog) {
        auto* edit = dialog.findChild<QLineEdit*>("field0");
        // The second prompt opens with the answer of the first, so the new text is set over it and
        // not typed after it.
        EXPECT_EQ(edit->text(), "inv");
        edit->setText("nothing like it");
        QTest::mouseClick(FindControl<QPushButton>(&dialog, Platform::IDOK), Qt::LeftButton);
    });
    frame->FindAction(ID_VIEW_QUERY)->trigger();
    WaitForLoad();
    EXPECT_EQ(frame->GetListView()->GetItemCount(), 0);

    OnNextModal([](QDialog& dialog) {
        auto* edit = dialog.findChild<QLineEdit*>("field0");
        // This answer would match the one record. Had Cancel let the query run, the count would go
        // from 0 to 1, so the 0 below proves that the old list stayed.
        edit->setText("inv");
        QTest::mouseClick(FindControl<QPushButton>(&dialog, Platform::IDCANCEL), Qt::LeftButton);
    });
    frame->FindAction(ID_VIEW_QUERY)->trigger();
    WaitForLoad();
    EXPECT_EQ(frame->GetListView()->GetItemCount(), 0);
    document.GetRecordSet().SetPrompter(nullptr);
}

// File > New (Ctrl+N, the toolbar) opens the new-query editor on the selected folder; its OK
// writes the query there, and the tree lists it in its place and selects it, which runs it.
TEST_F(EditorCommandTest, FileNewMakesAQueryInTheSelectedFolderThatTheTreeSelectsAndRuns)
{
    const std::string drafts = dir.File("tmp");
    Platform::CreateDirectory(drafts.c_str());
    // Points temporary files at a folder of the test's own.
    const CEnvironmentVariable temporary(kTempDirectoryVariable, drafts);
    CPxQueueTreeView* tree = frame->GetTreeView();
    tree->setCurrentItem(Item("Archive"));
    WaitForLoad();
    ASSERT_TRUE(frame->FindAction(ID_FILE_NEW)->isEnabled());

    bool opened = false;
    OnNextModal([&](QDialog& dialog) {
        opened = dialog.windowTitle() == "New Query";
        auto* general = FindControl<CQueryEditorPage1>(&dialog, IDD_QUERY_GENERAL);
        ASSERT_NE(general, nullptr);
        // Stands in for the file dialog, which would wait for a user. It has to be set before the
        // Add button below asks for a table.
        general->SetFileChooser([this](QWidget*) { return QString::fromStdString(dir.File("sendlog.dbf")); });
        EXPECT_EQ(FindControl<QComboBox>(&dialog, CGeneralForm::ID_SAVE_IN)->currentText(),
                  "FAX Queues/Archive");
        QTest::mouseClick(FindControl<QPushButton>(&dialog, CGeneralForm::ID_ADD), Qt::LeftButton);
        auto* name = FindControl<QLineEdit>(&dialog, CGeneralForm::ID_FOLDER_NAME);
        name->selectAll();
        QTest::keyClicks(name, "Invoices");
        // The columns are on the second tab. They are chosen after the table is added, since the
        // list offers the fields of the query's tables.
        dialog.findChild<QTabWidget*>()->setCurrentIndex(1);
        auto* available = FindControl<QListWidget>(&dialog, CColumnChoice::ID_AVAILABLE);
        const QList<QListWidgetItem*> subject = available->findItems("Subject", Qt::MatchExactly);
        ASSERT_EQ(subject.size(), 1);
        subject.front()->setSelected(true);
        QTest::mouseClick(FindControl<QPushButton>(&dialog, CColumnChoice::ID_ADD), Qt::LeftButton);
        QTest::mouseClick(FindControl<QPushButton>(&dialog, Platform::IDOK), Qt::LeftButton);
        // The click on OK is handled before it returns, so a sheet that refused its input would
        // still be visible here.
        EXPECT_FALSE(dialog.isVisible());
    });
    frame->FindAction(ID_FILE_NEW)->trigger();
    WaitForLoad();

    EXPECT_TRUE(opened);
    EXPECT_TRUE(ui.messages.empty());
    EXPECT_TRUE(Platform::IsRegularFile(QueryPath("Archive/Invoices").c_str()));
    QTreeWidgetItem* made = Item("Invoices");
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->parent(), Item("Archive"));
    // The selection has moved from Archive to the new query alone, and the title and the count
    // below show that selecting it also ran it.
    EXPECT_EQ(tree->selectedItems(), QList<QTreeWidgetItem*>{made});
    EXPECT_STREQ(document.GetTitle(), "Invoices");
    EXPECT_EQ(frame->GetListView()->GetItemCount(), 1);
    EXPECT_NE(tree->GetQueryFile(made), nullptr);
}

// Cancel makes nothing; nor does a query's own folder menu's New Query... until OK.
TEST_F(EditorCommandTest, CancellingANewQueryLeavesNothingBehind)
{
    const std::string drafts = dir.File("tmp");
    Platform::CreateDirectory(drafts.c_str());
    const CEnvironmentVariable temporary(kTempDirectoryVariable, drafts);
    CPxQueueTreeView* tree = frame->GetTreeView();
    // A query is selected here, not a folder: the new query is then offered for the folder that
    // holds it, the root, as the Save In box shows.
    tree->setCurrentItem(Item("Daily"));
    WaitForLoad();
    const int items = tree->topLevelItem(0)->childCount();
    bool draft = false;
    OnNextModal([&](QDialog& dialog) {
        draft = Platform::GetFileAttributes(drafts.c_str()) != Platform::INVALID_FILE_ATTRIBUTES;
        EXPECT_EQ(FindControl<QComboBox>(&dialog, CGeneralForm::ID_SAVE_IN)->currentText(), "FAX Queues");
        QTest::mouseClick(FindControl<QPushButton>(&dialog, Platform::IDCANCEL), Qt::LeftButton);
    });
    tree->FindAction(ID_TREE_NEW_QUERY)->trigger();
    WaitForLoad();
    EXPECT_TRUE(draft);
    EXPECT_EQ(tree->topLevelItem(0)->childCount(), items);
    // The name was left as the editor proposed it, so a query saved in spite of Cancel would lie
    // under that name.
    EXPECT_FALSE(Platform::IsRegularFile(QueryPath(CGeneralForm::NEW_NAME).c_str()));
    Platform::CDirectorySearch search;
    Platform::CFindData data;
    // Goes through whatever is left in the temporary folder. The two directory entries may or may
    // not be listed; any other name is a file left behind and is printed.
    for (BOOL found = search.FindFirst((drafts + "/*.*").c_str(), data); found; found = search.FindNext(data))
        EXPECT_TRUE(data.name == "." || data.name == "..") << data.name;
}

}  // namespace
