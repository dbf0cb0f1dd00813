// View, Requests...: the journal's requests with the states the share gives them now, a torn last
// line told once, Refresh, and a double click that shows the right fax.
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTreeWidget>

#include "browser/RequestJournal.h"
#include "platform/Locale.h"
#include "properties/SendProperties.h"
#include "storage/FileTime.h"
#include "tests/browser/RecordTestTables.h"
#include "tests/windows/WindowFixture.h"
#include "windows/dialogs/RequestsDialog.h"
#include "windows/frame/DesktopIds.h"

namespace {

// A reading is bounded by the share, not by a clock: the wait is only a guard against a hang.
constexpr int kReadingGuard = 60000;

// One reading of the platform's clock in whole seconds, the unit in which the journal entries
// below carry their time.
int64_t Now()
{
    CFileTime now;
    now.SetFromSystemTime(nullptr);
    return now.GetSecondsSince1970();
}

// Gathers the text by widget kind, not by place on the screen: the labels, then the line edits,
// then the plain text edits, at whatever depth they are nested. The order therefore says nothing
// about the layout, and callers only ask whether a text is contained.
QString AllTexts(const QWidget& widget)
{
    QStringList texts;
    for (const QLabel* label : widget.findChildren<QLabel*>())
        texts.append(label->text());
    for (const QLineEdit* edit : widget.findChildren<QLineEdit*>())
        texts.append(edit->text());
    for (const QPlainTextEdit* edit : widget.findChildren<QPlainTextEdit*>())
        texts.append(edit->toPlainText());
    return texts.join(QLatin1Char('\n'));
}

}  // namespace

// Each test starts from a queue table, a send log and a journal whose three requests stand for one
// state each. Tests then rewrite a table or move the journal path and compare what the dialog
// shows.
class RequestsDialogTest : public CWindowTest {
protected:
    void SetUp() override
    {
        CWindowTest::SetUp();
        Platform::CLocale locale;
        // Fixed patterns keep the date and time texts independent of the locale of the machine
        // that runs the test.
        locale.shortDatePattern = "yyyy-MM-dd";
        locale.timePattern = "HH:mm:ss";
        Platform::CLocale::SetCurrent(locale);
        pending = dir.File("pending.dbf");
        // Waiting in the queue; failed in the send log; found nowhere.
        ASSERT_TRUE(WriteSendTable(pending, {{{"SEND_FILE", "A.TIF"}, {"SUB_DATE", "20240101"},
                                              {"SUB_TIME", "100000"}, {"PRI_DEST", "111"}, {"SUBJECT", "Waiting one"}}}));
        // The tests expect STATUS 3011 to be listed as Failed; the record with STATUS 0 written
        // later is expected as Sent.
        ASSERT_TRUE(WriteSendTable(dir.File("sendlog.dbf"),
                                   {{{"SEND_FILE", "B.TIF"}, {"SUB_DATE", "20240101"}, {"SUB_TIME", "100000"},
                                     {"PRI_DEST", "222"}, {"SUBJECT", "Failed one"}, {"STATUS", "3011"},
                                     {"COMP_DATE", "20240101"}, {"COMP_TIME", "110000"}}}));
        journal = dir.File("requests.jsonl");
        CRequestJournal writer(journal);
        // All three entries share this time, so it cannot tell them apart; the tests find their
        // rows by subject.
        const int64_t now = Now();
        for (const auto& [file, number, subject] : {std::tuple{"A.TIF", "111", "Waiting one"},
                                                    std::tuple{"B.TIF", "222", "Failed one"},
                                                    std::tuple{"C.TIF", "333", "Lost one"}}) {
            CJournalEntry entry;
            entry.written = now;
            entry.user = "alice";
            entry.sourceTable = dir.File("sendlog.dbf");
            entry.sourceRecord = 1;
            entry.pendingTable = pending;
            // The same moment as SUB_DATE 20240101 with SUB_TIME 100000 in the tables. With the
            // file name it agrees with the A.TIF record in the queue and the B.TIF record in the
            // send log, while C.TIF is in neither table.
            entry.submitted = "2024-01-01 10:00:00";
            entry.sendFile = file;
            entry.documents = {file};
            entry.number = number;
            entry.subject = subject;
            std::string problem, note;
            ASSERT_TRUE(writer.Append(entry, now, problem, note)) << problem;
        }
        // A program that died in the middle of its line.
        FILE* file = fopen(journal.c_str(), "ab");
        ASSERT_NE(file, nullptr);
        // Neither the string, the object nor the line is ended, and append mode puts the fragment
        // after the three whole entries, which must stay readable.
        fputs("{\"written\": \"2024-", file);
        fclose(file);
    }

