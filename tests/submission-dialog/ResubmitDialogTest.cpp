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
#include <map>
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

using D = CResubmitDialog;

// Fixture for the dialog tests. A test fills the dialog through MakeFaxes, shows it, works the
// controls by their numeric ids as a user would, and then reads the outcome from three places: the
// dialog's result, the texts collected in prompt.messages, and the live records left in the
// pending and sendLog tables.
class ResubmitDialogTest : public SubmissionTest {
protected:
    // Qt needs its application object before the first widget is constructed, so TestApplication()
    // runs first and the dialog is made last, in the body.
    ResubmitDialogTest()
    {
        TestApplication();
        RecordOwnModule(&GetOrvaneModule());
        dialog = std::make_unique<CResubmitDialog>(prompt);
    }

    // Writes all records into the send log first, then hands the dialog one CSendRecord per row,
    // which it owns from then on. Rows are counted from 0. A failed ASSERT_TRUE leaves only this
    // helper, so the calling test goes on with a dialog that got no faxes.
    void MakeFaxes(const std::vector<CTestRecord>& records)
    {
        ASSERT_TRUE(WriteSendTable(sendLog, records));
        for (size_t i = 0; i < records.size(); ++i)
            dialog->AddOutgoing(
                std::make_unique<CSendRecord>(nullptr, sendLog.c_str(), static_cast<long>(i)));
    }
    // Uses EXPECT_NE because gtest's ASSERT macros cannot be used in a function that returns a
    // value. A missing control is therefore reported with its id and still returned as null, and a
    // caller that dereferences it crashes right after the report.
    template <typename Control>
    Control* Find(int id)
    {
        Control* control = FindControl<Control>(dialog.get(), id);
        EXPECT_NE(control, nullptr) << id;
        return control;
    }
    // The attachment texts from top to bottom, passed through Slashed() so that they compare with
    // the paths the tests join with "/".
    QStringList Attachments()
    {
        QStringList texts;
        auto* list = Find<QListWidget>(D::ID_ATTACHMENTS);
        for (int i = 0; i < list->count(); ++i)
            texts << QString::fromStdString(Slashed(list->item(i)->text().toStdString()));
        return texts;
    }
    // Saves a picture of the dialog only when ORVANE_GRAB_DIR is set. The result of save() is
    // ignored, so a directory that cannot be written does not fail a test.
    void Grab(const std::string& name)
    {
        if (const char* directory = getenv("ORVANE_GRAB_DIR"))
            dialog->grab().save(QString::fromStdString(std::string(directory) + "/" + name + ".png"));
    }

    // Held by pointer so that a test can start again with a fresh dialog. On such an assignment
    // the new dialog is constructed before the old one is destroyed.
    std::unique_ptr<CResubmitDialog> dialog;
};

