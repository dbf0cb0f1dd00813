// The report commands of the window: Print, Print Preview and Print Properties of the record list
// and Reports... of the main window, made through the report commands against a recording
// engine; their enabling; extracts going with the list; Print without a printer through the
// window's own engine and renderer.
#include <QListWidget>
#include <QDialog>
#include <QPrinterInfo>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>

#include "platform/FileSystem.h"
#include "platform/NativePath.h"
#include "reportengine/QtReportRenderer.h"
#include "reportengine/ReportEngine.h"
#include "reports/ReportsDialog.h"
#include "resources/ResourceIds.h"
#include "tests/reports/RecordingEngine.h"
#include "tests/windows/ListFixture.h"
#include "tests/windows/WindowFixture.h"
#include "windows/list/ContextMenu.h"
#include "windows/frame/MainFrame.h"
#include "windows/tree/PxQueueTreeView.h"
#include "windows/frame/SplashWnd.h"

namespace {

// Gives each test a list of two completed faxes and an engine that notes its calls as text in
// script.log instead of printing. A test triggers a command and compares the log, the messages in
// ui and the files left behind. SetUp does not hand the engine to the view: each test does so
// itself, which lets the first one see the commands without an engine.
class ListReportTest : public CListTest {
protected:
    void SetUp() override
    {
        CListTest::SetUp();
        // The two orders differ on purpose: by submission "Invoice" is the newer, 13 February
        // against 12 February, while by fax number "Order" comes first, 555-0101 before 555-0102.
        Run(WriteSendQuery({{{"SUBJECT", "Invoice"}, {"PRI_DEST", "555-0102"}, {"SUB_DATE", "19980213"},
                             {"SUB_TIME", "093000"}, {"STATUS", "0"}, {"COMP_DATE", "19980213"},
                             {"COMP_TIME", "094000"}},
                            {{"SUBJECT", "Order"}, {"PRI_DEST", "555-0101"}, {"SUB_DATE", "19980212"},
                             {"SUB_TIME", "080000"}, {"STATUS", "3200"}, {"COMP_DATE", "19980212"},
                             {"COMP_TIME", "081000"}}}));
    }

    bool Enabled(UINT id)
    {
        return view->FindAction(id)->isEnabled();
    }

    // Matches a whole entry, arguments included, at any place in the log. It says nothing about
    // order, so tests that care about order compare the whole log or its last entry.
    bool Logged(const std::string& call) const
    {
        return std::find(engine.script.log.begin(), engine.script.log.end(), call) !=
               engine.script.log.end();
    }

