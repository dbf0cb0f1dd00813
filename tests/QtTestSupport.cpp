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
    static QApplication application(argc, argv);
    return application;
}
