// The record list's model on real query results: texts and values on demand, columns, the
// default order and header clicks as orvane-query orders them, the icon rule, and the model's
// consistency through every change of result under QAbstractItemModelTester.
#include <QAbstractItemModelTester>
#include <QScrollBar>
#include <QTest>

#include <sstream>

#include "query/QueryResult.h"
#include "tests/windows/ListFixture.h"
#include "tools/DemoQueries.h"
#include "tools/DemoShare.h"

namespace {

// Two subjects are equal and two page counts are equal, so ties have to be broken as orvane-query
// breaks them. "Alpha" with a capital among lower case subjects makes the treatment of case
// visible, and one page count is blank. Each fax number is distinct and 8 characters long, which
// lets the tests identify rows by it.
const std::vector<CTestRecord> kFaxes = {
    {{"SUBJECT", "beta"}, {"PRI_DEST", "555-0102"}, {"SUB_DATE", "20261202"}, {"SUB_TIME", "080000"},
     {"N_PAGES", "12"}, {"STATUS", "0"}, {"PRIORITY", "R"}},
    {{"SUBJECT", "Alpha"}, {"PRI_DEST", "555-0101"}, {"SUB_DATE", "20261204"}, {"SUB_TIME", "080000"},
     {"N_PAGES", "3"}, {"STATUS", "0"}, {"PRIORITY", "R"}},
    {{"SUBJECT", "gamma"}, {"PRI_DEST", "555-0100"}, {"SUB_DATE", "20261203"}, {"SUB_TIME", "080000"},
     {"N_PAGES", ""}, {"STATUS", "0"}, {"PRIORITY", "R"}},
    {{"SUBJECT", "beta"}, {"PRI_DEST", "555-0103"}, {"SUB_DATE", "20261205"}, {"SUB_TIME", "080000"},
     {"N_PAGES", "3"}, {"STATUS", "0"}, {"PRIORITY", "R"}},
};

class ListModelTest : public CListTest {};

TEST_F(ListModelTest, StaysConsistentThroughEveryChangeOfResult)
{
    QAbstractItemModelTester tester(&Model(), QAbstractItemModelTester::FailureReportingMode::Fatal);
    const std::string query = WriteSendQuery(kFaxes);
    Run(query);
    ASSERT_EQ(Model().rowCount(), 4);
    Select({0, 2});
    view->header()->sectionClicked(0);
    Model().MarkRead(1);
    Model().RemoveListRow(1);
    EXPECT_EQ(Model().rowCount(), 3);
    EXPECT_TRUE(document.Refresh());
    EXPECT_EQ(Model().rowCount(), 4);
    ASSERT_TRUE(AwaitListReads(*view));
    // A run that yields nothing, then one that does again.
    ASSERT_TRUE(Platform::DeleteFile(sendLog.c_str()));
    EXPECT_FALSE(document.Refresh());
    EXPECT_EQ(Model().rowCount(), 0);
    EXPECT_EQ(Model().columnCount(), 0);
    WriteSendQuery(kFaxes);
    EXPECT_TRUE(document.Refresh());
    EXPECT_EQ(Model().columnCount(), 5);
    view->Populate(nullptr, FALSE);
    EXPECT_EQ(Model().columnCount(), 0);
}

TEST_F(ListModelTest, ShowsTheShownColumnsWithTheirCaptionsAndTextsAsUnicode)
{
    std::vector<CTestRecord> faxes = kFaxes;
    // The bytes E9 and 80 are the Windows-1252 codes for the accented e and the euro sign,
    // expected below as U+00E9 and U+20AC. The space after \x80 also ends the escape, as a digit
    // directly behind it would be read as part of it.
    faxes[0]["SUBJECT"] = "Caf\xE9 \x80 5";
    Run(WriteSendQuery(faxes));
    ASSERT_EQ(Model().columnCount(), 5);
    std::vector<std::string> captions;
    for (int column = 0; column < Model().columnCount(); ++column)
        captions.push_back(Model().headerData(column, Qt::Horizontal).toString().toStdString());
    EXPECT_EQ(captions, (std::vector<std::string>{"Subject", "Fax Number", "Submission Date/Time",
                                                  "Pages", "Status"}));
    EXPECT_EQ(view->header()->sectionSize(0), 150);
    EXPECT_EQ(view->header()->sectionSize(1), 120);  // stored 0
    // Rows are looked up by fax number because the list is in date order, not in the order the
    // records were written.
    const int row = RowOf(1, "555-0102");
    EXPECT_EQ(Text(row, 0), "Caf\u00e9 \u20ac 5");
    // Built from SUB_DATE 20261202 and SUB_TIME 080000 with the fixture's patterns: M/d/yyyy drops
    // leading zeros, HH keeps them.
    EXPECT_EQ(Text(row, 2), "12/2/2026 08:00:00");
    EXPECT_EQ(Text(row, 3), "12");
    EXPECT_EQ(Text(RowOf(1, "555-0100"), 3), "0");  // a blank number
    EXPECT_EQ(Text(row, 4), "Pending");
    // The sort value is a number, not the text; compared as text, "12" would come before "3".
    EXPECT_EQ(Model().data(Model().index(row, 3), CQueueListModel::SortValueRole).toUInt(), 12u);
}

TEST_F(ListModelTest, NewestSubmissionFirstThenTheSameOrderAsOrvaneQueryForEveryColumn)
{
    const std::string query = WriteSendQuery(kFaxes);
    Run(query);
    EXPECT_EQ(Column(1), (std::vector<std::string>{"555-0103", "555-0101", "555-0100", "555-0102"}));
    EXPECT_TRUE(view->GetSortName().empty());

    const struct {
        int column;
        const char* field;
        const char* sortName;
    } clicks[] = {{0, "SUBJECT", "SUBJECT"},
                  {1, "PRI_DEST", "PRI_DEST"},
                  {2, "SUB_DATE/TIME", "@SubmitDateTime"},
                  {3, "N_PAGES", "N_PAGES"}};
    // The fax numbers orvane-query prints, in its order.
    const auto printed = [&query](std::vector<std::string> options) {
        options.insert(options.begin(), ORVANE_BIN_DIR "/orvane-query");
        options.push_back(query);
        std::string output;
        EXPECT_EQ(0, RunProgram(options, &output));
        std::istringstream lines(output);
        std::string line;
        std::getline(lines, line);  // the header
        std::vector<std::string> numbers;
        while (std::getline(lines, line))
            numbers.push_back(line.substr(line.find('\t') + 1, 8));
        return numbers;
    };
    for (const auto& click : clicks) {
        Run(query);
        EXPECT_FALSE(view->header()->isSortIndicatorShown());
        view->header()->sectionClicked(click.column);
        EXPECT_EQ(view->GetSortName(), click.sortName);
        const std::vector<std::string> sorted = printed({"--sort", click.field});
        EXPECT_EQ(Column(1), sorted) << click.field;
        // A date column's first click puts the newest first: its values descend.
        const Qt::SortOrder first = click.column == 2 ? Qt::DescendingOrder : Qt::AscendingOrder;
        const Qt::SortOrder second = click.column == 2 ? Qt::AscendingOrder : Qt::DescendingOrder;
        EXPECT_TRUE(view->header()->isSortIndicatorShown());
        EXPECT_EQ(view->header()->sortIndicatorSection(), click.column);
        EXPECT_EQ(view->header()->sortIndicatorOrder(), first);
        // A second click reverses the order, as --reverse does; the reports' name stays.
        view->header()->sectionClicked(click.column);
        EXPECT_EQ(Column(1), printed({"--sort", click.field, "--reverse"})) << click.field;
        EXPECT_EQ(std::vector<std::string>(sorted.rbegin(), sorted.rend()), Column(1));
        EXPECT_EQ(view->GetSortName(), click.sortName);
        EXPECT_EQ(view->header()->sortIndicatorOrder(), second);
        // A third sorts again.
        view->header()->sectionClicked(click.column);
        EXPECT_EQ(Column(1), sorted) << click.field;
        EXPECT_EQ(view->header()->sortIndicatorOrder(), first);
    }
    // Another column's click is a first click; a new result has no click sort.
    view->header()->sectionClicked(1);
    view->header()->sectionClicked(0);
    EXPECT_EQ(Column(1), printed({"--sort", "SUBJECT"}));
    EXPECT_EQ(view->header()->sortIndicatorSection(), 0);
    EXPECT_EQ(view->header()->sortIndicatorOrder(), Qt::AscendingOrder);
    EXPECT_TRUE(document.Refresh());
    EXPECT_FALSE(view->header()->isSortIndicatorShown());
}

// After a click the rows stand elsewhere: the view shows the current row where it went, or the
// top when there is none.
TEST_F(ListModelTest, AfterASortTheViewShowsTheCurrentRowElseTheTop)
{
    std::vector<CTestRecord> faxes;
    for (int i = 0; i < 200; ++i) {
        char number[16];
        char time[16];
        snprintf(number, sizeof number, "555-%04d", i);
        snprintf(time, sizeof time, "%02d%02d00", 8 + i / 60, i % 60);
        faxes.push_back({{"SUBJECT", "fax " + std::to_string(i)}, {"PRI_DEST", number},
                         {"SUB_DATE", "20261201"}, {"SUB_TIME", time}, {"N_PAGES", std::to_string(i % 7)}});
    }
    Run(WriteSendQuery(faxes));
    view->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(view.get()));
    const auto visible = [this](int row) {
        return view->viewport()->rect().contains(view->visualRect(Model().index(row, 0)));
    };
    const int current = RowOf(1, "555-0150");  // row 49, newest first
    view->setCurrentIndex(Model().index(current, 0));
    view->scrollTo(Model().index(current, 0));
    ASSERT_TRUE(visible(current));
    view->header()->sectionClicked(1);  // by fax number: it moves down to row 150
    const int moved = RowOf(1, "555-0150");
    ASSERT_NE(moved, current);
    EXPECT_TRUE(visible(moved));
    view->header()->sectionClicked(1);  // reversed: it moves to row 49
    EXPECT_TRUE(visible(RowOf(1, "555-0150")));

