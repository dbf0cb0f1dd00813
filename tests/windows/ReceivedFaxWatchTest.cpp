// The notification of received faxes in the main window, over real receive logs that the fax
// server (a child process) writes: faxes of every incoming query of the tree are announced
// whatever query the list shows, in one notification that counts them until the user is back at
// the window; the channel's answers (not shown, clicked, closed); and the option of its own in
// View, Options, apart from live refresh.
#include <QCheckBox>
#include <QDialog>
#include <QEventLoop>
#include <QLabel>
#include <QPushButton>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "resources/ResourceIds.h"
#include "tests/browser/RecordTestTables.h"
#include "tests/windows/WindowFixture.h"
#include "windows/desktop/LiveRefresh.h"
#include "windows/desktop/NotificationChannel.h"
#include "windows/desktop/ReceivedFaxWatch.h"
#include "windows/frame/ApplicationCommands.h"
#include "windows/frame/DesktopIds.h"
#include "windows/frame/MainFrame.h"
#include "windows/frame/SplashWnd.h"
#include "windows/list/PxQueueListView.h"
#include "windows/tree/PxQueueTreeView.h"

namespace {

// Keeps what it is asked to show; tells what the test makes it tell.
class CRecordingChannel : public CNotificationChannel {
public:
    void Show(const QString& summary, const QString& body) override
    {
        shown.emplace_back(summary.toStdString(), body.toStdString());
    }
    void Withdraw() override { ++withdrawn; }

    std::vector<std::pair<std::string, std::string>> shown;
    int withdrawn = 0;
};

using Shown = std::vector<std::pair<std::string, std::string>>;

class ReceivedFaxWatchTest : public CWindowTest {
protected:
    void SetUp() override
    {
        CWindowTest::SetUp();
        share = dir.File("share");
        ASSERT_TRUE(Platform::CreateDirectory(share.c_str()));
        ASSERT_TRUE(WriteReceiveTable(share + "/recvlog.dbf", {{{"RECV_DATE", "20261202"}, {"RECV_TIME", "090000"},
                                                                {"RECV_CSID", "+49 69 1"}, {"RECV_FILE", "RX1.TIF"}}}));
        ASSERT_TRUE(WriteReceiveTable(share + "/recvlog2.dbf", {}));
        ASSERT_TRUE(WriteSendTable(share + "/sendlog.dbf", {{{"SUBJECT", "Quote"}, {"SUB_DATE", "20261202"},
                                                             {"SUB_TIME", "080000"}}}));
        CQueryFileWriter sent(0);
        sent.AddTable((share + "/sendlog.dbf").c_str());
        sent.AddColumn(0, 1, 100, 20, "SUBJECT", "Subject");
        ASSERT_TRUE(sent.Write(QueryPath("Sent").c_str()));
        // Two incoming queries, one in a folder, over the same receive log and another one.
        ASSERT_TRUE(Platform::CreateDirectory(QueryPath("Incoming").c_str()));
        for (const auto& [name, tables] : {std::pair<std::string, std::vector<std::string>>{"Incoming/All", {"recvlog.dbf", "recvlog2.dbf"}},
                                           {"Unread", {"recvlog.dbf"}}}) {
            CQueryFileWriter received(1);
            for (const std::string& table : tables)
                received.AddTable((share + "/" + table).c_str());
            received.AddColumn(0, 1, 100, 20, "RECV_CSID", "From");
            ASSERT_TRUE(received.Write(QueryPath(name).c_str()));
        }
        WriteWholeFile(QueryPath("Broken"), "not a query");
        OpenWindow();
    }
    void TearDown() override
    {
        frame.reset();
        other.reset();
        CWindowTest::TearDown();
    }

