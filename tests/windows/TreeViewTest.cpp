/*
 * Tests the query tree against real files: a test writes queries and folders to a temporary
 * Queries directory, then builds a tree, which lists them while it is constructed. Making a
 * query's item current runs it, and the document then holds a definition that reads through the
 * file handle owned by the tree. Renaming and deleting must therefore keep file, handle, item and
 * document in step, also when they are refused. Messages, status texts and answers to questions go
 * through a recording user interface, which tests clear to look at one step alone. Files have to
 * be written before the tree is made.
 */
#include <sys/stat.h>
#include <unistd.h>

#include <map>

#include <QAction>
#include <QContextMenuEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "editor/QueryFolder.h"
#include "editor/QueryName.h"
#include "editor/QueryRename.h"
#include "platform/FileHandle.h"
#include "platform/NativePath.h"
#include "query/QueryDefinition.h"
#include "resources/ResourceIds.h"
#include "tests/platform/ChildHandshake.h"
#include "tests/windows/WindowFixture.h"
#include "windows/tree/PxQueueTreeView.h"
#include "windows/frame/ResourceImages.h"

namespace {

using Platform::ACCESS_READ;
using Platform::ACCESS_WRITE;
using Platform::SHARE_READ;
using Platform::SHARE_WRITE;

// Exit code of the child process when it could not open the file or its handshake failed; the
// parent expects 0.
constexpr int kChildFailed = 3;

// The labels of the tree, depth first, indented by two blanks a level.
std::vector<std::string> Outline(const QTreeWidget& tree)
{
    // Besides collecting labels this checks that each item with children is expanded, so a
    // collapsed folder fails the test that asked for the outline.
    std::vector<std::string> lines;
    // A std::function, because the lambda calls itself and needs a name with a complete type to do
    // so.
    std::function<void(const QTreeWidgetItem*, int)> walk = [&](const QTreeWidgetItem* item,
                                                                 int depth) {
        // The root has depth 0 and no indent, so "early" in the folder "daily" comes out as four
        // blanks and the name.
        lines.push_back(std::string(depth * 2, ' ') + item->text(0).toStdString());
        EXPECT_TRUE(item->childCount() == 0 || item->isExpanded()) << item->text(0).toStdString();
        for (int i = 0; i < item->childCount(); ++i)
            walk(item->child(i), depth + 1);
    };
    for (int i = 0; i < tree.topLevelItemCount(); ++i)
        walk(tree.topLevelItem(i), 0);
    return lines;
}

// Searches all levels for the whole label and gives the first match, or null when there is none.
// Tests use the null to show that an item is gone.
QTreeWidgetItem* FindLabel(const QTreeWidget& tree, const char* label)
{
    const QList<QTreeWidgetItem*> found =
        tree.findItems(QString::fromUtf8(label), Qt::MatchExactly | Qt::MatchRecursive);
    return found.isEmpty() ? nullptr : found.first();
}

// Asks only whether the path exists, not whether it may be read or written; folders count as well.
bool Exists(const std::string& path)
{
    return access(path.c_str(), F_OK) == 0;
}

}  // namespace

// Trees made here share the fixture's document, so a test can look from both sides at what a
// selection, a rename or a deletion did.
class TreeViewTest : public CWindowTest {
protected:
    // The caller owns the tree and may destroy it early, which closes its files and detaches it
    // from the document. Queries written after this call are not in the tree.
    std::unique_ptr<CPxQueueTreeView> MakeTree()
    {
        return std::make_unique<CPxQueueTreeView>(document, Settings(),
                                                  QueriesDirectory().c_str(), nullptr);
    }

    // The action must exist in the tree, as the result of the search is dereferenced.
    BOOL Enabled(CPxQueueTreeView& tree, UINT id)
    {
        return tree.FindAction(id)->isEnabled();
    }
};

TEST_F(TreeViewTest, ListsFoldersThenFilesInNameOrderWithoutLinksOrSpecialFiles)
{
    Platform::CreateDirectory(QueryPath("daily").c_str());
    // Written in another order than the expected one, so that the order of creation cannot pass
    // for sorting.
    WriteQuery("daily/Late");
    WriteQuery("daily/early");
    WriteQuery("Weekly");
    WriteQuery("all");
    Platform::CreateDirectory(QueryPath("Archive").c_str());
    // A link back up would make the walk endless; a FIFO would hang the open.
    // (Wine makes no symbolic links, and Windows has no FIFOs.)
    if (!WhyNoSymbolicLinks()) {
        ASSERT_TRUE(MakeSymbolicLink(QueriesDirectory(), QueryPath("Loop")));
        ASSERT_TRUE(MakeSymbolicLink(QueryPath("Weekly"), QueryPath("Linked")));
    }
#ifndef _WIN32
    ASSERT_EQ(mkfifo(QueryPath("pipe").c_str(), 0600), 0);
#endif

    auto tree = MakeTree();

    // Names are compared without regard to case. By character codes "Late" would come before
    // "early" and "Weekly" before "all", since capitals have the lower codes. The folders stand
    // before the files on each level, and the links and the pipe do not appear.
    const std::vector<std::string> expected = {
        "FAX Queues", "  Archive", "  daily", "    early", "    Late", "  all", "  Weekly",
    };
    EXPECT_EQ(Outline(*tree), expected);
    EXPECT_TRUE(ui.messages.empty());
    EXPECT_TRUE(tree->selectedItems().isEmpty()) << "nothing is selected after start-up";
    EXPECT_EQ(document.GetTreeView(), tree.get());
}