// One fax with its fields filled: each value must reach its own control, and the controls must be
// open for editing.
TEST_F(ResubmitDialogTest, OneOutgoingFax)
{
    const std::string key = share + "/KEY0001.TXT";
    // The key file and the table use different encodings: ü is byte 0x81 here but 0xFC in SENDER_1
    // below, and both must come out as ü. The literal is split after \xE1 because the "e" that
    // follows would otherwise be read as one more hexadecimal digit of the escape.
    WriteWholeFile(key, "Gr\x81\xE1" "e\r\nAlice");
    const std::string document = Doc("letter.tif", "letter");
    MakeFaxes({{{"PRI_DEST", "5551234"},
                {"COVER_FILE", "cover.cov"},
                {"SENDER_1", "J\xFCrgen"},
                {"SENDER_2", "Sales, Orvane Demo Ltd"},
                {"SEND_TO_1", "Carol"},
                {"SEND_TO_2", "Carol's Accounts Department"},
                {"SUBJECT", "Quote"},
                {"SEND_FILE", document},
                {"KEY_FILE", key},
                {"PRIORITY", "I"}}});
    dialog->show();
    EXPECT_EQ(dialog->windowTitle(), "Send");
    EXPECT_EQ(Find<QLineEdit>(D::ID_NUMBER)->text(), "5551234");
    EXPECT_EQ(Find<QLineEdit>(D::ID_COVER)->text(), "cover.cov");
    EXPECT_EQ(Find<QLineEdit>(D::ID_FROM_1)->text(), "Jürgen");
    EXPECT_EQ(Find<QLineEdit>(D::ID_TO_1)->text(), "Carol");
    EXPECT_EQ(Find<QLineEdit>(D::ID_SUBJECT)->text(), "Quote");
    EXPECT_EQ(Find<QLineEdit>(D::ID_FROM_2)->text(), "Sales, Orvane Demo Ltd");
    // Each edit shows the start of its text.
    for (int id : {D::ID_NUMBER, D::ID_COVER, D::ID_FROM_1, D::ID_FROM_2, D::ID_TO_1, D::ID_TO_2,
                   D::ID_SUBJECT})
        EXPECT_EQ(Find<QLineEdit>(id)->cursorPosition(), 0) << id;
    // The CR LF of the key file must arrive as a single line break.
    EXPECT_EQ(Find<QPlainTextEdit>(D::ID_MESSAGE)->toPlainText(), "Grüße\nAlice");
    auto* priority = Find<QComboBox>(D::ID_PRIORITY);
    ASSERT_EQ(priority->count(), 3);
    EXPECT_EQ(priority->itemText(0) + "," + priority->itemText(1) + "," + priority->itemText(2),
              "Routine,Urgent,Immediate");
    // The fax's PRIORITY code "I" selects the third entry.
    EXPECT_EQ(priority->currentText(), "Immediate");
    EXPECT_EQ(Attachments(), QStringList{QString::fromStdString(document)});
    for (int id : {D::ID_NUMBER, D::ID_ATTACHMENTS, D::ID_ADD, D::ID_REMOVE, D::ID_VIEW, D::ID_FROM_1, D::ID_MESSAGE, D::ID_PRIORITY, D::ID_SEND_NOW, D::ID_CANCEL})
        EXPECT_TRUE(Find<QWidget>(id)->isEnabled()) << id;
    // The choice between the two kinds is hidden, yet one button stays checked. A child of a
    // dialog that is not shown is never visible, so these two checks mean something only after
    // show().
    EXPECT_FALSE(Find<QRadioButton>(D::ID_FAX)->isVisible());
    EXPECT_FALSE(Find<QRadioButton>(D::ID_BINARY)->isVisible());
    EXPECT_TRUE(Find<QRadioButton>(D::ID_FAX)->isChecked());
    EXPECT_TRUE(Find<QPushButton>(D::ID_SEND_NOW)->isDefault());
    EXPECT_EQ(Find<QWidget>(D::ID_NUMBER)->accessibleName(), "Number:");
    // The dialog's controls carry their id as object name. The parts Qt creates inside a control,
    // such as scroll bars, have no number there; toInt() then sets numbered to false and they are
    // passed over.
    for (QWidget* control : dialog->findChildren<QWidget*>()) {
        bool numbered = false;
        control->objectName().toInt(&numbered);
        if (numbered) {
            EXPECT_FALSE(control->accessibleName().isEmpty()) << control->objectName().toStdString();
        }
    }
    Grab("resubmit-one");

    // Send Now follows the number.
    auto* number = Find<QLineEdit>(D::ID_NUMBER);
    // Starts from the fax's valid number, so the button has to go from enabled to disabled and
    // back.
    number->clear();
    EXPECT_FALSE(Find<QPushButton>(D::ID_SEND_NOW)->isEnabled());
    number->insert("5");  // as typed: the edit reports the change
    EXPECT_TRUE(Find<QPushButton>(D::ID_SEND_NOW)->isEnabled());
}

