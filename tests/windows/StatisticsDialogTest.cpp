// View, Statistics...: the tables beside the charts hold the counts of the shown rows, made here
// from the records the test writes; the query need not show the columns the statistics read;
// each chart exports as a real PNG picture and PDF document.
#ifdef ORVANE_HAVE_CHARTS
#include <QImage>
#include <QTabWidget>
#include <QTableWidget>

#include <cstdio>
#include <map>
#include <set>

#include "resources/ResourceIds.h"
#include "statustext/Pyrite.h"
#include "storage/ErrorText.h"
#include "tests/browser/RecordTestTables.h"
#include "tests/windows/WindowFixture.h"
#include "windows/dialogs/StatisticsDialog.h"
#include "windows/frame/ApplicationCommands.h"
#include "windows/frame/DesktopIds.h"
#include "windows/frame/MainFrame.h"
#include "windows/frame/SplashWnd.h"
#include "windows/list/PxQueueListView.h"
#include "windows/tree/PxQueueTreeView.h"

namespace {

// One record of the send table, and also the source from which the tests work out what the dialog
// must show. An empty day empties the completion time as well and makes the fax pending, which
// keeps it out of the counts. Any other day needs all eight digits, since it is cut at fixed
// places.
struct CFax {
    const char* day;  // completion, YYYYMMDD ("" pending)
    const char* status;
    const char* line;
    const char* user;
    const char* number;
    int pages;
    int cost;  // hundredths
};

// Three days, two lines, three users; 555 fails three times (written two ways), 444 twice.
// pages: what PAGES_SENT holds; N_PAGES holds ten more, which the statistics must not take.
const CFax kFaxes[] = {
    {"20240301", "0", "1", "alice", "111", 2, 150},    {"20240301", "3011", "1", "alice", "555", 1, 0},
    {"20240301", "3011", "2", "bob", "55-5", 1, 20},   {"20240302", "0", "2", "bob", "222", 4, 300},
    {"20240302", "3012", "2", "carol", "444", 3, 0},   {"20240302", "3011", "1", "carol", "555", 2, 10},
    {"20240303", "0", "1", "alice", "333", 5, 420},    {"20240303", "3012", "2", "alice", "444", 1, 5},
    {"20240303", "0", "2", "carol", "111", 6, 510},    {"", "0", "1", "alice", "666", 9, 0},
};

// A cell without an item gives an empty string, so it fails its comparison and does not crash the
// test.
std::string Cell(const QTableWidget& table, int row, int column)
{
    const QTableWidgetItem* item = table.item(row, column);
    return item ? item->text().toStdString() : std::string();
}

// The factor 100.0 comes first and keeps the division in floating point: 2 failures of 3 faxes
// give "66.7", 2 of 4 give "50.0". The number of faxes must not be 0; a group exists only once a
// fax was counted in it.
std::string Percent(int failed, int faxes)
{
    char text[16];
    snprintf(text, sizeof text, "%.1f", 100.0 * failed / faxes);
    return text;
}

}  // namespace

// Each test starts with the query Daily loaded in a main frame. The dialog is reached through the
// frame's own action, so the way from the command to the tables is tested along with the counting.
class StatisticsDialogTest : public CWindowTest {
protected:
    void SetUp() override
    {
        CWindowTest::SetUp();
        std::vector<CTestField> fields = SendTableFields();
        fields.push_back({"TX_LINE", 'N', 2});
        fields.push_back({"CALL_COST", 'N', 8});
        fields.push_back({"PAGES_SENT", 'N', 4});
        std::vector<CTestRecord> records;
        int second = 0;
        for (const CFax& fax : kFaxes) {
            // The counter fills the two digits after the hour: the first record completes at
            // 100000, the fourth at 100300. Later records of a day thus complete later, which
            // settles which failure of a number is its latest.
            const std::string time = "10" + std::string(second < 10 ? "0" : "") + std::to_string(second) + "00";
            ++second;
            records.push_back({{"SUB_DATE", "20240301"}, {"SUB_TIME", "090000"}, {"COMP_DATE", fax.day},
                               {"COMP_TIME", *fax.day ? time : ""}, {"STATUS", fax.status}, {"TX_LINE", fax.line},
                               {"USER_ID", fax.user}, {"PRI_DEST", fax.number},
                               {"PAGES_SENT", std::to_string(fax.pages)},
                               {"N_PAGES", std::to_string(fax.pages + 10)}, {"CALL_COST", std::to_string(fax.cost)}});
        }
        ASSERT_TRUE(WriteTestTable(dir.File("sendlog.dbf"), fields, records));
        // The query shows the subject only: none of the columns the statistics read.
        WriteQuery("Daily");
        frame = std::make_unique<CMainFrame>(document, Settings(), QueriesDirectory().c_str(), &commands);
        ASSERT_TRUE(frame->Create());
        CSplashWnd::HideSplash();
        frame->resize(700, 400);
        frame->show();
        CPxQueueTreeView* tree = frame->GetTreeView();
        // Making the item current starts the query, so the rows are counted only after the wait.
        // All ten records are listed, the pending one too; leaving it out is up to the statistics.
        tree->setCurrentItem(FindItem(*tree, "Daily"));
        WaitForLoad();
        ASSERT_EQ(frame->GetListView()->GetItemCount(), 10);
    }
    void TearDown() override
    {
        // The frame works on the fixture's document, so it goes before the base class takes its
        // own things down.
        frame.reset();
        CWindowTest::TearDown();
    }