// A query shows its own picture (image 5 of bitmap 150, a page under a magnifying glass), not
// the yellow folder of images 1 and 2; folders keep their grey folders.
TEST_F(TreeViewTest, QueriesAndFoldersHaveIconsOfTheirOwn)
{
    Platform::CreateDirectory(QueryPath("daily").c_str());
    WriteQuery("daily/Late");
    auto tree = MakeTree();
    const QList<QPixmap> images = CResourceImages::LoadImageList(IDB_TREE_ICONS, 16);
    // The indexes used below run up to 5, so the list must have all six images before any is
    // fetched.
    ASSERT_EQ(images.size(), 6);
    // Asks for 16 by 16 pixels at a ratio of 1.0, so nothing is scaled for the screen, and
    // converts to one format, so the comparison is about pixels and not about how they are stored.
    const auto picture = [](const QTreeWidgetItem* item, QIcon::Mode mode) {
        return item->icon(0).pixmap(QSize(16, 16), 1.0, mode).toImage().convertToFormat(QImage::Format_ARGB32);
    };
    const auto image = [&images](int index) { return images[index].toImage().convertToFormat(QImage::Format_ARGB32); };
    const QTreeWidgetItem* query = FindLabel(*tree, "Late");
    const QTreeWidgetItem* folder = FindLabel(*tree, "daily");
    EXPECT_EQ(picture(query, QIcon::Normal), image(5));
    EXPECT_EQ(picture(query, QIcon::Selected), image(5));
    // A folder changes from image 3 to image 4 when selected, while a query keeps image 5 in both
    // states.
    EXPECT_EQ(picture(folder, QIcon::Normal), image(3));
    EXPECT_EQ(picture(folder, QIcon::Selected), image(4));
    // Makes the checks above mean something: if the images were equal, a query with the yellow
    // folder would pass too.
    for (int yellow : {1, 2})
        EXPECT_NE(image(5), image(yellow));
    const std::string path = dir.File("tree.png");
    tree->resize(200, 100);
    EXPECT_TRUE(tree->grab().save(QString::fromStdString(path)));
}

TEST_F(TreeViewTest, MissingQueriesDirectoryLeavesTheRootAlone)
{
    // The fixture's directory is still empty here, so it can be removed. The tree must then come
    // up with its root and without a failure.
    Platform::RemoveDirectory(QueriesDirectory().c_str());
    auto tree = MakeTree();
    EXPECT_EQ(Outline(*tree), std::vector<std::string>{"FAX Queues"});
}

TEST_F(TreeViewTest, FileThatCannotBeOpenedIsListedButLoadsNothing)
{
    WriteQuery("Held");
    Platform::CFileHandle exclusive;
    // Sharing nothing makes the tree's own open of this file fail. The handle has to live until
    // the end of the test.
    ASSERT_TRUE(exclusive.Open(QueryPath("Held").c_str(), ACCESS_READ, 0,
                               Platform::Disposition::OpenExisting));

    auto tree = MakeTree();

    // The failure is reported while the tree is built, before anything is selected.
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0], "Unable to open file - " + QueryPath("Held"));
    QTreeWidgetItem* item = FindLabel(*tree, "Held");
    ASSERT_NE(item, nullptr);
    // The item is there without a file behind it, so code that takes the file of an item must
    // expect null. Selecting such an item leaves the document without a definition.
    EXPECT_EQ(tree->GetQueryFile(item), nullptr);
    tree->setCurrentItem(item);
    EXPECT_EQ(document.GetDefinition(), nullptr);
    EXPECT_FALSE(tree->IsQuerySelected());
}

// The document may outlive the tree (a window made again over it): the query whose file goes with
// the tree is let go, and the next tree's first run reaches no file of the old one.
TEST_F(TreeViewTest, ADocumentThatOutlivesTheTreeLetsGoOfTheQueryWhoseFileGoes)
{
    WriteQuery("Late");
    auto tree = MakeTree();
    tree->setCurrentItem(FindLabel(*tree, "Late"));
    ASSERT_NE(document.GetDefinition(), nullptr);
    // The definition keeps the address of a handle that lives in the tree. If the document held on
    // to it, that address would point to freed memory from here on.
    tree.reset();
    EXPECT_EQ(document.GetDefinition(), nullptr);
    EXPECT_STREQ(document.GetTitle(), "");
    tree = MakeTree();
    tree->setCurrentItem(FindLabel(*tree, "Late"));
    ASSERT_NE(document.GetDefinition(), nullptr);
    // Compares addresses: the document must read through the handle of the new tree.
    EXPECT_EQ(document.GetDefinition()->GetFile(), &tree->GetLoadedFile()->handle);
}

