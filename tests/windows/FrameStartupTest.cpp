/*
 * Starts the main frame against the fixture's settings and checks what the user would find on
 * screen. StartFrame creates the frame, shows it with the stored placement and lets events run, so
 * sizes can be read at once. State passes from one start to the next through Settings(), which a
 * test fills beforehand or a frame leaves behind when it goes. A test that starts several frames
 * therefore lets one go before the next reads. The last test runs the built program itself and
 * looks at its exit status and standard error.
 */
#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QSplitter>
#include <QStatusBar>
#include <QToolBar>

#include "platform/ProfileFile.h"
#include "resources/ResourceIds.h"
#include "tests/AccessibilityWalk.h"
#include "tests/windows/WindowFixture.h"
#include "windows/frame/ApplicationCommands.h"
#include "windows/frame/MainFrame.h"
#include "windows/tree/PxQueueTreeView.h"
#include "windows/frame/SplashWnd.h"
#include "windows/frame/WindowPlacement.h"

namespace {

// Section and entry name lie in one array, parted by a NUL. Code that measures it with strlen, or
// makes a std::string from it, sees MainWindow and loses the entry name.
constexpr char kSplitterWidthKey[] = "MainWindow\0SplitterWidth";

QString PaneText(const CMainFrame& frame, UINT id)
{
    const auto* pane = FindControl<QLabel>(&frame, id);
    return pane ? pane->text() : QStringLiteral("<none>");
}

}  // namespace

class FrameStartupTest : public CWindowTest {
protected:
    void TearDown() override
    {
        // The frame is a local of the test body and already destroyed here; a splash that is still
        // up goes before the base class takes down what it set up.
        CSplashWnd::HideSplash();
        CWindowTest::TearDown();
    }

    // A frame as start-up makes it: created, then shown with the stored placement.
    std::unique_ptr<CMainFrame> StartFrame()
    {
        // The frame is handed a pointer to commands, a fixture member, which outlives it as long
        // as the frame stays a local of the test body.
        auto frame = std::make_unique<CMainFrame>(document, Settings(), QueriesDirectory().c_str(),
                                                  &commands);
        // A fatal ASSERT returns without a value, so it cannot stand in a function that returns
        // the frame; the same holds for StoredPlacement.
        EXPECT_TRUE(frame->Create());
        frame->ShowWithPlacement();
        // Queued show and layout events have to run before a caller reads widths or geometry.
        QApplication::processEvents();
        return frame;
    }

    CWindowPlacement StoredPlacement()
    {
        CWindowPlacement placement;
        EXPECT_TRUE(placement.Load(Settings()));
        return placement;
    }

    // Base class members are constructed first, so dir is ready when this initializer uses it.
    CApplicationCommands commands{dir.File("Orvane.HLP")};
};

TEST_F(FrameStartupTest, FirstStartShowsTheDefaultsAndEveryPart)
{
    auto frame = StartFrame();

    EXPECT_EQ(frame->GetTreeView()->width(), 200);
    EXPECT_EQ(frame->windowTitle(), QStringLiteral("Parvex Queue Manager"));
    EXPECT_EQ(PaneText(*frame, ID_SEPARATOR), QStringLiteral("For Help, press F1"));
    EXPECT_EQ(PaneText(*frame, ID_INDICATOR_RECORDS), QStringLiteral("0 Records"));
    // These three are checked for presence alone, since their text depends on the keyboard locks.
    for (const UINT id : {ID_INDICATOR_CAPS, ID_INDICATOR_SCRL, ID_INDICATOR_NUM})
        EXPECT_NE(FindControl<QLabel>(frame.get(), id), nullptr) << id;

    auto* toolbar = FindControl<QToolBar>(frame.get(), IDW_TOOLBAR);
    ASSERT_NE(toolbar, nullptr);
    EXPECT_TRUE(toolbar->isVisible());
    EXPECT_EQ(frame->toolBarArea(toolbar), Qt::TopToolBarArea);
    // Joining ids and separators into one line lets a single comparison check the buttons, their
    // order and their grouping.
    QStringList buttons;
    for (const QAction* action : toolbar->actions())
        buttons << (action->isSeparator() ? QStringLiteral("|") : action->objectName());
    EXPECT_EQ(buttons.join(QLatin1Char(' ')),
              QStringLiteral("57600 57601 57603 | 57635 57634 57637 | 57607 57609 | "
                             "32772 32785 32773 32779 | 57664 | 57669"));
    for (const QAction* action : toolbar->actions())
        EXPECT_TRUE(action->isSeparator() || !action->icon().isNull()) << action->objectName().toStdString();

    auto* splash = CSplashWnd::GetCurrent();
    ASSERT_NE(splash, nullptr) << "the splash shows while the main window is built";
    EXPECT_EQ(splash->parentWidget(), frame.get());
}

