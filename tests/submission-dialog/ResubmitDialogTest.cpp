// The resubmit and copy-and-send dialog on the offscreen platform: its opening state for one
// and for several faxes, its controls, and Send Now into a real pending queue.
#include <unistd.h>

#include <QApplication>
#include <QComboBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>

#include <cstdlib>
#include <memory>

#include "platform/Shell.h"
#include "resources/OrvaneModule.h"
#include "storage/OwnModule.h"
#include "submission/ResubmitDialog.h"
#include "tests/QtTestSupport.h"
#ifndef _WIN32
#include "tests/platform/ShellStubs.h"
#endif
#include "tests/submission/SubmissionFixture.h"

namespace {

class ResubmitDialogTest : public SubmissionTest {
protected:
    ResubmitDialogTest()
    {
        TestApplication();
        RecordOwnModule(&GetOrvaneModule());
        dialog = std::make_unique<CResubmitDialog>();
    }

    void MakeFaxes(const std::vector<CTestRecord>& records)
    {
        ASSERT_TRUE(WriteSendTable(sendLog, records));
        for (size_t i = 0; i < records.size(); ++i)
            dialog->AddOutgoing(
                std::make_unique<CSendRecord>(nullptr, sendLog.c_str(), static_cast<long>(i)));
    }
    template <typename Control>
    Control* Find(int id)
    {
        Control* control = FindControl<Control>(dialog.get(), id);
        EXPECT_NE(control, nullptr) << id;
        return control;
    }
    QStringList Attachments()
    {
        QStringList texts;
        auto* list = Find<QListWidget>(1001);
        for (int i = 0; i < list->count(); ++i)
            texts << QString::fromStdString(Slashed(list->item(i)->text().toStdString()));
        return texts;
    }
    void Grab(const std::string& name)
    {
        if (const char* directory = getenv("ORVANE_GRAB_DIR"))
            dialog->grab().save(QString::fromStdString(std::string(directory) + "/" + name + ".png"));
    }

    std::unique_ptr<CResubmitDialog> dialog;
};

TEST_F(ResubmitDialogTest, OneOutgoingFax)
{
    const std::string key = share + "/KEY0001.TXT";
    WriteWholeFile(key, "Gr\x81\xE1" "e\r\nAlice");
    const std::string document = Doc("letter.tif", "letter");
    MakeFaxes({{{"PRI_DEST", "5551234"},
                {"COVER_FILE", "cover.cov"},
                {"SENDER_1", "J\xFCrgen"},
                {"SEND_TO_1", "Carol"},
                {"SUBJECT", "Quote"},
                {"SEND_FILE", document},
                {"KEY_FILE", key},
                {"PRIORITY", "I"}}});
    dialog->show();
    EXPECT_EQ(dialog->windowTitle(), "Send");
    EXPECT_EQ(Find<QLineEdit>(1000)->text(), "5551234");
    EXPECT_EQ(Find<QLineEdit>(1009)->text(), "cover.cov");
    EXPECT_EQ(Find<QLineEdit>(1003)->text(), "Jürgen");
    EXPECT_EQ(Find<QLineEdit>(1005)->text(), "Carol");
    EXPECT_EQ(Find<QLineEdit>(1007)->text(), "Quote");
    EXPECT_EQ(Find<QPlainTextEdit>(1008)->toPlainText(), "Grüße\nAlice");
    auto* priority = Find<QComboBox>(1012);
    ASSERT_EQ(priority->count(), 3);
    EXPECT_EQ(priority->itemText(0) + "," + priority->itemText(1) + "," + priority->itemText(2),
              "Routine,Urgent,Immediate");
    EXPECT_EQ(priority->currentText(), "Immediate");
    EXPECT_EQ(Attachments(), QStringList{QString::fromStdString(document)});
    for (int id : {1000, 1001, 1002, 1013, 1014, 1003, 1008, 1012, 1011, 2})
        EXPECT_TRUE(Find<QWidget>(id)->isEnabled()) << id;
    EXPECT_FALSE(Find<QRadioButton>(1016)->isVisible());
    EXPECT_FALSE(Find<QRadioButton>(1017)->isVisible());
    EXPECT_TRUE(Find<QRadioButton>(1016)->isChecked());
    EXPECT_TRUE(Find<QPushButton>(1011)->isDefault());
    EXPECT_EQ(Find<QWidget>(1000)->accessibleName(), "Number");
    for (QWidget* control : dialog->findChildren<QWidget*>()) {
        bool numbered = false;
        control->objectName().toInt(&numbered);
        if (numbered) {
            EXPECT_FALSE(control->accessibleName().isEmpty()) << control->objectName().toStdString();
        }
    }
    Grab("resubmit-one");

    // Send Now follows the number.
    auto* number = Find<QLineEdit>(1000);
    number->clear();
    EXPECT_FALSE(Find<QPushButton>(1011)->isEnabled());
    number->insert("5");  // as typed: the edit reports the change
    EXPECT_TRUE(Find<QPushButton>(1011)->isEnabled());
}

TEST_F(ResubmitDialogTest, SeveralFaxes)
{
    MakeFaxes({{{"SUBJECT", "a"}, {"STATUS", "3070"}}, {{"SUBJECT", "b"}, {"STATUS", "3070"}},
               {{"SUBJECT", "c"}, {"STATUS", "3070"}}});
    dialog->SetResubmitMode(TRUE);
    dialog->show();
    EXPECT_EQ(dialog->windowTitle(), "Resubmitting 3 faxes.");
    for (int id : {1000, 1001, 1002, 1013, 1014, 1009, 1003, 1004, 1005, 1006, 1007, 1008})
        EXPECT_FALSE(Find<QWidget>(id)->isEnabled()) << id;
    for (int id : {1012, 1011, 2})
        EXPECT_TRUE(Find<QWidget>(id)->isEnabled()) << id;
    EXPECT_EQ(Find<QComboBox>(1012)->currentText(), "Routine");
    Grab("resubmit-several");
}

TEST_F(ResubmitDialogTest, SendListOfTwoDocuments)
{
    const std::string first = Doc("a.tif", "a");
    const std::string second = Doc("b.tif", "b");
    MakeFaxes({{{"SEND_FILE", Doc("LIST.FLS", first + "\r\n" + second + "\r\n")}}});
    dialog->show();
    EXPECT_EQ(Attachments(),
              (QStringList{QString::fromStdString(first), QString::fromStdString(second)}));
    EXPECT_FALSE(Find<QPushButton>(1011)->isEnabled());  // no number
}

TEST_F(ResubmitDialogTest, OneReceivedFaxCopied)
{
    MakePending();
    const std::string recvLog = share + "/recvlog.dbf";
    WriteWholeFile(share + "/R0001.TIF", "received");
    ASSERT_TRUE(WriteReceiveTable(recvLog, {{{"RECV_FILE", "R0001.TIF"}}}));
    dialog->AddIncoming(std::make_unique<CReceiveRecord>(nullptr, recvLog.c_str(), 0));
    dialog->show();
    EXPECT_EQ(dialog->windowTitle(), "Send");
    EXPECT_EQ(Attachments(), QStringList{QString::fromStdString(share + "/R0001.TIF")});
    Find<QLineEdit>(1000)->insert("5550000");
    Find<QPushButton>(1011)->click();
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
    const std::vector<CTestRecord> requests = LiveRecords(pending);
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].at("PRI_DEST"), "5550000");
    EXPECT_EQ(Slashed(requests[0].at("SEND_FILE")).rfind(attach + "/", 0), 0u);
    EXPECT_EQ(ReadWholeFile(requests[0].at("SEND_FILE")), "received");
}