    // The dialog once its reading is shown.
    std::unique_ptr<CRequestsDialog> Open()
    {
        // The path is taken from the member at this moment, so a test that wants another journal
        // sets it before calling Open.
        auto dialog = std::make_unique<CRequestsDialog>(journal, 90, nullptr);
        // The spy can only be attached once the constructor has returned, so the signal has to
        // come later, from the event loop that wait runs.
        QSignalSpy shown(dialog.get(), &CRequestsDialog::ReadingShown);
        EXPECT_TRUE(shown.wait(kReadingGuard));
        dialog->show();
        // The list needs to be laid out on an exposed window before item rectangles and mouse
        // events mean anything.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(dialog.get()));
        return dialog;
    }
    static QTreeWidget& List(const CRequestsDialog& dialog)
    {
        return *dialog.findChild<QTreeWidget*>(QString::number(IDC_REQUESTS_LIST));
    }
    static QString Note(const CRequestsDialog& dialog)
    {
        return dialog.findChild<QLabel*>(QString::number(IDC_REQUESTS_NOTE))->text();
    }
    // Looks for the whole subject among the top-level items and gives the first match, or -1 when
    // there is none.
    static int RowOf(const CRequestsDialog& dialog, const char* subject)
    {
        const QList<QTreeWidgetItem*> found =
            List(dialog).findItems(QString::fromUtf8(subject), Qt::MatchExactly, CRequestsDialog::Subject);
        return found.isEmpty() ? -1 : List(dialog).indexOfTopLevelItem(found.first());
    }
    void DoubleClick(CRequestsDialog& dialog, int row)
    {
        QTreeWidget& list = List(dialog);
        // The rectangle is in the viewport's coordinates, which is why the clicks go to the
        // viewport and not to the list itself. The row must be one that RowOf found.
        const QPoint center = list.visualItemRect(list.topLevelItem(row)).center();
        // The item views take a double click as the second press of a click.
        QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, center);
        QTest::mouseDClick(list.viewport(), Qt::LeftButton, {}, center);
    }

    std::string pending;
    std::string journal;
};

TEST_F(RequestsDialogTest, ListsEachRequestWithItsStateAndTellsOfATornLineOnce)
{
    auto dialog = Open();
    QTreeWidget& list = List(*dialog);
    ASSERT_EQ(list.topLevelItemCount(), 3);
    const struct {
        const char* subject;
        const char* state;
        const char* number;
    } expected[] = {{"Waiting one", "Waiting", "111"}, {"Failed one", "Failed", "222"}, {"Lost one", "Not found", "333"}};
    for (const auto& e : expected) {
        const int row = RowOf(*dialog, e.subject);
        // Stops here on -1, since the lines below use the item without a check.
        ASSERT_GE(row, 0) << e.subject;
        EXPECT_EQ(list.topLevelItem(row)->text(CRequestsDialog::State).toStdString(), e.state) << e.subject;
        EXPECT_EQ(list.topLevelItem(row)->text(CRequestsDialog::Number).toStdString(), e.number);
        EXPECT_EQ(list.topLevelItem(row)->text(CRequestsDialog::User).toStdString(), "alice");
    }
    EXPECT_TRUE(Note(*dialog).contains(QStringLiteral("cut off"))) << Note(*dialog).toStdString();

    // The share changes: the waiting request is sent. Refresh reads it; the torn line is not
    // told again.
    ASSERT_TRUE(WriteSendTable(dir.File("sendlog.dbf"),
                               {{{"SEND_FILE", "A.TIF"}, {"SUB_DATE", "20240101"}, {"SUB_TIME", "100000"},
                                 {"STATUS", "0"}, {"COMP_DATE", "20240102"}, {"COMP_TIME", "090000"}}}));
    // Attached before the click so that the signal of this second reading cannot slip by.
    QSignalSpy shown(dialog.get(), &CRequestsDialog::ReadingShown);
    QTest::mouseClick(dialog->findChild<QPushButton*>(QString::number(IDC_REQUESTS_REFRESH)), Qt::LeftButton);
    ASSERT_TRUE(shown.wait(kReadingGuard));
    ASSERT_EQ(list.topLevelItemCount(), 3);
    // The queue table still holds A.TIF, so the request is now in both tables and the finished
    // record in the send log has to win over the waiting one.
    EXPECT_EQ(list.topLevelItem(RowOf(*dialog, "Waiting one"))->text(CRequestsDialog::State).toStdString(), "Sent");
    // The rewritten send log holds A.TIF alone, so the record that made this request Failed is
    // gone.
    EXPECT_EQ(list.topLevelItem(RowOf(*dialog, "Failed one"))->text(CRequestsDialog::State).toStdString(),
              "Not found");
    EXPECT_FALSE(Note(*dialog).contains(QStringLiteral("cut off"))) << Note(*dialog).toStdString();
}