TEST_F(FrameStartupTest, RecordPaneIsSetToItsWidthWhenTheFrameIsActivated)
{
    auto frame = StartFrame();
    frame->activateWindow();
    // activateWindow only asks the window system, which may answer late or not at all. Sending the
    // event directly makes the frame handle it before the width is read.
    QEvent activate(QEvent::WindowActivate);
    QApplication::sendEvent(frame.get(), &activate);
    EXPECT_EQ(FindControl<QLabel>(frame.get(), ID_INDICATOR_RECORDS)->width(), 100);
}

TEST_F(FrameStartupTest, PlacementAndSplitterWidthComeBackAtTheNextStart)
{
    {
        // The inner scope destroys this frame before the settings are read, so what it stores as
        // late as its destruction is there too.
        auto frame = StartFrame();
        frame->setGeometry(40, 50, 640, 420);
        auto* splitter = FindControl<QSplitter>(frame.get(), IDW_SPLITTER);
        ASSERT_NE(splitter, nullptr);
        splitter->setSizes({260, 380});
        QApplication::processEvents();
    }
    // Starts at 0 so that a failed read cannot pass for 260.
    int width = 0;
    EXPECT_TRUE(Settings().ReadInt(kSplitterWidthKey, width));
    EXPECT_EQ(width, 260);
    const CWindowPlacement stored = StoredPlacement();
    EXPECT_EQ(stored.showCmd, CWindowPlacement::SW_SHOWNORMAL);
    // The stored right and bottom edges are exclusive, while a QRect made from two points includes
    // both: edges 40 and 680 become points 40 and 679, a width of 640.
    EXPECT_EQ(QRect(QPoint(stored.left, stored.top), QPoint(stored.right - 1, stored.bottom - 1)),
              QRect(40, 50, 640, 420));

    auto frame = StartFrame();
    EXPECT_EQ(frame->geometry(), QRect(40, 50, 640, 420));
    EXPECT_EQ(frame->GetTreeView()->width(), 260);
}

TEST_F(FrameStartupTest, PlacementThatDoesNotReadBackWholeIsIgnored)
{
    // Edges 10, 10, 310, 210 make the rectangle 300 wide and 200 high that the frame must not
    // take.
    CWindowPlacement placement;
    placement.left = 10;
    placement.top = 10;
    placement.right = 310;
    placement.bottom = 210;
    ASSERT_TRUE(placement.Store(Settings()));
    // The stored text is hexadecimal digits and a checksum byte: break the checksum.
    char text[256] = {};
    const std::string ini = dir.File("Orvane.ini");
    Platform::GetProfileString(ini.c_str(), "MainWindow", "Placement", "", text, sizeof(text));
    std::string damaged(text);
    // A checksum byte is two digits, so a shorter text is no stored placement; back() also needs a
    // string that is not empty.
    ASSERT_GE(damaged.size(), 2u);
    // The last digit is sure to change: 0 becomes 1, and anything else becomes 0.
    damaged.back() = damaged.back() == '0' ? '1' : '0';
    Platform::WriteProfileString(ini.c_str(), "MainWindow", "Placement", damaged.c_str());

    auto frame = StartFrame();
    EXPECT_NE(frame->geometry(), QRect(10, 10, 300, 200));
    EXPECT_TRUE(frame->isVisible());
}