    // The window with the outgoing query shown, while the user works in another window.
    void OpenWindow()
    {
        frame = std::make_unique<CMainFrame>(document, Settings(), QueriesDirectory().c_str(), &commands);
        ASSERT_TRUE(frame->Create());
        CSplashWnd::HideSplash();
        frame->resize(700, 400);
        frame->show();
        if (!other)
            other = std::make_unique<QWidget>();
        other->show();
        QApplication::setActiveWindow(other.get());
        ASSERT_FALSE(frame->isActiveWindow());
        auto recording = std::make_unique<CRecordingChannel>();
        channel = recording.get();
        Watch().GetNotifier().SetChannel(std::move(recording));
        QTreeWidgetItem* item = FindItem(*frame->GetTreeView(), "Sent");
        ASSERT_NE(item, nullptr);
        frame->GetTreeView()->setCurrentItem(item);
        WaitForLoad();
        ASSERT_EQ(Model().rowCount(), 1);
    }

    // The fax server receives a fax into the table of share.
    void Receive(const std::string& table, const std::string& time, const std::string& csid)
    {
        // The child is the receive table watch test's.
        const std::string file = "RX" + time + ".TIF";
        EXPECT_EQ(WaitChild(SpawnChild("WatchReceiveFax", {share + "/" + table, "-1", "20261202", time, csid, file})), 0);
    }
    // One look, waited for; FALSE when none started.
    bool LookNow()
    {
        QEventLoop loop;
        bool looked = false;
        const auto connection = QObject::connect(&Watch(), &CReceivedFaxWatch::Looked, &loop, [&] {
            looked = true;
            loop.quit();
        });
        const bool started = Watch().Look();
        if (started && !looked)
            loop.exec();
        QObject::disconnect(connection);
        return started;
    }

    CReceivedFaxWatch& Watch() { return *frame->GetReceivedFaxWatch(); }
    CReceivedFaxNotifier& Notifier() { return Watch().GetNotifier(); }
    CQueueListModel& Model() { return frame->GetListView()->GetModel(); }
    std::string MessageText() const { return FindControl<QLabel>(frame.get(), ID_SEPARATOR)->text().toStdString(); }