    view->selectionModel()->clear();
    view->setCurrentIndex(QModelIndex());
    view->verticalScrollBar()->setValue(view->verticalScrollBar()->maximum());
    view->header()->sectionClicked(3);
    EXPECT_EQ(view->verticalScrollBar()->value(), 0);
}

TEST_F(ListModelTest, ASubmissionDateComesBeforeAReceiveDateInTheFirstOrder)
{
    // The two dates disagree on purpose. By submission b (February) is newer than a (January); by
    // reception a (March) is newer than b (January).
    const std::string table = dir.File("mixed.dbf");
    ASSERT_TRUE(WriteTestTable(table, {{"SUBJECT", 'C', 10}, {"SUB_DATE", 'D', 8}, {"SUB_TIME", 'C', 6},
                                       {"RECV_DATE", 'D', 8}, {"RECV_TIME", 'C', 6}},
                               {{{"SUBJECT", "a"}, {"SUB_DATE", "20260101"}, {"RECV_DATE", "20260301"}},
                                {{"SUBJECT", "b"}, {"SUB_DATE", "20260201"}, {"RECV_DATE", "20260101"}}}));
    CQueryFileWriter writer(0);
    writer.AddTable(table.c_str());
    writer.AddColumn(0, 1, 50, 10, "SUBJECT", "Subject");
    // The receive date stands before the submission date, so taking the first date column found
    // would give a, b and fail.
    writer.AddColumn(3, 1, 50, 40, "RECV_DATE/TIME", "Date/Time");
    writer.AddColumn(3, 1, 50, 40, "SUB_DATE/TIME", "Submission Date/Time");
    Run(WriteQueryFile(writer));
    EXPECT_EQ(Column(0), (std::vector<std::string>{"b", "a"}));
}