    // Opens View, Statistics and hands the dialog to look.
    void WithDialog(const std::function<void(CStatisticsDialog&)>& look)
    {
        // Stays false when no dialog comes up. Without it, look would never run and its checks
        // would be skipped unnoticed.
        bool opened = false;
        // The callback must be in place before the action is triggered, since the dialog comes up
        // from there. A fatal assertion inside it leaves only the callback, not the test.
        OnNextModal([&](QDialog& shown) {
            auto* dialog = dynamic_cast<CStatisticsDialog*>(&shown);
            ASSERT_NE(dialog, nullptr);
            opened = true;
            look(*dialog);
        });
        frame->FindAction(ID_VIEW_STATISTICS)->trigger();
        WaitForLoad();
        EXPECT_TRUE(opened);
    }
    static QTableWidget& Table(const CStatisticsDialog& dialog, int page)
    {
        // A table's object name is its control id: the id of the first table plus the page number.
        // The page must exist, as the result of the search is dereferenced unchecked.
        return *dialog.findChild<QTableWidget*>(QString::number(IDC_STATISTICS_TABLE + page));
    }

    // The frame is given this object's address, so it is declared before the frame and destroyed
    // after it.
    CApplicationCommands commands{dir.File("Orvane.HLP")};
    std::unique_ptr<CMainFrame> frame;
};

