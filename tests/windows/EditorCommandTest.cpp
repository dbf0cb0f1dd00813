// The query editor and the prompt dialog in the window: Properties from the tree, the Columns
// command of the frame, and the prompt of a query run.
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include "editor/QueryEditorSheet.h"
#include "editor/QueryPromptDialog.h"
#include "resources/ResourceIds.h"
#include "tests/windows/WindowFixture.h"
#include "tools/DbfWriter.h"
#include "windows/ApplicationCommands.h"
#include "windows/MainFrame.h"
#include "windows/PxQueueListView.h"
#include "windows/PxQueueTreeView.h"
#include "windows/SplashWnd.h"

namespace {

// Gives each test its own main frame over three query files and a table with one record. A test
// arms OnNextModal first and then runs the command that opens the dialog, since that command does
// not return until the dialog has closed.
class EditorCommandTest : public CWindowTest {
protected:
    void SetUp() override
    {
        CWindowTest::SetUp();
        CDbfWriter table;
        table.AddField("SUBJECT", 'C', 20);
        table.AddField("PRI_DEST", 'C', 20);
        // With a single record, the list's item count tells whether a criterion matched: 1 or 0.
        ASSERT_TRUE(table.Write(dir.File("sendlog.dbf").c_str(), {{"Invoice", "555"}}));
        // The tests look the queries up in the tree without refreshing it, so the files are
        // written before the frame is created.
        WriteQuery("Daily");
        WriteQuery("Other");
        CQueryFileWriter prompted(0);
        prompted.AddTable(dir.File("sendlog.dbf").c_str());
        prompted.AddColumn(0, 1, 100, 20, "SUBJECT", "Subject");
        prompted.AddCriterion("SUBJECT", "?", "%Subject:%");
        ASSERT_TRUE(prompted.Write(QueryPath("Prompted").c_str()));
        frame = std::make_unique<CMainFrame>(document, Settings(), QueriesDirectory().c_str(),
                                             &commands);
        ASSERT_TRUE(frame->Create());
        CSplashWnd::HideSplash();
        frame->resize(700, 400);
        frame->show();
        // Delivers the pending show and resize events, so that item rectangles are laid out before
        // a test aims a click at one.
        QApplication::processEvents();
    }
    void TearDown() override
    {
        // The frame was given the document and a pointer to commands, so it is destroyed before
        // the rest of the fixture is torn down.
        frame.reset();
        CWindowTest::TearDown();
    }

    QTreeWidgetItem* Item(const char* label) const
    {
        // Gives null when no item has the label, which is how a test sees that an old name is
        // gone.
        return frame->GetTreeView()
            ->findItems(QString::fromUtf8(label), Qt::MatchExactly | Qt::MatchRecursive)
            .value(0);
    }

    // The next modal dialog that opens is handed to act; it is rejected if act leaves it open.
    static void OnNextModal(std::function<void(QDialog&)> act)
    {
        // A modal dialog runs its own event loop, in which this timer keeps firing. Each call
        // needs a dialog to follow: with none, the timer stays armed and takes a later one.
        // Whatever act captures by reference must live until then.
        auto* timer = new QTimer(qApp);
        timer->setInterval(5);
        QObject::connect(timer, &QTimer::timeout, [timer, act] {
            auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            if (!dialog)
                return;
            // Stopped before act runs, because act may process events and another tick would call
            // it a second time.
            timer->stop();
            // Deletion is deferred because the timer is still emitting the signal that runs this
            // lambda.
            timer->deleteLater();
            act(*dialog);
            // An assertion that fails inside act returns early with the dialog open; without the
            // reject the command under test would never return.
            if (dialog->isVisible())
                dialog->reject();
        });
        timer->start();
    }

