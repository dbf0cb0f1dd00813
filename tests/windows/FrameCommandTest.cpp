/*
 * Drives the main frame's commands through their actions and keys, and checks which are enabled,
 * what they do and which shortcuts they carry. The fixture shows a frame over a directory with the
 * single query Daily, which no test has loaded at the start. Most checks read the frame's action
 * for a command id, the same object that the toolbar button follows. A command is followed by
 * WaitForLoad before its effect is read, as its work may go on after the trigger returns.
 */
#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QTest>
#include <QStatusBar>
#include <QToolBar>

#include "resources/ResourceIds.h"
#ifndef _WIN32
#ifndef _WIN32
#include "tests/platform/ShellStubs.h"
#endif
#endif
#include "tests/windows/WindowFixture.h"
#include "windows/frame/ApplicationCommands.h"
#include "windows/frame/MainFrame.h"
#include "windows/tree/PxQueueTreeView.h"
#include "windows/frame/SplashWnd.h"

class FrameCommandTest : public CWindowTest {
protected:
    void SetUp() override
    {
        CWindowTest::SetUp();
        WriteQuery("Daily");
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
        // The frame goes first, while the document and the commands it was built on still stand.
        frame.reset();
        CWindowTest::TearDown();
    }

    // The enabling of the command's action, as the menus and the toolbar show it.
    bool Enabled(UINT id)
    {
        // An id without an action fails the test here and counts as disabled, so the caller can go
        // on to the next id.
        QAction* action = frame->FindAction(id);
        EXPECT_NE(action, nullptr) << id;
        return action && action->isEnabled();
    }

    QTreeWidgetItem* QueryItem() const
    {
        // Daily lies below the root, so the search has to be recursive; value(0) gives null
        // instead of failing when nothing matches.
        return frame->GetTreeView()->findItems(QStringLiteral("Daily"),
                                               Qt::MatchExactly | Qt::MatchRecursive).value(0);
    }

    // Given to the frame by address, so declared before it and destroyed after it.
    CApplicationCommands commands{dir.File("Orvane.HLP")};
    std::unique_ptr<CMainFrame> frame;
};

TEST_F(FrameCommandTest, CommandsWithoutACurrentQuery)
{
    // The state right after start, with nothing selected. Query stays enabled even so, and the
    // trigger below the table shows that it is then harmless.
    const struct {
        UINT id;
        bool enabled;
    } cases[] = {
        {ID_VIEW_REFRESH, false},     {ID_VIEW_QUERY, true},       {ID_VIEW_COLUMNS, false},
        {ID_FILE_REPORTS, false},     {ID_FILE_PRINT, false},      {ID_FILE_PRINT_PREVIEW, false},
        {ID_FILE_PROPERTIES, false},  {ID_FILE_RENAME, false},     {ID_FILE_NEW, true},
        {ID_FILE_OPEN, false},        {ID_FILE_SAVE, false},       {ID_FILE_SAVE_AS, false},
        {ID_FILE_MRU_FILE1, false},   {ID_EDIT_UNDO, false},       {ID_EDIT_CUT, false},
        {ID_EDIT_COPY, false},        {ID_EDIT_PASTE, false},      {ID_FILE_PRINT_SETUP, true},
        {ID_APP_ABOUT, true},         {ID_APP_EXIT, true},         {ID_HELP_FINDER, true},
        {ID_HELP, true},              {ID_CONTEXT_HELP, true},     {ID_VIEW_TOOLBAR, true},
        {ID_VIEW_STATUS_BAR, true},   {ID_NEXT_PANE, true},        {ID_PREV_PANE, true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Enabled(c.id), c.enabled) << c.id;
    // Query with no current query does nothing.
    frame->FindAction(ID_VIEW_QUERY)->trigger();
    WaitForLoad();
    EXPECT_EQ(document.GetDefinition(), nullptr);
    EXPECT_TRUE(ui.messages.empty());
}

TEST_F(FrameCommandTest, PropertiesAndRenameFollowTheTreeWhenItIsActive)
{
    CPxQueueTreeView* tree = frame->GetTreeView();
    // Properties and Rename go by the active pane, so the tree is made active before its selection
    // can count.
    frame->SetActiveView(tree);
    tree->setCurrentItem(tree->topLevelItem(0));
    WaitForLoad();
    EXPECT_FALSE(Enabled(ID_FILE_RENAME)) << "the root is no query file";
    EXPECT_FALSE(Enabled(ID_FILE_PROPERTIES));

    tree->setCurrentItem(QueryItem());
    WaitForLoad();
    EXPECT_TRUE(Enabled(ID_FILE_RENAME));
    // The query editor opens for the selected query.
    EXPECT_TRUE(Enabled(ID_FILE_PROPERTIES));
}

TEST_F(FrameCommandTest, DisabledCommandIsInertThroughItsKeys)
{
    CPxQueueTreeView* tree = frame->GetTreeView();
    frame->SetActiveView(tree);
    tree->setCurrentItem(tree->topLevelItem(0));
    WaitForLoad();
    // A known text on the clipboard: a copy that slipped through would replace it with the label
    // of the root.
    QGuiApplication::clipboard()->setText(QStringLiteral("before"));
    ASSERT_FALSE(Enabled(ID_EDIT_COPY));

    // Without the frame's care the tree would copy its current label on either key.
    QTest::keyClick(tree, Qt::Key_C, Qt::ControlModifier);
    QTest::keyClick(tree, Qt::Key_Insert, Qt::ControlModifier);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("before"));
}

