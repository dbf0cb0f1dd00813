/*
 * Lists the journal's entries with the state found for each, reading both away from the window's
 * thread. Refresh starts a QThread that fills a shared CReading; its finished signal leads to
 * ShowReading on the dialog's thread, which replaces m_entries, m_states and the rows. m_reading
 * allows one reading at a time. The two vectors run in parallel in the journal's order while the
 * list runs backwards, so OpenRow goes through GetEntryIndex before it opens the property sheet or
 * ShowFields.
 */
#include "windows/dialogs/RequestsDialog.h"

#include <memory>
#include <set>

#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QThread>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "browser/RequestJournal.h"
#include "browser/SendRecord.h"
#include "browser/TableFields.h"
#include "properties/SendProperties.h"
#include "storage/DateTimeFormat.h"
#include "storage/FileTime.h"
#include "storage/Utf8Text.h"
#include "windows/frame/DesktopIds.h"

namespace {

// Converts ANSI text by way of UTF-8. The journal's table, number, subject and file texts need
// this; entry.user and the state and reason texts are taken as UTF-8 already, and swapping the two
// treatments would garble letters outside ASCII.
QString FromAnsi(const std::string& text)
{
    std::string utf8;
    CUtf8Text::AppendAnsi(utf8, text.c_str(), text.size());
    return QString::fromUtf8(utf8);
}

// Seconds since 1970 (UTC) as the locale's short date and time.
QString LocalTime(int64_t seconds)
{
    // The cast keeps 32 bits of the seconds, which reach into the year 2106.
    CFileTime time;
    time.SetFromSeconds1970(static_cast<DWORD>(seconds));
    SYSTEMTIME local{};
    // A time that cannot be converted gives an empty text, not an error.
    if (!time.ToLocalSystemTime(local))
        return QString();
    char text[64] = "";
    FormatDateTime(local, text, sizeof text, FALSE);
    return QString::fromUtf8(text);
}

QString DocumentNames(const CJournalEntry& entry)
{
    QStringList names;
    for (const std::string& document : entry.documents)
        names.append(FromAnsi(document));
    return names.join(QStringLiteral("; "));
}

// The notes already shown in this run of the program: a last line cut off that the reader
// could not remove stays in the journal and would be reported at every reading.
std::set<std::string>& ShownNotes()
{
    // Made at the first call and kept until the program ends, so it outlives each dialog. Only
    // ShowReading uses it, on the dialog's thread, so it has no lock.
    static std::set<std::string> notes;
    return notes;
}

}  // namespace

// What one reading brings back. The worker fills it and the dialog looks at it only after
// finished, so it needs no lock. When read is FALSE, problem is shown; note is handled apart from
// that and may come with either result. states must hold one element for each entry, at the same
// index.
struct CRequestsDialog::CReading {
    BOOL read = FALSE;
    std::string problem;
    std::string note;
    std::vector<CJournalEntry> entries;
    std::vector<CRequestStates::CState> states;
};

CRequestsDialog::CRequestsDialog(std::string journalPath, int keepDays, QWidget* parent)
    : QDialog(parent), m_journalPath(std::move(journalPath)), m_keepDays(keepDays)
{
    setObjectName(QString::number(IDD_REQUESTS));
    setWindowTitle(QStringLiteral("Requests"));
    auto* layout = new QVBoxLayout(this);
    auto* caption = new QLabel(QStringLiteral("&Requests written by Resubmit and Copy && Send, newest first:"), this);
    m_list = new QTreeWidget(this);
    m_list->setObjectName(QString::number(IDC_REQUESTS_LIST));
    m_list->setAccessibleName(QStringLiteral("Requests written by Resubmit and Copy & Send, newest first:"));
    caption->setBuddy(m_list);
    m_list->setRootIsDecorated(false);
    m_list->setUniformRowHeights(true);
    m_list->setAllColumnsShowFocus(true);
    m_list->setHeaderLabels({QStringLiteral("Written"), QStringLiteral("User"), QStringLiteral("From"),
                             QStringLiteral("Fax Number"), QStringLiteral("Subject"), QStringLiteral("Documents"),
                             QStringLiteral("State"), QStringLiteral("Status"), QStringLiteral("Completed")});
    m_list->header()->setStretchLastSection(false);
    // The signal brings an item while OpenRow takes a row, so the row is looked up at that moment.
    connect(m_list, &QTreeWidget::itemActivated, this,
            [this](QTreeWidgetItem* item) { OpenRow(m_list->indexOfTopLevelItem(item)); });
    m_note = new QLabel(this);
    m_note->setObjectName(QString::number(IDC_REQUESTS_NOTE));
    m_note->setWordWrap(true);
    m_note->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_refresh = new QPushButton(QStringLiteral("Re&fresh"), this);
    m_refresh->setObjectName(QString::number(IDC_REQUESTS_REFRESH));
    connect(m_refresh, &QPushButton::clicked, this, &CRequestsDialog::Refresh);
    // Close is the one default button: Enter and Escape both close a dialog that only shows.
    auto* buttons = new QDialogButtonBox(this);
    QPushButton* close = buttons->addButton(QStringLiteral("Close"), QDialogButtonBox::AcceptRole);
    close->setObjectName(QStringLiteral("2"));
    close->setDefault(true);
    // Push buttons in a dialog are auto-default unless told otherwise, and Refresh would then take
    // Enter while it has the focus.
    m_refresh->setAutoDefault(false);
    buttons->addButton(m_refresh, QDialogButtonBox::ActionRole);
    connect(buttons, &QDialogButtonBox::accepted, this, &CRequestsDialog::accept);
    layout->addWidget(caption);
    layout->addWidget(m_list, 1);
    layout->addWidget(m_note);
    layout->addWidget(buttons);
    resize(900, 400);
    // Comes last because it writes to m_note and m_refresh at once.
    Refresh();
}

