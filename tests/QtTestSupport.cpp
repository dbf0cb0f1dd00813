#include "tests/QtTestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

// Ends the application when the tests are done, before the exit handlers run: the input
// devices that QTest's mouse and key events register are children of the application, and
// destroying them in the exit handlers, after Qt's own device registry is gone, crashes.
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
