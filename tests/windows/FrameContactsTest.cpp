// The address book of Options: a file that cannot be read is said so and keeps the dialog open;
// a book that can fills the query's Contact column in the list, its find bar and Export, and its
// damaged lines are named; the stuck limit is stored; the record pane counts the stuck rows.
#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "browser/AddressBookFile.h"
#include "browser/StuckRule.h"
#include "platform/FileHandle.h"
#include "query/QueryDefinition.h"
#include "resources/ResourceIds.h"
#include "tests/browser/RecordTestTables.h"
#include "tests/windows/ListReads.h"
#include "tests/windows/WindowFixture.h"
#include "windows/desktop/NotificationChannel.h"
#include "windows/desktop/StuckRequestNotifier.h"
#include "windows/frame/ApplicationCommands.h"
#include "windows/frame/DesktopIds.h"
#include "windows/frame/MainFrame.h"
#include "windows/frame/SplashWnd.h"
#include "windows/list/ListPane.h"
#include "windows/list/PxQueueListView.h"
#include "windows/list/StuckRequests.h"

namespace {

class FrameContactsTest : public CWindowTest {
protected:
    void SetUp() override
    {
        CWindowTest::SetUp();
        sendLog = dir.File("sendlog.dbf");
        // Two requests that have waited since 2026: both stuck, whatever the limit.
        ASSERT_TRUE(WriteSendTable(sendLog, {{{"SUBJECT", "to ada"}, {"PRI_DEST", "0044 20 7946 0001"},
                                              {"SUB_DATE", "20260102"}, {"SUB_TIME", "080000"}, {"STATUS", "0"}},
                                             {{"SUBJECT", "to nobody"}, {"PRI_DEST", "555-0199"},
                                              {"SUB_DATE", "20260103"}, {"SUB_TIME", "080000"}, {"STATUS", "0"}}}));
        CQueryFileWriter writer(0);
        writer.AddTable(sendLog.c_str());
        writer.AddColumn(0, 1, 150, 30, "SUBJECT", "Subject");
        writer.AddColumn(0, 1, 120, 30, "Contact(PRI_DEST)", "Contact");
        writer.AddColumn(0, 0, 0, 30, "PRI_DEST", "Fax Number");
        writer.AddColumn(0, 0, 0, 2, "PRIORITY", "Priority");
        writer.AddColumn(3, 0, 0, 40, "COMP_DATE/TIME", "Completed Date/Time");
        writer.AddColumn(3, 0, 0, 40, "SUB_DATE/TIME", "Submission Date/Time");
        ASSERT_TRUE(writer.Write(QueryPath("Contacts").c_str()));
        book = dir.File("Contacts.csv");
        WriteWholeFile(book, "Name,Fax\r\nAda Lovelace,+44 (0)20 7946-0001\r\n\"broken,1\r\n");
        frame = std::make_unique<CMainFrame>(document, Settings(), QueriesDirectory().c_str(), &commands);
        ASSERT_TRUE(frame->Create());
        CSplashWnd::HideSplash();
        frame->GetStuckNotifier()->SetChannel(nullptr);
    }
    void TearDown() override
    {
        frame.reset();
        CWindowTest::TearDown();
    }

    // Options with the address book path and the limit typed, then OK; whether it closed.
    bool SetOptions(const std::string& path, int minutes)
    {
        bool closed = false;
        OnNextModal([&](QDialog& dialog) {
            FindControl<QLineEdit>(&dialog, IDC_OPTIONS_ADDRESS_BOOK)->setText(QString::fromStdString(path));
            FindControl<QLineEdit>(&dialog, IDC_OPTIONS_STUCK_MINUTES)->setText(QString::number(minutes));
            FindControl<QPushButton>(&dialog, 1)->click();
            closed = !dialog.isVisible();
        });
        frame->FindAction(ID_VIEW_OPTIONS)->trigger();
        WaitForLoad();
        return closed;
    }
    void Run()
    {
        // One handle for every run: the document's current query keeps referring to it.
        if (!queryFile) {
            queryFile = std::make_unique<Platform::CFileHandle>();
            ASSERT_TRUE(queryFile->Open(QueryPath("Contacts").c_str(), Platform::ACCESS_READ | Platform::ACCESS_WRITE,
                                        Platform::SHARE_READ | Platform::SHARE_WRITE | Platform::SHARE_DELETE,
                                        Platform::Disposition::OpenExisting));
        }
        ASSERT_TRUE(document.RunQuery(new CQueryDefinition(queryFile.get()), TRUE, TRUE, TRUE, TRUE));
        WaitForLoad();
        ASSERT_TRUE(AwaitListReads(List()));
        QCoreApplication::sendPostedEvents(List().GetStuckRequests());
    }
    CPxQueueListView& List() { return *frame->GetListView(); }
    std::vector<std::string> Contacts()
    {
        std::vector<std::string> texts;
        CQueueListModel& model = List().GetModel();
        for (int row = 0; row < model.rowCount(); ++row)
            texts.push_back(model.data(model.index(row, 1)).toString().toStdString());
        return texts;
    }
    std::string RecordPane()
    {
        return FindControl<QLabel>(frame.get(), ID_INDICATOR_RECORDS)->text().toStdString();
    }