TEST_F(ListModelTest, IconsFollowTheFaxesState)
{
    // The icon with a STATUS column and without one: then every completed fax reads as
    // failed, and an open one marked "0" as cancelled whatever its code.
    using Icons = CQueueListModel;
    const struct {
        CTestRecord fax;
        int icon;
        int withoutStatus;
    } outgoing[] = {
        {{{"COMP_DATE", "20261201"}, {"STATUS", "0"}}, Icons::kIconSent, Icons::kIconFailed},
        {{{"COMP_DATE", "20261201"}, {"STATUS", "3070"}}, Icons::kIconFailed, Icons::kIconFailed},
        {{{"DEFERRED", "T"}, {"PRIORITY", "U"}}, Icons::kIconDeferred, Icons::kIconDeferred},
        {{{"PRIORITY", "U"}}, Icons::kIconUrgent, Icons::kIconUrgent},
        {{{"PRIORITY", "I"}}, Icons::kIconUrgent, Icons::kIconUrgent},
        {{{"PRIORITY", "R"}}, Icons::kIconPending, Icons::kIconPending},
        // Cancelled, as its status reads; a deferred one reads "Deferred", a completed one
        // its result.
        {{{"PRIORITY", "0"}}, Icons::kIconCancelled, Icons::kIconCancelled},
        {{{"PRIORITY", "0"}, {"DEFERRED", "T"}}, Icons::kIconDeferred, Icons::kIconDeferred},
        {{{"PRIORITY", "0"}, {"COMP_DATE", "20261201"}, {"STATUS", "3070"}}, Icons::kIconFailed, Icons::kIconFailed},
        // With a status code the status is the code's text: still pending.
        {{{"PRIORITY", "0"}, {"STATUS", "3070"}}, Icons::kIconPending, Icons::kIconCancelled},
    };
    for (const bool withStatus : {true, false}) {
        std::vector<CTestRecord> faxes;
        for (size_t i = 0; i < std::size(outgoing); ++i) {
            faxes.push_back(outgoing[i].fax);
            faxes.back()["PRI_DEST"] = "fax" + std::to_string(i);
        }
        Run(WriteSendQuery(faxes, withStatus));
        for (size_t i = 0; i < std::size(outgoing); ++i) {
            const int expected = withStatus ? outgoing[i].icon : outgoing[i].withoutStatus;
            EXPECT_EQ(Icon(RowOf(1, "fax" + std::to_string(i))), expected) << i << withStatus;
        }
    }
    // The document's status word and the icon agree.
    Run(WriteSendQuery({{{"PRI_DEST", "cancelled"}, {"PRIORITY", "0"}}}));
    EXPECT_EQ(Text(0, 4), "Cancelled");
    EXPECT_EQ(Icon(0), Icons::kIconCancelled);

    Run(WriteReceiveQuery({{{"RECV_FILE", "read.tif"}, {"VIEWED", "T"}},
                           {{"RECV_FILE", "unread.tif"}, {"VIEWED", "F"}}}));
    EXPECT_EQ(Icon(RowOf(0, "read.tif")), CQueueListModel::kIconRead);
    EXPECT_EQ(Icon(RowOf(0, "unread.tif")), CQueueListModel::kIconUnread);
    Model().MarkRead(RowOf(0, "unread.tif"));
    EXPECT_EQ(Icon(RowOf(0, "unread.tif")), CQueueListModel::kIconRead);

    CQueryFileWriter writer(1);
    writer.AddTable(recvLog.c_str());
    writer.AddColumn(0, 1, 150, 40, "RECV_FILE", "Receive File");
    Run(WriteQueryFile(writer));
    EXPECT_EQ(Icon(0), CQueueListModel::kIconFailed);
    EXPECT_FALSE(Model().data(Model().index(0, 0), Qt::DecorationRole).isNull());
}

}  // namespace

