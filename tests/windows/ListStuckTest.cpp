// Stuck requests in the record list: their own icon and a tooltip that says why, judged after the
// load on a thread of its own and again as time passes, each told once; and the status cell's
// tooltip with the long status text and its code.
#include <QSignalSpy>
#include <QTest>

#include "browser/StuckRows.h"
#include "statustext/Pyrite.h"
#include "storage/SettingsFile.h"
#include "tests/windows/ListFixture.h"
#include "windows/list/StuckRequests.h"

namespace {

// 2 December 2026, 10:00:00 local time, the clock of these tests.
int64_t TestNow()
{
    SYSTEMTIME local{};
    local.wYear = 2026;
    local.wMonth = 12;
    local.wDay = 2;
    local.wHour = 10;
    return CStuckRows::ToUtcSeconds(local);
}

CTestRecord Request(const char* subject, const char* submitted, const char* status = "0")
{
    return {{"SUBJECT", subject}, {"PRI_DEST", "555-0100"}, {"SUB_DATE", "20261202"}, {"SUB_TIME", submitted},
            {"STATUS", status}, {"PRIORITY", "R"}};
}

class ListStuckTest : public CListTest {
protected:
    void SetUp() override
    {
        CListTest::SetUp();
        CSettingsFile settings(dir.File("Orvane.ini").c_str());
        ASSERT_TRUE(settings.WriteInt(CStuckRule::MINUTES_SETTING, 30));
        stuck = new CStuckRequests(settings, view.get());
        stuck->SetClock([this] { return now; });
        view->SetStuckRequests(stuck);
    }

    // Runs the query and waits for the stuck check to have read its rows.
    void RunAndJudge(const std::string& query)
    {
        Run(query);
        ASSERT_TRUE(QTest::qWaitFor([this] { return !stuck->IsReading(); }, 10000));
        // The reading's end arrives as a queued call.
        QTest::qWait(0);
        QCoreApplication::sendPostedEvents(stuck);
    }
    QString ToolTip(int row, int column) { return Model().data(Model().index(row, column), Qt::ToolTipRole).toString(); }

    int64_t now = TestNow();
    CStuckRequests* stuck = nullptr;
};

TEST_F(ListStuckTest, LateRequestsShowTheirIconAndWhyAndAreToldOnce)
{
    QSignalSpy told(stuck, &CStuckRequests::requestsStuck);
    RunAndJudge(WriteSendQuery({Request("late", "091500"), Request("fresh", "095000"),
                                Request("failed", "080000", "3070")}));
    const int late = RowOf(0, "late");
    const int fresh = RowOf(0, "fresh");
    ASSERT_GE(late, 0);
    EXPECT_EQ(stuck->GetCount(), 1);
    EXPECT_EQ(Icon(late), CQueueListModel::kIconStuck);
    EXPECT_EQ(Icon(fresh), CQueueListModel::kIconPending);
    EXPECT_EQ(ToolTip(late, 0).toStdString(),
              "Stuck: Waiting 45 minutes since its submission (the limit is 30 minutes).");
    EXPECT_TRUE(ToolTip(fresh, 0).isEmpty());
    ASSERT_EQ(told.count(), 1);
    const QStringList first = told.at(0).at(0).toStringList();
    ASSERT_EQ(first.size(), 1);
    EXPECT_TRUE(first[0].contains(QStringLiteral("sendlog.dbf, record 1, submitted 12/2/2026 09:15:00: Waiting 45 minutes"))) << first[0].toStdString();

    // Time passes: the fresh request becomes stuck by waiting, and only it is told.
    now += 25 * 60;
    stuck->Judge();
    EXPECT_EQ(stuck->GetCount(), 2);
    EXPECT_EQ(Icon(RowOf(0, "fresh")), CQueueListModel::kIconStuck);
    ASSERT_EQ(told.count(), 2);
    EXPECT_TRUE(told.at(1).at(0).toStringList().value(0).contains(QStringLiteral("record 2")));

    // A refresh reads and judges again; requests told before are not told again.
    ASSERT_TRUE(document.Refresh());
    ASSERT_TRUE(QTest::qWaitFor([this] { return !stuck->IsReading(); }, 10000));
    QCoreApplication::sendPostedEvents(stuck);
    EXPECT_EQ(stuck->GetCount(), 2);
    EXPECT_EQ(told.count(), 2);

    // A new limit from Options counts from the next load.
    CSettingsFile(dir.File("Orvane.ini").c_str()).WriteInt(CStuckRule::MINUTES_SETTING, 60);
    ASSERT_TRUE(document.Refresh());
    ASSERT_TRUE(QTest::qWaitFor([this] { return !stuck->IsReading(); }, 10000));
    QCoreApplication::sendPostedEvents(stuck);
    EXPECT_EQ(stuck->GetCount(), 1);
    EXPECT_EQ(Icon(RowOf(0, "fresh")), CQueueListModel::kIconPending);
}

TEST_F(ListStuckTest, IncomingRowsAreNeverStuckAndAGoneResultIsForgotten)
{
    RunAndJudge(WriteSendQuery({Request("late", "091500")}));
    EXPECT_EQ(stuck->GetCount(), 1);
    view->Populate(nullptr, FALSE);
    EXPECT_EQ(stuck->GetCount(), 0);
    RunAndJudge(WriteReceiveQuery({{{"RECV_FILE", "a.tif"}, {"RECV_DATE", "20261201"}, {"RECV_TIME", "080000"}}}));
    EXPECT_EQ(stuck->GetCount(), 0);
    EXPECT_FALSE(stuck->IsReading());
}

TEST_F(ListStuckTest, TheStatusCellsToolTipHasTheLongTextAndTheCode)
{
    RunAndJudge(WriteSendQuery({Request("failed", "080000", "3070"), Request("waiting", "095500")}));
    const int statusColumn = 4;
    ASSERT_EQ(Model().GetCaption(statusColumn), QStringLiteral("Status"));
    char text[256];
    const std::string longText = statusLongString(3070, text, sizeof text);
    EXPECT_EQ(ToolTip(RowOf(0, "failed"), statusColumn).toStdString(), longText + " (code 3070)");
    EXPECT_EQ(ToolTip(RowOf(0, "waiting"), statusColumn).toStdString(), "Pending (code 0)");
    EXPECT_TRUE(ToolTip(RowOf(0, "failed"), 0).isEmpty());
}

}  // namespace
