// The Reports dialog: the templates of the folder's kind by their titles, the first selected,
// OK enabled exactly while one is selected, Enter and a double click as OK, Cancel without a
// name.
#include <gtest/gtest.h>

#include <QListWidget>
#include <QPushButton>
#include <QTest>

#include "reports/ReportCommand.h"
#include "platform/UserInterface.h"
#include "reports/ReportsDialog.h"
#include "tests/QtTestSupport.h"
#include "tests/reports/ReportsFixture.h"

namespace {

// The folder mixes names that belong in a list with near misses: incoming.rpt lacks the "i-"
// prefix, i-notes.txt has another extension, and I-Archive.RPT shows that letter case does not
// matter to the match. Adding a template here changes the exact lists the tests expect.
class ReportsDialogTest : public ReportsTest {
protected:
    void SetUp() override
    {
        // Qt needs an application object before the first widget is built, so this comes before a
        // test body creates its dialog.
        TestApplication();
        // The base creates the Reports directory that AddTemplate writes into, so it has to run
        // before the loop.
        ReportsTest::SetUp();
        for (const char* name : {"o-weekly.rpt", "i-daily.rpt", "I-Archive.RPT", "incoming.rpt",
                                 "o-daily.rpt", "i-notes.txt"})
            AddTemplate(name);
        // A directory with a fitting name must stay out of the list, which only holds files.
        ASSERT_TRUE(Platform::CreateDirectory((ReportsDirectory() + "/i-folder.rpt").c_str()));
    }