TEST_F(TreeViewTest, SelectingAQueryRunsItAndSelectingAFolderDoesNot)
{
    Platform::CreateDirectory(QueryPath("daily").c_str());
    WriteQuery("daily/Late");
    auto tree = MakeTree();

    // The folder comes first, while nothing has run, so the empty list of status texts shows that
    // selecting it started no query.
    tree->setCurrentItem(FindLabel(*tree, "daily"));
    EXPECT_FALSE(tree->IsQuerySelected());
    EXPECT_FALSE(Enabled(*tree, ID_FILE_RENAME));
    EXPECT_TRUE(ui.statusTexts.empty());

    tree->setCurrentItem(FindLabel(*tree, "Late"));
    EXPECT_TRUE(tree->IsQuerySelected());
    EXPECT_TRUE(Enabled(*tree, ID_FILE_RENAME));
    ASSERT_NE(document.GetDefinition(), nullptr);
    // The document borrows the handle and does not open the file a second time; the tree stays its
    // owner.
    EXPECT_EQ(document.GetDefinition()->GetFile(), &tree->GetLoadedFile()->handle);
    ASSERT_FALSE(ui.statusTexts.empty());
    EXPECT_EQ(ui.statusTexts.front(), "Loading Query - Late");
    // Without a record list the document cannot show it.
    EXPECT_EQ(ui.statusTexts.back(), "Failed to Load - " + QueryPath("daily/Late"));
    // The failed load beeps once and brings the wait count back to zero, so the wait state ends on
    // the failure path as well.
    EXPECT_EQ(ui.beeps, 1);
    EXPECT_EQ(ui.waitDepth, 0);
}

TEST_F(TreeViewTest, InvalidQueryFileIsReportedAndTheCurrentQueryStays)
{
    WriteQuery("Good");
    // Ten bytes are too few for a query file, yet it opens without trouble. The fault shows only
    // when the item is selected, unlike that of a file that cannot be opened.
    WriteWholeFile(QueryPath("Short"), std::string(10, 'x'));
    auto tree = MakeTree();
    tree->setCurrentItem(FindLabel(*tree, "Good"));
    const CQueryDefinition* shown = document.GetDefinition();
    // Good has left its own texts, as its run ended without a record list. They are cleared so
    // that what follows belongs to Short.
    ui.messages.clear();
    ui.statusTexts.clear();

    tree->setCurrentItem(FindLabel(*tree, "Short"));

    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0], QueryPath("Short") + " - is an invalid query file.");
    EXPECT_EQ(ui.statusTexts.back(), QueryPath("Short") + " - is an invalid query file. ");
    // The same pointer as before: the new file is checked before the old definition is given up.
    EXPECT_EQ(document.GetDefinition(), shown);
}

TEST_F(TreeViewTest, RightPressMakesTheItemCurrentWithoutSelectingIt)
{
    WriteQuery("First");
    WriteQuery("Second");
    auto tree = MakeTree();
    // Item rectangles are used as click positions below, so the tree gets a size and is shown
    // first.
    tree->resize(300, 300);
    tree->show();
    tree->setCurrentItem(FindLabel(*tree, "First"));
    const CQueryDefinition* shown = document.GetDefinition();

    QTreeWidgetItem* second = FindLabel(*tree, "Second");
    // The rectangle is in viewport coordinates, and the mouse events must therefore go to the
    // viewport, not to the tree.
    const QPoint where = tree->visualItemRect(second).center();
    QTest::mousePress(tree->viewport(), Qt::RightButton, Qt::NoModifier, where);
    QTest::mouseRelease(tree->viewport(), Qt::RightButton, Qt::NoModifier, where);

    // Current and selected come apart here: GetCurrentItem gives Second, the item a menu would act
    // on, while the selection stays on First, whose query is shown.
    EXPECT_EQ(tree->GetCurrentItem(), second);
    EXPECT_EQ(tree->selectedItems(), QList<QTreeWidgetItem*>{FindLabel(*tree, "First")});
    EXPECT_EQ(document.GetDefinition(), shown) << "a right click must not run a query";
}

TEST_F(TreeViewTest, ContextMenuOffersRenameAndRefusesADamagedFile)
{
    WriteQuery("Good");
    std::string damaged = CQueryFileWriter(0).BuildImage();
    damaged += "extra";  // the size field no longer matches the length
    WriteWholeFile(QueryPath("Damaged"), damaged);
    auto tree = MakeTree();
    tree->resize(300, 300);
    tree->show();

    // Sends the menu event alone, without a mouse press, so the tree must find the item from the
    // position in the event.
    auto rightClick = [&](const char* label) {
        const QPoint where = tree->visualItemRect(FindLabel(*tree, label)).center();
        QContextMenuEvent event(QContextMenuEvent::Mouse, where, tree->viewport()->mapToGlobal(where));
        QApplication::sendEvent(tree->viewport(), &event);
    };

    // The flags start as false, so a menu that never opens fails the checks after the click.
    bool shown = false;
    bool propertiesEnabled = false;
    bool renameEnabled = false;
    // Registered before the click, because the menu can only be examined while it is open.
    CloseNextMenu([&](QMenu& menu) {
        shown = menu.objectName() == QString::number(IDR_QUERY_CONTEXT);
        for (QAction* action : menu.actions()) {
            if (action->objectName() == QString::number(ID_QUERY_PROPERTIES))
                propertiesEnabled = action->isEnabled();
            if (action->objectName() == QString::number(ID_QUERY_RENAME))
                renameEnabled = action->isEnabled();
        }
    });
    rightClick("Good");
    EXPECT_TRUE(shown);
    EXPECT_TRUE(propertiesEnabled);
    EXPECT_TRUE(renameEnabled);
    EXPECT_TRUE(ui.messages.empty());

    // No menu callback is registered this time: the damaged file must be reported instead, and no
    // popup may be left open.
    rightClick("Damaged");
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0], "File - " + QueryPath("Damaged") + " is not a valid query.");
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
}