// Send Now is usable only while the request would have a number (blanks are none) and a
// document or a cover page, in both modes; what a careless user clicks meanwhile writes and
// deletes nothing.
TEST_F(ResubmitDialogTest, SendNowNeedsANumberAndSomethingToSend)
{
    MakePending();
    for (const BOOL resubmit : {TRUE, FALSE}) {
        SCOPED_TRACE(resubmit ? "Resubmit" : "Copy & Send");
        // Each round needs its own dialog: adding a fax to the one of the last round would make it
        // a dialog for two faxes. Replacing it also destroys the old fax records before MakeFaxes
        // rewrites their table.
        dialog = std::make_unique<CResubmitDialog>(prompt);
        const std::string document = Doc("letter.tif", "letter");
        MakeFaxes({{{"PRI_DEST", "5551234"}, {"SEND_FILE", document}, {"STATUS", "3070"}}});
        dialog->SetResubmitMode(resubmit);
        dialog->show();
        auto* sendNow = Find<QPushButton>(D::ID_SEND_NOW);
        auto* number = Find<QLineEdit>(D::ID_NUMBER);
        auto* cover = Find<QLineEdit>(D::ID_COVER);
        EXPECT_TRUE(sendNow->isEnabled());
        number->selectAll();
        // insert() replaces the selected text, so the number is now three blanks and nothing else.
        number->insert("   ");
        EXPECT_FALSE(sendNow->isEnabled());
        // click() does nothing on a disabled button. This click and the two like it below are
        // there for the checks at the end of the round.
        sendNow->click();
        // Goes in after the blanks, giving "   5": blanks around a number do not matter as long as
        // something else is there.
        number->insert("5");
        EXPECT_TRUE(sendNow->isEnabled());

        Find<QListWidget>(D::ID_ATTACHMENTS)->setCurrentRow(0);
        // The fax has no cover page, so removing its only document leaves nothing to send although
        // the number is still good.
        Find<QPushButton>(D::ID_REMOVE)->click();
        EXPECT_TRUE(Attachments().isEmpty());
        EXPECT_FALSE(sendNow->isEnabled());
        sendNow->click();
        // A blank cover name counts as none, just as a blank number does.
        cover->insert(" ");
        EXPECT_FALSE(sendNow->isEnabled());
        cover->insert("STANDARD");
        EXPECT_TRUE(sendNow->isEnabled());
        cover->clear();
        EXPECT_FALSE(sendNow->isEnabled());
        sendNow->click();

        EXPECT_TRUE(dialog->isVisible());
        EXPECT_TRUE(prompt.messages.empty());
        // In Resubmit mode a request that went through would also take the source record and its
        // document away, so the send log and the file are checked along with the pending queue.
        EXPECT_TRUE(LiveRecords(pending).empty());
        EXPECT_EQ(LiveRecords(sendLog).size(), 1u);
        EXPECT_TRUE(PathExists(document));
        dialog->reject();
    }
}

// Each edit that ends in a field of the request takes at most that field's width in the pending
// queue, so that a text longer than it (the fax's own, or a paste) is cut where the user sees
// it, and the request holds what the edit shows; the message goes into a key file and keeps no
// such limit. Without a pending queue to read, the widths of the fax's own table stand in.
TEST_F(ResubmitDialogTest, EditsTakeAtMostTheirFieldsWidth)
{
    // Every width is different, so an edit that took its limit from the wrong field would fail the
    // test.
    const std::map<std::string, int> widths = {{"PRI_DEST", 21},  {"COVER_FILE", 12},
                                               {"SENDER_1", 13},  {"SENDER_2", 14},
                                               {"SEND_TO_1", 15}, {"SEND_TO_2", 16},
                                               {"SUBJECT", 17}};
    std::vector<CTestField> fields = SendTableFields();
    for (CTestField& field : fields) {
        if (widths.count(field.name))
            field.length = widths.at(field.name);
    }
    // The pending queue gets the narrow fields while MakeFaxes writes the send log with the usual
    // ones. The subject of 30 characters thus fits the fax's own table but exceeds the 17 of the
    // queue.
    ASSERT_TRUE(WriteTestTable(pending, fields, {}));
    const CTestRecord fax = {{"PRI_DEST", "5551234"},
                             {"SUBJECT", std::string(30, 's')},
                             {"SEND_FILE", Doc("letter.tif", "letter")}};
    MakeFaxes({fax});
    dialog->show();
    // The fax's own text is cut on opening: 17 of its 30 characters are shown.
    EXPECT_EQ(Find<QLineEdit>(D::ID_SUBJECT)->text(), QString(17, QChar('s')));
    const struct {
        int id;
        const char* field;
    } edits[] = {{D::ID_NUMBER, "PRI_DEST"}, {D::ID_COVER, "COVER_FILE"},
                 {D::ID_FROM_1, "SENDER_1"}, {D::ID_FROM_2, "SENDER_2"},
                 {D::ID_TO_1, "SEND_TO_1"},  {D::ID_TO_2, "SEND_TO_2"},
                 {D::ID_SUBJECT, "SUBJECT"}};
    for (const auto& edit : edits) {
        auto* control = Find<QLineEdit>(edit.id);
        EXPECT_EQ(control->maxLength(), widths.at(edit.field)) << edit.field;
        control->selectAll();
        control->insert(QString(100, QChar('7')));  // as a paste puts it in
        // Of the 100 characters only the field's width goes in, for example 21 for PRI_DEST and 12
        // for COVER_FILE.
        EXPECT_EQ(control->text(), QString(widths.at(edit.field), QChar('7'))) << edit.field;
    }
    Find<QPlainTextEdit>(D::ID_MESSAGE)->setPlainText(QString(1500, QChar('m')));
    Find<QPushButton>(D::ID_SEND_NOW)->click();
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
    const std::vector<CTestRecord> requests = LiveRecords(pending);
    ASSERT_EQ(requests.size(), 1u);
    // Each field is filled to its last character, so what the edit showed is exactly what the
    // request holds.
    for (const auto& [field, width] : widths)
        EXPECT_EQ(requests[0].at(field), std::string(static_cast<size_t>(width), '7')) << field;
    // All 1500 characters of the message are in the key file.
    EXPECT_EQ(ReadWholeFile(requests[0].at("KEY_FILE")), std::string(1500, 'm'));

    // With the queue gone before the new dialog is made, the limits come from the send log: 40 for
    // the number and 60 for the subject, so the same 30 characters now show uncut.
    remove(pending.c_str());
    dialog = std::make_unique<CResubmitDialog>(prompt);
    MakeFaxes({fax});
    dialog->show();
    EXPECT_EQ(Find<QLineEdit>(D::ID_NUMBER)->maxLength(), 40);
    EXPECT_EQ(Find<QLineEdit>(D::ID_SUBJECT)->maxLength(), 60);
    EXPECT_EQ(Find<QLineEdit>(D::ID_SUBJECT)->text(), QString(30, QChar('s')));
}

