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
    // Kept until the process ends, never destroyed: the input devices that QTest's mouse and
    // key events register are children of the application and would otherwise be destroyed in
    // the exit handlers after Qt's own device registry is gone, which crashes the program.
    static QApplication* application = new QApplication(argc, argv);
    return *application;
}