TEST_F(StatisticsDialogTest, TablesHoldTheCountsOfTheShownRows)
{
    // The counts, made from the records as written.
    std::map<std::string, std::pair<int, int>> days;  // sent, failed
    std::map<std::string, std::pair<int, int>> lines, users;  // faxes, failed
    std::map<std::string, std::pair<int, int>> costs;  // pages, cost
    // The maps sort by key, which is also the row order expected of the tables; days written like
    // 2024-03-01 sort by date. Alice ends with 4 faxes, 2 of them failed, 9 pages and a cost of
    // 575, as her pending fax is passed over.
    for (const CFax& fax : kFaxes) {
        if (!*fax.day)
            continue;
        // Any status other than "0" is a failure, so 2024-03-01 has 1 sent and 2 failed.
        const bool failed = std::string(fax.status) != "0";
        const std::string day = std::string(fax.day).substr(0, 4) + "-" + std::string(fax.day).substr(4, 2) + "-" +
                                std::string(fax.day).substr(6, 2);
        (failed ? days[day].second : days[day].first)++;
        lines[fax.line].first++;
        lines[fax.line].second += failed;
        users[fax.user].first++;
        users[fax.user].second += failed;
        costs[fax.user].first += fax.pages;
        costs[fax.user].second += fax.cost;
    }
    WithDialog([&](CStatisticsDialog& dialog) {
        ASSERT_EQ(dialog.GetPageCount(), CStatisticsDialog::PageCount);
        QTableWidget& perDay = Table(dialog, CStatisticsDialog::PerDay);
        ASSERT_EQ(perDay.rowCount(), static_cast<int>(days.size()));
        int row = 0;
        for (const auto& [day, counts] : days) {
            EXPECT_EQ(Cell(perDay, row, 0), day);
            EXPECT_EQ(Cell(perDay, row, 1), std::to_string(counts.first)) << day;
            EXPECT_EQ(Cell(perDay, row, 2), std::to_string(counts.second)) << day;
            ++row;
        }
        for (const auto& [page, groups] : {std::pair{CStatisticsDialog::LineFailures, &lines},
                                           std::pair{CStatisticsDialog::UserFailures, &users}}) {
            QTableWidget& table = Table(dialog, page);
            ASSERT_EQ(table.rowCount(), static_cast<int>(groups->size()));
            row = 0;
            for (const auto& [name, counts] : *groups) {
                EXPECT_EQ(Cell(table, row, 0), name);
                EXPECT_EQ(Cell(table, row, 1), std::to_string(counts.first)) << name;
                EXPECT_EQ(Cell(table, row, 2), std::to_string(counts.second)) << name;
                EXPECT_EQ(Cell(table, row, 3), Percent(counts.second, counts.first)) << name;
                ++row;
            }
        }
        QTableWidget& pages = Table(dialog, CStatisticsDialog::PagesAndCosts);
        ASSERT_EQ(pages.rowCount(), static_cast<int>(costs.size()));
        row = 0;
        for (const auto& [user, counts] : costs) {
            char cost[32];
            // Whole units and hundredths are split in integers: 575 becomes "5.75" and 320 becomes
            // "3.20".
            snprintf(cost, sizeof cost, "%d.%02d", counts.second / 100, counts.second % 100);
            EXPECT_EQ(Cell(pages, row, 0), user);
            EXPECT_EQ(Cell(pages, row, 1), std::to_string(counts.first)) << user;
            EXPECT_EQ(Cell(pages, row, 2), cost) << user;
            ++row;
        }
        // 555 (and 55-5) three times, 444 twice; each with the status of its latest failure.
        QTableWidget& numbers = Table(dialog, CStatisticsDialog::FailingNumbers);
        // A number without a failure, such as 222, gets no row, and neither does the pending 666.
        // The number with more failures comes first.
        ASSERT_EQ(numbers.rowCount(), 2);
        EXPECT_EQ(Cell(numbers, 0, 0), "555");
        EXPECT_EQ(Cell(numbers, 0, 1), "3");
        EXPECT_EQ(Cell(numbers, 1, 0), "444");
        EXPECT_EQ(Cell(numbers, 1, 1), "2");
        char failure[256];
        statusShortString(3011, failure, sizeof failure);
        EXPECT_EQ(Cell(numbers, 0, 2), failure);
        statusShortString(3012, failure, sizeof failure);
        EXPECT_EQ(Cell(numbers, 1, 2), failure);
    });
    // The list shows what it showed: the columns read are not shown.
    EXPECT_EQ(frame->GetListView()->GetItemCount(), 10);
    // The one column is the subject; columns added to the list for the statistics would raise this
    // count.
    EXPECT_EQ(frame->GetListView()->GetModel().columnCount(), 1);
}

TEST_F(StatisticsDialogTest, EachChartExportsAsPngAndPdf)
{
    WithDialog([&](CStatisticsDialog& dialog) {
        dialog.show();
        for (int page = 0; page < dialog.GetPageCount(); ++page) {
            const std::string png = dir.File("chart" + std::to_string(page) + ".png");
            const std::string pdf = dir.File("chart" + std::to_string(page) + ".pdf");
            DWORD error = 0;
            // The two calls differ only in the path, so the ending of the name decides the format.
            ASSERT_TRUE(dialog.ExportChart(page, QString::fromStdString(png), error)) << CErrorText(error).GetText();
            ASSERT_TRUE(dialog.ExportChart(page, QString::fromStdString(pdf), error)) << CErrorText(error).GetText();
            QImage picture;
            ASSERT_TRUE(picture.load(QString::fromStdString(png), "PNG")) << page;
            EXPECT_EQ(picture.size(), QSize(1200, 720));
            // A chart is drawn: bars, axes and texts in several colours, not a blank page.
            std::set<QRgb> colours;
            // Every seventh pixel in both directions gives 172 by 103 samples, enough to meet the
            // drawn parts without reading the whole picture.
            for (int y = 0; y < picture.height(); y += 7)
                for (int x = 0; x < picture.width(); x += 7)
                    colours.insert(picture.pixel(x, y));
            EXPECT_GT(colours.size(), 3u) << page;
            const std::string bytes = ReadWholeFile(pdf);
            EXPECT_EQ(bytes.substr(0, 5), "%PDF-") << page;
            EXPECT_NE(bytes.find("%%EOF"), std::string::npos) << page;
        }
        // A folder in the way: refused, and left as it was.
        const std::string folder = dir.File("taken.png");
        // A directory under the target name cannot be opened as a file, whatever rights the user
        // has.
        ASSERT_TRUE(Platform::CreateDirectory(folder.c_str()));
        DWORD error = 0;
        EXPECT_FALSE(dialog.ExportChart(0, QString::fromStdString(folder), error));
        EXPECT_NE(error, 0u);
    });
}
#endif