// With several faxes there is no single value to show, so the controls for one fax's contents are
// disabled and only the priority applies to them all.
TEST_F(ResubmitDialogTest, SeveralFaxes)
{
    MakeFaxes({{{"SUBJECT", "a"}, {"STATUS", "3070"}}, {{"SUBJECT", "b"}, {"STATUS", "3070"}},
               {{"SUBJECT", "c"}, {"STATUS", "3070"}}});
    dialog->SetResubmitMode(TRUE);
    dialog->show();
    EXPECT_EQ(dialog->windowTitle(), "Resubmitting 3 faxes.");
    for (int id : {D::ID_NUMBER, D::ID_ATTACHMENTS, D::ID_ADD, D::ID_REMOVE, D::ID_VIEW, D::ID_COVER, D::ID_FROM_1, D::ID_FROM_2, D::ID_TO_1, D::ID_TO_2, D::ID_SUBJECT, D::ID_MESSAGE})
        EXPECT_FALSE(Find<QWidget>(id)->isEnabled()) << id;
    for (int id : {D::ID_PRIORITY, D::ID_SEND_NOW, D::ID_CANCEL})
        EXPECT_TRUE(Find<QWidget>(id)->isEnabled()) << id;
    // None of the faxes has a PRIORITY, and the list then stands at its first entry.
    EXPECT_EQ(Find<QComboBox>(D::ID_PRIORITY)->currentText(), "Routine");
    Grab("resubmit-several");
}

TEST_F(ResubmitDialogTest, SendListOfTwoDocuments)
{
    const std::string first = Doc("a.tif", "a");
    const std::string second = Doc("b.tif", "b");
    // SEND_FILE names a list with one path per line. The dialog shows the documents in it, in
    // their order, and not the list itself.
    MakeFaxes({{{"SEND_FILE", Doc("LIST.FLS", first + "\r\n" + second + "\r\n")}}});
    dialog->show();
    EXPECT_EQ(Attachments(),
              (QStringList{QString::fromStdString(first), QString::fromStdString(second)}));
    EXPECT_FALSE(Find<QPushButton>(D::ID_SEND_NOW)->isEnabled());  // no number
}