// The demo's queries give their date columns room for the longest date and time of the locale
// of the list (US dates with AM and PM): the list shows every date whole.
TEST_F(ListModelTest, TheDemoQueriesDateColumnsHoldTheirTexts)
{
    Platform::CLocale::SetCurrent(Platform::CLocale());
    CDemoShare demo(document, 1);
    ASSERT_EQ(demo.Make(dir.File("share"), dir.File("Queries")), CDemoShare::MADE) << demo.GetMessage();
    view->resize(1600, 800);
    view->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(view.get()));
    int dateColumns = 0;
    for (const std::string& name : CDemoQueries::GetFileNames()) {
        Run(dir.File("Queries/" + name));
        ASSERT_GT(Model().rowCount(), 0) << name;
        for (int column = 0; column < Model().columnCount(); ++column) {
            const CResultColumn* shown = Model().GetResult()->GetColumn(Model().GetResultColumn(column));
            if (shown->GetTypeCode() != 3)
                continue;
            ++dateColumns;
            // The widest of the texts shown and of the widest date the locale writes.
            const QString widest = QStringLiteral("12/28/2026 10:58:58 PM");
            const QAbstractItemView& items = *view;
            const int needed = std::max(items.sizeHintForColumn(column),
                                        view->fontMetrics().horizontalAdvance(widest) + (column == 0 ? 24 : 8));
            EXPECT_GE(view->header()->sectionSize(column), needed) << name << " " << shown->GetName();
        }
    }
    EXPECT_GT(dateColumns, 10);
}
