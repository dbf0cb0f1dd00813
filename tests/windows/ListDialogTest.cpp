// The record list's Properties, Resubmit and Copy & Send: the sheets and the resubmit dialog
// opened on the listed faxes, and what comes of them in the tables.
#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTimer>

#include <functional>

#include "browser/JournalRecorder.h"
#include "platform/SystemMessages.h"
#include "resources/ResourceIds.h"
#include "properties/FaxPropertyTexts.h"
#include "properties/SendPropertiesPage1.h"
#include "platform/UserInterface.h"
#include "submission/ResubmitDialog.h"
#include "storage/DbfTable.h"
#include "tests/submission/SubmissionFixture.h"
#include "tests/windows/ListFixture.h"
#include "windows/list/ContextMenu.h"

namespace {

// Cover pages only: a fax without a document still has something to send.
const CTestRecord kSent = {{"SUBJECT", "sent"},       {"PRI_DEST", "5550001"},
                           {"SUB_DATE", "20261202"},  {"COMP_DATE", "20261202"},
                           {"STATUS", "0"},           {"COVER_FILE", "STANDARD"}};
const CTestRecord kFailed = {{"SUBJECT", "failed"},     {"PRI_DEST", "5550002"},
                             {"SUB_DATE", "20261203"},  {"COMP_DATE", "20261203"},
                             {"STATUS", "3070"},        {"COVER_FILE", "STANDARD"}};

// Deletes a record and appends another fax into its slot, as another user's program does.
ORVANE_CHILD(PutOtherFaxInSlot)
{
    CQueueTable table(args[0].c_str(), Platform::ACCESS_READ | Platform::ACCESS_WRITE,
                      Platform::SHARE_READ | Platform::SHARE_WRITE);
    if (!table.Open() || !table.GoTo(std::stol(args[1])) || !table.Delete())
        return 1;
    table.Blank();
    table.SetText(table.FindField("PRI_DEST"), "someone else");
    table.SetText(table.FindField("STATUS"), "3070");
    return table.Append() && table.GetCurrentRecord() == std::stol(args[1]) ? 0 : 2;
}

class ListDialogTest : public CListTest {
protected:
    // Runs inspect on the modal dialog the command opens (once it is shown), then the command.
    void WithModal(const std::function<void(QWidget*)>& inspect, UINT command)
    {
        WithModal(inspect, [this, command] { view->FindAction(command)->trigger(); });
    }
    void WithModal(const std::function<void(QWidget*)>& inspect, const std::function<void()>& command)
    {
        auto* timer = new QTimer(view.get());
        timer->setInterval(5);
        QObject::connect(timer, &QTimer::timeout, [timer, inspect] {
            QWidget* modal = QApplication::activeModalWidget();
            if (!modal)
                return;
            timer->stop();
            inspect(modal);
        });
        timer->start();
        command();
        delete timer;
    }
    void Click(QWidget* dialog, int id)
    {
        auto* button = FindControl<QPushButton>(dialog, id);
        ASSERT_NE(button, nullptr) << id;
        button->click();
    }
    std::string Pending() const { return dir.File("pending.dbf"); }
};

TEST_F(ListDialogTest, ResubmitOfAFaxWithoutAResultIsRefused)
{
    Run(WriteSendQuery({kSent, kFailed}));
    Select({RowOf(1, "5550001"), RowOf(1, "5550002")});
    // The menu does not offer it; the command itself refuses too.
    EXPECT_FALSE(view->FindAction(ID_FAX_RESUBMIT)->isEnabled());
    bool shown = false;
    WithModal([&](QWidget* modal) { shown = true; modal->close(); }, [this] { view->OnResubmit(); });
    EXPECT_FALSE(shown);
    EXPECT_EQ(ui.messages,
              std::vector<std::string>{"Not all items selected can be Resubmitted. Please reselect."});
}

// Resubmit of a failed fax: the dialog on its values, Send Now, the request in the pending queue,
// the fax gone from the send log and from the refreshed list.
TEST_F(ListDialogTest, ResubmitThroughTheDialog)
{
    ASSERT_TRUE(WriteSendTable(Pending(), {}));
    Run(WriteSendQuery({kSent, kFailed}));
    Select({RowOf(1, "5550002")});
    std::string caption;
    WithModal(
        [&](QWidget* modal) {
            caption = modal->windowTitle().toStdString();
            Click(modal, CResubmitDialog::ID_SEND_NOW);
        },
        ID_FAX_RESUBMIT);
    EXPECT_EQ(caption, "Resubmit");
    EXPECT_TRUE(ui.messages.empty());
    const std::vector<CTestRecord> requests = LiveRecords(Pending());
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].at("PRI_DEST"), "5550002");
    EXPECT_EQ(requests[0].at("SUBJECT"), "failed");
    const std::vector<CTestRecord> left = LiveRecords(sendLog);
    ASSERT_EQ(left.size(), 1u);
    EXPECT_EQ(left[0].at("PRI_DEST"), "5550001");
    EXPECT_EQ(Column(1), std::vector<std::string>{"5550001"});
}