TEST_F(FrameStartupTest, PlacementIsShownNormalAndWithinReachWhateverItHolds)
{
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    const struct {
        const char* name;
        int32_t showCmd;
        QRect normal;
        bool maximized;
    } cases[] = {
        {"maximized", CWindowPlacement::SW_SHOWMAXIMIZED, QRect(20, 20, 300, 200), true},
        {"minimized", CWindowPlacement::SW_SHOWMINIMIZED, QRect(20, 20, 300, 200), false},
        {"hidden", CWindowPlacement::SW_HIDE, QRect(20, 20, 300, 200), false},
        {"far right", CWindowPlacement::SW_SHOWNORMAL, QRect(screen.right() + 4000, 30, 300, 200), false},
        {"above", CWindowPlacement::SW_SHOWNORMAL, QRect(30, -5000, 300, 200), false},
        {"larger than the screen", CWindowPlacement::SW_SHOWNORMAL,
         QRect(-9000, -9000, screen.width() * 3, screen.height() * 3), false},
    };
    for (const auto& c : cases) {
        // Storing replaces whatever the previous case's frame left in the settings; that frame was
        // destroyed at the end of its round.
        CWindowPlacement placement;
        placement.showCmd = c.showCmd;
        placement.left = c.normal.left();
        placement.top = c.normal.top();
        // Left plus width is the exclusive edge, 20 + 300 = 320, where QRect::right() would give
        // 319.
        placement.right = c.normal.left() + c.normal.width();
        placement.bottom = c.normal.top() + c.normal.height();
        ASSERT_TRUE(placement.Store(Settings()));

        auto frame = StartFrame();
        EXPECT_TRUE(frame->isVisible()) << c.name;
        EXPECT_FALSE(frame->isMinimized()) << c.name;
        EXPECT_EQ(frame->isMaximized(), c.maximized) << c.name;
        // The size of a maximized window is the platform's choice, so position and width are
        // checked for the others.
        if (!c.maximized) {
            EXPECT_TRUE(screen.contains(frame->geometry().topLeft())) << c.name;
            EXPECT_LE(frame->width(), screen.width()) << c.name;
        }
        CSplashWnd::HideSplash();
    }
}

TEST_F(FrameStartupTest, EveryControlCarriesItsIdAndAnAccessibleName)
{
    auto frame = StartFrame();
    for (const UINT id : {IDW_TOOLBAR, IDW_STATUS_BAR, IDW_SPLITTER, IDW_PANE_TREE, IDW_PANE_LIST})
        EXPECT_NE(FindControl<QWidget>(frame.get(), id), nullptr) << id;
    // A label is read as the text it shows, which may be blank (a lock pane while the lock is
    // off); every other control has a name.
    for (QWidget* widget : frame->findChildren<QWidget*>()) {
        bool numbered = false;
        // The number itself is not needed, only whether the name is one: toUInt clears the flag
        // for an empty name or a word, as Qt's internal children have.
        widget->objectName().toUInt(&numbered);
        if (numbered && !qobject_cast<QLabel*>(widget)) {
            EXPECT_FALSE(AccessibleName(widget).isEmpty()) << widget->objectName().toStdString();
        }
    }
    for (const QAction* action : frame->findChildren<QAction*>()) {
        bool numbered = false;
        action->objectName().toUInt(&numbered);
        if (numbered) {
            EXPECT_FALSE(action->text().isEmpty()) << action->objectName().toStdString();
        }
    }
}

TEST(FrameProgramTest, StartWithAnArgumentFailsWithALineOnStandardError)
{
    std::string output, errors;
    const std::vector<std::string> environment = {"QT_QPA_PLATFORM=offscreen", "LC_ALL=C.UTF-8",
                                                  "HOME=/nonexistent"};
    const int status = RunProgram({ORVANE_BIN_DIR "/Orvane", "queue.pxq"}, &environment, &output,
                                  &errors);
    EXPECT_EQ(status, 1);
    // Searched for, not compared whole, so further lines on standard error do not fail the test.
    EXPECT_NE(errors.find("Orvane: the program takes no arguments: queue.pxq"), std::string::npos)
        << errors;
}
