/*
 * Converts between a Qt window's geometry and the fixed record kept in the settings. Read and
 * Store save a placement; Load and Apply bring it back. Apply passes the stored rectangle through
 * ReachableRect, because the screens may have changed since it was saved.
 */
#include "windows/frame/WindowPlacement.h"

#include <algorithm>
#include <climits>

#include <QGuiApplication>
#include <QRect>
#include <QScreen>
#include <QWidget>

#include "storage/SettingsFile.h"

namespace {

// Two names in one array, divided by a NUL: code that takes it for an ordinary C string sees only
// the first.
constexpr char kPlacementKey[] = "MainWindow\0Placement";

// The screen whose available area lies nearest to the rectangle's centre.
QScreen* NearestScreen(const QRect& rect)
{
    QScreen* nearest = QGuiApplication::primaryScreen();
    long long best = LLONG_MAX;
    const QPoint centre = rect.center();
    for (QScreen* screen : QGuiApplication::screens()) {
        const QRect area = screen->availableGeometry();
        // Zero when the centre lies within the area's span, otherwise the gap to the nearer edge:
        // with an area from 0 to 1919 and a centre at 2019, dx is 100.
        const int dx = std::max({area.left() - centre.x(), 0, centre.x() - area.right()});
        const int dy = std::max({area.top() - centre.y(), 0, centre.y() - area.bottom()});
        // The leading 1LL makes the products 64-bit; a gap of 50000 squared would overflow an int.
        const long long distance = 1LL * dx * dx + 1LL * dy * dy;
        if (distance < best) {
            best = distance;
            nearest = screen;
        }
    }
    return nearest;
}

// The rectangle moved (and cut) into the available area when no screen holds enough of it to
// grab: its title area must be on a screen.
QRect ReachableRect(const QRect& rect)
{
    // Only the top 24 rows count, and one shared pixel is enough. A 600-pixel-high window with its
    // top at -30 on a screen starting at 0 has its grip at -30 to -7, so it is moved although most
    // of it is visible.
    const QRect grip(rect.left(), rect.top(), rect.width(), std::min(rect.height(), 24));
    for (QScreen* screen : QGuiApplication::screens()) {
        if (screen->availableGeometry().intersects(grip))
            return rect;
    }
    QScreen* screen = NearestScreen(rect);
    if (!screen)
        return rect;
    const QRect area = screen->availableGeometry();
    // The size is cut first, so that the upper bounds below are not less than the lower ones, as
    // std::clamp requires. An 800-wide window in an area from 0 to 1919 can have its left edge at
    // 1120 at most.
    QRect moved(rect.topLeft(), rect.size().boundedTo(area.size()));
    moved.moveLeft(std::clamp(moved.left(), area.left(), area.right() - moved.width() + 1));
    moved.moveTop(std::clamp(moved.top(), area.top(), area.bottom() - moved.height() + 1));
    return moved;
}

}  // namespace

CWindowPlacement CWindowPlacement::Read(const QWidget& window)
{
    CWindowPlacement placement;
    const QRect normal = window.normalGeometry().isValid() ? window.normalGeometry()
                                                           : window.geometry();
    placement.left = normal.left();
    placement.top = normal.top();
    // The record's right and bottom lie one past the last pixel: left 100 and width 800 store 900,
    // where QRect::right() would give 899. Apply takes the 1 off again.
    placement.right = normal.left() + normal.width();
    placement.bottom = normal.top() + normal.height();
    if (window.isMinimized())
        placement.showCmd = SW_SHOWMINIMIZED;
    else if (window.isMaximized())
        placement.showCmd = SW_SHOWMAXIMIZED;
    return placement;
}

BOOL CWindowPlacement::Load(const CSettingsFile& settings)
{
    // Read into a local copy, so a failed read leaves this object's values untouched.
    CWindowPlacement stored;
    if (!settings.ReadStruct(kPlacementKey, &stored, sizeof(stored)))
        return FALSE;
    *this = stored;
    length = sizeof(CWindowPlacement);
    return TRUE;
}

BOOL CWindowPlacement::Store(const CSettingsFile& settings) const
{
    return settings.WriteStruct(kPlacementKey, this, sizeof(*this));
}

void CWindowPlacement::Apply(QWidget& window) const
{
    const QRect normal(QPoint(left, top), QPoint(right - 1, bottom - 1));
    // A default record, all zeros, gives a width of 0 and leaves the window's geometry alone.
    if (normal.width() > 0 && normal.height() > 0)
        window.setGeometry(ReachableRect(normal));
    // The geometry was set first, so that it is what a maximized window returns to when restored.
    if (showCmd == SW_SHOWMAXIMIZED)
        window.showMaximized();
    else
        window.showNormal();
}
