/*
 * Runs the modal form for resubmitting faxes, carrying texts between the Qt controls and
 * m_session, which opens the records and sends them. The caller adds records and sets the mode
 * before the dialog is first shown, because the first showEvent calls Initialise, and that runs
 * once. Typing and attachment changes go through UpdateSendNow, which asks the session whether
 * sending is possible; OnSendNow reads all the controls back and sends. With several faxes the
 * form is neither filled nor read, and only the priority counts. Failures reach the user through
 * m_prompt, and closing the dialog releases the session.
 */
#include "submission/ResubmitDialog.h"

#include <QComboBox>
#include <QFile>
#include <QFileDialog>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include <cstring>

#include "platform/DocumentFile.h"
#include "platform/LastError.h"
#include "platform/Shell.h"
#include "platform/UserInterface.h"
#include "storage/MessageEscape.h"
#include "storage/UserPrompt.h"
#include "storage/Utf8Text.h"

namespace {

// The order is also that of the combo box rows: ShowForm and OnSendNow use an index into this
// array as the row number. The rows show translated words, while the form holds these untranslated
// ones.
const char* const kPriorities[] = {"Routine", "Urgent", "Immediate"};

// "All files" lists every file, with or without an extension.
const char kAddFilter[] =
    "All files (*);;TIFF files (*.tif *.TIF);;PS files (*.ps *.PS);;Doc files (*.doc *.DOC)";

// Returns the control it was given, so that a member can be created and named within the
// constructor's initialiser list. ReadControls later takes the accessible name as the field's name
// in its error message, so a change here shows there too.
template <typename Control>
Control* Named(Control* control, int id, const QString& accessibleName)
{
    control->setObjectName(QString::number(id));
    control->setAccessibleName(accessibleName);
    return control;
}

// For texts from the queue tables: each byte is read as cp1252, even where several together would
// form valid UTF-8.
QString FromTableText(const std::string& text)
{
    std::string utf8;
    CUtf8Text::AppendAnsi(utf8, text.c_str());
    return QString::fromUtf8(utf8.c_str());
}

// For file names, which are usually UTF-8 already; reading them as cp1252 would turn each accented
// letter into two wrong characters.
QString FromNativeText(const std::string& text)
{
    std::string utf8;
    CUtf8Text::AppendNative(utf8, text.c_str());
    return QString::fromUtf8(utf8.c_str());
}

}  // namespace