    // Declared before frame, so it is destroyed after the frame that points to it.
    CApplicationCommands commands{dir.File("Orvane.HLP")};
    std::unique_ptr<CMainFrame> frame;
};

TEST_F(EditorCommandTest, PropertiesOfARightClickedQueryRenameThatQuery)
{
    CPxQueueTreeView* tree = frame->GetTreeView();
    // Daily stays selected throughout, so a rename applied to the selection instead of the context
    // file would show.
    tree->setCurrentItem(Item("Daily"));  // selected and loaded
    ASSERT_STREQ(document.GetTitle(), "Daily");

    bool opened = false;
    OnNextModal([&](QDialog& dialog) {
        // Recorded for the check after the command, since the lambda's own expectations never run
        // if no dialog opens.
        opened = dialog.windowTitle() == "Folder properties";
        auto* name = dialog.findChild<QLineEdit*>("1027");
        ASSERT_NE(name, nullptr);
        EXPECT_EQ(name->text(), "Other");
        // Typing then replaces the old name instead of adding to it.
        name->selectAll();
        QTest::keyClicks(name, "Renamed");
        QTest::mouseClick(dialog.findChild<QPushButton*>("1"), Qt::LeftButton);
    });
    // A right click makes Other the context file without selecting it; its menu's Properties
    // is the command the tree then runs.
    CloseNextMenu([](QMenu&) {});
    const QPoint where = tree->visualItemRect(Item("Other")).center();
    QContextMenuEvent event(QContextMenuEvent::Mouse, where, tree->viewport()->mapToGlobal(where));
    // sendEvent returns only after the event is handled, so Other is already the context file when
    // OnCommand runs.
    QApplication::sendEvent(tree->viewport(), &event);
    EXPECT_TRUE(tree->OnCommand(ID_QUERY_PROPERTIES));
    EXPECT_TRUE(opened);
    // The item that owns the file takes the new name; the selected one keeps its own.
    EXPECT_NE(Item("Renamed"), nullptr);
    EXPECT_NE(Item("Daily"), nullptr);
    EXPECT_EQ(Item("Other"), nullptr);
    EXPECT_STREQ(document.GetTitle(), "Daily");
    // The rename must reach the file on disk, not just the label in the tree.
    EXPECT_TRUE(Platform::IsRegularFile(QueryPath("Renamed").c_str()));
    EXPECT_TRUE(ui.messages.empty());
}

TEST_F(EditorCommandTest, TheColumnsCommandEditsAndReloadsTheShownQuery)
{
    // No query is selected yet, so the command must be off. UpdateCommands is called again after
    // the selection to bring the action's state up to date.
    frame->UpdateCommands();
    EXPECT_FALSE(frame->FindAction(ID_VIEW_COLUMNS)->isEnabled());
    frame->GetTreeView()->setCurrentItem(Item("Daily"));
    frame->UpdateCommands();
    ASSERT_TRUE(frame->FindAction(ID_VIEW_COLUMNS)->isEnabled());

    bool opened = false;
    OnNextModal([&](QDialog& dialog) {
        opened = dialog.windowTitle() == "Select the columns to be displayed";
        auto* available = dialog.findChild<QListWidget*>("1011");
        ASSERT_NE(available, nullptr);
        const QList<QListWidgetItem*> fax = available->findItems("Fax Number", Qt::MatchExactly);
        ASSERT_EQ(fax.size(), 1);
        // The "1012" button acts on the selected entries, so the selection comes first.
        fax.front()->setSelected(true);
        QTest::mouseClick(dialog.findChild<QPushButton*>("1012"), Qt::LeftButton);
        QTest::mouseClick(dialog.findChild<QPushButton*>("1"), Qt::LeftButton);
    });
    frame->RunCommand(ID_VIEW_COLUMNS);
    EXPECT_TRUE(opened);
    char header[64] = {};
    // The added column goes in front, which moves Subject from position 0 to 1.
    ASSERT_TRUE(frame->GetListView()->GetColumnHeaderText(0, header, sizeof header));
    EXPECT_STREQ(header, "Fax Number");
    ASSERT_TRUE(frame->GetListView()->GetColumnHeaderText(1, header, sizeof header));
    EXPECT_STREQ(header, "Subject");
}

TEST_F(EditorCommandTest, APromptedQueryAsksThroughTheDialogAndCancelKeepsTheList)
{
    // The prompter is a local that the record set points to, so it is detached at the end of the
    // test, before it goes out of scope.
    CPromptDialogPrompter prompter(frame.get());
    document.GetRecordSet().SetPrompter(&prompter);

    OnNextModal([](QDialog& dialog) {
        auto* edit = dialog.findChild<QLineEdit*>("field0");
        ASSERT_NE(edit, nullptr);
        QTest::keyClicks(edit, "inv");
        QTest::mouseClick(dialog.findChild<QPushButton*>("1"), Qt::LeftButton);
    });
    frame->GetTreeView()->setCurrentItem(Item("Prompted"));
    // "inv" finds "Invoice": part of the text is enough and case does not matter.
    EXPECT_EQ(frame->GetListView()->GetItemCount(), 1);

    OnNextModal([](QDialog& dialog) {
        auto* edit = dialog.findChild<QLineEdit*>("field0");
        // The previous answer is offered again when the same query is rerun.
        EXPECT_EQ(edit->text(), "inv");
        edit->setText("nothing like it");
        QTest::mouseClick(dialog.findChild<QPushButton*>("1"), Qt::LeftButton);
    });
    frame->RunCommand(ID_VIEW_QUERY);
    EXPECT_EQ(frame->GetListView()->GetItemCount(), 0);

    OnNextModal([](QDialog& dialog) {
        auto* edit = dialog.findChild<QLineEdit*>("field0");
        // This answer would match the record if it were accepted, so a list that stays at 0 shows
        // that cancelling left the earlier result in place.
        edit->setText("inv");
        QTest::mouseClick(dialog.findChild<QPushButton*>("2"), Qt::LeftButton);
    });
    frame->RunCommand(ID_VIEW_QUERY);
    EXPECT_EQ(frame->GetListView()->GetItemCount(), 0);
    document.GetRecordSet().SetPrompter(nullptr);
}

}  // namespace
