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
    // Made once and never destroyed: a static QApplication would be destroyed after Qt's own
    // globals at exit (the input devices that QTest's mouse events register), and crash there.
    static QApplication* application = new QApplication(argc, argv);
    return *application;
}

// LeakSanitizer asks for this in sanitizer builds: fontconfig, which Qt loads to find fonts,
// keeps its configuration until the process ends; nothing of ours can free it.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libfontconfig.so\n";
}