    // Texts are taken in row order, so comparing the result checks the sorting as well as the
    // content.
    static QStringList Items(const QListWidget& list)
    {
        QStringList items;
        for (int i = 0; i < list.count(); ++i)
            items << list.item(i)->text();
        return items;
    }
};

TEST_F(ReportsDialogTest, AnIncomingFolderListsItsTemplatesAndOkFollowsTheSelection)
{
    CReportsDialog dialog;
    dialog.SetFileType(1);
    dialog.SetDirectory(ReportsDirectory());
    dialog.show();
    auto* templates = FindControl<QListWidget>(&dialog, CReportsDialog::ID_TEMPLATES);
    auto* ok = FindControl<QPushButton>(&dialog, Platform::IDOK);
    ASSERT_NE(templates, nullptr);
    ASSERT_NE(ok, nullptr);
    ASSERT_NE(FindControl<QPushButton>(&dialog, Platform::IDCANCEL), nullptr);
    EXPECT_EQ(dialog.windowTitle(), "Reports");
    EXPECT_EQ(Items(*templates), (QStringList{"I-Archive.RPT", "i-daily.rpt"}));
    EXPECT_TRUE(templates->item(0)->isSelected());
    EXPECT_TRUE(ok->isEnabled());
    templates->clearSelection();
    EXPECT_FALSE(ok->isEnabled());
    templates->item(1)->setSelected(true);
    EXPECT_TRUE(ok->isEnabled());
    templates->clearSelection();
    EXPECT_FALSE(ok->isEnabled());
    templates->item(1)->setSelected(true);
    QTest::mouseClick(ok, Qt::LeftButton);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(dialog.GetReportName(), "i-daily.rpt");
}

TEST_F(ReportsDialogTest, ADoubleClickIsOkAndCancelLeavesNoName)
{
    CReportsDialog dialog;
    dialog.SetFileType(0);
    dialog.SetDirectory(ReportsDirectory());
    dialog.show();
    auto* templates = FindControl<QListWidget>(&dialog, CReportsDialog::ID_TEMPLATES);
    ASSERT_EQ(Items(*templates), (QStringList{"o-daily.rpt", "o-weekly.rpt"}));
    QTest::mouseClick(FindControl<QPushButton>(&dialog, Platform::IDCANCEL), Qt::LeftButton);
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
    EXPECT_EQ(dialog.GetReportName(), "");

    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    const QRect item = templates->visualItemRect(templates->item(1));
    // A double click follows the click that selects the item, as with a real mouse.
    QTest::mouseClick(templates->viewport(), Qt::LeftButton, {}, item.center());
    QTest::mouseDClick(templates->viewport(), Qt::LeftButton, {}, item.center());
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(dialog.GetReportName(), "o-weekly.rpt");
}

// Each template shows its title, the list in their order; a template without one, or that
// cannot be read, shows its file name. OK and Enter hand on the file name of the first, chosen
// when the dialog opens.
TEST_F(ReportsDialogTest, TemplatesShowTheirTitlesAndEnterTakesTheFirst)
{
    AddTemplate("o-daily.rpt", "table send\nformula Title = \"Outgoing Faxes by Day\"\nfield \"a\" \"b\"\n");
    AddTemplate("o-weekly.rpt", "table send\nformula Title = \"All Faxes of the Week\"\nfield \"a\" \"b\"\n");
    AddTemplate("o-broken.rpt", "this is no template\n");
    for (const bool enter : {true, false}) {
        CReportsDialog dialog;
        dialog.SetFileType(0);
        dialog.SetDirectory(ReportsDirectory());
        dialog.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
        auto* templates = FindControl<QListWidget>(&dialog, CReportsDialog::ID_TEMPLATES);
        EXPECT_EQ(Items(*templates), (QStringList{"All Faxes of the Week", "o-broken.rpt", "Outgoing Faxes by Day"}));
        EXPECT_EQ(templates->item(0)->toolTip(), "o-weekly.rpt");
        if (enter) {
            QTest::keyClick(dialog.focusWidget(), Qt::Key_Return);
            EXPECT_EQ(dialog.result(), QDialog::Accepted);
            EXPECT_EQ(dialog.GetReportName(), "o-weekly.rpt");
        } else {
            templates->setCurrentRow(2);
            QTest::mouseClick(FindControl<QPushButton>(&dialog, Platform::IDOK), Qt::LeftButton);
            EXPECT_EQ(dialog.GetReportName(), "o-daily.rpt");
        }
    }
}

TEST_F(ReportsDialogTest, WithoutTemplatesOrDirectoryOkStaysDisabled)
{
    for (const std::string& folder : {directory.File("empty"), directory.File("missing")}) {
        Platform::CreateDirectory(directory.File("empty").c_str());
        CReportsDialog dialog;
        dialog.SetFileType(1);
        dialog.SetDirectory(folder);
        dialog.show();
        EXPECT_EQ(FindControl<QListWidget>(&dialog, CReportsDialog::ID_TEMPLATES)->count(), 0) << folder;
        EXPECT_FALSE(FindControl<QPushButton>(&dialog, Platform::IDOK)->isEnabled()) << folder;
    }
}

// The program's Reports directory, as the installed window sets it, is what a dialog and a
// report command take when given none; without it, "Reports" beside the program.
TEST_F(ReportsDialogTest, TheProgramsReportsDirectoryIsTheDefault)
{
    const std::string beside = CReportCommand::GetDefaultReportsDirectory();
    CReportCommand::SetDefaultReportsDirectory(ReportsDirectory());
    {
        CReportsDialog dialog;
        dialog.SetFileType(0);
        dialog.show();
        EXPECT_EQ(Items(*FindControl<QListWidget>(&dialog, CReportsDialog::ID_TEMPLATES)), (QStringList{"o-daily.rpt", "o-weekly.rpt"}));
        EXPECT_EQ(CReportCommand::GetDefaultReportsDirectory(), ReportsDirectory());
    }
    CReportCommand::SetDefaultReportsDirectory("");
    EXPECT_EQ(CReportCommand::GetDefaultReportsDirectory(), beside);
    EXPECT_EQ(Slashed(beside).substr(Slashed(beside).rfind('/')), "/Reports");
}

}  // namespace
