/*
 * Drives the query editor's sheets as a user would, with mouse clicks and typed keys on real
 * widgets, and then looks at the file, the messages and the page in front. The sheet under test is
 * held in m_sheet, where Control() finds widgets by number. OK first has the shown pages checked
 * and then applies them in order, so a page that fails stops the rest and comes to the front. A
 * new query is kept as a draft in a temporary folder until OK creates it, and the draft goes with
 * the sheet.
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

#include <algorithm>

#include "browser/PxQueueDoc.h"
#include "editor/QueryEditorPage.h"
#include "editor/ColumnChoice.h"
#include "editor/FilterLayout.h"
#include "editor/GeneralForm.h"
#include "editor/NewQueryFile.h"
#include "editor/QueryEditorPage1.h"
#include "editor/QueryName.h"
#include "editor/QueryRename.h"
#include "platform/DirectorySearch.h"
#include "platform/FileSystem.h"
#include "tools/DbfWriter.h"
#include "tests/QtTestSupport.h"
#include "resources/ResourceIds.h"
#include "tests/editor/EditorFixture.h"

namespace {

using Strings = std::vector<std::string>;

// One sheet is held at a time, and the helpers work on that one, so a reference to an earlier
// sheet is dead once another is made.
class EditorSheetTest : public CEditorTest {
protected:
    void SetUp() override
    {
        // Qt needs its application object before the first widget is made.
        TestApplication();
        CEditorTest::SetUp();
    }

    CQueryEditorSheet& Full(const std::string& path)
    {
        m_sheet = CQueryEditorSheet::MakeFull(nullptr, QueryFile(path), document,
                                              [this](const std::string& name) { renamed.push_back(name); });
        EXPECT_NE(m_sheet, nullptr);
        // A hidden sheet would not do: pages are initialised when first shown, and the tests go by
        // isVisible to tell whether OK closed it.
        m_sheet->show();
        return *m_sheet;
    }

    // A number alone does not name a control: 1027 is the Folder Name edit on General and a prompt
    // box on Filter, and 1011 is a list on Columns and a date edit on Filter. The widget type
    // tells them apart, so the caller must ask for the right kind.
    template <typename Widget>
    Widget* Control(int id) const
    {
        Widget* control = FindControl<Widget>(m_sheet.get(), id);
        EXPECT_NE(control, nullptr) << id;
        return control;
    }

    // Number 1 is OK, and 2 elsewhere in these tests is Cancel. The click goes to the button as
    // from a mouse, so a disabled OK would do nothing.
    void ClickOk() const { QTest::mouseClick(Control<QPushButton>(1), Qt::LeftButton); }

    // Saves a picture of the sheet's current page for a look at the layout.
    void Grab(const char* name) const
    {
        // The picture lands in the test's directory and so turns up in later listings of it, as
        // new-query.png does.
        EXPECT_TRUE(m_sheet->grab().save(QString::fromStdString(directory.File(name))));
    }

    // Declared ahead of the sheet, which is made with it, and so destroyed after it.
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
    // Type 1 has a filter page of its own; 0 has the outgoing one, and 7, which is neither type,
    // gets the same page as 0.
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
        // Going straight to the last page must not initialise the one passed over.
        sheet.GetTabs()->setCurrentIndex(2);
        EXPECT_TRUE(sheet.GetPage(2)->IsInitialised());
        EXPECT_FALSE(sheet.GetPage(1)->IsInitialised());
        // The sheet works on the file object, so it goes before the fixture lets go of the files.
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
    const std::string before = ReadWholeFile(path);

    CQueryEditorSheet& sheet = Full(path);
    // Showing a page initialises it, and so has it take part in OK.
    for (int page = 0; page < 3; ++page)
        sheet.GetTabs()->setCurrentIndex(page);
    ClickOk();
    EXPECT_FALSE(sheet.isVisible());
    EXPECT_EQ(sheet.result(), QDialog::Accepted);
    EXPECT_EQ(ReadWholeFile(path), before);
    EXPECT_TRUE(ui.messages.empty());

    CQueryEditorSheet& again = Full(path);
    Control<QLineEdit>(1027)->setText("Other");
    again.GetTabs()->setCurrentIndex(2);
    QTest::keyClicks(Control<QLineEdit>(1090), "changed");
    QTest::mouseClick(Control<QPushButton>(2), Qt::LeftButton);
    EXPECT_EQ(again.result(), QDialog::Rejected);
    EXPECT_EQ(ReadWholeFile(path), before);
}

// Two failures in a row on different pages: first a rename of a file held open elsewhere, then a
// date range without an end. What was typed on the Filter page must survive both and be stored by
// the OK that succeeds.
TEST_F(EditorSheetTest, AFailingPageStopsTheApplyAndIsShown)
{
    const std::string path = WriteQuery("Busy.qry", 0, {Table("send.dbf", {})});
    Platform::CFileHandle other;
    ASSERT_TRUE(other.Open(path.c_str(), Platform::ACCESS_READ,
                           Platform::SHARE_READ | Platform::SHARE_WRITE,
                           Platform::Disposition::OpenExisting));
    CQueryEditorSheet& sheet = Full(path);
    QLineEdit* name = Control<QLineEdit>(1027);
    name->selectAll();
    QTest::keyClicks(name, "Free.qry");
    sheet.GetTabs()->setCurrentIndex(2);
    QTest::keyClicks(Control<QLineEdit>(1090), "invoice");
    ClickOk();
    // The rename fails: the sheet stays on General and the Filter page writes nothing.
    EXPECT_TRUE(sheet.isVisible());
    EXPECT_EQ(sheet.GetTabs()->currentIndex(), 0);
    EXPECT_EQ(ui.messages, Strings{CQueryRename::IN_USE_TEXT});
    // With the name edit closed the rename is no longer pending, which lets a later OK get past
    // General while the other handle is still open.
    EXPECT_FALSE(name->isEnabled());
    EXPECT_EQ(StoredCriteria(QueryFile(path)), Strings{});

    // The Filter page's own failure: no To date.
    sheet.GetTabs()->setCurrentIndex(2);
    QTest::keyClicks(Control<QLineEdit>(1010), "2/13/1998");
    // Leaves the Filter page with half a range; that is allowed until OK, which must bring the
    // page back.
    sheet.GetTabs()->setCurrentIndex(1);
    ClickOk();
    EXPECT_TRUE(sheet.isVisible());
    EXPECT_EQ(sheet.GetTabs()->currentIndex(), 2);
    EXPECT_EQ(ui.messages.back(), "Please enter a valid Submit To date");
    EXPECT_EQ(sheet.focusWidget(), Control<QLineEdit>(1011));
    Grab("filter-send.png");

    QTest::keyClicks(Control<QLineEdit>(1011), "2/14/1998");
    ClickOk();
    EXPECT_FALSE(sheet.isVisible());
    EXPECT_EQ(StoredCriteria(QueryFile(path)),
              (Strings{"SUB_DATE>=19980213", "SUB_DATE<=19980214", "STATUS>=0", "SUBJECT?invoice"}));
    EXPECT_TRUE(renamed.empty());
}

TEST_F(EditorSheetTest, TheGeneralPageRenamesAndStoresTablesAndType)
{
    const std::string path = WriteQuery("Old.qry", 0, {"b.dbf"});
    CQueryEditorSheet& sheet = Full(path);
    auto* page = static_cast<CQueryEditorPage1*>(sheet.GetPage(0));
    // Answers in place of a file dialog, so that the click on Add returns without waiting for a
    // user.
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
    EXPECT_EQ(tables->item(0)->text(), "/srv/fax/a.dbf");
    name->selectAll();
    QTest::keyClicks(name, "New.qry");
    type->setFocus();
    QTest::keyClick(type, Qt::Key_Down);
    Grab("general.png");
    ClickOk();
    EXPECT_FALSE(sheet.isVisible());
    EXPECT_EQ(renamed, Strings{"New.qry"});
    // QueryFile still answers to the first path, though the file is now New.qry.
    CQueryDefinition definition(&QueryFile(path));
    EXPECT_EQ(definition.GetFileType(), 1u);
    ASSERT_EQ(definition.GetTableCount(), 2u);
    EXPECT_STREQ(definition.GetTablePath(0), "/srv/fax/a.dbf");
    EXPECT_EQ(QueryFile(path).GetNativePath(), directory.File("New.qry"));
}

TEST_F(EditorSheetTest, TheColumnsEditorMovesColumnsAndEnablesUpAndDown)
{
    const std::string path = WriteQuery("q.qry", 0, {Table("send.dbf", {})});
    // The columns editor is the same sheet with one page, and it takes no callback as it renames
    // nothing.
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
    // Nothing is selected yet, so there is nothing to move in either direction.
    EXPECT_FALSE(up->isEnabled());
    EXPECT_FALSE(down->isEnabled());
    // The first row can go down but not up. After the move the selection has gone along to the
    // last row, where the states of the two buttons are reversed.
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
    QTest::mouseClick(Control<QPushButton>(1012), Qt::LeftButton);
    // The added column goes in at the top, ahead of the selected Subject, and leaves the list of
    // available ones.
    EXPECT_EQ(shown->item(0)->text(), "Pages");
    EXPECT_TRUE(available->findItems("Pages", Qt::MatchExactly).isEmpty());
    Grab("columns.png");
    ClickOk();
    EXPECT_FALSE(m_sheet->isVisible());
    CQueryDefinition definition(&QueryFile(path));
    Strings names;
    for (size_t i = 0; i < definition.GetColumnCount(); ++i)
        names.push_back(definition.GetColumnName(i));
    // The three shown columns come first, in their new order; the four after them are stored as
    // well, though the page's list of shown columns does not have them.
    EXPECT_EQ(names, (Strings{"N_PAGES", "PRI_DEST", "SUBJECT", "PRIORITY", "DEFERRED",
                              "COMP_DATE/TIME", "SUB_DATE/TIME"}));
}

// A row that is asked for at run time takes no value here, so checking its box disables the inputs
// and unchecking it enables them again.
TEST_F(EditorSheetTest, APromptBoxDisablesItsRowsInputs)
{
    Full(WriteQuery("recv.qry", 1, {Table("send.dbf", {})}, {{"RECV_CSID", "?", "%CSID:%"}}));
    m_sheet->GetTabs()->setCurrentIndex(2);
    // The value between percent signs is stored as a prompt, so the CSID row opens with its box
    // checked and its edit disabled.
    EXPECT_FALSE(Control<QLineEdit>(1022)->isEnabled());
    EXPECT_TRUE(Control<QCheckBox>(1027)->isChecked());
    EXPECT_TRUE(Control<QRadioButton>(1012)->isChecked());
    EXPECT_EQ(Control<QRadioButton>(1013)->text(), "Read");
    QCheckBox* datePrompt = Control<QCheckBox>(1025);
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
        // Cleared before the sheet is made, as the note comes then and not with show or OK.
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
            m_sheet->GetTabs()->setCurrentIndex(1);
        }
        QListWidget* shown = Control<QListWidget>(1014);
        ASSERT_GE(shown->count(), 2);
        shown->item(0)->setSelected(true);
        // Moves a column down so that there is a change for OK to refuse.
        QTest::mouseClick(Control<QPushButton>(1016), Qt::LeftButton);

        ClickOk();
        EXPECT_TRUE(m_sheet->isVisible());
        // The opening note is still in the list, so the latest message is the one to look at.
        EXPECT_EQ(ui.messages.back(), CQueryEditorSheet::READ_ONLY_TEXT);
        EXPECT_EQ(ReadWholeFile(path), before);
        EXPECT_FALSE(PathExists(directory.File("Moved.qry")));
        EXPECT_TRUE(renamed.empty());
        QTest::mouseClick(Control<QPushButton>(2), Qt::LeftButton);
        EXPECT_FALSE(m_sheet->isVisible());
        // The handle is the caller's: closing the sheet leaves it open.
        EXPECT_TRUE(file.IsOpen());
    }
}

namespace {

// The entries of a directory, sorted.
Strings Entries(const std::string& directory)
{
    Strings names;
    Platform::CDirectorySearch search;
    Platform::CFindData data;
    // The pattern also finds names without an extension, such as Archive. A search that finds
    // nothing gives an empty list.
    for (BOOL found = search.FindFirst((directory + "/*.*").c_str(), data); found;
         found = search.FindNext(data)) {
        // A directory can list itself and its parent; these two would keep an empty one from
        // comparing as empty.
        if (data.name != "." && data.name != "..")
            names.push_back(data.name);
    }
    std::sort(names.begin(), names.end());
    return names;
}

// Renaming a query, removing a column and entering a date that is none: OK refuses the date
// and writes nothing, neither the name nor the columns; Cancel then leaves the file as it was.
TEST_F(EditorSheetTest, OkWritesNoPageUnlessEveryShownPagePasses)
{
    const std::string path = WriteQuery("Old.qry", 0, {Table("send.dbf", {})});
    const std::string before = ReadWholeFile(path);
    CQueryEditorSheet& sheet = Full(path);
    QLineEdit* name = Control<QLineEdit>(CGeneralForm::ID_FOLDER_NAME);
    name->selectAll();
    QTest::keyClicks(name, "New.qry");
    sheet.GetTabs()->setCurrentIndex(1);
    QListWidget* shown = Control<QListWidget>(CColumnChoice::ID_SHOWN);
    ASSERT_GE(shown->count(), 2);
    shown->item(0)->setSelected(true);
    QTest::mouseClick(Control<QPushButton>(CColumnChoice::ID_REMOVE), Qt::LeftButton);
    sheet.GetTabs()->setCurrentIndex(2);
    QLineEdit* from = Control<QLineEdit>(CFilterLayout::ID_FROM_DATE);
    // No date has month 13 or day 45, while the To date is good, so the complaint is about From
    // alone.
    QTest::keyClicks(from, "13/45/2026");
    QTest::keyClicks(Control<QLineEdit>(CFilterLayout::ID_TO_DATE), "1/1/2027");
    // OK is clicked with General in front, so the change to Filter is the sheet's doing.
    sheet.GetTabs()->setCurrentIndex(0);

    ClickOk();
    EXPECT_TRUE(sheet.isVisible());
    EXPECT_EQ(sheet.GetTabs()->currentIndex(), 2);
    EXPECT_EQ(ui.messages, Strings{"Please enter a valid Submit From date"});
    EXPECT_EQ(sheet.focusWidget(), from);
    // General comes first and has a good new name; had it been applied before Filter was checked,
    // the file would have moved by now.
    EXPECT_EQ(QueryFile(path).GetNativePath(), path);
    EXPECT_FALSE(PathExists(directory.File("New.qry")));
    EXPECT_EQ(ReadWholeFile(path), before);
    EXPECT_TRUE(renamed.empty());

    QTest::mouseClick(Control<QPushButton>(Platform::IDCANCEL), Qt::LeftButton);
    EXPECT_EQ(sheet.result(), QDialog::Rejected);
    EXPECT_EQ(ReadWholeFile(path), before);
}

// Adds what a new query needs: a second folder to save in, a place for its draft, and a chooser
// that answers with the table a test names.
class NewQuerySheetTest : public EditorSheetTest {
protected:
    void SetUp() override
    {
        EditorSheetTest::SetUp();
        Platform::CreateDirectory(directory.File("Archive").c_str());
        // Drafts of new queries go to the test's own temporary folder.
        Platform::CreateDirectory(drafts.c_str());
        // Set before a sheet is made, since the draft is put in the temporary folder at that
        // point.
        temporary = std::make_unique<CEnvironmentVariable>(kTempDirectoryVariable, drafts);
    }
    void TearDown() override
    {
        // The sheet goes first and takes its draft with it, while the variable still names the
        // draft's folder; the base class clears up last.
        m_sheet.reset();
        temporary.reset();
        EditorSheetTest::TearDown();
    }

    // The argument is the index of the folder preselected: 0 for the test's directory, 1 for
    // Archive within it.
    CQueryEditorSheet& New(size_t folder)
    {
        m_sheet = CQueryEditorSheet::MakeNew(
            nullptr, document,
            {{"FAX Queues", directory.Path()}, {"FAX Queues/Archive", directory.File("Archive")}},
            folder);
        EXPECT_NE(m_sheet, nullptr);
        m_sheet->show();
        // The chooser reads chosenTable when Add is clicked, so one chooser serves for several
        // tables.
        static_cast<CQueryEditorPage1*>(m_sheet->GetPage(0))->SetFileChooser([this](QWidget*) {
            return QString::fromStdString(chosenTable);
        });
        return *m_sheet;
    }

    void AddTable(const std::string& path)
    {
        chosenTable = path;
        QTest::mouseClick(Control<QPushButton>(CGeneralForm::ID_ADD), Qt::LeftButton);
    }

    // The caption must match exactly one available column. A failed ASSERT ends this helper, but
    // the test that called it goes on.
    void ChooseColumn(const char* caption)
    {
        const QList<QListWidgetItem*> found =
            Control<QListWidget>(CColumnChoice::ID_AVAILABLE)->findItems(caption, Qt::MatchExactly);
        ASSERT_EQ(found.size(), 1) << caption;
        found.front()->setSelected(true);
        QTest::mouseClick(Control<QPushButton>(CColumnChoice::ID_ADD), Qt::LeftButton);
    }

    const std::string drafts = directory.File("tmp");
    std::unique_ptr<CEnvironmentVariable> temporary;
    std::string chosenTable;
};

// A new query: named, placed and typed on the General page, its columns from the table it
// lists, its filter of its kind; nothing is written in its folder until OK, which refuses
// what the query lacks, and the draft goes with the editor.
TEST_F(NewQuerySheetTest, ANewQueryIsWrittenOnlyOnOkWithItsNameFolderTypeColumnsAndFilter)
{
    const std::string table = Table("send.dbf", {});
    CQueryEditorSheet& sheet = New(1);
    EXPECT_EQ(sheet.windowTitle(), "New Query");
    ASSERT_EQ(sheet.GetPageCount(), 3);
    EXPECT_EQ(sheet.GetPage(0)->objectName(), QString::number(IDD_QUERY_GENERAL));
    EXPECT_EQ(sheet.GetPage(1)->objectName(), QString::number(IDD_QUERY_COLUMNS));
    EXPECT_EQ(sheet.GetPage(2)->objectName(), QString::number(IDD_QUERY_FILTER_SEND));
    QLineEdit* name = Control<QLineEdit>(CGeneralForm::ID_FOLDER_NAME);
    EXPECT_EQ(name->text(), CGeneralForm::NEW_NAME);
    QComboBox* saveIn = Control<QComboBox>(CGeneralForm::ID_SAVE_IN);
    ASSERT_EQ(saveIn->count(), 2);
    EXPECT_EQ(saveIn->currentText(), "FAX Queues/Archive");
    EXPECT_EQ(name->nextInFocusChain(), saveIn) << "the keyboard goes down the page";
    EXPECT_EQ(saveIn->nextInFocusChain(), Control<QComboBox>(CGeneralForm::ID_FILE_TYPE));
    EXPECT_EQ(Entries(drafts).size(), 1u) << "the draft";

    // A table is the first thing missing; without one the Columns page has no fields to offer, so
    // the focus goes to Add.
    ClickOk();
    EXPECT_TRUE(sheet.isVisible());
    EXPECT_EQ(ui.messages, Strings{CGeneralForm::NO_TABLE_TEXT});
    EXPECT_EQ(sheet.focusWidget(), Control<QPushButton>(CGeneralForm::ID_ADD));

    AddTable(table);
    // The Filter page follows the File Type.
    QComboBox* type = Control<QComboBox>(CGeneralForm::ID_FILE_TYPE);
    type->setFocus();
    QTest::keyClick(type, Qt::Key_Down);
    EXPECT_EQ(sheet.GetPage(2)->objectName(), QString::number(IDD_QUERY_FILTER_RECEIVE));
    QTest::keyClick(type, Qt::Key_Up);
    EXPECT_EQ(sheet.GetPage(2)->objectName(), QString::number(IDD_QUERY_FILTER_SEND));
    name->selectAll();
    QTest::keyClicks(name, "Late Faxes");
    saveIn->setFocus();
    // Up goes from Archive to the first entry, so the query must end up in the upper folder.
    QTest::keyClick(saveIn, Qt::Key_Up);
    Grab("new-query.png");

    // A list without columns shows nothing: the Columns page, never shown, is shown with it.
    ui.messages.clear();
    ClickOk();
    EXPECT_TRUE(sheet.isVisible());
    EXPECT_EQ(ui.messages, Strings{CColumnChoice::NO_COLUMN_TEXT});
    EXPECT_EQ(sheet.GetTabs()->currentIndex(), 1);
    ChooseColumn("Subject");
    sheet.GetTabs()->setCurrentIndex(2);
    QTest::keyClicks(Control<QLineEdit>(1090), "invoice");
    // After two refused attempts the directory holds the table, the picture and the two folders,
    // but no query.
    EXPECT_EQ(Entries(directory.Path()), (Strings{"Archive", "new-query.png", "send.dbf", "tmp"}));

    ClickOk();
    EXPECT_FALSE(sheet.isVisible());
    EXPECT_EQ(sheet.result(), QDialog::Accepted);
    const std::string made = directory.File("Late Faxes");
    EXPECT_EQ(sheet.GetCreatedPath(), made);
    EXPECT_EQ(Entries(directory.Path()),
              (Strings{"Archive", "Late Faxes", "new-query.png", "send.dbf", "tmp"}));
    EXPECT_TRUE(Entries(directory.File("Archive")).empty());
    EXPECT_TRUE(Entries(drafts).empty()) << "the draft is gone";
    CQueryDefinition definition(&QueryFile(made));
    ASSERT_TRUE(definition.IsValid());
    EXPECT_EQ(definition.GetFileType(), 0u);
    ASSERT_EQ(definition.GetTableCount(), 1u);
    EXPECT_EQ(definition.GetTablePath(0), table);
    Strings columns;
    // A stored column may be hidden; the suffix makes that part of the comparison.
    for (size_t i = 0; i < definition.GetColumnCount(); ++i)
        columns.push_back(definition.GetColumnName(i) + (definition.IsColumnShown(i) ? "" : " (hidden)"));
    // Subject was the one column chosen; the other four are stored hidden.
    EXPECT_EQ(columns, (Strings{"SUBJECT", "PRIORITY (hidden)", "DEFERRED (hidden)",
                                "COMP_DATE/TIME (hidden)", "SUB_DATE/TIME (hidden)"}));
    // The status was not touched and is stored as STATUS>=0, which takes in both 0 for sent and
    // the values above 0 for failed.
    EXPECT_EQ(StoredCriteria(QueryFile(made)), (Strings{"STATUS>=0", "SUBJECT?invoice"}));
}

// The Columns page offers the fields of the first table the General page lists, as it changes,
// keeping the columns chosen where the new table has them.
TEST_F(NewQuerySheetTest, TheColumnsPageFollowsTheTablesOfTheGeneralPage)
{
    CQueryEditorSheet& sheet = New(0);
    AddTable(Table("send.dbf", {}));
    sheet.GetTabs()->setCurrentIndex(1);
    ChooseColumn("Subject");
    QListWidget* available = Control<QListWidget>(CColumnChoice::ID_AVAILABLE);
    // Pages comes from send.dbf and not from the next table, so it shows which table the page
    // works from.
    EXPECT_EQ(available->findItems("Pages", Qt::MatchExactly).size(), 1);

    CDbfWriter other;
    // SUBJECT is common to both tables, and so the choice made before can be kept.
    other.AddField("SUBJECT", 'C', 40);
    other.AddField("RECV_CSID", 'C', 20);
    const std::string csidTable = directory.File("a-recv.dbf");
    ASSERT_TRUE(other.Write(csidTable.c_str(), {{"x", "49"}}));
    sheet.GetTabs()->setCurrentIndex(0);
    AddTable(csidTable);  // sorted first: the table whose fields are offered
    sheet.GetTabs()->setCurrentIndex(1);
    QListWidget* shown = Control<QListWidget>(CColumnChoice::ID_SHOWN);
    ASSERT_GE(shown->count(), 1);
    EXPECT_EQ(shown->item(0)->text(), "Subject");
    EXPECT_TRUE(available->findItems("Pages", Qt::MatchExactly).isEmpty());
    EXPECT_EQ(available->count(), 2) << "the other field of the new first table and its number's contact";
    EXPECT_EQ(available->findItems("Contact", Qt::MatchExactly).size(), 1);
}

// The sheet goes with its last page shown: its pages go first, each changing the current tab,
// and the draft after them.
TEST_F(NewQuerySheetTest, AnEditorClosedOnItsLastPageGoesWithItsDraft)
{
    CQueryEditorSheet& sheet = New(0);
    AddTable(Table("send.dbf", {}));
    sheet.GetTabs()->setCurrentIndex(2);
    ASSERT_EQ(Entries(drafts).size(), 1u);
    QTest::mouseClick(Control<QPushButton>(Platform::IDCANCEL), Qt::LeftButton);
    // The sheet is destroyed here and not in TearDown, so that the test can still look for its
    // draft.
    m_sheet.reset();
    EXPECT_TRUE(Entries(drafts).empty());
}

TEST_F(NewQuerySheetTest, ANameTakenInTheFolderIsRefusedAndCancelLeavesNothing)
{
    WriteQuery("Daily", 0, {});
    // Taken before the table is written, so send.dbf is the one entry added to the list at the
    // end.
    const Strings before = Entries(directory.Path());
    const std::string daily = ReadWholeFile(directory.File("Daily"));
    CQueryEditorSheet& sheet = New(0);
    AddTable(Table("send.dbf", {}));
    sheet.GetTabs()->setCurrentIndex(1);
    ChooseColumn("Subject");
    sheet.GetTabs()->setCurrentIndex(0);
    QLineEdit* name = Control<QLineEdit>(CGeneralForm::ID_FOLDER_NAME);
    // The refusals come one after another in the same sheet: a newly typed name must be judged
    // afresh, and after a refusal the edit still takes a better one.
    for (const auto& [typed, reason] :
         {std::pair<std::string, std::string>{"Daily", CQueryName::ExistsText("Daily")},
          {"DAILY", CQueryName::CaseClashText("DAILY", "Daily")},
          {"  ", CQueryName::EMPTY_TEXT},
          {".Daily", CQueryName::LEADING_DOT_TEXT}}) {
        SCOPED_TRACE(typed);
        name->selectAll();
        QTest::keyClicks(name, QString::fromStdString(typed));
        ui.messages.clear();
        sheet.GetTabs()->setCurrentIndex(2);
        ClickOk();
        EXPECT_TRUE(sheet.isVisible());
        EXPECT_EQ(ui.messages, Strings{CNewQueryFile::CREATE_REFUSED + reason});
        EXPECT_EQ(sheet.GetTabs()->currentIndex(), 0);
        EXPECT_EQ(sheet.focusWidget(), name);
    }
    EXPECT_EQ(ReadWholeFile(directory.File("Daily")), daily) << "never overwritten";
    QTest::mouseClick(Control<QPushButton>(Platform::IDCANCEL), Qt::LeftButton);
    // The draft goes with the sheet, so the sheet must be gone before the folders are listed.
    m_sheet.reset();
    Strings after = before;
    after.push_back("send.dbf");
    std::sort(after.begin(), after.end());
    EXPECT_EQ(Entries(directory.Path()), after);
    EXPECT_TRUE(Entries(drafts).empty());
}

}  // namespace