// The controls start without a parent. Adding them to the layouts below makes them children of the
// group boxes or of the dialog, which then delete them. The prompt is held by reference, so it
// must outlive the dialog.
CResubmitDialog::CResubmitDialog(CUserPrompt& prompt, QWidget* parent)
    : QDialog(parent),
      m_prompt(prompt),
      m_number(Named(new QLineEdit, ID_NUMBER, tr("Number:"))),
      m_priority(Named(new QComboBox, ID_PRIORITY, tr("Priority:"))),
      m_attachments(Named(new QListWidget, ID_ATTACHMENTS, tr("Attachment(s)"))),
      m_add(Named(new QPushButton(tr("&Add")), ID_ADD, tr("Add"))),
      m_remove(Named(new QPushButton(tr("&Remove")), ID_REMOVE, tr("Remove"))),
      m_view(Named(new QPushButton(tr("&View")), ID_VIEW, tr("View"))),
      m_cover(Named(new QLineEdit, ID_COVER, tr("Cover Page"))),
      m_from1(Named(new QLineEdit, ID_FROM_1, tr("From:"))),
      m_from2(Named(new QLineEdit, ID_FROM_2, tr("From (second line)"))),
      m_to1(Named(new QLineEdit, ID_TO_1, tr("To:"))),
      m_to2(Named(new QLineEdit, ID_TO_2, tr("To (second line)"))),
      m_subject(Named(new QLineEdit, ID_SUBJECT, tr("Subject:"))),
      m_message(Named(new QPlainTextEdit, ID_MESSAGE, tr("Message:"))),
      m_fax(Named(new QRadioButton(tr("FAX")), ID_FAX, tr("FAX"))),
      m_binary(Named(new QRadioButton(tr("Binary")), ID_BINARY, tr("Binary"))),
      m_sendNow(Named(new QPushButton(tr("&Send Now")), ID_SEND_NOW, tr("Send Now"))),
      m_cancel(Named(new QPushButton(tr("&Cancel")), ID_CANCEL, tr("Cancel")))
{
    setObjectName(QString::number(kDialogId));
    setWindowTitle(tr("Resubmit"));
    setModal(true);

    auto* destination = new QGroupBox(tr("Destination"));
    auto* destinationLayout = new QFormLayout(destination);
    destinationLayout->addRow(tr("Number:"), m_number);
    destinationLayout->addRow(tr("Priority:"), m_priority);

    auto* attachments = new QGroupBox(tr("Attachment(s)"));
    auto* attachmentLayout = new QHBoxLayout(attachments);
    auto* attachmentButtons = new QVBoxLayout;
    attachmentButtons->addWidget(m_add);
    attachmentButtons->addWidget(m_remove);
    attachmentButtons->addWidget(m_view);
    attachmentButtons->addStretch();
    attachmentLayout->addWidget(m_attachments, 1);
    attachmentLayout->addLayout(attachmentButtons);

    auto* cover = new QGroupBox(tr("Cover Page"));
    auto* coverLayout = new QGridLayout(cover);
    // Each label names the first control of its row.
    const auto label = [](const QString& text, QWidget* control) {
        auto* caption = new QLabel(text);
        caption->setBuddy(control);
        return caption;
    };
    coverLayout->addWidget(m_cover, 0, 0, 1, 3);
    coverLayout->addWidget(label(tr("From:"), m_from1), 1, 0);
    coverLayout->addWidget(m_from1, 1, 1);
    coverLayout->addWidget(m_from2, 1, 2);
    coverLayout->addWidget(label(tr("To:"), m_to1), 2, 0);
    coverLayout->addWidget(m_to1, 2, 1);
    coverLayout->addWidget(m_to2, 2, 2);
    coverLayout->addWidget(label(tr("Subject:"), m_subject), 3, 0);
    coverLayout->addWidget(m_subject, 3, 1, 1, 2);
    coverLayout->addWidget(label(tr("Message:"), m_message), 4, 0, Qt::AlignTop);
    coverLayout->addWidget(m_message, 4, 1, 1, 2);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_fax);
    buttons->addWidget(m_binary);
    buttons->addStretch();
    buttons->addWidget(m_sendNow);
    buttons->addWidget(m_cancel);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(destination);
    layout->addWidget(attachments);
    layout->addWidget(cover, 1);
    layout->addLayout(buttons);

    // Without this, Tab would type a tab into the message and the keyboard user could not move on
    // to the next control with it.
    m_message->setTabChangesFocus(true);
    m_sendNow->setDefault(true);
    // Stays off until UpdateSendNow finds the form ready or EnableSeveralFaxControls turns it on.
    m_sendNow->setEnabled(false);
    m_fax->setVisible(false);
    m_binary->setVisible(false);

    // Number and cover page are the only edits followed while typing; the other texts are read
    // when Send Now is pressed. OnAdd and OnRemove call UpdateSendNow themselves.
    connect(m_number, &QLineEdit::textChanged, this, [this] { UpdateSendNow(); });
    connect(m_cover, &QLineEdit::textChanged, this, [this] { UpdateSendNow(); });
    connect(m_add, &QPushButton::clicked, this, [this] { OnAdd(); });
    connect(m_remove, &QPushButton::clicked, this, [this] { OnRemove(); });
    connect(m_view, &QPushButton::clicked, this, [this] { OnView(); });
    connect(m_sendNow, &QPushButton::clicked, this, [this] { OnSendNow(); });
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
}

// Ownership of the record passes to the session; the caller's pointer is empty afterwards.
void CResubmitDialog::AddOutgoing(std::unique_ptr<CSendRecord> record)
{
    m_session.AddOutgoing(std::move(record));
}

void CResubmitDialog::AddIncoming(std::unique_ptr<CReceiveRecord> record)
{
    m_session.AddIncoming(std::move(record));
}

void CResubmitDialog::SetResubmitMode(BOOL resubmit)
{
    m_session.SetResubmitMode(resubmit);
}

void CResubmitDialog::showEvent(QShowEvent* event)
{
    // A dialog can be shown again after being hidden; without the flag the priorities would be
    // added a second time and typed texts overwritten.
    if (!m_initialised) {
        m_initialised = true;
        Initialise();
    }
    QDialog::showEvent(event);
}

// QDialog's accept and reject both come through here, so the session is released whether the faxes
// were sent or the user cancelled.
void CResubmitDialog::done(int result)
{
    m_session.Release();
    QDialog::done(result);
}

