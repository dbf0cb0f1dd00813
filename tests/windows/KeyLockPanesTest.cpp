// The status bar's CAP, NUM and SCRL panes follow the keyboard's lock states: read again after
// each key and when the window is activated, shown while on, blank while off or unknown.
#include <cstring>

#include <QKeyEvent>
#include <QLabel>
#include <QTest>

#include "resources/ResourceIds.h"
#include "tests/windows/WindowFixture.h"
#include "windows/desktop/KeyLockPanes.h"
#include "windows/frame/MainFrame.h"
#include "windows/list/PxQueueListView.h"
#include "windows/frame/SplashWnd.h"

namespace {

// Reads the states the test sets; none at all when it says they cannot be read.
class CTestLocks : public CKeyboardLocks {
public:
    CTestLocks(const CStates& states, const BOOL& readable) : m_states(states), m_readable(readable) {}
    BOOL Read(CStates& states) override
    {
        if (!m_readable)
            return FALSE;
        states = m_states;
        return TRUE;
    }

private:
    const CStates& m_states;
    const BOOL& m_readable;
};

class KeyLockPanesTest : public CWindowTest {
protected:
    void SetUp() override
    {
        CWindowTest::SetUp();
        frame = std::make_unique<CMainFrame>(document, Settings(), QueriesDirectory().c_str(),
                                             nullptr);
        ASSERT_TRUE(frame->Create());
        CSplashWnd::HideSplash();
        frame->show();
        QApplication::processEvents();
    }
    void TearDown() override
    {
        frame.reset();
        CWindowTest::TearDown();
    }

    QStringList Panes() const
    {
        QStringList texts;
        for (const UINT id : {ID_INDICATOR_CAPS, ID_INDICATOR_NUM, ID_INDICATOR_SCRL}) {
            const QLabel* pane = FindControl<QLabel>(frame.get(), id);
            texts << (pane ? pane->text() : QStringLiteral("<no pane>"));
        }
        return texts;
    }

    std::unique_ptr<CMainFrame> frame;
};

}  // namespace

// The offscreen platform has no keyboard whose locks could be read: nothing is claimed.
TEST_F(KeyLockPanesTest, APlatformThatCannotTellLeavesThePanesBlank)
{
    EXPECT_EQ(Panes(), (QStringList{"", "", ""}));
    QTest::keyClick(frame->GetListView(), Qt::Key_CapsLock);
    EXPECT_EQ(Panes(), (QStringList{"", "", ""}));
}

TEST_F(KeyLockPanesTest, PanesShowTheLocksThatAreOnAfterEachKeyAndActivation)
{
    CKeyboardLocks::CStates states;
    BOOL readable = TRUE;
    ASSERT_NE(frame->GetKeyLockPanes(), nullptr);
    frame->GetKeyLockPanes()->SetLocks(std::make_unique<CTestLocks>(states, readable));
    EXPECT_EQ(Panes(), (QStringList{"", "", ""}));

    const struct {
        CKeyboardLocks::CStates states;
        BOOL readable;
        Qt::Key key;
        QStringList panes;
    } cases[] = {
        {{TRUE, FALSE, FALSE}, TRUE, Qt::Key_CapsLock, {"CAP", "", ""}},
        {{TRUE, TRUE, FALSE}, TRUE, Qt::Key_NumLock, {"CAP", "NUM", ""}},
        {{FALSE, TRUE, TRUE}, TRUE, Qt::Key_ScrollLock, {"", "NUM", "SCRL"}},
        // Switched in another program: any key tells.
        {{TRUE, TRUE, TRUE}, TRUE, Qt::Key_A, {"CAP", "NUM", "SCRL"}},
        // States that can no longer be read are not shown as they were.
        {{TRUE, TRUE, TRUE}, FALSE, Qt::Key_A, {"", "", ""}},
        {{FALSE, FALSE, FALSE}, TRUE, Qt::Key_Shift, {"", "", ""}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.panes.join(',').toStdString());
        states = c.states;
        readable = c.readable;
        QTest::keyClick(frame->GetListView(), c.key);
        EXPECT_EQ(Panes(), c.panes);
    }

    states = {FALSE, FALSE, TRUE};
    QEvent activate(QEvent::WindowActivate);
    QApplication::sendEvent(frame.get(), &activate);
    EXPECT_EQ(Panes(), (QStringList{"", "", "SCRL"}));
}

