// A click on the header of a query's own Contact column sorts the list by the names the address
// book gives the numbers, as a text column sorts (a second click reverses), and sorts again when
// the book changes; Export then writes what orvane-query prints for that sort, its settings
// file naming the same book.
#include <QHeaderView>

#include "browser/AddressBookFile.h"
#include "browser/ContactBook.h"
#include "resources/ResourceIds.h"
#include "storage/SettingsFile.h"
#include "tests/QueryProgramCopy.h"
#include "tests/windows/ListFixture.h"
#include "windows/list/ListPane.h"

namespace {

const std::vector<CTestRecord> kFaxes = {
    {{"SUBJECT", "to ada"}, {"PRI_DEST", "0044 20 7946 0001"}, {"SUB_DATE", "20261202"}, {"SUB_TIME", "080000"},
     {"STATUS", "0"}, {"PRIORITY", "R"}},
    {{"SUBJECT", "to nobody"}, {"PRI_DEST", "555-0199"}, {"SUB_DATE", "20261203"}, {"SUB_TIME", "080000"},
     {"STATUS", "0"}, {"PRIORITY", "R"}},
    {{"SUBJECT", "to bob"}, {"PRI_DEST", "555-0101"}, {"SUB_DATE", "20261201"}, {"SUB_TIME", "080000"},
     {"STATUS", "0"}, {"PRIORITY", "R"}},
    {{"SUBJECT", "to ada again"}, {"PRI_DEST", "+44 20 7946 0001"}, {"SUB_DATE", "20261204"},
     {"SUB_TIME", "080000"}, {"STATUS", "0"}, {"PRIORITY", "R"}},
    {{"SUBJECT", "to emile"}, {"PRI_DEST", "555-0102"}, {"SUB_DATE", "20261205"}, {"SUB_TIME", "080000"},
     {"STATUS", "0"}, {"PRIORITY", "R"}},
};

// The list columns of the query below.
constexpr int kSubjectColumn = 0;
constexpr int kContactColumn = 1;

class ListContactSortTest : public CListTest {
protected:
    void SetUp() override
    {
        CListTest::SetUp();
        pane = std::make_unique<CListPane>(document, *view, nullptr);
        ASSERT_TRUE(MakeDirectory(dir.File("bin")));
        program = CopyQueryProgram(dir.File("bin"));
    }
    void TearDown() override
    {
        view.reset();
        pane.reset();
        CListTest::TearDown();
    }

    std::string WriteContactQuery()
    {
        sendLog = dir.File("sendlog.dbf");
        EXPECT_TRUE(WriteTestTable(sendLog, SendFields(), kFaxes));
        CQueryFileWriter writer(0);
        writer.AddTable(sendLog.c_str());
        writer.AddColumn(0, 1, 150, 30, "SUBJECT", "Subject");
        writer.AddColumn(0, 1, 120, 30, "Contact(PRI_DEST)", "Contact");
        writer.AddColumn(3, 1, 140, 40, "SUB_DATE/TIME", "Submission Date/Time");
        writer.AddColumn(0, 0, 0, 30, "PRI_DEST", "Fax Number");
        writer.AddColumn(0, 0, 0, 2, "PRIORITY", "Priority");
        writer.AddColumn(0, 0, 0, 40, "STATUS", "Status");
        writer.AddColumn(2, 0, 0, 2, "DEFERRED", "Deferred");
        writer.AddColumn(3, 0, 0, 40, "COMP_DATE/TIME", "Completed Date/Time");
        return WriteQueryFile(writer);
    }

    // The book of the file with these lines, for the list and in the settings of the copy of
    // orvane-query.
    void UseBook(const std::string& lines)
    {
        const std::string path = dir.File("book" + std::to_string(++books) + ".csv");
        WriteWholeFile(path, "Name,Fax\n" + lines);
        std::string message;
        document.SetContactBook(CAddressBookFile::Load(path, message));
        ASSERT_NE(document.GetContactBook(), nullptr) << message;
        ASSERT_TRUE(CAddressBookFile::WriteSetting(CSettingsFile(dir.File("bin/Orvane.ini").c_str()), path));
        view->ContactsChanged();
    }