TEST_F(FrameCommandTest, ToolbarAndStatusBarToggle)
{
    auto* toolbar = FindControl<QToolBar>(frame.get(), IDW_TOOLBAR);
    ASSERT_NE(toolbar, nullptr);
    ASSERT_TRUE(Enabled(ID_VIEW_TOOLBAR));
    EXPECT_TRUE(frame->FindAction(ID_VIEW_TOOLBAR)->isChecked());
    // Both are shown at the start, so one trigger hides each; the check mark has to change along
    // with the toolbar.
    frame->FindAction(ID_VIEW_TOOLBAR)->trigger();
    WaitForLoad();
    EXPECT_FALSE(toolbar->isVisible());
    EXPECT_FALSE(frame->FindAction(ID_VIEW_TOOLBAR)->isChecked());

    frame->FindAction(ID_VIEW_STATUS_BAR)->trigger();
    WaitForLoad();
    EXPECT_FALSE(frame->statusBar()->isVisible());
}

#ifndef _WIN32
// Linux: the desktop's programs (xdg-open, lp) are stubs on PATH that record their arguments;
// Windows opens and prints through ShellExecuteEx, which the platform suite tests.
TEST_F(FrameCommandTest, HelpOpensTheHelpFileBesideTheProgramThroughTheDesktop)
{
    CShellStubs stubs;
    frame->FindAction(ID_HELP_FINDER)->trigger();
    WaitForLoad();
    // The help file does not exist yet: the user gets one message with its full path, and no
    // program is started.
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0], "Unable to open the help file - " + dir.File("Orvane.HLP"));
    EXPECT_TRUE(stubs.CallsOf("xdg-open").empty());

    // The length is given because the text holds a zero byte, at which a plain C string would end
    // after three characters.
    WriteWholeFile(dir.File("Orvane.HLP"), std::string("?_\x03\x00help", 8));
    ui.messages.clear();
    frame->FindAction(ID_HELP)->trigger();
    WaitForLoad();
    EXPECT_TRUE(ui.messages.empty());
    // Compares the whole list, so a second start or a further argument would fail as well.
    EXPECT_EQ(stubs.CallsOf("xdg-open"), std::vector<std::string>{dir.File("Orvane.HLP")});
}
#endif

TEST_F(FrameCommandTest, ExitClosesTheMainWindow)
{
    // Exit closes the window set here. The pointer is taken back at the end, since the frame is
    // destroyed before the commands are.
    commands.SetMainWindow(frame.get());
    frame->FindAction(ID_APP_EXIT)->trigger();
    WaitForLoad();
    EXPECT_FALSE(frame->isVisible());
    commands.SetMainWindow(nullptr);
}

// Reads the shortcuts of each action and sends no keys, so disabled commands can be checked too. A
// command may stand in the table twice, as Undo does with Ctrl+Z and Alt+Backspace, hence the
// search in its list of shortcuts.
TEST_F(FrameCommandTest, EveryAcceleratorReachesItsCommand)
{
    const struct {
        const char* key;
        UINT id;
    } keys[] = {
        {"Ctrl+N", ID_FILE_NEW},     {"Ctrl+O", ID_FILE_OPEN},         {"Ctrl+S", ID_FILE_SAVE},
        {"Ctrl+P", ID_FILE_PRINT},   {"Ctrl+Z", ID_EDIT_UNDO},         {"Alt+Backspace", ID_EDIT_UNDO},
        {"Ctrl+X", ID_EDIT_CUT},     {"Shift+Del", ID_EDIT_CUT},       {"Ctrl+C", ID_EDIT_COPY},
        {"Ctrl+Ins", ID_EDIT_COPY},  {"Ctrl+V", ID_EDIT_PASTE},        {"Shift+Ins", ID_EDIT_PASTE},
        {"F1", ID_HELP},             {"Shift+F1", ID_CONTEXT_HELP},    {"F5", ID_VIEW_REFRESH},
        {"F6", ID_NEXT_PANE},        {"Shift+F6", ID_PREV_PANE},       {"F7", ID_VIEW_QUERY},
    };
    for (const auto& k : keys) {
        const QAction* action = frame->FindAction(k.id);
        ASSERT_NE(action, nullptr) << k.key;
        EXPECT_TRUE(action->shortcuts().contains(QKeySequence(QString::fromLatin1(k.key))))
            << k.key;
    }
}

TEST_F(FrameCommandTest, DisabledCommandsToolbarButtonIsDisabledToo)
{
    auto* toolbar = FindControl<QToolBar>(frame.get(), IDW_TOOLBAR);
    ASSERT_NE(toolbar, nullptr);
    // Three commands that are disabled without a current query; the two enabled ones after the
    // loop show that the toolbar is not disabled as a whole.
    for (const UINT id : {ID_FILE_OPEN, ID_EDIT_CUT, ID_VIEW_REFRESH}) {
        QWidget* button = toolbar->widgetForAction(frame->FindAction(id));
        ASSERT_NE(button, nullptr) << id;
        EXPECT_FALSE(button->isEnabled()) << id;
    }
    EXPECT_TRUE(toolbar->widgetForAction(frame->FindAction(ID_APP_ABOUT))->isEnabled());
    EXPECT_TRUE(toolbar->widgetForAction(frame->FindAction(ID_FILE_NEW))->isEnabled());
}