CRequestsDialog::~CRequestsDialog() = default;

// Returns at once; the rows now shown stay until ShowReading replaces them. A call during a
// reading is dropped, not queued.
void CRequestsDialog::Refresh()
{
    if (m_reading)
        return;
    m_reading = true;
    m_refresh->setEnabled(false);
    m_note->setText(QStringLiteral("Reading the journal and the queues..."));
    // The thread owns what it reads; a dialog closed meanwhile is simply not told.
    auto reading = std::make_shared<CReading>();
    // The lambda holds copies and not this, so it can run to its end after the dialog is gone.
    QThread* thread = QThread::create([reading, path = m_journalPath, keepDays = m_keepDays] {
        CFileTime now;
        now.SetFromSystemTime(nullptr);
        CRequestJournal journal(path, keepDays);
        reading->read = journal.Read(now.GetSecondsSince1970(), reading->entries, reading->problem, reading->note);
        // An outgoing folder's status texts, for records of the queues and the send logs.
        CPxQueueDoc document;
        // Works on the entries Read has just filled, so it must come after it.
        reading->states = CRequestStates::Find(reading->entries, document);
    });
    // With this as context the call is queued to the dialog's thread, and dropped if the dialog is
    // destroyed first. The captured pointer keeps the reading alive until then.
    connect(thread, &QThread::finished, this, [this, reading] { ShowReading(*reading); });
    // The thread has no parent, so it is deleted through its own signal.
    connect(thread, &QThread::finished, thread, &QObject::deleteLater);
    thread->start();
}

void CRequestsDialog::ShowReading(const CReading& reading)
{
    m_reading = false;
    m_refresh->setEnabled(true);
    m_entries = reading.entries;
    m_states = reading.states;
    m_list->clear();
    QList<QTreeWidgetItem*> items;
    // Runs backwards because the journal's last entry is the newest: three entries are taken as 2,
    // 1, 0. The test comes before the count down, so an empty journal gives no row and the
    // unsigned index is never used after wrapping.
    for (size_t i = m_entries.size(); i-- > 0;) {
        const CJournalEntry& entry = m_entries[i];
        const CRequestStates::CState& state = m_states[i];
        auto* item = new QTreeWidgetItem;
        item->setText(Written, LocalTime(entry.written));
        item->setText(User, QString::fromUtf8(entry.user));
        item->setText(Source, FromAnsi(entry.sourceTable));
        item->setText(Number, FromAnsi(entry.number));
        item->setText(Subject, FromAnsi(entry.subject));
        item->setText(Documents, DocumentNames(entry));
        item->setText(State, QString::fromUtf8(CRequestStates::GetStateText(state.state)));
        // For an unknown state the Status column gives the reason instead of a status.
        item->setText(Status, state.state == CRequestStates::State::Unknown ? QString::fromUtf8(state.reason)
                                                                               : FromAnsi(state.status));
        item->setText(Completed, QString::fromStdString(state.completed));
        items.append(item);
    }
    m_list->addTopLevelItems(items);
    for (int column = 0; column < ColumnCount; ++column)
        m_list->resizeColumnToContents(column);
    QString note;
    if (!reading.read)
        note = QString::fromUtf8(reading.problem);
    else if (m_entries.empty())
        note = QStringLiteral("No request has been written yet.");
    // insert reports true only for a text not seen before, so the same note stays silent at the
    // next reading. It is added after the problem or the empty journal's text, with a space
    // between.
    if (!reading.note.empty() && ShownNotes().insert(reading.note).second)
        note += (note.isEmpty() ? QString() : QStringLiteral(" ")) + QString::fromUtf8(reading.note);
    m_note->setText(note);
    m_note->setVisible(!note.isEmpty());
    emit ReadingShown();
}

