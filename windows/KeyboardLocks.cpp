/*
 * Chooses the reader at run time: one on the X11 connection if the build supports it and the
 * application runs on X11, otherwise null.
 */
#include "windows/KeyboardLocks.h"

#include <QGuiApplication>

#if defined(ORVANE_HAVE_XCB_XKB)
#include "windows/X11KeyboardLocks.h"
#endif

std::unique_ptr<CKeyboardLocks> CKeyboardLocks::ForPlatform()
{
#if defined(ORVANE_HAVE_XCB_XKB) && QT_CONFIG(xcb)
    if (auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr)
        return CX11KeyboardLocks::Create(x11->connection());
#endif
    return nullptr;
}
