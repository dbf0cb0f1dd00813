/*
 * Checks the About box twice: built directly, for its texts and icon, and opened by the
 * application's command, for its modal run until OK. Controls are found by their resource ids, and
 * the box itself by its object name, which is its id as a decimal string.
 */
#include <QLabel>
#include <QPushButton>
#include <QTimer>

#include "resources/ResourceIds.h"
#include "tests/windows/WindowFixture.h"
#include "windows/dialogs/AboutDialog.h"
#include "windows/frame/ApplicationCommands.h"

using FrameAboutTest = CWindowTest;

TEST_F(FrameAboutTest, AboutBoxShowsTheProgramsVersionRecord)
{
    // Never shown: the texts and the icon have to be in place once the constructor returns.
    CAboutDialog about(nullptr);
    EXPECT_EQ(about.objectName(), QString::number(IDD_ABOUTBOX));
    EXPECT_EQ(about.windowTitle(), QStringLiteral("About Queue Manager"));
    const auto* version = FindControl<QLabel>(&about, IDC_ABOUT_VERSION);
    const auto* copyright = FindControl<QLabel>(&about, IDC_ABOUT_COPYRIGHT);
    ASSERT_NE(version, nullptr);
    ASSERT_NE(copyright, nullptr);
    // This test program's own record: its description and the project's version.
    EXPECT_EQ(version->text(), QStringLiteral("Orvane window tests version 1.0.0"));
    EXPECT_EQ(copyright->text(), QStringLiteral("Copyright (C) 2026 Orvane developers"));
    const auto* icon = FindControl<QLabel>(&about, IDR_MAINFRAME);
    ASSERT_NE(icon, nullptr);
    EXPECT_FALSE(icon->pixmap().isNull());
    EXPECT_NE(FindControl<QPushButton>(&about, IDC_OK), nullptr);
}

TEST_F(FrameAboutTest, AboutCommandShowsTheBoxModallyUntilOk)
{
    CApplicationCommands commands(dir.File("Orvane.HLP"));
    bool shown = false;
    // Queued before the trigger, because the trigger does not return while the box is open; the
    // timer fires in the box's own event loop and ends it with OK.
    QTimer::singleShot(0, [&] {
        auto* about = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        shown = about && about->objectName() == QString::number(IDD_ABOUTBOX);
        if (auto* ok = about ? FindControl<QPushButton>(about, IDC_OK) : nullptr)
            ok->click();
    });
    commands.FindAction(ID_APP_ABOUT)->trigger();
    EXPECT_TRUE(shown);
}