void CResubmitDialog::Initialise()
{
    // The inner block ends the wait cursor's life before Tell, so that it does not stay up while
    // the user reads a message.
    COutcome opened;
    {
        // The tables are read through their retries, which wait while another program holds
        // one of them.
        Platform::CWaitCursor wait;
        opened = m_session.Open();
    }
    // What could not be filled in; the dialog opens all the same.
    m_prompt.Tell(opened);
    UpdateCaption();
    for (const char* priority : kPriorities)
        m_priority->addItem(tr(priority));
    m_priority->setCurrentIndex(0);
    // Leaves before ShowForm, so the edits stay empty. OnSendNow and UpdateSendNow make the same
    // test, which keeps those empty texts out of the form.
    if (m_session.IsSeveral()) {
        EnableSeveralFaxControls();
        return;
    }
    ShowForm();
    // Has to follow ShowForm: the edits' signals are blocked while they are filled, so nothing
    // else has updated the button yet.
    UpdateSendNow();
    if (m_session.GetResubmitMode()) {
        m_fax->setEnabled(false);
        m_binary->setEnabled(false);
    } else {
        m_fax->setChecked(true);
    }
    m_priority->setFocus();
}

// Maps a table field to its edit, comparing names exactly. ShowForm and ReadControls use the
// result without a test, so each field that GetFieldTexts lists needs a row here.
QLineEdit* CResubmitDialog::EditOf(const char* field) const
{
    const struct {
        const char* field;
        QLineEdit* edit;
    } edits[] = {
        {"PRI_DEST", m_number}, {"COVER_FILE", m_cover}, {"SENDER_1", m_from1},
        {"SENDER_2", m_from2},  {"SEND_TO_1", m_to1},    {"SEND_TO_2", m_to2},
        {"SUBJECT", m_subject},
    };
    for (const auto& edit : edits) {
        if (strcmp(edit.field, field) == 0)
            return edit.edit;
    }
    return nullptr;
}

// Each edit takes at most its field's width, so that a longer text is cut where the user sees
// it rather than when the request is written; it shows the start of its text.
void CResubmitDialog::ShowForm()
{
    CResubmitForm& form = m_session.GetForm();
    for (const CResubmitForm::CFieldText& text : CResubmitForm::GetFieldTexts()) {
        QLineEdit* edit = EditOf(text.field);
        // The limit is set before the text, so setText already cuts to it. A cp1252 byte becomes
        // one QString unit, so the width needs no conversion. A width of 0 or less leaves Qt's own
        // limit in place.
        if (const int width = m_session.GetFieldWidth(text.field); width > 0)
            edit->setMaxLength(width);
        // Send Now follows the edits once they are all filled, not from the first.
        const QSignalBlocker quiet(edit);
        // text.text is a pointer to a member of the form, so one list of fields serves both this
        // loop and the one in ReadControls that writes the texts back.
        edit->setText(FromTableText(form.*text.text));
        edit->setCursorPosition(0);
    }
    const std::string& message = m_session.GetMessageText();
    // The message is read as UTF-8, not as cp1252 like the fields, and passed with its size, so
    // its length does not depend on a closing zero.
    m_message->setPlainText(QString::fromUtf8(message.data(), static_cast<int>(message.size())));
    for (int i = 0; i < 3; ++i) {
        // A priority that matches none of the three leaves the first row, chosen in Initialise,
        // selected.
        if (form.priority == kPriorities[i])
            m_priority->setCurrentIndex(i);
    }
    ShowAttachments();
}

// Several faxes are copied as they stand: only the priority can be chosen.
void CResubmitDialog::EnableSeveralFaxControls()
{
    for (QWidget* control : std::initializer_list<QWidget*>{
             m_number, m_attachments, m_add, m_remove, m_view, m_cover, m_from1, m_from2, m_to1,
             m_to2, m_subject, m_message})
        control->setEnabled(false);
    // Set directly, because UpdateSendNow returns at once for several faxes and would leave the
    // button off.
    m_sendNow->setEnabled(true);
    m_priority->setFocus();
}

void CResubmitDialog::UpdateSendNow()
{
    // For several faxes the button must stay on, whatever the empty edits would say.
    if (m_session.IsSeveral())
        return;
    CResubmitForm& form = m_session.GetForm();
    // These are UTF-8 texts, stored so that CanSend can judge the current input; before sending,
    // ReadControls writes the field texts in cp1252.
    form.number = m_number->text().toStdString();
    form.coverPage = m_cover->text().toStdString();
    m_sendNow->setEnabled(m_session.CanSend());
}

void CResubmitDialog::UpdateCaption()
{
    setWindowTitle(QString::fromStdString(m_session.GetCaption()));
}

// Rebuilds the list in the order of the form's attachments, so that row i is attachment i.
// OnRemove and OnView rely on this when they use the current row as an index; sorting the widget
// would break it.
void CResubmitDialog::ShowAttachments()
{
    m_attachments->clear();
    for (const std::string& attachment : m_session.GetForm().attachments)
        m_attachments->addItem(FromNativeText(attachment));
}