    CApplicationCommands commands{dir.File("Orvane.HLP")};
    std::unique_ptr<CMainFrame> frame;
    std::unique_ptr<Platform::CFileHandle> queryFile;
    std::string sendLog;
    std::string book;
};

TEST_F(FrameContactsTest, TheAddressBookOfOptionsNamesTheNumbersOrSaysWhyNot)
{
    Run();
    EXPECT_EQ(Contacts(), (std::vector<std::string>{"", ""}));
    EXPECT_EQ(RecordPane(), "2 Records, 2 stuck");
    // Told once, each request on its line; without the desktop's service in the status bar.
    const CStuckRequestNotifier& notifier = *frame->GetStuckNotifier();
    EXPECT_EQ(notifier.GetSummary().toStdString(), "2 fax requests are stuck");
    EXPECT_EQ(notifier.GetBody().count(QLatin1Char('\n')), 1);
    EXPECT_TRUE(notifier.GetBody().contains(QStringLiteral("record 1, submitted"))) << notifier.GetBody().toStdString();
    EXPECT_EQ(FindControl<QLabel>(frame.get(), ID_SEPARATOR)->text().toStdString(), "2 fax requests are stuck");

    // A limit that is no number of minutes: said so, and the dialog stays open on it.
    EXPECT_FALSE(SetOptions("", 0));
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_NE(ui.messages[0].find("number of minutes"), std::string::npos) << ui.messages[0];
    ui.messages.clear();

    // A file that is not there: said so, and the dialog stays open on it.
    EXPECT_FALSE(SetOptions(dir.File("missing.csv"), 45));
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_NE(ui.messages[0].find("missing.csv"), std::string::npos) << ui.messages[0];
    EXPECT_EQ(CAddressBookFile::ReadSetting(Settings()), "");

    // The book is read, its damaged line named, and the list shows the names at once.
    ui.messages.clear();
    EXPECT_TRUE(SetOptions("  " + book + " ", 45));
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_NE(ui.messages[0].find("line 3"), std::string::npos) << ui.messages[0];
    EXPECT_EQ(CAddressBookFile::ReadSetting(Settings()), book);
    int minutes = 0;
    EXPECT_TRUE(Settings().ReadInt(CStuckRule::MINUTES_SETTING, minutes));
    EXPECT_EQ(minutes, 45);
    EXPECT_EQ(Contacts(), (std::vector<std::string>{"", "Ada Lovelace"}));

    // The find bar finds the name; Export writes it.
    List().GetModel().SetFilter(QStringLiteral("lovel"));
    EXPECT_EQ(Contacts(), std::vector<std::string>{"Ada Lovelace"});
    const std::string exported = dir.File("export.csv");
    CListPane* pane = FindControl<CListPane>(frame.get(), IDW_LIST_PANE);
    ASSERT_NE(pane, nullptr);
    ASSERT_TRUE(pane->ExportTo(QString::fromStdString(exported)));
    EXPECT_EQ(ReadWholeFile(exported), "Subject,Contact\r\nto ada,Ada Lovelace\r\n");
    List().GetModel().SetFilter(QString());

    // A new window reads the book of the settings at its start.
    frame.reset();
    frame = std::make_unique<CMainFrame>(document, Settings(), QueriesDirectory().c_str(), &commands);
    ASSERT_TRUE(frame->Create());
    CSplashWnd::HideSplash();
    Run();
    EXPECT_EQ(Contacts(), (std::vector<std::string>{"", "Ada Lovelace"}));
}

}  // namespace