    // Export in the format of the suffix, and what the copy of orvane-query prints in it for
    // the Contact column's sort.
    void ExpectExportIsWhatOrvaneQueryPrints(const std::string& query, const char* format, bool reversed)
    {
        SCOPED_TRACE(std::string(format) + (reversed ? " reversed" : ""));
        const std::string path = dir.File(std::string("export.") + format);
        ASSERT_TRUE(pane->ExportTo(QString::fromStdString(path)));
        std::vector<std::string> argv = {program, "--format", format, "--sort", "Contact(PRI_DEST)"};
        if (reversed)
            argv.push_back("--reverse");
        argv.push_back(query);
        std::string printed;
        ASSERT_EQ(0, RunProgram(argv, &printed));
        EXPECT_EQ(ReadWholeFile(path), printed);
    }

    // The header of the list in the pane, found by the list's id.
    QHeaderView& Header()
    {
        CPxQueueListView* list = FindControl<CPxQueueListView>(pane.get(), IDW_PANE_LIST);
        EXPECT_EQ(list, view.get());
        return *list->header();
    }

    std::unique_ptr<CListPane> pane;
    std::string program;
    int books = 0;
};

TEST_F(ListContactSortTest, TheContactHeaderSortsByTheNamesAndExportIsWhatOrvaneQueryPrints)
{
    // orvane-query formats dates in the environment's locale; the list does the same here.
    Platform::CLocale::SetCurrent(Platform::CLocale::FromEnvironment());
    UseBook("Ada Lovelace,+44 (0)20 7946-0001\nbob stone,555 0101\n\xC3\x89mile Zola,555 0102\n");
    const std::string query = WriteContactQuery();
    Run(query);
    ASSERT_EQ(Model().GetCaption(kContactColumn).toStdString(), "Contact");
    EXPECT_EQ(Column(kSubjectColumn),
              (std::vector<std::string>{"to emile", "to ada again", "to nobody", "to ada", "to bob"}));

    // A to Z folded (an accented capital after z), no name first, one name by its newest first.
    Header().sectionClicked(kContactColumn);
    EXPECT_EQ(Column(kSubjectColumn),
              (std::vector<std::string>{"to nobody", "to ada again", "to ada", "to bob", "to emile"}));
    EXPECT_EQ(Column(kContactColumn),
              (std::vector<std::string>{"", "Ada Lovelace", "Ada Lovelace", "bob stone", "\xC3\x89mile Zola"}));
    EXPECT_TRUE(Header().isSortIndicatorShown());
    EXPECT_EQ(Header().sortIndicatorSection(), kContactColumn);
    EXPECT_EQ(Header().sortIndicatorOrder(), Qt::AscendingOrder);
    ExpectExportIsWhatOrvaneQueryPrints(query, "csv", false);

    Header().sectionClicked(kContactColumn);
    EXPECT_EQ(Column(kSubjectColumn),
              (std::vector<std::string>{"to emile", "to bob", "to ada", "to ada again", "to nobody"}));
    EXPECT_EQ(Header().sortIndicatorOrder(), Qt::DescendingOrder);
    ExpectExportIsWhatOrvaneQueryPrints(query, "json", true);

    // Another book sorts the list again by its names, still reversed.
    UseBook("Ada Lovelace,+44 (0)20 7946-0001\nAaron,555 0101\n");
    EXPECT_EQ(Column(kSubjectColumn),
              (std::vector<std::string>{"to ada", "to ada again", "to bob", "to nobody", "to emile"}));
    ExpectExportIsWhatOrvaneQueryPrints(query, "tsv", true);
    EXPECT_TRUE(ui.messages.empty());
}

}  // namespace
