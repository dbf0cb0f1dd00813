/*
 * Drives the query editor's property sheet the way a user does, with clicks and key presses on
 * controls found by number, and then judges the outcome by what the query file holds. The fixture
 * owns one sheet at a time, and its control lookups and clicks go to that sheet. A test writes a
 * query, opens the full or the columns-only editor on it, edits, presses OK or Cancel, and reads
 * the stored definition, the shown messages and the names passed to the rename callback. Pages are
 * initialised only when first shown, so a test must select a tab before it uses that page's
 * controls.
 */
#include "editor/QueryEditorSheet.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTest>

#include "browser/PxQueueDoc.h"
#include "editor/QueryEditorPage.h"
#include "editor/QueryEditorPage1.h"
#include "editor/QueryRename.h"
#include "tests/QtTestSupport.h"
#include "tests/editor/EditorFixture.h"

namespace {

using Strings = std::vector<std::string>;

class EditorSheetTest : public CEditorTest {
protected:
    void SetUp() override
    {
        // Qt needs an application object before the first widget is made, so this comes ahead of
        // the rest of the set-up.
        TestApplication();
        CEditorTest::SetUp();
    }

    // Opens the full editor and keeps it in m_sheet. The assignment destroys the sheet of an
    // earlier call, so a reference returned by that call must not be used afterwards.
    CQueryEditorSheet& Full(const std::string& path)
    {
        m_sheet = CQueryEditorSheet::MakeFull(nullptr, QueryFile(path), document,
                                              [this](const std::string& name) { renamed.push_back(name); });
        EXPECT_NE(m_sheet, nullptr);
        m_sheet->show();
        return *m_sheet;
    }

    // The widget type is part of the lookup, because numbers repeat between pages: 1027 is the
    // name field on General and also a prompt check box on the Filter page for incoming faxes. A
    // missing control is reported with its number, but the caller still gets the null pointer.
    template <typename Widget>
    Widget* Control(int id) const
    {
        Widget* control = FindControl<Widget>(m_sheet.get(), id);
        EXPECT_NE(control, nullptr) << id;
        return control;
    }

    // Button 1 is OK and button 2 is Cancel in both editors.
    void ClickOk() const { QTest::mouseClick(Control<QPushButton>(1), Qt::LeftButton); }

    // Saves a picture of the sheet's current page for a look at the layout.
    void Grab(const char* name) const
    {
        // One copy goes into the test's directory and one to a fixed name in /tmp, which the next
        // run overwrites. The results of the saves are not checked, so a picture that can't be
        // written fails no test.
        m_sheet->grab().save(QString::fromStdString(directory.File(name)));
        m_sheet->grab().save(QString("/tmp/orvane-editor-") + name);
    }