// With 5 entries, row 0 gives 4 and row 4 gives 0. Before the first reading is shown there are no
// entries, so any row gives -1.
int CRequestsDialog::GetEntryIndex(int row) const
{
    if (row < 0 || static_cast<size_t>(row) >= m_entries.size())
        return -1;
    return static_cast<int>(m_entries.size()) - 1 - row;
}

void CRequestsDialog::OpenRow(int row)
{
    const int index = GetEntryIndex(row);
    if (index < 0)
        return;
    const CJournalEntry& entry = m_entries[index];
    const CRequestStates::CState& state = m_states[index];
    // A negative record means there is no table record to open. An unknown state is worded apart,
    // with its reason, so that it is not mistaken for a request that was looked for and not found.
    if (state.record < 0) {
        ShowFields(entry, state.state == CRequestStates::State::Unknown
                              ? QStringLiteral("Its state is unknown: ") + QString::fromUtf8(state.reason)
                              : QStringLiteral("The request is in none of the queue's tables."));
        return;
    }
    // The record number is the table's slot, which another fax may have taken since: the sheet
    // shows it only while it still holds the request's documents and submission time.
    CSendRecord record(&m_document, state.table.c_str(), state.record);
    const CQueueTable* table = record.GetTable();
    // All three fields must match the journal; one difference is enough to count the slot as
    // another fax. The null test stands first because the others dereference table.
    if (!table || CTableFields::GetText(*table, "SEND_FILE") != entry.sendFile ||
        CTableFields::GetText(*table, "KEY_FILE") != entry.keyFile ||
        CTableFields::GetTime(*table, "SUB_DATE/TIME") != entry.submitted) {
        ShowFields(entry, QStringLiteral("Its record in %1 is no longer this request.").arg(FromAnsi(state.table)));
        return;
    }
    CSendProperties sheet(this, record);
    sheet.exec();
}

// Puts the fields into one read-only text that can be selected and copied. entry may refer into
// m_entries, so everything is taken from it before exec, whose event loop can deliver ShowReading
// and replace that vector.
void CRequestsDialog::ShowFields(const CJournalEntry& entry, const QString& why)
{
    QDialog dialog(this);
    dialog.setObjectName(QString::number(IDD_REQUEST_FIELDS));
    dialog.setWindowTitle(QStringLiteral("Request"));
    auto* layout = new QVBoxLayout(&dialog);
    auto* text = new QPlainTextEdit(&dialog);
    text->setObjectName(QString::number(IDC_REQUEST_FIELDS_TEXT));
    text->setAccessibleName(QStringLiteral("Request"));
    text->setReadOnly(true);
    const auto line = [](const char* label, const QString& value) {
        return QString::fromUtf8(label) + QStringLiteral(": ") + value + QLatin1Char('\n');
    };
    text->setPlainText(why + QStringLiteral("\n\n") + line("Written", LocalTime(entry.written)) +
                       line("User", QString::fromUtf8(entry.user)) +
                       line("From", FromAnsi(entry.sourceTable) + QStringLiteral(" #") +
                                        QString::number(entry.sourceRecord)) +
                       line("Source submitted or received", FromAnsi(entry.sourceTime)) +
                       line("Source fax number", FromAnsi(entry.sourceNumber)) +
                       line("Pending queue", FromAnsi(entry.pendingTable) + QStringLiteral(" #") +
                                                 QString::number(entry.record)) +
                       line("Submitted", FromAnsi(entry.submitted)) + line("Fax number", FromAnsi(entry.number)) +
                       line("Subject", FromAnsi(entry.subject)) + line("Send file", FromAnsi(entry.sendFile)) +
                       line("Key file", FromAnsi(entry.keyFile)) + line("Documents", DocumentNames(entry)));
    // The standard Close button has the reject role, so rejected is the signal to connect.
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, &dialog);
    buttons->button(QDialogButtonBox::Close)->setObjectName(QStringLiteral("2"));
    connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    layout->addWidget(text);
    layout->addWidget(buttons);
    dialog.resize(560, 360);
    dialog.exec();
}