#if defined(ORVANE_HAVE_XCB_XKB)
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <xcb/xcb.h>
// The XKB header names a member "explicit", which C++ reserves.
#define explicit xkb_explicit
#include <xcb/xkb.h>
#undef explicit

#include "windows/desktop/X11KeyboardLocks.h"

namespace {

// An X server of its own for the test (Xvfb), ended with the test.
class CTestXServer {
public:
    CTestXServer()
    {
        int pipeEnds[2];
        if (access("/usr/bin/Xvfb", X_OK) != 0 || pipe(pipeEnds) != 0)
            return;
        m_pid = fork();
        if (m_pid == 0) {
            close(pipeEnds[0]);
            const std::string fd = std::to_string(pipeEnds[1]);
            execl("/usr/bin/Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-nolisten", "tcp",
                  "-screen", "0", "320x240x24", static_cast<char*>(nullptr));
            _exit(127);
        }
        close(pipeEnds[1]);
        // The server writes its display number once it takes connections.
        char number[16] = {};
        ssize_t got = 0;
        while (m_pid > 0 && got < ssize_t(sizeof number - 1)) {
            const ssize_t n = read(pipeEnds[0], number + got, sizeof number - 1 - size_t(got));
            if (n <= 0 || memchr(number, '\n', size_t(got + n)))
                break;
            got += n;
        }
        close(pipeEnds[0]);
        if (number[0] >= '0' && number[0] <= '9')
            m_display = ":" + std::string(number, strcspn(number, "\n"));
    }
    ~CTestXServer()
    {
        if (m_pid > 0) {
            kill(m_pid, SIGTERM);
            waitpid(m_pid, nullptr, 0);
        }
    }
    const std::string& GetDisplay() const { return m_display; }

private:
    pid_t m_pid = -1;
    std::string m_display;
};

// Locks exactly the given modifiers of the core keyboard, as pressing the lock keys does.
void LockModifiers(xcb_connection_t* connection, uint8_t modifiers)
{
    xcb_xkb_latch_lock_state(connection, XCB_XKB_ID_USE_CORE_KBD, 0xFF, modifiers, 0, 0, 0, 0, 0);
    free(xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));
}

}  // namespace

// On X11 the states are the XKB indicators that the locked modifiers drive.
TEST(X11KeyboardLocksTest, ReadsTheIndicatorsOfTheLockedModifiers)
{
    CTestXServer server;
    if (server.GetDisplay().empty())
        GTEST_SKIP() << "no X server for the test (Xvfb) could be started";
    xcb_connection_t* connection = xcb_connect(server.GetDisplay().c_str(), nullptr);
    ASSERT_FALSE(xcb_connection_has_error(connection));
    std::unique_ptr<CKeyboardLocks> locks = CX11KeyboardLocks::Create(connection);
    ASSERT_NE(locks, nullptr);

    const struct {
        uint8_t modifiers;
        BOOL caps;
        BOOL num;
    } cases[] = {
        {0, FALSE, FALSE},
        {XCB_MOD_MASK_LOCK, TRUE, FALSE},
        {XCB_MOD_MASK_LOCK | XCB_MOD_MASK_2, TRUE, TRUE},  // Num Lock is Mod2 in the default map
        {XCB_MOD_MASK_2, FALSE, TRUE},
        {0, FALSE, FALSE},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.modifiers));
        LockModifiers(connection, c.modifiers);
        CKeyboardLocks::CStates states;
        ASSERT_TRUE(locks->Read(states));
        EXPECT_EQ(states.caps, c.caps);
        EXPECT_EQ(states.num, c.num);
        EXPECT_FALSE(states.scroll);
    }
    locks.reset();
    xcb_disconnect(connection);
}
#endif