    std::string share;
    CApplicationCommands commands{dir.File("Orvane.HLP")};
    std::unique_ptr<QWidget> other;
    std::unique_ptr<CMainFrame> frame;
    CRecordingChannel* channel = nullptr;
};

TEST_F(ReceivedFaxWatchTest, FaxesOfEveryIncomingQueryAreAnnouncedInOneNotificationThatCounts)
{
    ASSERT_TRUE(Watch().IsEnabled());  // on by default, live refresh off
    EXPECT_FALSE(frame->GetLiveRefresh()->IsEnabled());
    EXPECT_EQ(Watch().CollectTables(), (std::vector<std::string>{share + "/recvlog.dbf", share + "/recvlog2.dbf",
                                                                 share + "/recvlog.dbf"}));
    ASSERT_TRUE(LookNow());
    EXPECT_EQ(channel->shown, Shown{});  // what was there before is no news

    Receive("recvlog.dbf", "100000", "+49 69 2");
    ASSERT_TRUE(LookNow());
    EXPECT_EQ(channel->shown, (Shown{{"1 new fax received", "+49 69 2"}}));

    // More faxes replace the notification with the count of all of them.
    Receive("recvlog2.dbf", "101000", "+49 30 1");
    Receive("recvlog.dbf", "102000", "+49 30\t2");
    ASSERT_TRUE(LookNow());
    EXPECT_EQ(channel->shown.back(), std::make_pair(std::string("3 new faxes received"), std::string("+49 30 2")));
    EXPECT_EQ(Notifier().GetCount(), 3);
    ASSERT_TRUE(LookNow());
    EXPECT_EQ(channel->shown.size(), 2u);  // nothing new: nothing shown again

    // The list still shows the outgoing query, unrefreshed.
    EXPECT_EQ(Model().rowCount(), 1);

    // Back at the window, the user has seen them: the notification goes, the count starts again.
    QApplication::setActiveWindow(frame.get());
    EXPECT_EQ(channel->withdrawn, 1);
    EXPECT_EQ(Notifier().GetCount(), 0);
    QApplication::setActiveWindow(other.get());
    Receive("recvlog.dbf", "103000", "+49 69 3");
    ASSERT_TRUE(LookNow());
    EXPECT_EQ(channel->shown.back(), std::make_pair(std::string("1 new fax received"), std::string("+49 69 3")));
}

TEST_F(ReceivedFaxWatchTest, TheChannelsAnswersGoToTheStatusBarOrBackToTheWindow)
{
    ASSERT_TRUE(LookNow());
    Receive("recvlog.dbf", "100000", "+49 69 2");
    ASSERT_TRUE(LookNow());
    // No service to show it: the status bar says it.
    emit channel->Failed();
    EXPECT_EQ(MessageText(), "1 new fax received - +49 69 2");

    // Closed by the user: seen.
    emit channel->Dismissed();
    EXPECT_EQ(Notifier().GetCount(), 0);
    EXPECT_EQ(channel->withdrawn, 1);

    // Clicked: the window comes back, also from the taskbar.
    Receive("recvlog.dbf", "101000", "+49 69 3");
    ASSERT_TRUE(LookNow());
    EXPECT_EQ(channel->shown.back().first, "1 new fax received");
    frame->showMinimized();
    emit channel->Opened();
    EXPECT_FALSE(frame->isMinimized());
    EXPECT_TRUE(frame->isVisible());
    EXPECT_EQ(Notifier().GetCount(), 0);
    EXPECT_EQ(channel->withdrawn, 2);
}

TEST_F(ReceivedFaxWatchTest, TheNotificationIsAnOptionOfItsOwn)
{
    // Options: notifications off, live refresh on.
    bool shown = false;
    OnNextModal([&](QDialog& dialog) {
        shown = true;
        auto* notify = FindControl<QCheckBox>(&dialog, IDC_OPTIONS_NOTIFY_RECEIVED);
        auto* live = FindControl<QCheckBox>(&dialog, IDC_OPTIONS_LIVE_REFRESH);
        ASSERT_NE(notify, nullptr);
        ASSERT_NE(live, nullptr);
        EXPECT_TRUE(notify->isChecked());
        EXPECT_FALSE(live->isChecked());
        notify->setChecked(false);
        live->setChecked(true);
        FindControl<QPushButton>(&dialog, Platform::IDOK)->click();
    });
    frame->FindAction(ID_VIEW_OPTIONS)->trigger();
    WaitForLoad();
    ASSERT_TRUE(shown);
    EXPECT_FALSE(Watch().IsEnabled());
    EXPECT_TRUE(frame->GetLiveRefresh()->IsEnabled());
    int stored = 1;
    EXPECT_TRUE(Settings().ReadInt("Options\0NotifyReceivedFaxes", stored));
    EXPECT_EQ(stored, 0);

    // Off, nothing is looked at; a new window starts with it off.
    Receive("recvlog.dbf", "100000", "+49 69 2");
    EXPECT_FALSE(LookNow());
    frame.reset();
    OpenWindow();
    EXPECT_FALSE(Watch().IsEnabled());
    EXPECT_FALSE(LookNow());

    // Cancel changes nothing.
    OnNextModal([&](QDialog& dialog) {
        FindControl<QCheckBox>(&dialog, IDC_OPTIONS_NOTIFY_RECEIVED)->setChecked(true);
        dialog.reject();
    });
    frame->FindAction(ID_VIEW_OPTIONS)->trigger();
    WaitForLoad();
    EXPECT_FALSE(Watch().IsEnabled());

    // On again, the faxes that came while it was off are no news; later ones are.
    Watch().SetEnabled(TRUE);
    ASSERT_TRUE(LookNow());
    EXPECT_EQ(channel->shown, Shown{});
    Receive("recvlog.dbf", "101000", "+49 69 3");
    ASSERT_TRUE(LookNow());
    EXPECT_EQ(channel->shown, (Shown{{"1 new fax received", "+49 69 3"}}));

    // Switched off, the notification goes.
    Watch().SetEnabled(FALSE);
    EXPECT_EQ(channel->withdrawn, 1);
    EXPECT_TRUE(Settings().ReadInt("Options\0NotifyReceivedFaxes", stored));
    EXPECT_EQ(stored, 0);
}

}  // namespace