    // Declared before m_sheet and so destroyed after it: the sheet was given this document when it
    // was made.
    CPxQueueDoc document;
    std::unique_ptr<CQueryEditorSheet> m_sheet;
    Strings renamed;
};

TEST_F(EditorSheetTest, TheFullEditorHasItsPagesInOrderEachInitialisedWhenFirstShown)
{
    struct CCase {
        DWORD fileType;
        int filterDialog;
    };
    // The file type picks the Filter page: type 1 gets dialog 139, while 7 gets the same dialog
    // 5036 as type 0.
    for (const CCase c : {CCase{0, 5036}, CCase{1, 139}, CCase{7, 5036}}) {
        SCOPED_TRACE(c.fileType);
        CQueryEditorSheet& sheet =
            Full(WriteQuery("q.qry", c.fileType, {Table("send.dbf", {})}, {{"SUBJECT", "?", "x"}}));
        EXPECT_EQ(sheet.windowTitle(), "Folder properties");
        ASSERT_EQ(sheet.GetPageCount(), 3);
        EXPECT_EQ(sheet.GetTabs()->tabText(0), "General");
        EXPECT_EQ(sheet.GetTabs()->tabText(1), "Columns");
        EXPECT_EQ(sheet.GetTabs()->tabText(2), "Filter");
        EXPECT_EQ(sheet.GetPage(0)->objectName(), "132");
        EXPECT_EQ(sheet.GetPage(1)->objectName(), "146");
        EXPECT_EQ(sheet.GetPage(2)->objectName(), QString::number(c.filterDialog));
        EXPECT_TRUE(sheet.GetPage(0)->IsInitialised());
        EXPECT_FALSE(sheet.GetPage(1)->IsInitialised());
        EXPECT_FALSE(sheet.GetPage(2)->IsInitialised());
        // Jumping from the first tab straight to the third shows that initialisation follows what
        // is shown and not the order of the tabs: Columns stays untouched.
        sheet.GetTabs()->setCurrentIndex(2);
        EXPECT_TRUE(sheet.GetPage(2)->IsInitialised());
        EXPECT_FALSE(sheet.GetPage(1)->IsInitialised());
        // The sheet was made on the handle from QueryFile, so it goes before the fixture's lists
        // are emptied. The next round writes q.qry again with another type.
        m_sheet.reset();
        files.clear();
        paths.clear();
    }
}

TEST_F(EditorSheetTest, OkAndCancelWithoutChangesLeaveTheFileAsItWas)
{
    const std::string path =
        WriteQuery("q.qry", 0, {Table("send.dbf", {})},
                   {{"PRIORITY", "=", "U"}, {"STATUS", ">", "0"}, {"SUB_DATE", ">=", "%Date:%"},
                    {"SUB_DATE", "<=", "%%"}});
    // The stored columns as the Columns page stores them, so that its OK changes nothing.
    CQueryFileWriter writer(0);
    writer.AddTable(Table("send.dbf", {}).c_str());
    writer.AddColumn(0, 1, 120, 30, "SUBJECT", "Subject");
    for (const char* name : {"PRIORITY"})
        writer.AddColumn(0, 0, 120, 30, name, "Priority");
    writer.AddColumn(2, 0, 120, 30, "DEFERRED", "Deferred");
    writer.AddColumn(3, 0, 120, 40, "COMP_DATE/TIME", "Completed Date/Time");
    writer.AddColumn(3, 0, 120, 40, "SUB_DATE/TIME", "Submission Date/Time");
    writer.AddCriterion("PRIORITY", "=", "U");
    writer.AddCriterion("STATUS", ">", "0");
    ASSERT_TRUE(writer.Write(path.c_str()));
    // Read after the writer has run, so the comparison is with the writer's columns and criteria
    // and not with what WriteQuery first put there.
    const std::string before = ReadWholeFile(path);

    CQueryEditorSheet& sheet = Full(path);
    // Without this walk Columns and Filter would still be uninitialised at the OK, and the test
    // would not show that their controls give back what they loaded.
    for (int page = 0; page < 3; ++page)
        sheet.GetTabs()->setCurrentIndex(page);
    ClickOk();
    EXPECT_FALSE(sheet.isVisible());
    EXPECT_EQ(sheet.result(), QDialog::Accepted);
    EXPECT_EQ(ReadWholeFile(path), before);
    EXPECT_TRUE(ui.messages.empty());

    // The second round changes two pages and cancels. The file must stay the same byte for byte,
    // so neither page may write while it is being edited.
    CQueryEditorSheet& again = Full(path);
    Control<QLineEdit>(1027)->setText("Other");
    again.GetTabs()->setCurrentIndex(2);
    QTest::keyClicks(Control<QLineEdit>(1090), "changed");
    QTest::mouseClick(Control<QPushButton>(2), Qt::LeftButton);
    EXPECT_EQ(again.result(), QDialog::Rejected);
    EXPECT_EQ(ReadWholeFile(path), before);
}

TEST_F(EditorSheetTest, AFailingPageStopsTheApplyAndIsShown)
{
    const std::string path = WriteQuery("Busy.qry", 0, {Table("send.dbf", {})});
    // This handle shares reading and writing but not deletion, and it stays open to the end of the
    // test. While it is open the rename is refused with IN_USE_TEXT.
    Platform::CFileHandle other;
    ASSERT_TRUE(other.Open(path.c_str(), Platform::ACCESS_READ,
                           Platform::SHARE_READ | Platform::SHARE_WRITE,
                           Platform::Disposition::OpenExisting));
    CQueryEditorSheet& sheet = Full(path);
    QLineEdit* name = Control<QLineEdit>(1027);
    name->selectAll();
    QTest::keyClicks(name, "Free.qry");
    // OK is pressed from the Filter tab, so the later index 0 shows that the sheet itself went
    // back to the page that failed.
    sheet.GetTabs()->setCurrentIndex(2);
    QTest::keyClicks(Control<QLineEdit>(1090), "invoice");
    ClickOk();
    // The rename fails: the sheet stays on General and the Filter page writes nothing.
    EXPECT_TRUE(sheet.isVisible());
    EXPECT_EQ(sheet.GetTabs()->currentIndex(), 0);
    EXPECT_EQ(ui.messages, Strings{CQueryRename::IN_USE_TEXT});
    // After the refusal the name can't be edited any more. The later OKs get past General although
    // the other handle is still open, and no rename is reported at the end.
    EXPECT_FALSE(name->isEnabled());
    EXPECT_EQ(StoredCriteria(QueryFile(path)), Strings{});

    // The Filter page's own failure: no To date.
    sheet.GetTabs()->setCurrentIndex(2);
    QTest::keyClicks(Control<QLineEdit>(1010), "2/13/1998");
    // Moves away from Filter first, so that ending on index 2 again is the work of the failed
    // apply.
    sheet.GetTabs()->setCurrentIndex(1);
    ClickOk();
    EXPECT_TRUE(sheet.isVisible());
    EXPECT_EQ(sheet.GetTabs()->currentIndex(), 2);
    EXPECT_EQ(ui.messages.back(), "Please enter a valid Submit To date");
    // The focus lands on the empty To field, not on the From date that was filled in correctly.
    EXPECT_EQ(sheet.focusWidget(), Control<QLineEdit>(1011));
    Grab("filter-send.png");

    QTest::keyClicks(Control<QLineEdit>(1011), "2/14/1998");
    ClickOk();
    EXPECT_FALSE(sheet.isVisible());
    // The text "invoice", typed before the first failed OK, has survived both failures. Dates are
    // stored as year, month and day, so 2/13/1998 becomes 19980213, and a STATUS criterion is
    // written though the test never touched one.
    EXPECT_EQ(StoredCriteria(QueryFile(path)),
              (Strings{"SUB_DATE>=19980213", "SUB_DATE<=19980214", "STATUS>=0", "SUBJECT?invoice"}));
    EXPECT_TRUE(renamed.empty());
}

TEST_F(EditorSheetTest, TheGeneralPageRenamesAndStoresTablesAndType)
{
    const std::string path = WriteQuery("Old.qry", 0, {"b.dbf"});
    CQueryEditorSheet& sheet = Full(path);
    auto* page = static_cast<CQueryEditorPage1*>(sheet.GetPage(0));
    page->SetFileChooser([](QWidget*) { return QString("/srv/fax/a.dbf"); });
    QLineEdit* name = Control<QLineEdit>(1027);
    EXPECT_EQ(name->text(), "Old.qry");
    EXPECT_EQ(name->accessibleName(), "Folder Name:");
    QComboBox* type = Control<QComboBox>(1000);
    ASSERT_EQ(type->count(), 2);
    EXPECT_EQ(type->itemText(0), "Outgoing");
    EXPECT_EQ(type->itemText(1), "Incoming");
    EXPECT_EQ(type->currentIndex(), 0);
    QListWidget* tables = Control<QListWidget>(1001);
    QTest::mouseClick(Control<QPushButton>(1003), Qt::LeftButton);  // nothing selected
    EXPECT_EQ(tables->count(), 1);
    QTest::mouseClick(Control<QPushButton>(1002), Qt::LeftButton);
    ASSERT_EQ(tables->count(), 2);
    // The chosen table stands ahead of b.dbf, and the same order is found in the stored definition
    // below.
    EXPECT_EQ(tables->item(0)->text(), "/srv/fax/a.dbf");
    name->selectAll();
    QTest::keyClicks(name, "New.qry");
    type->setFocus();
    // One step down goes from Outgoing at index 0 to Incoming at index 1, which is stored as file
    // type 1. The combo box takes the focus first so that the key reaches it.
    QTest::keyClick(type, Qt::Key_Down);
    Grab("general.png");
    ClickOk();
    EXPECT_FALSE(sheet.isVisible());
    EXPECT_EQ(renamed, Strings{"New.qry"});
    CQueryDefinition definition(&QueryFile(path));
    EXPECT_EQ(definition.GetFileType(), 1u);
    ASSERT_EQ(definition.GetTableCount(), 2u);
    EXPECT_STREQ(definition.GetTablePath(0), "/srv/fax/a.dbf");
    // The handle is still looked up by the old path, but it now reports the new name: the rename
    // carried the open file along.
    EXPECT_EQ(QueryFile(path).GetNativePath(), directory.File("New.qry"));
}

TEST_F(EditorSheetTest, TheColumnsEditorMovesColumnsAndEnablesUpAndDown)
{
    const std::string path = WriteQuery("q.qry", 0, {Table("send.dbf", {})});
    m_sheet = CQueryEditorSheet::MakeColumns(nullptr, QueryFile(path), document);
    ASSERT_NE(m_sheet, nullptr);
    m_sheet->show();
    EXPECT_EQ(m_sheet->windowTitle(), "Select the columns to be displayed");
    ASSERT_EQ(m_sheet->GetPageCount(), 1);
    QListWidget* available = Control<QListWidget>(1011);
    QListWidget* shown = Control<QListWidget>(1014);
    QPushButton* up = Control<QPushButton>(1015);
    QPushButton* down = Control<QPushButton>(1016);
    ASSERT_EQ(shown->count(), 2);
    // With nothing selected there is nothing to move, so both buttons are off. The first of two
    // entries can only go down, and once moved it stays selected as the last one and can only go
    // up.
    EXPECT_FALSE(up->isEnabled());
    EXPECT_FALSE(down->isEnabled());
    shown->item(0)->setSelected(true);
    EXPECT_FALSE(up->isEnabled());
    EXPECT_TRUE(down->isEnabled());
    QTest::mouseClick(down, Qt::LeftButton);
    EXPECT_EQ(shown->item(1)->text(), "Subject");
    EXPECT_TRUE(up->isEnabled());
    EXPECT_FALSE(down->isEnabled());

    const QList<QListWidgetItem*> pages = available->findItems("Pages", Qt::MatchExactly);
    ASSERT_EQ(pages.size(), 1);
    pages.front()->setSelected(true);
    // The column leaves the available list and enters the shown list at the top, although the
    // selected entry is at the bottom.
    QTest::mouseClick(Control<QPushButton>(1012), Qt::LeftButton);
    EXPECT_EQ(shown->item(0)->text(), "Pages");
    EXPECT_TRUE(available->findItems("Pages", Qt::MatchExactly).isEmpty());
    Grab("columns.png");
    ClickOk();
    EXPECT_FALSE(m_sheet->isVisible());
    CQueryDefinition definition(&QueryFile(path));
    Strings names;
    for (size_t i = 0; i < definition.GetColumnCount(); ++i)
        names.push_back(definition.GetColumnName(i));
    // The first three names follow the list after the edits: Pages was put on top and Subject had
    // been moved to the end. The other four were never in the shown list, which began with two
    // entries, and are added when the page stores its columns.
    EXPECT_EQ(names, (Strings{"N_PAGES", "PRI_DEST", "SUBJECT", "PRIORITY", "DEFERRED",
                              "COMP_DATE/TIME", "SUB_DATE/TIME"}));
}

TEST_F(EditorSheetTest, APromptBoxDisablesItsRowsInputs)
{
    // The value between percent signs makes this criterion a prompt, so its row opens with the
    // check box set and the text field disabled.
    Full(WriteQuery("recv.qry", 1, {Table("send.dbf", {})}, {{"RECV_CSID", "?", "%CSID:%"}}));
    m_sheet->GetTabs()->setCurrentIndex(2);
    EXPECT_FALSE(Control<QLineEdit>(1022)->isEnabled());
    EXPECT_TRUE(Control<QCheckBox>(1027)->isChecked());
    EXPECT_TRUE(Control<QRadioButton>(1012)->isChecked());
    EXPECT_EQ(Control<QRadioButton>(1013)->text(), "Read");
    QCheckBox* datePrompt = Control<QCheckBox>(1025);
    // One check box governs both ends of the date range. Clearing it further down makes the From
    // field usable again.
    QTest::mouseClick(datePrompt, Qt::LeftButton);
    EXPECT_FALSE(Control<QLineEdit>(1010)->isEnabled());
    EXPECT_FALSE(Control<QLineEdit>(1011)->isEnabled());
    QTest::mouseClick(Control<QCheckBox>(1026), Qt::LeftButton);
    EXPECT_FALSE(Control<QRadioButton>(1014)->isEnabled());
    QTest::mouseClick(datePrompt, Qt::LeftButton);
    EXPECT_TRUE(Control<QLineEdit>(1010)->isEnabled());
    Grab("filter-receive.png");
}

}  // namespace

