#include "tests/QtTestSupport.h"

#include <gtest/gtest.h>

#include <QMenu>
#include <QTimer>

#include <cstdlib>

namespace {

QApplication* g_application = nullptr;

// The application ends with the test run, before any static object of Qt's or ours is
// destroyed: ended later, at exit, it would reach objects (device registry, print and font
// caches) that are already gone.
class CApplicationEnvironment : public testing::Environment {
public:
    void TearDown() override
    {
        delete g_application;
        g_application = nullptr;
    }
};

}  // namespace

QApplication& TestApplication()
{
    if (g_application)
        return *g_application;
    // Without a display the tests still run: the offscreen platform is the default here.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "orvane-tests";
    static char* argv[] = {name, nullptr};
    g_application = new QApplication(argc, argv);
    testing::AddGlobalTestEnvironment(new CApplicationEnvironment);
    return *g_application;
}

void CloseNextMenu(std::function<void(QMenu&)> inspect)
{
    auto* timer = new QTimer(qApp);
    timer->setInterval(5);
    QObject::connect(timer, &QTimer::timeout, [timer, inspect] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu)
            return;
        timer->stop();
        timer->deleteLater();
        inspect(*menu);
        menu->close();
    });
    timer->start();
}

// LeakSanitizer asks for this in sanitizer builds: fontconfig, which Qt loads to find fonts,
// keeps its configuration until the process ends; nothing of ours can free it.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libfontconfig.so\n";
}
