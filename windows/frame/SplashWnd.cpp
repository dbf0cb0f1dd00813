/*
 * Shows a single start-up picture, with g_current holding the one that is up and g_enabled
 * deciding whether one may be made. ShowSplash creates and paints the window, which then ends
 * itself through its timer, or earlier if HideSplash is called. EnableSplash must come first,
 * since splashes are off by default. While it is up, the splash filters its owner's events to stay
 * above it.
 */
#include "windows/frame/SplashWnd.h"

#include <QEvent>
#include <QGuiApplication>
#include <QPainter>
#include <QScreen>
#include <QTimerEvent>

#include "resources/ResourceIds.h"
#include "windows/frame/ResourceImages.h"

namespace {

BOOL g_enabled = FALSE;
CSplashWnd* g_current = nullptr;

}  // namespace

void CSplashWnd::EnableSplash(BOOL enable)
{
    g_enabled = enable;
}

void CSplashWnd::ShowSplash(QWidget* owner)
{
    if (g_enabled && !g_current)
        ShowSplash(owner, CResourceImages::LoadBitmap(IDB_SPLASH));
}

void CSplashWnd::ShowSplash(QWidget* owner, const QPixmap& picture)
{
    if (!g_enabled || g_current || picture.isNull())
        return;
    g_current = new CSplashWnd(owner, picture);
    g_current->show();
    // Paints now instead of waiting for the event loop, which may not run until start-up work is
    // finished.
    g_current->repaint();
}

void CSplashWnd::HideSplash()
{
    if (!g_current)
        return;
    CSplashWnd* splash = g_current;
    QWidget* owner = splash->m_owner;
    // Cleared before anything else happens, so a nested HideSplash returns at once and a new
    // splash can be made while this one awaits deletion.
    g_current = nullptr;
    if (owner)
        owner->removeEventFilter(splash);
    splash->hide();
    // It may be running its own timer event: it goes when that has returned.
    splash->deleteLater();
    if (owner && owner->isVisible())
        owner->repaint();
}

CSplashWnd* CSplashWnd::GetCurrent()
{
    return g_current;
}

CSplashWnd::CSplashWnd(QWidget* owner, const QPixmap& picture)
    : QWidget(owner, Qt::SplashScreen | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint),
      m_picture(picture),
      m_owner(owner)
{
    // The owner's window exists before the splash shows, so that the splash is its transient.
    if (owner) {
        owner->winId();
        owner->installEventFilter(this);
    }
    setObjectName(QString::number(IDB_SPLASH));
    setAccessibleName(QStringLiteral("Parvex Queue Manager"));
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_NoSystemBackground);
    setCursor(Qt::ArrowCursor);
    // The size is in logical pixels: an 800 x 600 picture with a device pixel ratio of 2 gives a
    // 400 x 300 window.
    const QSize size = picture.deviceIndependentSize().toSize();
    setFixedSize(size);
    QScreen* screen = owner && owner->screen() ? owner->screen() : QGuiApplication::primaryScreen();
    if (screen) {
        QRect area(QPoint(0, 0), size);
        area.moveCenter(screen->availableGeometry().center());
        move(area.topLeft());
    }
    // A coarse timer may fire up to 5 % early; the picture stays its whole time.
    m_timer.start(kShowTime, Qt::PreciseTimer, this);
}

CSplashWnd::~CSplashWnd()
{
    // After HideSplash g_current may already point to a newer splash, which must not be forgotten
    // here. The test matters when the owner deletes its child splash directly.
    if (g_current == this)
        g_current = nullptr;
}

void CSplashWnd::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.drawPixmap(0, 0, m_picture);
}

bool CSplashWnd::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_owner && (event->type() == QEvent::Show || event->type() == QEvent::WindowActivate))
        raise();
    // The event is only observed: the base class returns false, so the owner still receives it.
    return QWidget::eventFilter(watched, event);
}

void CSplashWnd::timerEvent(QTimerEvent* event)
{
    if (event->timerId() != m_timer.timerId())
        return QWidget::timerEvent(event);
    // A QBasicTimer repeats until stopped, and the deletion that HideSplash asks for is deferred.
    m_timer.stop();
    HideSplash();
}