// Shift+F10 and the Menu key open the menu of the current item at that item, a query's or a
// folder's, and make it the item the menu acts on; a keyboard menu event of the platform too.
TEST_F(TreeViewTest, ShiftF10AndTheMenuKeyOpenTheMenuOfTheCurrentItemAtIt)
{
    Platform::CreateDirectory(QueryPath("Daily").c_str());
    WriteQuery("Daily/Late");
    WriteQuery("Good");
    auto tree = MakeTree();
    tree->resize(300, 300);
    tree->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(tree.get()));
    // Covers both keys and both menus: each row names the item, the key to press on it and the
    // menu expected.
    const struct {
        const char* label;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        UINT menu;
    } cases[] = {
        {"Good", Qt::Key_F10, Qt::ShiftModifier, IDR_QUERY_CONTEXT},
        {"Late", Qt::Key_Menu, Qt::NoModifier, IDR_QUERY_CONTEXT},
        {"Daily", Qt::Key_F10, Qt::ShiftModifier, IDR_FOLDER_CONTEXT},
    };
    for (const auto& c : cases) {
        QTreeWidgetItem* item = FindLabel(*tree, c.label);
        // NoUpdate moves the current item and leaves the selection alone, so the menu has to
        // follow the current item.
        tree->setCurrentItem(item, 0, QItemSelectionModel::NoUpdate);
        const QRect rect = tree->visualItemRect(item);
        QString shown;
        QPoint at;
        CloseNextMenu([&](QMenu& menu) {
            shown = menu.objectName();
            // The menu's position is global and is mapped back to the viewport, where the item's
            // rectangle is given. The menu must open at the item's lower edge, give or take 2
            // pixels.
            at = tree->viewport()->mapFromGlobal(menu.pos());
        });
        QTest::keyClick(tree.get(), c.key, c.modifiers);
        EXPECT_EQ(shown, QString::number(c.menu)) << c.label;
        EXPECT_NEAR(at.y(), rect.bottom(), 2) << c.label;
        EXPECT_EQ(tree->GetCurrentItem(), item) << c.label;
    }
    QTreeWidgetItem* good = FindLabel(*tree, "Good");
    tree->setCurrentItem(good, 0, QItemSelectionModel::NoUpdate);
    QString shown;
    CloseNextMenu([&](QMenu& menu) { shown = menu.objectName(); });
    // The point lies near the bottom of the 300 pixel high tree, away from Good. For a keyboard
    // event the current item counts, not the point, so the query menu must still come up.
    QContextMenuEvent keyboard(QContextMenuEvent::Keyboard, QPoint(5, 290), tree->mapToGlobal(QPoint(5, 290)));
    QApplication::sendEvent(tree.get(), &keyboard);
    EXPECT_EQ(shown, QString::number(IDR_QUERY_CONTEXT));
    EXPECT_TRUE(ui.messages.empty());
}

TEST_F(TreeViewTest, RenameMovesTheFileRelabelsItsItemAndRenamesTheCaption)
{
    WriteQuery("Early");
    auto tree = MakeTree();
    QTreeWidgetItem* item = FindLabel(*tree, "Early");
    tree->setCurrentItem(item);
    ASSERT_STREQ(document.GetTitle(), "");  // no record list: the run did not reach it
    // Set by hand, so that the rename has a caption to replace.
    document.SetTitle("Early");

    EXPECT_TRUE(tree->RenameItem(item, QStringLiteral("Late")));

    EXPECT_TRUE(ui.messages.empty());
    EXPECT_FALSE(Exists(QueryPath("Early")));
    EXPECT_TRUE(Exists(QueryPath("Late")));
    EXPECT_EQ(item->text(0), QStringLiteral("Late"));
    EXPECT_STREQ(document.GetTitle(), "Late");
    // The same file object serves under the new name.
    CPxQueueTreeView::CQueryFile* file = tree->GetQueryFile(item);
    EXPECT_EQ(file->path, QueryPath("Late"));
    // A new definition read through the same handle shows that it is open and refers to the moved
    // file.
    CQueryDefinition again(&file->handle);
    EXPECT_TRUE(again.IsValid());
}

