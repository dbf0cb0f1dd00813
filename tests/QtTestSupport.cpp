#include "tests/QtTestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

// Ends the application when the tests are done, before the exit handlers run. As a static
// object it would go in the exit handlers, after Qt's registry of input devices, and the devices
// that the first key or mouse event makes would unregister from freed memory; never ended, it
// keeps the font caches that LeakSanitizer then reports.
class CApplicationEnvironment : public ::testing::Environment {
public:
    explicit CApplicationEnvironment(QApplication* application) : m_application(application) {}
    void TearDown() override { delete m_application; }

private:
    QApplication* m_application;
};

}  // namespace

QApplication& TestApplication()
{
    // Without a display the tests still run: the offscreen platform is the default here.
    if (!getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 0);
    static int argc = 1;
    static char name[] = "orvane-tests";
    static char* argv[] = {name, nullptr};
    static QApplication* application = [] {
        auto* made = new QApplication(argc, argv);
        ::testing::AddGlobalTestEnvironment(new CApplicationEnvironment(made));
        return made;
    }();
    return *application;
}