// A query file open for reading alone (the user may not write it): both sheets say so when they
// open, show the query, and their OK saves nothing - no rename, no section - but says why and
// keeps the sheet open until it is cancelled.
TEST_F(EditorSheetTest, AQueryFileOpenForReadingAloneIsShownButNeverSaved)
{
    const std::string path = WriteQuery("Locked.qry", 0, {Table("send.dbf", {})});
    const std::string before = ReadWholeFile(path);
    for (const bool full : {true, false}) {
        SCOPED_TRACE(full ? "full editor" : "columns editor");
        Platform::CFileHandle file;
        ASSERT_TRUE(file.Open(path.c_str(), Platform::ACCESS_READ, Platform::SHARE_READ_WRITE,
                              Platform::Disposition::OpenExisting));
        // Emptied for each round, so that the check below finds exactly one message: the note
        // given while the sheet is being made, before it is shown.
        ui.messages.clear();
        m_sheet = full ? CQueryEditorSheet::MakeFull(
                             nullptr, file, document,
                             [this](const std::string& name) { renamed.push_back(name); })
                       : CQueryEditorSheet::MakeColumns(nullptr, file, document);
        ASSERT_NE(m_sheet, nullptr);
        EXPECT_EQ(ui.messages, Strings{CQueryEditorSheet::ReadOnlyNote(path)});
        m_sheet->show();
        if (full) {
            QLineEdit* name = Control<QLineEdit>(1027);
            EXPECT_EQ(name->text(), "Locked.qry");
            name->selectAll();
            QTest::keyClicks(name, "Moved.qry");
            // The full editor must show Columns before its list is filled. The columns editor has
            // that page in front from the start.
            m_sheet->GetTabs()->setCurrentIndex(1);
        }
        QListWidget* shown = Control<QListWidget>(1014);
        ASSERT_GE(shown->count(), 2);
        // Moves a column down so that both editors have a real change to save. An OK without
        // changes would leave the file alone in any case.
        shown->item(0)->setSelected(true);
        QTest::mouseClick(Control<QPushButton>(1016), Qt::LeftButton);

        ClickOk();
        EXPECT_TRUE(m_sheet->isVisible());
        EXPECT_EQ(ui.messages.back(), CQueryEditorSheet::READ_ONLY_TEXT);
        EXPECT_EQ(ReadWholeFile(path), before);
        EXPECT_FALSE(PathExists(directory.File("Moved.qry")));
        EXPECT_TRUE(renamed.empty());
        QTest::mouseClick(Control<QPushButton>(2), Qt::LeftButton);
        EXPECT_FALSE(m_sheet->isVisible());
        // Cancelling closes the sheet but not the file, which still belongs to the caller.
        EXPECT_TRUE(file.IsOpen());
    }
}