// Remove without a selection still counts as a change: the request names copies and the
// resubmitted source goes with its files.
TEST_F(ResubmitDialogTest, RemoveWithoutSelectionMarksAChange)
{
    MakePending();
    const std::string document = Doc("letter.tif", "letter");
    MakeFaxes({{{"PRI_DEST", "5551234"}, {"SEND_FILE", document}, {"STATUS", "3070"}}});
    dialog->SetResubmitMode(TRUE);
    dialog->show();
    Find<QListWidget>(1001)->setCurrentRow(-1);
    Find<QPushButton>(1013)->click();
    EXPECT_EQ(Attachments().size(), 1);
    Find<QPushButton>(1011)->click();
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
    const std::vector<CTestRecord> requests = LiveRecords(pending);
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_NE(requests[0].at("SEND_FILE"), document);
    EXPECT_EQ(ReadWholeFile(requests[0].at("SEND_FILE")), "letter");
    EXPECT_TRUE(LiveRecords(sendLog).empty());
    EXPECT_FALSE(PathExists(document));
}

// Add through the file dialog, then Remove of the selected entry.
TEST_F(ResubmitDialogTest, AddAndRemove)
{
    MakePending();
    const std::string document = Doc("letter.tif", "letter");
    const std::string added = Doc("NOEXTENSION", "added");
    MakeFaxes({{{"PRI_DEST", "5551234"}, {"SEND_FILE", document}}});
    dialog->show();
    QTimer::singleShot(0, [&] {
        auto* files = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(files, nullptr);
        files->selectFile(QString::fromStdString(added));
        QMetaObject::invokeMethod(files, "accept");
    });
    Find<QPushButton>(1002)->click();
    EXPECT_EQ(Attachments(),
              (QStringList{QString::fromStdString(document), QString::fromStdString(added)}));
    Find<QListWidget>(1001)->setCurrentRow(0);
    Find<QPushButton>(1013)->click();
    EXPECT_EQ(Attachments(), QStringList{QString::fromStdString(added)});
    Find<QPushButton>(1011)->click();
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
    EXPECT_EQ(ReadWholeFile(LiveRecords(pending).at(0).at("SEND_FILE")), "added");
}