// The listed fax was deleted and its slot taken by another while the dialog was open: the
// request is written, but the other fax is not deleted in its place.
TEST_F(ListDialogTest, ResubmitDeletesOnlyTheListedFax)
{
    ASSERT_TRUE(WriteSendTable(Pending(), {}));
    Run(WriteSendQuery({kSent, kFailed}));
    Select({RowOf(1, "5550002")});
    WithModal(
        [&](QWidget* modal) {
            ASSERT_EQ(0, WaitChild(SpawnChild("PutOtherFaxInSlot", {sendLog, "1"})));
            Click(modal, CResubmitDialog::ID_SEND_NOW);
            EXPECT_TRUE(modal->isVisible());
            Click(modal, Platform::IDCANCEL);
        },
        ID_FAX_RESUBMIT);
    EXPECT_EQ(ui.messages, std::vector<std::string>{"Unable to delete FAX"});
    const std::vector<CTestRecord> left = LiveRecords(sendLog);
    ASSERT_EQ(left.size(), 2u);
    EXPECT_EQ(left[1].at("PRI_DEST"), "someone else");
    EXPECT_EQ(LiveRecords(Pending()).size(), 1u);
}

TEST_F(ListDialogTest, CopyAndSendOfTwoFaxes)
{
    ASSERT_TRUE(WriteSendTable(Pending(), {}));
    Run(WriteSendQuery({kSent, kFailed}));
    Select({0, 1});
    std::string caption;
    WithModal(
        [&](QWidget* modal) {
            caption = modal->windowTitle().toStdString();
            Click(modal, CResubmitDialog::ID_SEND_NOW);
        },
        ID_FAX_COPY_SEND);
    EXPECT_EQ(caption, "Send 2 faxes.");
    const std::vector<CTestRecord> requests = LiveRecords(Pending());
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].at("PRIORITY") + requests[1].at("PRIORITY"), "RR");
    EXPECT_EQ(Model().rowCount(), 2);  // copies leave their sources
}

