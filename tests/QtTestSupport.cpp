#include "tests/QtTestSupport.h"

#include <cstdlib>

QApplication& TestApplication()
{
    // Without a display the tests still run: the offscreen platform is the default here.
    if (!getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 0);
    static int argc = 1;
    static char name[] = "orvane-tests";
    static char* argv[] = {name, nullptr};
    // Kept to the end and never destroyed: Qt's registry of input devices is a global that goes
    // before a static object's destructor would run, and the application's devices (made by the
    // first key or mouse event a test sends) would then unregister from freed memory at exit.
    static QApplication* application = new QApplication(argc, argv);
    return *application;
}