TEST_F(ResubmitDialogTest, OneReceivedFaxCopied)
{
    MakePending();
    const std::string recvLog = share + "/recvlog.dbf";
    WriteWholeFile(share + "/R0001.TIF", "received");
    // RECV_FILE is a bare name; the attachment below is expected with the path of the folder that
    // holds the receive log.
    ASSERT_TRUE(WriteReceiveTable(recvLog, {{{"RECV_FILE", "R0001.TIF"}}}));
    dialog->AddIncoming(std::make_unique<CReceiveRecord>(nullptr, recvLog.c_str(), 0));
    dialog->show();
    EXPECT_EQ(dialog->windowTitle(), "Send");
    EXPECT_EQ(Attachments(), QStringList{QString::fromStdString(share + "/R0001.TIF")});
    Find<QLineEdit>(D::ID_NUMBER)->insert("5550000");
    Find<QPushButton>(D::ID_SEND_NOW)->click();
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
    const std::vector<CTestRecord> requests = LiveRecords(pending);
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].at("PRI_DEST"), "5550000");
    // rfind with position 0 can match only at the start, so this checks that the path begins with
    // the Attach folder: the request names a copy, not the received file.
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
    // Row -1 leaves no entry current, so Remove has nothing to take out and the list keeps its one
    // document.
    Find<QListWidget>(D::ID_ATTACHMENTS)->setCurrentRow(-1);
    Find<QPushButton>(D::ID_REMOVE)->click();
    EXPECT_EQ(Attachments().size(), 1);
    Find<QPushButton>(D::ID_SEND_NOW)->click();
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
    const std::vector<CTestRecord> requests = LiveRecords(pending);
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_NE(requests[0].at("SEND_FILE"), document);
    // The original is deleted with its record, as checked below, so the request is good only if
    // the copy was made with its contents first.
    EXPECT_EQ(ReadWholeFile(requests[0].at("SEND_FILE")), "letter");
    EXPECT_TRUE(LiveRecords(sendLog).empty());
    EXPECT_FALSE(PathExists(document));
}

// Add through the file dialog, then Remove of the selected entry.
TEST_F(ResubmitDialogTest, AddAndRemove)
{
    MakePending();
    const std::string document = Doc("letter.tif", "letter");
    // A name without an extension must come back from the file dialog unchanged, with nothing
    // appended.
    const std::string added = Doc("NOEXTENSION", "added");
    MakeFaxes({{{"PRI_DEST", "5551234"}, {"SEND_FILE", document}}});
    dialog->show();
    // Add opens a modal file dialog and its click() returns only when that closes. The timer has
    // to be set before the click; it fires inside the file dialog's event loop and answers it from
    // there.
    QTimer::singleShot(0, [&] {
        auto* files = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(files, nullptr);
        files->selectFile(QString::fromStdString(added));
        // accept() is protected in QFileDialog, so it is called by name through the meta-object.
        QMetaObject::invokeMethod(files, "accept");
    });
    Find<QPushButton>(D::ID_ADD)->click();
    EXPECT_EQ(Attachments(),
              (QStringList{QString::fromStdString(document), QString::fromStdString(added)}));
    Find<QListWidget>(D::ID_ATTACHMENTS)->setCurrentRow(0);
    Find<QPushButton>(D::ID_REMOVE)->click();
    EXPECT_EQ(Attachments(), QStringList{QString::fromStdString(added)});
    Find<QPushButton>(D::ID_SEND_NOW)->click();
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
    // With one document left, SEND_FILE names that document and not a list, so its contents can be
    // read directly. at(0) throws, and so fails the test, when no request was written.
    EXPECT_EQ(ReadWholeFile(LiveRecords(pending).at(0).at("SEND_FILE")), "added");
}

TEST_F(ResubmitDialogTest, AttachmentGoneFromDisk)
{
    MakePending();
    const std::string document = Doc("letter.tif", "letter");
    MakeFaxes({{{"PRI_DEST", "5551234"}, {"SEND_FILE", document}}});
    dialog->show();
    // The file is deleted only after the dialog has listed it, so the check that finds it missing
    // is the one made at Send Now.
    unlink(document.c_str());
    Find<QPushButton>(D::ID_SEND_NOW)->click();
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(prompt.messages, std::vector<std::string>{document + " is not valid"});
    EXPECT_TRUE(LiveRecords(pending).empty());
}

TEST_F(ResubmitDialogTest, TextTheTableCannotHold)
{
    MakePending();
    MakeFaxes({{{"PRI_DEST", "5551234"}, {"COVER_FILE", "STANDARD"}}});
    dialog->show();
    // A check mark in UTF-8. The edit can show it, but the table's character set has no place for
    // it, so the request is refused with a message naming the field instead of being stored with a
    // changed text.
    Find<QLineEdit>(D::ID_SUBJECT)->setText("Done \xE2\x9C\x93");
    Find<QPushButton>(D::ID_SEND_NOW)->click();
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(prompt.messages, std::vector<std::string>{
                               "The Subject text holds a character that the queue table cannot store."});
    EXPECT_TRUE(LiveRecords(pending).empty());
}

