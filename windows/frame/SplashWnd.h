// The splash picture (bitmap 148) shown while the main window is being built: a frameless
// window of the picture's size, centred, that goes after 1750 ms. Clicks and keys do not end it.
// At most one exists at a time. It stands above its owner, as an owned window does on Windows:
// it is the owner's transient, asks the window manager to keep it on top, and raises itself
// again when the owner, built before it, is shown and activated after it (a window manager
// stacks the window it maps last, the main window, on top).
#pragma once

#include <QBasicTimer>
#include <QPixmap>
#include <QWidget>

#include "platform/Types.h"

class CSplashWnd : public QWidget {
    Q_OBJECT

public:
    static constexpr int kShowTime = 1750;

    static void EnableSplash(BOOL enable);
    // Shows bitmap 148 when the splash is enabled and none is showing.
    static void ShowSplash(QWidget* owner);
    // The same with a given picture; a null picture shows nothing.
    static void ShowSplash(QWidget* owner, const QPixmap& picture);
    // Removes the splash and repaints its owner at once.
    static void HideSplash();
    // The splash showing now, or null.
    static CSplashWnd* GetCurrent();

protected:
    void paintEvent(QPaintEvent* event) override;
    void timerEvent(QTimerEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    CSplashWnd(QWidget* owner, const QPixmap& picture);
    ~CSplashWnd() override;

    QPixmap m_picture;
    QWidget* m_owner;
    QBasicTimer m_timer;
};
