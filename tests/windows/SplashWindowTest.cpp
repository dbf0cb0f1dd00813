#include <QElapsedTimer>
#include <QTest>

#include "resources/ResourceIds.h"
#include "tests/windows/WindowFixture.h"
#include "windows/frame/ResourceImages.h"
#include "windows/frame/SplashWnd.h"

namespace {

// Counts its paints, to see the owner repainted when the splash goes.
class CPaintCounter : public QWidget {
public:
    int paints = 0;

protected:
    void paintEvent(QPaintEvent*) override { ++paints; }
};

}  // namespace

class SplashWindowTest : public CWindowTest {
protected:
    void SetUp() override
    {
        CWindowTest::SetUp();
        CSplashWnd::EnableSplash(TRUE);
        owner = std::make_unique<CPaintCounter>();
        owner->resize(200, 100);
        owner->show();
        // Lets the owner's first paint happen now, so that it is not mistaken later for the
        // repaint after the splash.
        QApplication::processEvents();
    }
    void TearDown() override
    {
        CSplashWnd::HideSplash();
        CWindowTest::TearDown();
    }

    std::unique_ptr<CPaintCounter> owner;
};

TEST_F(SplashWindowTest, ShowsThePictureFramelessAndCentredUntilItsTimeIsUp)
{
    const QPixmap picture = CResourceImages::LoadBitmap(IDB_SPLASH);
    ASSERT_FALSE(picture.isNull());
    EXPECT_EQ(picture.size(), QSize(480, 320));

    // Started before the splash, so the measured time includes all of the splash's own and the
    // lower bound holds.
    QElapsedTimer clock;
    clock.start();
    CSplashWnd::ShowSplash(owner.get());
    CSplashWnd* splash = CSplashWnd::GetCurrent();
    ASSERT_NE(splash, nullptr);
    EXPECT_EQ(splash->size(), QSize(480, 320));
    EXPECT_TRUE(splash->windowFlags() & Qt::FramelessWindowHint);
    EXPECT_TRUE(splash->isVisible());
    EXPECT_EQ(splash->geometry().center(), splash->screen()->availableGeometry().center());
    EXPECT_EQ(splash->grab().toImage(), picture.toImage());

    // One at a time.
    CSplashWnd::ShowSplash(owner.get());
    EXPECT_EQ(CSplashWnd::GetCurrent(), splash);

    // Clicks and keys do not end it.
    QTest::mouseClick(splash, Qt::LeftButton);
    QTest::keyClick(splash, Qt::Key_Escape);
    EXPECT_EQ(CSplashWnd::GetCurrent(), splash);

    const int paintsBefore = owner->paints;
    // qWaitFor runs the event loop while it polls, so the splash can go by itself; 5000 ms is only
    // the limit for giving up.
    ASSERT_TRUE(QTest::qWaitFor([] { return CSplashWnd::GetCurrent() == nullptr; }, 5000));
    EXPECT_GE(clock.elapsed(), CSplashWnd::kShowTime);
    EXPECT_GT(owner->paints, paintsBefore) << "the owner is repainted when the splash goes";
}

// Counts the raises a window is asked for.
class CRaiseCounter : public QObject {
public:
    int raises = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::ZOrderChange)
            ++raises;
        return false;
    }
};

// The main window is built, then the splash shows, then the main window is shown: a window
// manager puts the window it maps last on top, so the splash keeps itself above its owner.
TEST_F(SplashWindowTest, StaysAboveAnOwnerThatIsShownAfterIt)
{
    QWidget later;
    later.resize(300, 200);
    CSplashWnd::ShowSplash(&later);
    CSplashWnd* splash = CSplashWnd::GetCurrent();
    ASSERT_NE(splash, nullptr);
    EXPECT_EQ(splash->windowType(), Qt::SplashScreen);
    EXPECT_TRUE(splash->windowFlags() & Qt::WindowStaysOnTopHint);
    ASSERT_NE(splash->windowHandle(), nullptr);
    ASSERT_NE(later.windowHandle(), nullptr);
    EXPECT_EQ(splash->windowHandle()->transientParent(), later.windowHandle());

    CRaiseCounter counter;
    splash->installEventFilter(&counter);
    later.show();
    EXPECT_GE(counter.raises, 1) << "raised when its owner is shown";
    const int raised = counter.raises;
    QEvent activate(QEvent::WindowActivate);
    QApplication::sendEvent(&later, &activate);
    EXPECT_GT(counter.raises, raised) << "raised when its owner is activated";
    EXPECT_TRUE(splash->isVisible());

    // Gone, it asks for nothing more of its owner.
    CSplashWnd::HideSplash();
    const int before = counter.raises;
    QApplication::sendEvent(&later, &activate);
    EXPECT_EQ(counter.raises, before);
}

TEST_F(SplashWindowTest, NoPictureOrNotEnabledMeansNoSplash)
{
    CSplashWnd::ShowSplash(owner.get(), QPixmap());
    EXPECT_EQ(CSplashWnd::GetCurrent(), nullptr);
    EXPECT_TRUE(ui.messages.empty());

    CSplashWnd::EnableSplash(FALSE);
    CSplashWnd::ShowSplash(owner.get());
    EXPECT_EQ(CSplashWnd::GetCurrent(), nullptr);
}