TEST_F(TreeViewTest, RenameRefusesNamesByTheNameRule)
{
    WriteQuery("Query");
    WriteQuery("Other");
    WriteQuery("Failed");
    auto tree = MakeTree();
    QTreeWidgetItem* item = FindLabel(*tree, "Query");
    const std::string before = ReadWholeFile(QueryPath("Other"));

    // The cases also fix which rule wins when several apply. A single blank counts as empty, not
    // as a trailing blank, and "." and "../Escaped" are invalid names, not names with a leading
    // dot. "FAILED" differs from the existing "Failed" only in case and gets a text of its own.
    const struct {
        QString name;
        std::string reason;
    } cases[] = {
        {QString(), CQueryName::EMPTY_TEXT},
        {QStringLiteral(" "), CQueryName::EMPTY_TEXT},
        {QStringLiteral("."), CQueryName::InvalidText(".")},
        {QStringLiteral(".."), CQueryName::InvalidText("..")},
        {QStringLiteral("../Escaped"), CQueryName::InvalidText("../Escaped")},
        {QStringLiteral("a\\b"), CQueryName::InvalidText("a\\b")},
        {QStringLiteral("tab\there"), CQueryName::InvalidText("tab\there")},
        {QStringLiteral(".hidden"), CQueryName::LEADING_DOT_TEXT},
        {QStringLiteral("Sent "), CQueryName::TRAILING_TEXT},
        {QString(300, QLatin1Char('x')), CQueryName::TOO_LONG_TEXT},
        {QStringLiteral("Other"), CQueryName::ExistsText("Other")},
        {QStringLiteral("FAILED"), CQueryName::CaseClashText("FAILED", "Failed")},
    };
    for (const auto& c : cases) {
        // Cleared for each name, so that exactly one message can be expected and belongs to this
        // case.
        ui.messages.clear();
        EXPECT_FALSE(tree->RenameItem(item, c.name)) << c.name.toStdString();
        ASSERT_EQ(ui.messages.size(), 1u) << c.name.toStdString();
        EXPECT_EQ(ui.messages[0], CQueryRename::RefusedText(c.reason));
        EXPECT_EQ(item->text(0), QStringLiteral("Query"));
        EXPECT_TRUE(Exists(QueryPath("Query")));
        // A refusal must leave the item usable: its label, its file and its open handle are as
        // before.
        EXPECT_TRUE(tree->GetQueryFile(item)->handle.IsOpen());
    }
    EXPECT_EQ(ReadWholeFile(QueryPath("Other")), before) << "another file is never replaced";
    // This is where "../Escaped" would have led, one level above the Queries directory.
    EXPECT_FALSE(Exists(dir.File("Escaped")));
}

// A renamed query moves to its place in name order, staying selected and current, without
// running again.
TEST_F(TreeViewTest, ARenamedItemMovesToItsPlaceInNameOrder)
{
    Platform::CreateDirectory(QueryPath("daily").c_str());
    WriteQuery("daily/Alpha");
    WriteQuery("daily/Beta");
    WriteQuery("Zulu");
    auto tree = MakeTree();
    QTreeWidgetItem* alpha = FindLabel(*tree, "Alpha");
    tree->setCurrentItem(alpha);
    const CQueryDefinition* shown = document.GetDefinition();
    ui.statusTexts.clear();

    // "gamma" belongs after "Beta" although the item stood before it, so the item really has to
    // move.
    ASSERT_TRUE(tree->RenameItem(alpha, QStringLiteral("gamma")));
    EXPECT_EQ(Outline(*tree), (std::vector<std::string>{"FAX Queues", "  daily", "    Beta",
                                                        "    gamma", "  Zulu"}));
    EXPECT_EQ(tree->currentItem(), alpha);
    EXPECT_EQ(tree->selectedItems(), QList<QTreeWidgetItem*>{alpha});
    // The same definition and no new status text show that moving the item did not count as a new
    // selection, which would have run a query.
    EXPECT_EQ(document.GetDefinition(), shown);
    EXPECT_TRUE(ui.statusTexts.empty());

    // This item is neither current nor selected. By name alone "Able" would come before "daily".
    ASSERT_TRUE(tree->RenameItem(FindLabel(*tree, "Zulu"), QStringLiteral("Able")));
    EXPECT_EQ(Outline(*tree), (std::vector<std::string>{"FAX Queues", "  daily", "    Beta",
                                                        "    gamma", "  Able"}))
        << "folders stay before files";
}

// Holds a query file open in another process until the parent lets it go. The path is argument 2
// although the test passes only the path: the handshake puts two arguments of its own in front.
ORVANE_CHILD(TreeHoldQueryFile)
{
    Platform::CFileHandle file;
    // Shares reading and writing but not deletion, so the tree can keep the file open while a
    // rename or a deletion is refused.
    const bool opened = file.Open(args.at(2).c_str(), ACCESS_READ | ACCESS_WRITE,
                                  SHARE_READ | SHARE_WRITE, Platform::Disposition::OpenExisting);
    // The file object lives until the child returns, so the file stays held for as long as the
    // child waits.
    return CChildHandshake::ReportAndWait(args, opened) == 0 ? 0 : kChildFailed;
}

TEST_F(TreeViewTest, RenameIsRefusedWhileAnotherProgramHoldsTheFileWithoutDeleteSharing)
{
    WriteQuery("Busy");
    auto tree = MakeTree();
    QTreeWidgetItem* item = FindLabel(*tree, "Busy");
    CChildHandshake holder;
    // Started after the tree has opened the file and before the rename, so the rename is what
    // meets the foreign handle.
    ASSERT_TRUE(holder.Start("TreeHoldQueryFile", {QueryPath("Busy")}));

    EXPECT_FALSE(tree->RenameItem(item, QStringLiteral("Late")));

    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0], "The query cannot be renamed. The query is in use by another user.");
    EXPECT_TRUE(Exists(QueryPath("Busy")));
    EXPECT_FALSE(Exists(QueryPath("Late")));
    EXPECT_EQ(item->text(0), QStringLiteral("Busy"));
    // The tree has to give up its own handle for a rename and must take it back when the rename
    // fails, or the query could no longer be read.
    CQueryDefinition again(&tree->GetQueryFile(item)->handle);
    EXPECT_TRUE(again.IsValid()) << "the file is open again under its old name";
    // Lets the child end and gives its exit code; 0 means that it did hold the file.
    EXPECT_EQ(holder.Finish(), 0);
}

