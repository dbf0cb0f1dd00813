/*
 * Picks the lock reader at build time by system and at run time by the Qt platform in use, giving
 * null where neither fits.
 */
#include "windows/desktop/KeyboardLocks.h"

#include <QGuiApplication>

#if defined(_WIN32)
#include "windows/desktop/win32/Win32KeyboardLocks.h"
#elif defined(ORVANE_HAVE_XCB_XKB)
#include "windows/desktop/X11KeyboardLocks.h"
#endif

std::unique_ptr<CKeyboardLocks> CKeyboardLocks::ForPlatform()
{
#if defined(_WIN32)
    // The offscreen platform has no keyboard there either.
    if (QGuiApplication::platformName() == QLatin1String("windows"))
        return std::make_unique<CWin32KeyboardLocks>();
#elif defined(ORVANE_HAVE_XCB_XKB) && QT_CONFIG(xcb)
    // The X11 interface is null on other platforms such as Wayland, and without an application
    // object it is not asked for.
    if (auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr)
        return CX11KeyboardLocks::Create(x11->connection());
#endif
    return nullptr;
}
