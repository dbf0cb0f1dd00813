// Export List: the rows the list shows, in its order, as orvane-query prints them for the same
// query and order, byte for byte; the find bar's filter; a file that cannot be written.
#include <QHeaderView>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/SystemMessages.h"
#include "tests/TestDisk.h"
#include "tests/windows/ListFixture.h"
#include "windows/list/FindBar.h"
#include "windows/list/ListPane.h"

namespace {

// Runs a query into the list, changes its order or filter through the header and the model, has
// the pane write a file with ExportTo and compares that file or the recorded messages with what is
// expected. The fixture adds the pane to the document and view that CListTest sets up, so Run has
// to come before an export. These records put a comma, quotes, a tab, a byte above ASCII and an
// empty page count through the formats. Subject, number, date and pages each order them
// differently from the table.
const std::vector<CTestRecord> kFaxes = {
    {{"SUBJECT", "Invoice \"March\", final"}, {"PRI_DEST", "555-0102"}, {"SUB_DATE", "20261202"},
     {"SUB_TIME", "080000"}, {"N_PAGES", "12"}, {"STATUS", "0"}, {"PRIORITY", "R"}},
    {{"SUBJECT", "Caf\xE9\tmenu"}, {"PRI_DEST", "555-0101"}, {"SUB_DATE", "20261204"},
     {"SUB_TIME", "080000"}, {"N_PAGES", "3"}, {"STATUS", "0"}, {"PRIORITY", "R"}},
    {{"SUBJECT", "invoice april"}, {"PRI_DEST", "555-0100"}, {"SUB_DATE", "20261203"},
     {"SUB_TIME", "080000"}, {"N_PAGES", ""}, {"STATUS", "0"}, {"PRIORITY", "R"}},
};

// Binary mode keeps line ends as they were written, which a byte for byte comparison needs. A file
// that cannot be opened reads as an empty string rather than failing here.
std::string ReadFile(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

class ListExportTest : public CListTest {
protected:
    // The base fixture creates the view that the pane is built on, so its SetUp runs first.
    void SetUp() override
    {
        CListTest::SetUp();
        pane = std::make_unique<CListPane>(document, *view, nullptr);
    }
    void TearDown() override
    {
        // The view goes before the pane: a Qt child that is deleted first leaves its parent, while
        // a parent deleted first would take along a view this pointer still owns. The base
        // TearDown then resets an empty pointer, which does nothing.
        view.reset();
        pane.reset();
        CListTest::TearDown();
    }

    std::unique_ptr<CListPane> pane;
};

TEST_F(ListExportTest, EveryFormatAndOrderIsWhatOrvaneQueryPrints)
{
    // orvane-query formats dates in the environment's locale; the list does the same here.
    Platform::CLocale::SetCurrent(Platform::CLocale::FromEnvironment());
    const std::string query = WriteSendQuery(kFaxes);
    // ExportTo gets only a path, so the format has to follow from the suffix; the txt case expects
    // the tsv output. Column numbers count the columns of WriteSendQuery from 0, so 3 is Pages and
    // 2 is the submission date.
    const struct {
        const char* suffix;
        const char* format;
        int column;          // the header clicked, -1 for none
        const char* field;   // orvane-query's --sort for it
        bool reversed;       // clicked twice: --reverse
    } cases[] = {
        {"tsv", "tsv", -1, nullptr, false}, {"csv", "csv", -1, nullptr, false},
        {"json", "json", -1, nullptr, false}, {"txt", "tsv", 0, "SUBJECT", false},
        {"csv", "csv", 3, "N_PAGES", false}, {"json", "json", 1, "PRI_DEST", false},
        {"tsv", "tsv", 3, "N_PAGES", true}, {"csv", "csv", 2, "SUB_DATE/TIME", true},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(std::string(test.format) + " " + (test.field ? test.field : "-") + (test.reversed ? " reversed" : ""));
        Run(query);
        // Column -1 never enters the loop and leaves the query's own order. One click sorts
        // ascending, a second on the same header turns the order round.
        for (int click = 0; test.column >= 0 && click < (test.reversed ? 2 : 1); ++click)
            view->header()->sectionClicked(test.column);
        // Cases with the same suffix share one file, so the later csv, json and tsv cases also
        // check that an earlier export is replaced whole.
        const std::string path = dir.File(std::string("export.") + test.suffix);
        ASSERT_TRUE(pane->ExportTo(QString::fromStdString(path)));
        // The last case, for example, runs orvane-query --format csv --sort SUB_DATE/TIME
        // --reverse and then the query file.
        std::vector<std::string> argv = {ORVANE_BIN_DIR "/orvane-query", "--format", test.format};
        if (test.field) {
            argv.push_back("--sort");
            argv.push_back(test.field);
        }
        if (test.reversed)
            argv.push_back("--reverse");
        argv.push_back(query);
        std::string expected;
        ASSERT_EQ(0, RunProgram(argv, &expected));
        EXPECT_EQ(ReadFile(path), expected);
    }
    EXPECT_TRUE(ui.messages.empty());
}

TEST_F(ListExportTest, OnlyTheRowsTheFindBarLeavesAreExportedAndCounted)
{
    Run(WriteSendQuery(kFaxes));
    EXPECT_EQ(pane->GetFilteredCountText(), "");
    view->header()->sectionClicked(1);  // by fax number: 0100, 0101, 0102
    // Matches without regard to case: it keeps "Invoice "March", final" (0102) and "invoice april"
    // (0100) and drops 0101.
    Model().SetFilter(QStringLiteral("INVOICE"));
    EXPECT_EQ(Column(1), (std::vector<std::string>{"555-0100", "555-0102"}));
    EXPECT_EQ(pane->GetFilteredCountText(), "2 of 3 Records");
    EXPECT_EQ(view->GetItemCount(), 2);

    const std::string path = dir.File("shown.tsv");
    ASSERT_TRUE(pane->ExportTo(QString::fromStdString(path)));
    std::istringstream lines(ReadFile(path));
    std::string line;
    std::vector<std::string> numbers;
    std::getline(lines, line);
    // Searching backwards from position 0 can only match at the start, so this tests the heading
    // line's prefix.
    EXPECT_EQ(line.rfind("Subject\tFax Number\t", 0), 0u) << line;
    while (std::getline(lines, line))
        numbers.push_back(line.substr(line.find('\t') + 1, 8));
    EXPECT_EQ(numbers, (std::vector<std::string>{"555-0100", "555-0102"}));

    // The filter stays on for a refresh, and a click sorts what it shows.
    document.Refresh();
    // By pages the blank count of 0100 is expected ahead of the 12 of 0102. Had the refresh
    // dropped the filter, 0101 would show up as well.
    view->header()->sectionClicked(3);
    EXPECT_EQ(Column(1), (std::vector<std::string>{"555-0100", "555-0102"}));
    Model().SetFilter(QString());
    EXPECT_EQ(Model().rowCount(), 3);
    EXPECT_EQ(pane->GetFilteredCountText(), "");
}

TEST_F(ListExportTest, AFileThatCannotBeMadeIsReportedAndNothingIsLeft)
{
    Run(WriteSendQuery(kFaxes));
    // The folder "missing" is never created, so no file can be made at this path.
    const std::string path = dir.File("missing/list.csv");
    EXPECT_FALSE(pane->ExportTo(QString::fromStdString(path)));
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_NE(ui.messages[0].find("cannot be exported to " + path), std::string::npos) << ui.messages[0];
    EXPECT_FALSE(Platform::IsRegularFile(path.c_str()));
}

TEST_F(ListExportTest, AFullDiskOrAFifoLeavesWhatWasThereAndSaysWhy)
{
    Run(WriteSendQuery(kFaxes));
    // Declared before the disk, which uses its path, so that it is destroyed after it.
    CTempDirectory folder;
    // Without such a disk the skip ends the whole test, the FIFO half included.
    CTestDisk disk(std::string(ORVANE_BIN_DIR) + "/orvane-slow-share", folder.Path(), 64);
    if (!disk.WhyNone().empty())
        GTEST_SKIP() << disk.WhyNone();
    // The last export is there; the new one does not fit beside it.
    const std::string path = disk.Path() + "/list.csv";
    WriteWholeFile(path, "last week");
    EXPECT_FALSE(pane->ExportTo(QString::fromStdString(path)));
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0], "The list cannot be exported to " + path + ".\n" +
                                  Platform::GetSystemMessageText(ERROR_DISK_FULL));
    // The failed export must neither truncate nor replace the earlier file, and the listing below
    // shows that no partial file stays beside it.
    EXPECT_EQ(ReadFile(path), "last week");
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(disk.Path()))
        names.push_back(entry.path().filename().string());
    EXPECT_EQ(names, std::vector<std::string>{"list.csv"});