    CRecordingEngine engine;
    // A member rather than a literal because one failure case swaps the name and puts it back, and
    // RunReport must read the value of that moment.
    std::string templateName = "outgoing.rpt";
};

// No events are processed between the two halves, so the actions must read as enabled as soon as
// the view has its engine.
TEST_F(ListReportTest, PrintAndPreviewNeedTheEngine)
{
    EXPECT_FALSE(Enabled(ID_FILE_PRINT));
    EXPECT_FALSE(Enabled(ID_FILE_PRINT_PREVIEW));
    view->SetReportEngine(&engine);
    EXPECT_TRUE(Enabled(ID_FILE_PRINT));
    EXPECT_TRUE(Enabled(ID_FILE_PRINT_PREVIEW));
}

TEST_F(ListReportTest, PrintPreviewSortsAndGroupsByTheLastColumnClicked)
{
    view->SetReportEngine(&engine);
    view->header()->sectionClicked(1);  // Fax Number
    view->FindAction(ID_FILE_PRINT_PREVIEW)->trigger();
    // The clicked column is the first sort key and also the group; the submission time follows as
    // the second key, so faxes with the same number still have a defined order.
    EXPECT_TRUE(Logged("SetSortField(0, {PRI_DEST}, 1)"));
    EXPECT_TRUE(Logged("SetSortField(1, {@SubmitDateTime}, 0)"));
    EXPECT_TRUE(Logged("SetFormula(GroupItem, {PRI_DEST})"));
    EXPECT_TRUE(Logged("OutputToWindow(query1.pxq - Print, 10, 10, default, default, 0, none)"));
    // The job is given up as the last step: no engine call may follow it.
    EXPECT_EQ(engine.script.log.back(), "delete");
    // The streamed part is evaluated only when the expectation fails, which means there is a
    // message, so front() is not called on an empty list.
    EXPECT_TRUE(ui.messages.empty()) << ui.messages.front();

    // The extract goes with the list.
    const std::string extract = engine.script.location;
    // The job is already deleted here and the file is still there: its life is tied to the list,
    // not to the job. The path was copied beforehand for the check after the view is gone.
    EXPECT_TRUE(Platform::IsRegularFile(extract.c_str()));
    view.reset();
    EXPECT_FALSE(Platform::IsRegularFile(extract.c_str()));
}

TEST_F(ListReportTest, PrintTakesTheCopiesAndPrintPropertiesTheSelection)
{
    view->SetReportEngine(&engine);
    // The number stands for the user's answer in the print dialog: 3 must arrive unchanged as
    // OutputToPrinter(3), and 0 means cancelled.
    ui.printCopies = 3;
    view->FindAction(ID_FILE_PRINT)->trigger();
    EXPECT_TRUE(Logged("OutputToPrinter(3)"));
    // The print dialog cancelled: nothing is printed.
    engine.script.log.clear();
    ui.printCopies = 0;
    view->FindAction(ID_FILE_PRINT)->trigger();
    EXPECT_TRUE(engine.script.log.empty());

    // An engine alone is not enough for this command; it needs a selected fax as well.
    EXPECT_FALSE(view->FindAction(ID_FAX_PRINT_PROPERTIES)->isEnabled());
    Select({1});
    EXPECT_TRUE(view->FindAction(ID_FAX_PRINT_PROPERTIES)->isEnabled());
    engine.script.log.clear();
    ui.printCopies = 2;
    view->FindAction(ID_FAX_PRINT_PROPERTIES)->trigger();
    const std::string prop = std::string(ORVANE_BIN_DIR) + "/Reports/outgoing_prop.rpt";
    ASSERT_FALSE(engine.script.log.empty());
    // Only the first entry holds a path. It is brought to forward slashes so that one expected
    // text serves both platforms.
    engine.script.log.front() = Slashed(engine.script.log.front());
    // The whole log is compared, so order counts and extra calls fail: the table is redirected
    // before the output starts, and no sort field or formula is set, unlike in Print Preview.
    EXPECT_EQ(engine.script.log,
              (std::vector<std::string>{"OpenJob(" + prop + ")", "GetTableLocation(0)",
                                        "SetTableLocation(0)", "OutputToPrinter(2)", "Start(1)",
                                        "delete"}));
    engine.script.log.clear();
    ui.printCopies = 0;
    view->FindAction(ID_FAX_PRINT_PROPERTIES)->trigger();
    EXPECT_TRUE(engine.script.log.empty());
    // Every wait state begun by the printed and the cancelled run must have been ended again.
    EXPECT_EQ(ui.waitDepth, 0);
}

// What stops a report reaches the user in the window's message box, in the report commands'
// words, and nothing is printed or shown.
TEST_F(ListReportTest, WhatStopsAReportIsToldInAMessageBox)
{
    view->SetReportEngine(&engine);
    // Needed by the last case alone: Print Properties is disabled without a selection.
    Select({0});
    const std::string away = dir.File("away.dbf");
    // One failure: arrange brings it about, mend undoes it, and message is the complete text the
    // user must see. An ASSERT inside these functions leaves only the function, not the test.
    struct CCase {
        const char* name;
        std::function<void()> arrange, mend;
        std::string message;
        bool properties = false;  // Print Properties of the selected fax, else Print Preview
    };
    // The temporary folder is TMPDIR's on Linux, TMP's on Windows: both point at a missing one,
    // then are as they were.
    const QByteArray previousTmp = qgetenv("TMP"), previousTmpDir = qgetenv("TMPDIR");
    // qgetenv returns an empty array both for an unset variable and for an empty one; these flags
    // tell the two apart when the values are put back.
    const bool hadTmp = qEnvironmentVariableIsSet("TMP"), hadTmpDir = qEnvironmentVariableIsSet("TMPDIR");
    const auto noTemporaryFolder = [&] {
        qputenv("TMP", QByteArray::fromStdString(dir.File("none")));
        qputenv("TMPDIR", QByteArray::fromStdString(dir.File("none")));
    };
    const auto temporaryFolderBack = [&] {
        hadTmp ? qputenv("TMP", previousTmp) : qunsetenv("TMP");
        hadTmpDir ? qputenv("TMPDIR", previousTmpDir) : qunsetenv("TMPDIR");
    };
    const CCase cases[] = {
        {"a template that is not there", [&] { templateName = "o-none.rpt"; }, [&] { templateName = "outgoing.rpt"; },
         "Unable to locate report file - " + std::string(ORVANE_BIN_DIR) + "/Reports/o-none.rpt"},
        {"an engine that opens no job", [&] { engine.refuseJobs = true; }, [&] { engine.refuseJobs = false; },
         "The engine refuses."},
        {"a formula the engine rejects", [&] { engine.script.rejectedFormula = "Title"; },
         [&] { engine.script.rejectedFormula.clear(); }, "Report formula \"Title\" is incorrect: rejected"},
        {"an engine call that fails", [&] { engine.script.failingCall = "OutputToWindow"; },
         [&] { engine.script.failingCall.clear(); }, "OutputToWindow failed"},
        {"no temporary folder", noTemporaryFolder, temporaryFolderBack, "Unable to create temporary DBase file."},
        {"a queue table gone before its extract", [&] { ASSERT_EQ(rename(sendLog.c_str(), away.c_str()), 0); },
         [&] { ASSERT_EQ(rename(away.c_str(), sendLog.c_str()), 0); }, "Unable to prepare temporary DBase file."},
        {"a print of the fax's properties that fails", [&] { engine.script.failingCall = "Start"; },
         [&] { engine.script.failingCall.clear(); }, "Start failed", true},
    };
    // All cases share one view and one engine, so messages and log are emptied before each, and
    // each must leave the view able to run the next.
    for (const CCase& c : cases) {
        SCOPED_TRACE(c.name);
        ui.messages.clear();
        engine.script.log.clear();
        c.arrange();
        if (c.properties)
            view->FindAction(ID_FAX_PRINT_PROPERTIES)->trigger();
        else
            EXPECT_FALSE(view->RunReport(FALSE, 0, templateName.c_str()));
        // Mending comes before the assertions: the ASSERT below ends the test when it fails, and
        // the changed environment or renamed table would otherwise stay behind.
        c.mend();
        ASSERT_EQ(ui.messages.size(), 1u);
        EXPECT_EQ(Slashed(ui.messages[0]), c.message);
        // In the Print Properties case Start is itself the failing call, so its entry in the log
        // proves nothing.
        if (!c.properties) {
            EXPECT_FALSE(Logged("Start(1)"));
        }
        EXPECT_EQ(ui.waitDepth, 0);
    }
    // Mended, the report is made.
    ui.messages.clear();
    EXPECT_TRUE(view->RunReport(FALSE, 0, templateName.c_str()));
    EXPECT_TRUE(ui.messages.empty()) << ui.messages.front();
}

// Print with no printer set up, through the engine and renderer the window has: the PDF goes
// into the folder of the settings file, named after the report's title; the next print of the
// same report takes a number beside it.
TEST_F(ListReportTest, PrintWithoutAPrinterWritesAPdfNamedAfterTheReportsTitle)
{
    if (!QPrinterInfo::availablePrinters().isEmpty())
        GTEST_SKIP() << "a printer is set up here: the report would be printed";
    const std::string pdfs = dir.File("My PDFs");
    const std::string settings = dir.File("Orvane.ini");
    // The test does not create the PDF folder, and its name has a space: printing has to cope with
    // both.
    WriteWholeFile(settings, "[Reports]\nPdfDirectory=" + pdfs + "\n");
    // The settings path belongs to the whole process, so it is kept here and restored after the
    // two prints.
    const std::string previous = Platform::GetSettingsFilePath();
    Platform::SetSettingsFilePath(settings.c_str());
    CReportEngine reports;
    CQtReportRenderer renderer(view.get());
    ASSERT_TRUE(reports.Open());
    reports.SetRenderer(&renderer);
    reports.SetStatusSource(&document);
    view->SetReportEngine(&reports);
    ui.printCopies = 1;
    EXPECT_TRUE(view->FindAction(ID_FILE_PRINT)->isEnabled());
    view->FindAction(ID_FILE_PRINT)->trigger();
    view->FindAction(ID_FILE_PRINT)->trigger();
    Platform::SetSettingsFilePath(previous.c_str());
    // The engine and renderer are locals of this test while the view belongs to the fixture, so
    // the view must let go of them before they are destroyed.
    view->SetReportEngine(nullptr);
    EXPECT_TRUE(ui.messages.empty()) << ui.messages.front();
    const std::string name = pdfs + "/Print Outgoing - (query1.pxq)";
    // The numbered file stands first because a space comes before a dot in character order.
    EXPECT_EQ(NamesIn(pdfs), (std::vector<std::string>{"Print Outgoing - (query1.pxq) (2).pdf",
                                                       "Print Outgoing - (query1.pxq).pdf"}));
    EXPECT_EQ(Slashed(ui.statusTexts.back()), "Report written to " + name + " (2).pdf");
    // This skip comes after the checks of file names and status text, so those count even where
    // the PDF's text cannot be read.
    if (kWhyNoPdfText)
        GTEST_SKIP() << kWhyNoPdfText;
    std::string text;
    ASSERT_EQ(RunProgram({"pdftotext", "-layout", name + ".pdf", "-"}, &text), 0);
    EXPECT_NE(text.find("Print Outgoing - (query1.pxq)"), std::string::npos) << text;
    EXPECT_NE(text.find("Invoice"), std::string::npos) << text;
}

// Runs the same commands through a whole main window, with a query "Daily" chosen in its tree. The
// table and the query are written before the frame is created, so that they exist when it reads
// the queries directory.
class FrameReportTest : public CWindowTest {
protected:
    void SetUp() override
    {
        CWindowTest::SetUp();
        ASSERT_TRUE(WriteSendTable(dir.File("sendlog.dbf"), {{{"SUBJECT", "Invoice"}}}));
        WriteQuery("Daily");
        frame = std::make_unique<CMainFrame>(document, Settings(), QueriesDirectory().c_str(), nullptr);
        ASSERT_TRUE(frame->Create());
        CSplashWnd::HideSplash();
        frame->show();
        QApplication::processEvents();
    }
    void TearDown() override
    {
        // The frame works on the base fixture's document and settings, so it goes before the base
        // tears down; the engine, a member, outlives it.
        frame.reset();
        CWindowTest::TearDown();
    }

