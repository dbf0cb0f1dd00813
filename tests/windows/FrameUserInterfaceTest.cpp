#include <QFontMetrics>
#include <QGuiApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

#include "tests/windows/WindowFixture.h"
#include "windows/frame/QtUserInterface.h"
#include "windows/frame/WindowPrompt.h"

namespace {

struct CSeenBox {
    QString caption;
    QString text;
    QMessageBox::StandardButtons buttons;
    int width = 0;
    QString detail;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
};

// Answers the next message box with the button and tells what it showed.
void AnswerNextBox(QMessageBox::StandardButton answer, CSeenBox& seen)
{
    QTimer::singleShot(0, [answer, &seen] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box)
            return;
        seen = {box->windowTitle(), box->text(), box->standardButtons(), box->width(), box->detailedText(),
                box->icon()};
        if (QAbstractButton* button = box->button(answer))
            button->click();
    });
}

}  // namespace

using FrameUserInterfaceTest = CWindowTest;

TEST_F(FrameUserInterfaceTest, MessageBoxesShowTheirButtonsAndGiveTheAnswer)
{
    CQtUserInterface qt;
    const struct {
        UINT type;
        QMessageBox::StandardButton click;
        QMessageBox::StandardButtons buttons;
        int answer;
    } cases[] = {
        {Platform::MB_OK, QMessageBox::Ok, QMessageBox::Ok, Platform::IDOK},
        {Platform::MB_YESNO, QMessageBox::No, QMessageBox::Yes | QMessageBox::No, Platform::IDNO},
        {Platform::MB_YESNO | Platform::MB_ICONQUESTION, QMessageBox::Yes,
         QMessageBox::Yes | QMessageBox::No, Platform::IDYES},
        {Platform::MB_OKCANCEL, QMessageBox::Cancel, QMessageBox::Ok | QMessageBox::Cancel,
         Platform::IDCANCEL},
        {Platform::MB_YESNOCANCEL, QMessageBox::Cancel,
         QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, Platform::IDCANCEL},
    };
    for (const auto& c : cases) {
        // Fresh for each case, so a box that was never seen cannot pass on the values of the one
        // before.
        CSeenBox seen;
        AnswerNextBox(c.click, seen);
        EXPECT_EQ(qt.MessageBox("Delete?", kProgramTitle, c.type), c.answer) << c.type;
        EXPECT_EQ(seen.caption, QStringLiteral("Parvex Queue Manager"));
        EXPECT_EQ(seen.buttons, c.buttons) << c.type;
    }
}

// A short message in a box whose title would not fit: the box is as wide as its title needs.
TEST_F(FrameUserInterfaceTest, AShortMessageKeepsTheTitleWhole)
{
    CQtUserInterface qt;
    const int title = CQtUserInterface::GetTitleWidth(QStringLiteral("Parvex Queue Manager"));
    QFont bold = QApplication::font();
    bold.setBold(true);
    EXPECT_GT(title, QFontMetrics(bold).horizontalAdvance(QStringLiteral("Parvex Queue Manager")) + 100);
    for (const char* text : {"Date is Invalid", "Delete fax failed", "No file to display."}) {
        CSeenBox seen;
        AnswerNextBox(QMessageBox::Ok, seen);
        qt.MessageBox(text, kProgramTitle, Platform::MB_OK);
        EXPECT_GE(seen.width, title) << text;
    }
}

// One string mixes two encodings. The single byte fc is ü in cp1252 but not valid UTF-8, while e2
// 82 ac is the euro sign in UTF-8 and three characters in cp1252, so decoding the whole string
// either way would spoil one of the names.
TEST_F(FrameUserInterfaceTest, TableTextsInMessagesAreShownAsUnicode)
{
    CQtUserInterface qt;
    CSeenBox seen;
    AnswerNextBox(QMessageBox::Ok, seen);
    // A name from a queue table (cp1252) beside one from the file system (UTF-8).
    qt.MessageBox("Unable to locate - M\xfcller \xe2\x82\xac.tif", kProgramTitle, Platform::MB_OK);
    EXPECT_EQ(seen.text, QString::fromUtf8("Unable to locate - Müller €.tif"));
}

TEST_F(FrameUserInterfaceTest, StatusTextsReachTheSinkAndWaitCursorsNest)
{
    CQtUserInterface qt;
    QString shown;
    qt.SetStatusSink([&shown](const QString& text) { shown = text; });
    // The literal is split because a hex escape takes all hex digits that follow, and the e would
    // become part of it.
    qt.SetStatusText("Loading Query - Stra\xdf" "e");
    EXPECT_EQ(shown, QString::fromUtf8("Loading Query - Straße"));

    qt.BeginWaitCursor();
    qt.BeginWaitCursor();
    ASSERT_NE(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);
    // Two begins need two ends: after the first the cursor is still set, after the second it is
    // gone.
    qt.EndWaitCursor();
    EXPECT_NE(QGuiApplication::overrideCursor(), nullptr);
    qt.EndWaitCursor();
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    qt.EndWaitCursor();  // one too many changes nothing
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

// A detail for a closer look (the call that failed) is behind the box's Show Details button,
// not in its text.
TEST_F(FrameUserInterfaceTest, AMessagesDetailIsInTheBoxsDetails)
{
    CQtUserInterface qt;
    CSeenBox seen;
    AnswerNextBox(QMessageBox::Ok, seen);
    qt.MessageBoxWithDetail("There is not enough memory.", "LocalReAlloc", kProgramTitle,
                            Platform::MB_OK | Platform::MB_ICONEXCLAMATION);
    EXPECT_EQ(seen.text, QStringLiteral("There is not enough memory."));
    EXPECT_EQ(seen.detail, QStringLiteral("LocalReAlloc"));
    EXPECT_EQ(seen.icon, QMessageBox::Warning);
    AnswerNextBox(QMessageBox::Ok, seen);
    qt.MessageBox("Delete fax failed", kProgramTitle, Platform::MB_OK);
    EXPECT_EQ(seen.detail, QString());
}

// What the layers below the window return or ask reaches the user-interface service: a failure
// as a warning with its detail, a question as Yes or No, a stopped command in the status bar,
// a failure without a text not at all.
TEST_F(FrameUserInterfaceTest, TheWindowsPromptTellsAsksAndShows)
{
    CWindowPrompt prompt;
    prompt.Tell(COutcome::Failed(ERROR_OUTOFMEMORY, "There is not enough memory.", "LocalReAlloc"));
    prompt.Tell(COutcome::Failed(ERROR_CANCELLED));
    prompt.Tell(COutcome());
    EXPECT_EQ(ui.messages, std::vector<std::string>{"There is not enough memory."});
    EXPECT_EQ(ui.details, std::vector<std::string>{"LocalReAlloc"});

    ui.answers = {Platform::IDYES, Platform::IDNO};
    EXPECT_TRUE(prompt.Ask("Go on?"));
    EXPECT_FALSE(prompt.Ask("Go on?"));
    EXPECT_FALSE(prompt.Ask("Go on?"));  // a closed box is No

    ui.messages.clear();
    ui.statusTexts.clear();
    prompt.Show(COutcome::Failed(ERROR_CANCELLED, "Daily - Print cancelled"));
    EXPECT_TRUE(ui.messages.empty());
    EXPECT_EQ(ui.statusTexts, std::vector<std::string>{"Daily - Print cancelled"});
    prompt.Show(COutcome::Failed(ERROR_FILE_NOT_FOUND, "Unable to locate report file - x.rpt"));
    EXPECT_EQ(ui.messages, std::vector<std::string>{"Unable to locate report file - x.rpt"});
}