TEST_F(TreeViewTest, LabelEditorRenamesOnEnterAndEscapeChangesNothing)
{
    WriteQuery("Draft");
    WriteQuery("Middle");
    auto tree = MakeTree();
    tree->resize(300, 300);
    tree->show();
    QTreeWidgetItem* item = FindLabel(*tree, "Draft");
    tree->setCurrentItem(item);

    // Goes the way of the user: the rename action opens the editor, the text is replaced and the
    // key ends it. A fatal assertion leaves only this lambda, and the checks after each call then
    // fail.
    auto edit = [&](const char* text, int key) {
        tree->FindAction(ID_FILE_RENAME)->trigger();
        // Takes the first line editor found in the tree, so the editor of an earlier call must be
        // gone by now. That is why each call ends by carrying out the deferred deletions.
        auto* editor = tree->findChild<QLineEdit*>();
        ASSERT_NE(editor, nullptr);
        editor->setText(QString::fromUtf8(text));
        QTest::keyClick(editor, static_cast<Qt::Key>(key));
        // Enter commits on the next turn of the loop; the closed editor goes after that.
        QApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    };

    edit("Discarded", Qt::Key_Escape);
    EXPECT_EQ(item->text(0), QStringLiteral("Draft"));
    EXPECT_TRUE(Exists(QueryPath("Draft")));
    EXPECT_FALSE(Exists(QueryPath("Discarded")));

    // The item moves to its place while its editor commits.
    edit("Final", Qt::Key_Return);
    EXPECT_EQ(item->text(0), QStringLiteral("Final"));
    EXPECT_TRUE(Exists(QueryPath("Final")));
    EXPECT_TRUE(ui.messages.empty());
    EXPECT_EQ(Outline(*tree), (std::vector<std::string>{"FAX Queues", "  Final", "  Middle"}));
    // The rename action works on the current item, so it is set again before the second edit.
    // "Zed" sorts after "Middle", which makes the item move down this time.
    tree->setCurrentItem(item);
    edit("Zed", Qt::Key_Return);
    EXPECT_EQ(Outline(*tree), (std::vector<std::string>{"FAX Queues", "  Middle", "  Zed"}));
    EXPECT_EQ(tree->currentItem(), item);
    EXPECT_TRUE(ui.messages.empty());
}

TEST_F(TreeViewTest, StoresItsWidthAsTheSplitterWidthWhenDestroyed)
{
    {
        // The inner block ends the tree's life, since the width is stored on destruction.
        auto tree = MakeTree();
        tree->resize(234, 300);
    }
    int width = 0;
    // Section and entry stand in one literal with a null character between them. The value started
    // at 0, so a width that was not read cannot pass for 234.
    EXPECT_TRUE(Settings().ReadInt("MainWindow\0SplitterWidth", width));
    EXPECT_EQ(width, 234);
    EXPECT_EQ(document.GetTreeView(), nullptr);
}

TEST_F(TreeViewTest, NewLabelFromTheDocumentGoesToTheItemOfTheContextFile)
{
    WriteQuery("Shown");
    WriteQuery("Edited");
    auto tree = MakeTree();
    tree->resize(300, 300);
    tree->show();
    tree->setCurrentItem(FindLabel(*tree, "Shown"));
    // The query editor works on the file last right-clicked, which need not be the shown one.
    QTreeWidgetItem* edited = FindLabel(*tree, "Edited");
    // The menu itself does not matter here; it only has to be closed again so that the test can go
    // on.
    CloseNextMenu([](QMenu&) {});
    const QPoint where = tree->visualItemRect(edited).center();
    QContextMenuEvent event(QContextMenuEvent::Mouse, where, tree->viewport()->mapToGlobal(where));
    QApplication::sendEvent(tree->viewport(), &event);

    // The new label travels from the document to the tree, which must apply it to the file of the
    // last menu and not to the one whose query is shown.
    document.SetQueryLabel("Renamed");

    EXPECT_EQ(edited->text(0), QStringLiteral("Renamed"));
    EXPECT_NE(FindLabel(*tree, "Shown"), nullptr);
}

TEST_F(TreeViewTest, TwoCopiesListingTheSameQueryCannotRenameIt)
{
    WriteQuery("Shared");
    auto mine = MakeTree();
    auto theirs = MakeTree();  // another copy of the program on the same Queries directory

    // The tree can close its own handle for the rename, but not the one the other tree has on the
    // same file.
    EXPECT_FALSE(mine->RenameItem(FindLabel(*mine, "Shared"), QStringLiteral("Moved")));
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0], "The query cannot be renamed. The query is in use by another user.");
    EXPECT_TRUE(Exists(QueryPath("Shared")));

    // Destroying the second tree closes its handles, and the same rename then succeeds. This shows
    // that the open file was the only obstacle.
    theirs.reset();
    EXPECT_TRUE(mine->RenameItem(FindLabel(*mine, "Shared"), QStringLiteral("Moved")));
    EXPECT_TRUE(Exists(QueryPath("Moved")));
}