TEST_F(RequestsDialogTest, DoubleClickShowsTheFaxItsStateFoundOrTheJournalsFields)
{
    auto dialog = Open();
    // The failed request: the property sheet of its send log record.
    QString sheetTexts;
    bool sheet = false;
    // Set before the double click, because the handler runs while the sheet is open, and the texts
    // must be copied before it goes.
    OnNextModal([&](QDialog& shown) {
        sheet = dynamic_cast<CSendProperties*>(&shown) != nullptr;
        sheetTexts = AllTexts(shown);
    });
    DoubleClick(*dialog, RowOf(*dialog, "Failed one"));
    // The number 222 is also in the journal entry, so only the sheet's type proves that the send
    // log record was opened.
    EXPECT_TRUE(sheet);
    EXPECT_TRUE(sheetTexts.contains(QStringLiteral("222"))) << sheetTexts.toStdString();

    // Found nowhere: the journal's own fields.
    QString fields;
    OnNextModal([&](QDialog& shown) {
        EXPECT_EQ(shown.objectName(), QString::number(IDD_REQUEST_FIELDS));
        fields = AllTexts(shown);
    });
    DoubleClick(*dialog, RowOf(*dialog, "Lost one"));
    EXPECT_TRUE(fields.contains(QStringLiteral("Subject: Lost one"))) << fields.toStdString();
    EXPECT_TRUE(fields.contains(QStringLiteral("C.TIF")));

    // The queue's slot taken by another fax since: the journal's fields, not that fax.
    ASSERT_TRUE(WriteSendTable(pending, {{{"SEND_FILE", "OTHER.TIF"}, {"SUB_DATE", "20240105"},
                                          {"SUB_TIME", "100000"}, {"PRI_DEST", "999"}}}));
    // Without this, the texts of the previous dialog would remain if no new one opened.
    fields.clear();
    OnNextModal([&](QDialog& shown) { fields = AllTexts(shown); });
    // The list has not been refreshed and still has the row as read earlier, so the change of the
    // slot must be noticed when the fax is opened.
    DoubleClick(*dialog, RowOf(*dialog, "Waiting one"));
    EXPECT_TRUE(fields.contains(QStringLiteral("no longer this request"))) << fields.toStdString();
    EXPECT_FALSE(fields.contains(QStringLiteral("999")));
}

TEST_F(RequestsDialogTest, AJournalNotWrittenYetOrUnreadableIsSaidSo)
{
    // Only the path changes and no file is made there; the journal from SetUp stays where it was.
    journal = dir.File("not-yet.jsonl");
    auto empty = Open();
    EXPECT_EQ(List(*empty).topLevelItemCount(), 0);
    EXPECT_EQ(Note(*empty).toStdString(), "No request has been written yet.");
    // A folder where the journal should be.
    journal = dir.File("folder.jsonl");
    ASSERT_TRUE(Platform::CreateDirectory(journal.c_str()));
    auto unreadable = Open();
    EXPECT_EQ(List(*unreadable).topLevelItemCount(), 0);
    // The list is empty in both cases, so the note alone tells them apart: here it must name the
    // path that could not be read.
    EXPECT_TRUE(Note(*unreadable).contains(QStringLiteral("folder.jsonl"))) << Note(*unreadable).toStdString();
}