TEST_F(ResubmitDialogTest, AttachmentGoneFromDisk)
{
    MakePending();
    const std::string document = Doc("letter.tif", "letter");
    MakeFaxes({{{"PRI_DEST", "5551234"}, {"SEND_FILE", document}}});
    dialog->show();
    unlink(document.c_str());
    Find<QPushButton>(1011)->click();
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(ui.messages, std::vector<std::string>{document + " is not valid"});
    EXPECT_TRUE(LiveRecords(pending).empty());
}

TEST_F(ResubmitDialogTest, TextTheTableCannotHold)
{
    MakePending();
    MakeFaxes({{{"PRI_DEST", "5551234"}}});
    dialog->show();
    Find<QLineEdit>(1007)->setText("Done \xE2\x9C\x93");
    Find<QPushButton>(1011)->click();
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(ui.messages, std::vector<std::string>{
                               "The Subject text holds a character that the queue table cannot store."});
    EXPECT_TRUE(LiveRecords(pending).empty());
}

// Several faxes, the second failing and the user stopping: the dialog stays with what is left,
// in its several-fax form, and Send Now again sends only that.
TEST_F(ResubmitDialogTest, SeveralFaxesRetriedAfterAStop)
{
    MakePending();
    const std::string second = docs + "/b.tif";
    MakeFaxes({{{"SUBJECT", "a"}, {"SEND_FILE", Doc("a.tif", "a")}},
               {{"SUBJECT", "b"}, {"SEND_FILE", second}},
               {{"SUBJECT", "c"}, {"SEND_FILE", Doc("c.tif", "c")}}});
    dialog->SetResubmitMode(TRUE);
    dialog->show();
    Find<QComboBox>(1012)->setCurrentIndex(1);
    ui.answers = {Platform::IDOK, Platform::IDNO};
    Find<QPushButton>(1011)->click();
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(dialog->windowTitle(), "Resubmitting 2 faxes.");
    WriteWholeFile(second, "b");
    Find<QPushButton>(1011)->click();
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
    const std::vector<CTestRecord> requests = LiveRecords(pending);
    ASSERT_EQ(requests.size(), 3u);
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(requests[i].at("SUBJECT"), std::string(1, static_cast<char>('a' + i)));
        EXPECT_EQ(requests[i].at("PRIORITY"), "U");
    }
    EXPECT_TRUE(LiveRecords(sendLog).empty());
}

// Closing releases the faxes: their tables can be locked at once.
TEST_F(ResubmitDialogTest, CancelReleasesTheFaxes)
{
    MakeFaxes({{{"PRI_DEST", "5551234"}}});
    CQueueTable other(sendLog.c_str(), Platform::ACCESS_READ | Platform::ACCESS_WRITE,
                      Platform::SHARE_READ | Platform::SHARE_WRITE);
    ASSERT_TRUE(other.Open());
    dialog->show();
    Find<QPushButton>(2)->click();
    EXPECT_EQ(dialog->result(), QDialog::Rejected);
    EXPECT_TRUE(other.Lock());
    other.Unlock();
}

#ifndef _WIN32
// View opens the selected document through the desktop, under the rule that keeps programs and
// scripts from it; nothing selected, nothing opened. (Linux: the desktop's programs are stubs on
// PATH; Windows opens through ShellExecuteEx, which the platform suite tests.)
TEST_F(ResubmitDialogTest, ViewOpensTheSelectedDocument)
{
    CShellStubs stubs;
    Platform::SetShellWaits(5000, 5000);
    const std::string document = Doc("letter.tif", "II*\0letter");
    const std::string script = Doc("run.tif", "#!/bin/sh\necho owned\n");
    MakeFaxes({{{"PRI_DEST", "5551234"},
                {"SEND_FILE", Doc("LIST.fls", document + "\r\n" + script + "\r\n")}}});
    dialog->show();
    auto* list = Find<QListWidget>(1001);
    list->setCurrentRow(-1);
    Find<QPushButton>(1014)->click();
    EXPECT_TRUE(stubs.CallsOf("xdg-open").empty());

    list->setCurrentRow(0);
    Find<QPushButton>(1014)->click();
    EXPECT_EQ(stubs.CallsOf("xdg-open"), std::vector<std::string>{document});
    EXPECT_TRUE(ui.messages.empty());

    list->setCurrentRow(1);
    Find<QPushButton>(1014)->click();
    EXPECT_EQ(stubs.CallsOf("xdg-open").size(), 1u);
    EXPECT_EQ(ui.messages, std::vector<std::string>{"Unable to locate - " + script});

    ui.messages.clear();
    stubs.Set("default-app", "");
    list->setCurrentRow(0);
    Find<QPushButton>(1014)->click();
    EXPECT_EQ(ui.messages,
              std::vector<std::string>{"There is no application associated for that extension"});
    Platform::SetShellWaits(1500, 5000);
}
#endif

}  // namespace