namespace {

// Makes the item current as a right press does, without selecting it.
void RightPress(CPxQueueTreeView& tree, QTreeWidgetItem* item)
{
    // The item needs a place in a tree that is shown and large enough, as the click goes to the
    // middle of its rectangle.
    const QPoint where = tree.visualItemRect(item).center();
    QTest::mousePress(tree.viewport(), Qt::RightButton, Qt::NoModifier, where);
    QTest::mouseRelease(tree.viewport(), Qt::RightButton, Qt::NoModifier, where);
}

}  // namespace

// The root and the folders have a menu of their own: a new query or folder in them, and Delete
// for a folder; a query's menu offers Delete and the new ones in its folder as well.
TEST_F(TreeViewTest, FoldersAndQueriesOfferNewQueryNewFolderAndDelete)
{
    Platform::CreateDirectory(QueryPath("daily").c_str());
    WriteQuery("Good");
    auto tree = MakeTree();
    tree->resize(300, 300);
    tree->show();
    struct CCase {
        const char* label;
        UINT menu;
        bool deleteEnabled;
    };
    // The root is treated as a folder but offers Delete only greyed out, since it stands for the
    // Queries directory itself.
    for (const CCase c : {CCase{"FAX Queues", IDR_FOLDER_CONTEXT, false},
                          CCase{"daily", IDR_FOLDER_CONTEXT, true},
                          CCase{"Good", IDR_QUERY_CONTEXT, true}}) {
        SCOPED_TRACE(c.label);
        std::map<UINT, bool> enabled;
        QString shown;
        CloseNextMenu([&](QMenu& menu) {
            shown = menu.objectName();
            for (QAction* action : menu.actions()) {
                // The key is the command id, read back from the action's object name. Separators
                // are left out because they stand for no command.
                if (!action->isSeparator())
                    enabled[action->objectName().toUInt()] = action->isEnabled();
            }
        });
        const QPoint where = tree->visualItemRect(FindLabel(*tree, c.label)).center();
        QContextMenuEvent event(QContextMenuEvent::Mouse, where, tree->viewport()->mapToGlobal(where));
        QApplication::sendEvent(tree->viewport(), &event);
        EXPECT_EQ(shown, QString::number(c.menu));
        EXPECT_TRUE(enabled[ID_TREE_NEW_QUERY]);
        EXPECT_TRUE(enabled[ID_TREE_NEW_FOLDER]);
        // Has to come before the next line: there the map would add a missing Delete as false, and
        // the root's case would pass without the entry being in the menu.
        ASSERT_EQ(enabled.count(ID_TREE_DELETE), 1u);
        EXPECT_EQ(enabled[ID_TREE_DELETE], c.deleteEnabled);
    }
    EXPECT_TRUE(ui.messages.empty());
}

TEST_F(TreeViewTest, NewFolderMakesAFolderInTheItemsFolderByTheNameRule)
{
    Platform::CreateDirectory(QueryPath("daily").c_str());
    WriteQuery("daily/Late");
    auto tree = MakeTree();
    tree->resize(300, 300);
    tree->show();
    RightPress(*tree, FindLabel(*tree, "Late"));  // a query: its folder gets the new one

    bool refused = false;
    OnNextModal([&](QDialog& dialog) {
        EXPECT_EQ(dialog.objectName(), QString::number(IDD_NEW_FOLDER));
        auto* name = FindControl<QLineEdit>(&dialog, IDC_NEW_FOLDER_NAME);
        ASSERT_NE(name, nullptr);
        EXPECT_EQ(name->text(), CQueryFolder::NEW_NAME);
        auto* ok = FindControl<QPushButton>(&dialog, Platform::IDOK);
        // The trailing blank breaks the name rule. The dialog must stay open, so that the name can
        // be corrected in place and confirmed again.
        name->setText(QStringLiteral("Weekly "));
        QTest::mouseClick(ok, Qt::LeftButton);
        refused = dialog.isVisible();
        name->setText(QStringLiteral("Weekly"));
        QTest::mouseClick(ok, Qt::LeftButton);
        EXPECT_FALSE(dialog.isVisible());
    });
    tree->FindAction(ID_TREE_NEW_FOLDER)->trigger();

    // Checked outside the callback, so the test also fails if the dialog never came up.
    EXPECT_TRUE(refused);
    // Exactly one message, from the first click; the accepted name adds none.
    EXPECT_EQ(ui.messages,
              std::vector<std::string>{std::string(CQueryFolder::CREATE_REFUSED) + CQueryName::TRAILING_TEXT});
    EXPECT_EQ(Platform::GetFileAttributes(QueryPath("daily/Weekly").c_str()) &
                  Platform::FILE_ATTRIBUTE_DIRECTORY,
              Platform::FILE_ATTRIBUTE_DIRECTORY);
    // The new folder stands before the query "Late" although its name sorts after it, and it
    // becomes the current item.
    EXPECT_EQ(Outline(*tree), (std::vector<std::string>{"FAX Queues", "  daily", "    Weekly", "    Late"}));
    EXPECT_EQ(tree->currentItem(), FindLabel(*tree, "Weekly"));
    EXPECT_EQ(tree->GetDirectoryFor(FindLabel(*tree, "Weekly")), QueryPath("daily/Weekly"));
}