// What Copy & Send and Resubmit cannot do reaches the user in the window's message boxes, in the
// writers' words: a failed Send Now keeps the dialog open for another try; what could not be
// filled in is told as the dialog opens; a request the journal cannot record is written all
// the same.
TEST_F(ListDialogTest, WhatTheWritersCannotDoIsToldInMessageBoxes)
{
    const std::string gone = dir.File("gone.tif");
    const std::string bigKey = dir.File("big.txt");
    const std::string journal = dir.File("data/requests.jsonl");
    const CTestRecord withGoneDocument = {{"SUBJECT", "gone"},      {"PRI_DEST", "5550003"},
                                          {"SUB_DATE", "20261204"}, {"STATUS", "3070"},
                                          {"SEND_FILE", gone}};
    CTestRecord withBigKey = kFailed;
    withBigKey["KEY_FILE"] = bigKey;
    struct CCase {
        const char* name;
        UINT command;
        std::vector<CTestRecord> faxes;  // every one selected
        std::function<void()> arrange;
        std::vector<std::string> messages;
        bool staysOpen;
    };
    const CCase cases[] = {
        {"no pending queue", ID_FAX_COPY_SEND, {kFailed},
         [&] { ASSERT_TRUE(Platform::DeleteFile(Pending().c_str())); },
         {"Unable to locate Pending File"}, true},
        {"an attachment gone", ID_FAX_COPY_SEND, {withGoneDocument}, [] {}, {gone + " is not valid"}, true},
        // Answered No (the recording service's OK is no Yes): the faxes after it stay.
        {"one of several faxes without its document", ID_FAX_COPY_SEND, {kFailed, withGoneDocument}, [] {},
         {"Unable to locate send file - " + gone,
          "Unable to send record with subject - gone\nDo you wish to continue sending?"},
         true},
        {"a message file too large to show", ID_FAX_RESUBMIT, {withBigKey},
         [&] { WriteWholeFile(bigKey, std::string((1 << 20) + 1, 'x')); },
         {"The message file " + bigKey + " is larger than 1 MiB and is not shown."}, false},
        {"a journal that cannot be written", ID_FAX_COPY_SEND, {kFailed},
         [&] {
             ASSERT_TRUE(Platform::CreateDirectory(dir.File("data").c_str()));
             ASSERT_TRUE(Platform::CreateDirectory(journal.c_str()));
             CJournalRecorder::SetJournalFile(journal);
         },
         {"The request was written into the pending queue, but it could not be recorded in the journal of "
          "requests: the journal " + journal + " cannot be opened: " +
          Platform::GetSystemMessageText(ERROR_ACCESS_DENIED) + "."},
         false},
    };
    for (const CCase& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(WriteSendTable(Pending(), {}));
        Run(WriteSendQuery(c.faxes));
        std::vector<int> rows;
        for (int row = 0; row < Model().rowCount(); ++row)
            rows.push_back(row);
        Select(rows);
        c.arrange();
        ui.messages.clear();
        bool staysOpen = false;
        WithModal(
            [&](QWidget* modal) {
                Click(modal, 1011);
                staysOpen = modal->isVisible();
                if (staysOpen)
                    Click(modal, 2);
            },
            c.command);
        CJournalRecorder::SetJournalFile("");
        EXPECT_EQ(ui.messages, c.messages);
        EXPECT_EQ(staysOpen, c.staysOpen);
    }
}

// Properties acts on the row last right-clicked: the outgoing sheet with the fax's texts.
TEST_F(ListDialogTest, PropertiesOfTheClickedFax)
{
    Run(WriteSendQuery({kSent, kFailed}));
    view->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(view.get()));
    const QRect rect = view->visualRect(Model().index(RowOf(1, "5550002"), 0));
    auto* timer = new QTimer(view.get());
    timer->setInterval(5);
    bool enabled = false;
    QObject::connect(timer, &QTimer::timeout, [&, timer] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu)
            return;
        timer->stop();
        for (QAction* action : menu->actions()) {
            if (action->objectName() == QString::number(ID_FAX_PROPERTIES))
                enabled = action->isEnabled();
        }
        menu->close();
    });
    timer->start();
    QContextMenuEvent event(QContextMenuEvent::Mouse, rect.center(),
                            view->viewport()->mapToGlobal(rect.center()));
    QApplication::sendEvent(view->viewport(), &event);
    delete timer;
    EXPECT_TRUE(enabled);

    std::string caption;
    std::string subject;
    WithModal(
        [&](QWidget* modal) {
            caption = modal->windowTitle().toStdString();
            if (QWidget* page = FindControl<QWidget>(modal, CSendPropertiesPage1::kDialogId))
                subject = FindControl<QLabel>(page, CFaxPropertyTexts::ID_SEND_SUBJECT)->text().toStdString();
            Click(modal, Platform::IDOK);
        },
        ID_FAX_PROPERTIES);
    EXPECT_EQ(caption, "Send Properties");
    EXPECT_EQ(subject, "failed");
}

}  // namespace