#ifndef _WIN32
    // (Windows has no FIFOs.)
    // A FIFO is refused for what it is, not opened (a reader is there all the same, so that an
    // export that opened it would not wait for ever).
    const std::string fifo = dir.File("list.tsv");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    // Without O_NONBLOCK this open would itself wait for a writer.
    const int reader = open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    EXPECT_FALSE(pane->ExportTo(QString::fromStdString(fifo)));
    char byte;
    // 0 is end of file: no writer holds the FIFO and no byte is waiting. An export that had
    // written into it would make this 1.
    EXPECT_EQ(read(reader, &byte, 1), 0);
    close(reader);
    // The messages add up over the test; the first is still the one about the full disk.
    ASSERT_EQ(ui.messages.size(), 2u);
    EXPECT_EQ(ui.messages[1], "The list cannot be exported to " + fifo + ".\n" +
                                  Platform::GetSystemMessageText(ERROR_BAD_FILE_TYPE));
#endif
}

}  // namespace

// Texts that fill their fields are whole in the list, in the find bar's filter and in the export.
TEST_F(ListExportTest, TextsThatFillTheirFieldsAreWholeInTheListTheFindAndTheExport)
{
    // The lengths are 58 + 2 = 60, 36 + 4 = 40 and 39 + 1 = 40. The endings differ from the
    // filling, so a text cut by even one character shows.
    const std::string subject = std::string(58, 's') + "YZ";
    const std::string number = std::string(36, '0') + "9876";
    const std::string addressee = std::string(39, 'a') + "Q";
    sendLog = dir.File("sendlog.dbf");
    ASSERT_TRUE(WriteTestTable(sendLog, SendFields(),
                               {{{"SUBJECT", subject}, {"PRI_DEST", number}, {"SEND_TO_1", addressee},
                                 {"SUB_DATE", "20261202"}, {"SUB_TIME", "080000"}, {"PRIORITY", "R"}},
                                {{"SUBJECT", "short"}, {"PRI_DEST", "555-0100"}, {"SEND_TO_1", "Anne"},
                                 {"SUB_DATE", "20261201"}, {"SUB_TIME", "080000"}, {"PRIORITY", "R"}}}));
    // WriteSendQuery does not serve here: it passes 30 for subject and number where these texts
    // need 60 and 40, and it has no SEND_TO_1 column.
    CQueryFileWriter writer(0);
    writer.AddTable(sendLog.c_str());
    writer.AddColumn(0, 1, 150, 60, "SUBJECT", "Subject");
    writer.AddColumn(0, 1, 150, 40, "PRI_DEST", "Fax Number");
    writer.AddColumn(0, 1, 150, 40, "SEND_TO_1", "To");
    // A hidden column, which is why the export expected below has three headings and no date.
    writer.AddColumn(3, 0, 0, 40, "SUB_DATE/TIME", "Submission Date/Time");
    Run(WriteQueryFile(writer));
    ASSERT_EQ(Model().rowCount(), 2);
    EXPECT_EQ(Text(0, 0), subject);
    EXPECT_EQ(Text(0, 1), number);
    EXPECT_EQ(Text(0, 2), addressee);

    // Each text's last characters find its row.
    for (const char* last : {"yz", "9876", "aQ"}) {
        // Each filter replaces the one before. "yz" finds "YZ" because case does not count, and
        // none of the three occurs in the row of the short texts.
        Model().SetFilter(QString::fromLatin1(last));
        EXPECT_EQ(Model().rowCount(), 1) << last;
    }
    // The export writes only the rows shown, so a filter left on would drop the second fax from
    // the file.
    Model().SetFilter(QString());
    const std::string path = dir.File("whole.tsv");
    ASSERT_TRUE(pane->ExportTo(QString::fromStdString(path)));
    EXPECT_EQ(ReadFile(path), "Subject\tFax Number\tTo\n" + subject + "\t" + number + "\t" + addressee +
                                  "\nshort\t555-0100\tAnne\n");
}