TEST_F(TreeViewTest, DeleteAsksThenRemovesAQueryOrAnEmptyFolder)
{
    Platform::CreateDirectory(QueryPath("daily").c_str());
    Platform::CreateDirectory(QueryPath("empty").c_str());
    WriteQuery("daily/Late");
    WriteQuery("Kept");
    auto tree = MakeTree();

    // The answer the recorded question box will give; with No, file and item must stay.
    ui.answers = {Platform::IDNO};
    EXPECT_FALSE(tree->DeleteItem(FindLabel(*tree, "Kept")));
    EXPECT_EQ(ui.messages, std::vector<std::string>{"Delete the query Kept?"});
    EXPECT_TRUE(Exists(QueryPath("Kept")));

    ui.messages.clear();
    ui.answers = {Platform::IDYES};
    EXPECT_TRUE(tree->DeleteItem(FindLabel(*tree, "Kept")));
    EXPECT_FALSE(Exists(QueryPath("Kept")));
    EXPECT_EQ(FindLabel(*tree, "Kept"), nullptr);

    ui.messages.clear();
    // A folder with something in it is refused at once: the only message is the reason, and no
    // question was asked.
    EXPECT_FALSE(tree->DeleteItem(FindLabel(*tree, "daily")));
    EXPECT_EQ(ui.messages, std::vector<std::string>{CQueryFolder::NOT_EMPTY_TEXT});
    EXPECT_TRUE(Exists(QueryPath("daily/Late")));

    ui.messages.clear();
    ui.answers = {Platform::IDYES};
    EXPECT_TRUE(tree->DeleteItem(FindLabel(*tree, "empty")));
    EXPECT_EQ(ui.messages, std::vector<std::string>{"Delete the folder empty?"});
    EXPECT_FALSE(Exists(QueryPath("empty")));
    EXPECT_EQ(Outline(*tree), (std::vector<std::string>{"FAX Queues", "  daily", "    Late"}));
    // The root has no place to be deleted from, and its directory must stay.
    EXPECT_FALSE(tree->DeleteItem(tree->topLevelItem(0))) << "the root stays";
}

TEST_F(TreeViewTest, DeleteIsRefusedWhileAnotherProgramHoldsTheQueryOpen)
{
    WriteQuery("Busy");
    auto tree = MakeTree();
    QTreeWidgetItem* item = FindLabel(*tree, "Busy");
    CChildHandshake holder;
    ASSERT_TRUE(holder.Start("TreeHoldQueryFile", {QueryPath("Busy")}));

    ui.answers = {Platform::IDYES};
    EXPECT_FALSE(tree->DeleteItem(item));

    // The question comes first and the refusal second, so the other program's hold is noticed only
    // when the deletion is tried.
    EXPECT_EQ(ui.messages, (std::vector<std::string>{"Delete the query Busy?",
                                                     CQueryRename::IN_USE_DELETE_TEXT}));
    EXPECT_TRUE(Exists(QueryPath("Busy")));
    // The same item as before, not one made again after the refusal.
    EXPECT_EQ(FindLabel(*tree, "Busy"), item);
    CQueryDefinition again(&tree->GetQueryFile(item)->handle);
    EXPECT_TRUE(again.IsValid()) << "the file is open again";
    EXPECT_EQ(holder.Finish(), 0);
}

// The shown query's file going, the document lets go of it: nothing refers to the closed file,
// and nothing else is selected, which would run another query.
TEST_F(TreeViewTest, DeletingTheShownQueryLetsTheDocumentGoOfIt)
{
    WriteQuery("Shown");
    WriteQuery("Other");
    auto tree = MakeTree();
    tree->setCurrentItem(FindLabel(*tree, "Shown"));
    ASSERT_NE(document.GetDefinition(), nullptr);
    // Set by hand, because without a record list the run leaves the title empty, and the check
    // below would prove nothing.
    document.SetTitle("Shown");
    // Leaves out the texts of the first run, so any text found later comes from a query started by
    // the deletion.
    ui.statusTexts.clear();

    ui.answers = {Platform::IDYES};
    EXPECT_TRUE(tree->DeleteItem(FindLabel(*tree, "Shown")));

    EXPECT_EQ(document.GetDefinition(), nullptr);
    EXPECT_STREQ(document.GetTitle(), "");
    // The tree must forget the file as well as the document: a pointer kept here would refer to an
    // entry that went with the item.
    EXPECT_EQ(tree->GetLoadedFile(), nullptr);
    EXPECT_FALSE(tree->IsQuerySelected());
    // "Other" is still in the tree and could take over the selection when its neighbour goes, so
    // this is checked together with the status texts.
    EXPECT_TRUE(tree->selectedItems().isEmpty());
    EXPECT_TRUE(ui.statusTexts.empty()) << "no other query ran";
}