    CRecordingEngine engine;
    std::unique_ptr<CMainFrame> frame;
};

TEST_F(FrameReportTest, ReportsShowsTheDialogAndMakesTheChosenReport)
{
    frame->SetReportEngine(&engine);
    // With an engine but no query loaded there is nothing to report on.
    EXPECT_FALSE(frame->FindAction(ID_FILE_REPORTS)->isEnabled());
    QTreeWidget* tree = frame->GetTreeView();
    // The search goes below the top level, and value(0) yields null instead of failing when
    // nothing is found; the check of the definition then catches it.
    tree->setCurrentItem(tree->findItems(QStringLiteral("Daily"), Qt::MatchExactly | Qt::MatchRecursive).value(0));
    WaitForLoad();
    QApplication::processEvents();
    ASSERT_NE(document.GetDefinition(), nullptr);
    EXPECT_TRUE(frame->FindAction(ID_FILE_REPORTS)->isEnabled());
    EXPECT_TRUE(frame->FindAction(ID_FILE_PRINT_PREVIEW)->isEnabled());

    // The dialog lists the outgoing templates beside the program by their titles, the first
    // chosen; OK makes the report of its file.
    QString chosen;
    QString title;
    // Set before the trigger because the modal dialog runs its own event loop and the trigger
    // returns only once it is closed: the timer fires inside that loop. Title and file name are
    // copied out while the dialog still exists.
    QTimer::singleShot(0, [&chosen, &title] {
        auto* dialog = dynamic_cast<CReportsDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        auto* list = FindControl<QListWidget>(dialog, CReportsDialog::ID_TEMPLATES);
        ASSERT_GT(list->count(), 0);
        EXPECT_TRUE(list->item(0)->isSelected());
        title = list->item(0)->text();
        chosen = list->item(0)->toolTip();
        FindControl<QPushButton>(dialog, Platform::IDOK)->click();
    });
    frame->FindAction(ID_FILE_REPORTS)->trigger();
    WaitForLoad();
    EXPECT_EQ(title, QStringLiteral("Outgoing Faxes by Day"));
    ASSERT_EQ(chosen, QStringLiteral("o-by-day.rpt"));
    EXPECT_TRUE(ui.messages.empty()) << ui.messages.front();
    EXPECT_EQ(Slashed(engine.script.log.front()),
              std::string("OpenJob(") + ORVANE_BIN_DIR + "/Reports/" + chosen.toStdString() + ")");
    // The window's title ends in "Report" here, where the Print Preview command gives "Daily -
    // Print".
    EXPECT_NE(std::find(engine.script.log.begin(), engine.script.log.end(),
                        "OutputToWindow(Daily - Report, 10, 10, default, default, 0, none)"),
              engine.script.log.end());
}

TEST_F(FrameReportTest, PrintPreviewFromTheTreeMakesTheListsReportAndNothingElse)
{
    frame->SetReportEngine(&engine);
    QTreeWidget* tree = frame->GetTreeView();
    tree->setCurrentItem(tree->findItems(QStringLiteral("Daily"), Qt::MatchExactly | Qt::MatchRecursive).value(0));
    WaitForLoad();
    QApplication::processEvents();
    // From the tree the frame takes the command and hands it to the list.
    frame->SetActiveView(tree);
    ASSERT_TRUE(frame->FindAction(ID_FILE_PRINT_PREVIEW)->isEnabled());
    // A dialog that the command opens (the Columns editor, once) is noted and closed.
    QString opened;
    // An unexpected modal dialog would keep the trigger below from returning. Looking every 5
    // milliseconds and rejecting it turns a hanging test into a failed one.
    QTimer watch;
    watch.setInterval(5);
    QObject::connect(&watch, &QTimer::timeout, [&opened] {
        if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
            opened = dialog->windowTitle();
            dialog->reject();
        }
    });
    watch.start();
    frame->FindAction(ID_FILE_PRINT_PREVIEW)->trigger();
    QApplication::processEvents();
    WaitForLoad();
    watch.stop();
    // Compared as text, so that a failure prints the title of the dialog that opened.
    EXPECT_EQ(opened.toStdString(), "");
    EXPECT_EQ(Slashed(engine.script.log.front()), std::string("OpenJob(") + ORVANE_BIN_DIR + "/Reports/outgoing.rpt)");
    EXPECT_NE(std::find(engine.script.log.begin(), engine.script.log.end(),
                        "OutputToWindow(Daily - Print, 10, 10, default, default, 0, none)"),
              engine.script.log.end());
}

}  // namespace
