#include "tests/QtTestSupport.h"

#include <cstdlib>

#include <QInputDevice>
#include <QPointingDevice>

namespace {

QApplication* g_application = nullptr;

void DestroyApplication()
{
    delete g_application;
    g_application = nullptr;
}

}  // namespace

QApplication& TestApplication()
{
    if (g_application)
        return *g_application;
    // Without a display the tests still run: the offscreen platform is the default here.
    if (!getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 0);
    static int argc = 1;
    static char name[] = "orvane-tests";
    static char* argv[] = {name, nullptr};
    g_application = new QApplication(argc, argv);
    // The application's input devices unregister from Qt's device registry when it goes, so it
    // must go before the registry does at exit: the devices (and with them the registry) are made
    // now, and the application's end is registered after them, so it runs first.
    QPointingDevice::primaryPointingDevice();
    QInputDevice::primaryKeyboard();
    std::atexit(DestroyApplication);
    return *g_application;
}

// LeakSanitizer asks for this in sanitizer builds: fontconfig, which Qt loads to find fonts,
// keeps its configuration until the process ends; nothing of ours can free it.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libfontconfig.so\n";
}
