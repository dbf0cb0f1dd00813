#include "tests/QtTestSupport.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>
#include <QtGlobal>
#include <QMenu>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdlib>

#ifndef _WIN32
#include <unistd.h>
#endif

namespace {

QApplication* g_application = nullptr;
// The session's runtime folder, where the environment names none (a build machine, a
// container): Qt warns without one, and a test program takes every warning for a fault when
// QT_FATAL_WARNINGS is set. Programs the tests start inherit it.
QTemporaryDir* g_runtimeDirectory = nullptr;

QtMessageHandler g_printMessage = nullptr;
bool g_fatalWarnings = false;

bool IsPlatformLimit(const QString& message)
{
    return message.startsWith(QLatin1String("This plugin does not support "));
}

void HandleMessage(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    g_printMessage(type, context, message);
    if (g_fatalWarnings && (type == QtWarningMsg || type == QtCriticalMsg) && !IsPlatformLimit(message))
        std::abort();
}

// The application ends with the test run, before any static object of Qt's or ours is
// destroyed: ended later, at exit, it would reach objects (device registry, print and font
// caches) that are already gone.
class CApplicationEnvironment : public testing::Environment {
public:
    void TearDown() override
    {
        delete g_application;
        g_application = nullptr;
        delete g_runtimeDirectory;
        g_runtimeDirectory = nullptr;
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
#ifndef _WIN32
    // A child that became another user (the read-only user tests) makes its own too.
    const QString inherited = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (inherited.isEmpty() || QFileInfo(inherited).ownerId() != getuid()) {
        // Made with mode 0700, as the runtime folder must be.
        g_runtimeDirectory = new QTemporaryDir;
        if (g_runtimeDirectory->isValid())
            qputenv("XDG_RUNTIME_DIR", QFile::encodeName(g_runtimeDirectory->path()));
    }
#endif
    TakeOverFatalWarnings();
    static int argc = 1;
    static char name[] = "orvane-tests";
    static char* argv[] = {name, nullptr};
    g_application = new QApplication(argc, argv);
    testing::AddGlobalTestEnvironment(new CApplicationEnvironment);
    return *g_application;
}

void TakeOverFatalWarnings()
{
    if (g_printMessage)
        return;
    if (qEnvironmentVariableIsSet("QT_FATAL_WARNINGS")) {
        g_fatalWarnings = true;
        qunsetenv("QT_FATAL_WARNINGS");
    }
    g_printMessage = qInstallMessageHandler(HandleMessage);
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