void CResubmitDialog::OnAdd()
{
    const QString file = QFileDialog::getOpenFileName(this, tr("Add"), QString(), tr(kAddFilter));
    // An empty name means that the user cancelled; the attachments are then not marked as changed.
    if (file.isEmpty())
        return;
    CResubmitForm& form = m_session.GetForm();
    form.attachmentsChanged = TRUE;
    // Kept as the bytes the file system uses, not as cp1252, so the path can be opened later;
    // FromNativeText turns it into display text.
    form.attachments.push_back(QFile::encodeName(file).toStdString());
    ShowAttachments();
    // Rebuilding the list dropped the selection, so the new last row is selected here, ready for
    // View or Remove.
    m_attachments->setCurrentRow(m_attachments->count() - 1);
    UpdateSendNow();
}

// Remove marks the attachments as changed even when nothing is selected.
void CResubmitDialog::OnRemove()
{
    CResubmitForm& form = m_session.GetForm();
    form.attachmentsChanged = TRUE;
    const int row = m_attachments->currentRow();
    // currentRow is -1 when nothing is selected. The form is changed first and the list rebuilt
    // from it, which keeps rows and attachments in step.
    if (row >= 0 && row < static_cast<int>(form.attachments.size())) {
        form.attachments.erase(form.attachments.begin() + row);
        ShowAttachments();
    }
    UpdateSendNow();
}

// The attachments are names that may come from a queue table, so View hands a document to the
// desktop only under the record list's rule: a regular file that is no program, script or
// launcher.
void CResubmitDialog::OnView()
{
    const std::vector<std::string>& attachments = m_session.GetForm().attachments;
    const int row = m_attachments->currentRow();
    if (row < 0 || row >= static_cast<int>(attachments.size()))
        return;
    const std::string& path = attachments[row];
    if (!Platform::CheckDocumentFile(path.c_str())) {
        // The path goes through EscapeForMessage because it may hold any bytes from a table.
        Tell(Platform::GetLastError(), "Unable to locate - " + EscapeForMessage(path));
        return;
    }
    const int result = Platform::ShellExecuteDocument(Platform::ShellVerb::Open, path.c_str());
    // As with the Windows ShellExecute call, results above 32 mean success and the rest are error
    // codes: 33 shows nothing, while 2 is reported as error 2.
    if (result <= 32)
        Tell(static_cast<DWORD>(result), Platform::GetShellErrorText(result));
}

void CResubmitDialog::OnSendNow()
{
    // ReadControls has already told the user what is wrong and moved the focus there, so nothing
    // more is said here.
    if (!m_session.IsSeveral() && !ReadControls())
        return;
    const int priority = m_priority->currentIndex();
    // With no row selected the index is -1 and the priority falls back to "Routine".
    m_session.GetForm().priority = kPriorities[priority >= 0 && priority < 3 ? priority : 0];
    COutcome sent;
    {
        Platform::CWaitCursor wait;
        // The prompt goes along because sending may have to ask a question before it can continue.
        sent = m_session.SendNow(m_prompt);
    }
    if (sent.Succeeded()) {
        accept();
        return;
    }
    // The dialog stays open for another try; handled faxes have left it, and the caption
    // counts what is left.
    m_prompt.Tell(sent);
    UpdateCaption();
}

// Copies the controls into the form and stops at the first text that cannot be stored. Fields
// before it are then already replaced, but the next try reads them all again.
BOOL CResubmitDialog::ReadControls()
{
    CResubmitForm& form = m_session.GetForm();
    for (const CResubmitForm::CFieldText& text : CResubmitForm::GetFieldTexts()) {
        QLineEdit* edit = EditOf(text.field);
        std::string ansi;
        if (!CUtf8Text::ToAnsi(edit->text().toUtf8().constData(), ansi)) {
            // The edit's name is its label: "Subject:" is the Subject text.
            QString name = edit->accessibleName();
            if (name.endsWith(QLatin1Char(':')))
                name.chop(1);
            Tell(ERROR_INVALID_DATA, "The " + name.toStdString() +
                                         " text holds a character that the queue table cannot store.");
            edit->setFocus();
            return FALSE;
        }
        form.*text.text = ansi;
    }
    // The message skips ToAnsi: the session gets it as UTF-8 and refuses what its own code page,
    // named in the error below, cannot hold.
    if (!m_session.SetMessageText(m_message->toPlainText().toStdString())) {
        Tell(ERROR_INVALID_DATA, "The message holds a character that code page " +
                                     std::to_string(m_session.GetMessageCodePage()) + " cannot store.");
        m_message->setFocus();
        return FALSE;
    }
    return TRUE;
}

void CResubmitDialog::Tell(DWORD error, const std::string& text) const
{
    m_prompt.Tell(COutcome::Failed(error, text));
}