// Several faxes, the second failing and the user stopping: the dialog stays with what is left,
// in its several-fax form, and Send Now again sends only that.
TEST_F(ResubmitDialogTest, SeveralFaxesRetriedAfterAStop)
{
    MakePending();
    // Only the path is set here. The file does not exist yet, which makes the second fax fail.
    const std::string second = docs + "/b.tif";
    MakeFaxes({{{"SUBJECT", "a"}, {"PRI_DEST", "5551001"}, {"SEND_FILE", Doc("a.tif", "a")}},
               {{"SUBJECT", "b"}, {"PRI_DEST", "5551002"}, {"SEND_FILE", second}},
               {{"SUBJECT", "c"}, {"PRI_DEST", "5551003"}, {"SEND_FILE", Doc("c.tif", "c")}}});
    dialog->SetResubmitMode(TRUE);
    dialog->show();
    Find<QComboBox>(D::ID_PRIORITY)->setCurrentIndex(1);
    // Answers the question after the failure with no. The first fax is already sent by then, so
    // "b" and "c" remain and the title counts 2.
    prompt.answers = {false};
    Find<QPushButton>(D::ID_SEND_NOW)->click();
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(dialog->windowTitle(), "Resubmitting 2 faxes.");
    WriteWholeFile(second, "b");
    Find<QPushButton>(D::ID_SEND_NOW)->click();
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
    const std::vector<CTestRecord> requests = LiveRecords(pending);
    ASSERT_EQ(requests.size(), 3u);
    // Each fax is there once and in order: the second Send Now did not repeat "a". The priority
    // chosen before the first try, Urgent, holds for the requests of both.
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
    // A second handle on the send log, opened with shared access while the dialog still has its
    // fax.
    CQueueTable other(sendLog.c_str(), Platform::ACCESS_READ | Platform::ACCESS_WRITE,
                      Platform::SHARE_READ | Platform::SHARE_WRITE);
    ASSERT_TRUE(other.Open());
    dialog->show();
    Find<QPushButton>(D::ID_CANCEL)->click();
    EXPECT_EQ(dialog->result(), QDialog::Rejected);
    // The dialog object still exists here, so the fax must have been released by closing the
    // dialog and not by its destructor.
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
    // Named like a picture but starting as a shell script: the contents decide, not the extension.
    const std::string script = Doc("run.tif", "#!/bin/sh\necho owned\n");
    MakeFaxes({{{"PRI_DEST", "5551234"},
                {"SEND_FILE", Doc("LIST.fls", document + "\r\n" + script + "\r\n")}}});
    dialog->show();
    auto* list = Find<QListWidget>(D::ID_ATTACHMENTS);
    list->setCurrentRow(-1);
    Find<QPushButton>(D::ID_VIEW)->click();
    EXPECT_TRUE(stubs.CallsOf("xdg-open").empty());

    list->setCurrentRow(0);
    Find<QPushButton>(D::ID_VIEW)->click();
    EXPECT_EQ(stubs.CallsOf("xdg-open"), std::vector<std::string>{document});
    EXPECT_TRUE(prompt.messages.empty());

    list->setCurrentRow(1);
    Find<QPushButton>(D::ID_VIEW)->click();
    // The count is still the one call for the first document, so the script never reached the
    // desktop. The user is told that it cannot be located.
    EXPECT_EQ(stubs.CallsOf("xdg-open").size(), 1u);
    EXPECT_EQ(prompt.messages, std::vector<std::string>{"Unable to locate - " + script});

    prompt.messages.clear();
    // Takes away the stub's default application, so the document that opened before now gives the
    // message about a missing association.
    stubs.Set("default-app", "");
    list->setCurrentRow(0);
    Find<QPushButton>(D::ID_VIEW)->click();
    EXPECT_EQ(prompt.messages,
              std::vector<std::string>{"There is no application associated for that extension"});
    // The waits are set outside the dialog and would outlast this test, so they are set again for
    // the tests that follow.
    Platform::SetShellWaits(1500, 5000);
}
#endif

}  // namespace
