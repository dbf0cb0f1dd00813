/*
 * Shows a modal form for sending one or several faxes again. The caller hands over the records and
 * the mode first; the first show event opens the session and fills the controls from its form.
 * Edits stay in the controls, except for the number and the attachments, which go into the form at
 * once. Send Now copies the rest into the form and lets the session send; closing in any way
 * passes through done, which releases the session.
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
#include <QVBoxLayout>

#include "platform/DocumentFile.h"
#include "platform/Shell.h"
#include "platform/UserInterface.h"
#include "resources/OrvaneModule.h"
#include "storage/MessageEscape.h"
#include "storage/Utf8Text.h"

namespace {

// Control ids of template 135.
enum : int {
    kIdCancel = 2,
    kIdNumber = 1000,
    kIdAttachments = 1001,
    kIdAdd = 1002,
    kIdFrom1 = 1003,
    kIdFrom2 = 1004,
    kIdTo1 = 1005,
    kIdTo2 = 1006,
    kIdSubject = 1007,
    kIdMessage = 1008,
    kIdCover = 1009,
    kIdSendNow = 1011,
    kIdPriority = 1012,
    kIdRemove = 1013,
    kIdView = 1014,
    kIdFax = 1016,
    kIdBinary = 1017,
};

// The position in this table is also the index in the combo box, and the text itself is what the
// form stores. ShowForm and OnSendNow both count on three entries.
const char* const kPriorities[] = {"Routine", "Urgent", "Immediate"};

// "All files" lists every file, with or without an extension.
const char kAddFilter[] =
    "All files (*);;TIFF files (*.tif *.TIF);;PS files (*.ps *.PS);;Doc files (*.doc *.DOC)";

// Returns the control it was given, so it can wrap a new control in the constructor's initialiser
// list. The accessible name is also the field name in the error message of ReadControls.
template <typename Control>
Control* Named(Control* control, int id, const QString& accessibleName)
{
    control->setObjectName(QString::number(id));
    control->setAccessibleName(accessibleName);
    return control;
}

// For the form's fields, which hold cp1252 bytes; ReadControls makes the way back.
QString FromTableText(const std::string& text)
{
    std::string utf8;
    CUtf8Text::AppendAnsi(utf8, text.c_str());
    return QString::fromUtf8(utf8.c_str());
}

// For file names, which may be UTF-8 already: reading those as cp1252 would garble every letter
// beyond ASCII.
QString FromNativeText(const std::string& text)
{
    std::string utf8;
    CUtf8Text::AppendNative(utf8, text.c_str());
    return QString::fromUtf8(utf8.c_str());
}

void ShowMessage(const std::string& text)
{
    Platform::GetUserInterface().MessageBox(text.c_str(), kProgramTitle,
                                            Platform::MB_OK | Platform::MB_ICONEXCLAMATION);
}

}  // namespace

// The controls are created without a parent. They get one when their layout is attached to a group
// box or to the dialog, which then deletes them along with itself.
CResubmitDialog::CResubmitDialog(QWidget* parent)
    : QDialog(parent),
      m_number(Named(new QLineEdit, kIdNumber, tr("Number"))),
      m_priority(Named(new QComboBox, kIdPriority, tr("Priority"))),
      m_attachments(Named(new QListWidget, kIdAttachments, tr("Attachment(s)"))),
      m_add(Named(new QPushButton(tr("&Add")), kIdAdd, tr("Add"))),
      m_remove(Named(new QPushButton(tr("&Remove")), kIdRemove, tr("Remove"))),
      m_view(Named(new QPushButton(tr("&View")), kIdView, tr("View"))),
      m_cover(Named(new QLineEdit, kIdCover, tr("Cover Page"))),
      m_from1(Named(new QLineEdit, kIdFrom1, tr("From"))),
      m_from2(Named(new QLineEdit, kIdFrom2, tr("From (second line)"))),
      m_to1(Named(new QLineEdit, kIdTo1, tr("To"))),
      m_to2(Named(new QLineEdit, kIdTo2, tr("To (second line)"))),
      m_subject(Named(new QLineEdit, kIdSubject, tr("Subject"))),
      m_message(Named(new QPlainTextEdit, kIdMessage, tr("Message"))),
      m_fax(Named(new QRadioButton(tr("FAX")), kIdFax, tr("FAX"))),
      m_binary(Named(new QRadioButton(tr("Binary")), kIdBinary, tr("Binary"))),
      m_sendNow(Named(new QPushButton(tr("&Send Now")), kIdSendNow, tr("Send Now"))),
      m_cancel(Named(new QPushButton(tr("&Cancel")), kIdCancel, tr("Cancel")))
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
    coverLayout->addWidget(m_cover, 0, 0, 1, 3);
    coverLayout->addWidget(new QLabel(tr("From:")), 1, 0);
    coverLayout->addWidget(m_from1, 1, 1);
    coverLayout->addWidget(m_from2, 1, 2);
    coverLayout->addWidget(new QLabel(tr("To:")), 2, 0);
    coverLayout->addWidget(m_to1, 2, 1);
    coverLayout->addWidget(m_to2, 2, 2);
    coverLayout->addWidget(new QLabel(tr("Subject:")), 3, 0);
    coverLayout->addWidget(m_subject, 3, 1, 1, 2);
    coverLayout->addWidget(new QLabel(tr("Message:")), 4, 0, Qt::AlignTop);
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

    // Tab moves on to the next control instead of being typed into the message.
    m_message->setTabChangesFocus(true);
    m_sendNow->setDefault(true);
    // Stays off until UpdateSendNow finds that the form can be sent, or until the several-fax mode
    // turns it on.
    m_sendNow->setEnabled(false);
    // Both are hidden, though Initialise still sets their state.
    m_fax->setVisible(false);
    m_binary->setVisible(false);

    // This also fires when ShowForm sets a number that differs from the empty starting text, not
    // just when the user types.
    connect(m_number, &QLineEdit::textChanged, this, [this] { UpdateSendNow(); });
    connect(m_add, &QPushButton::clicked, this, [this] { OnAdd(); });
    connect(m_remove, &QPushButton::clicked, this, [this] { OnRemove(); });
    connect(m_view, &QPushButton::clicked, this, [this] { OnView(); });
    connect(m_sendNow, &QPushButton::clicked, this, [this] { OnSendNow(); });
    // QDialog::reject calls done, so Cancel releases the session too.
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
}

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
    // A window can be shown more than once, for example after being minimised; filling the
    // controls again would discard what the user has typed. Waiting for the first show also lets
    // the caller add records and set the mode after construction.
    if (!m_initialised) {
        m_initialised = true;
        Initialise();
    }
    QDialog::showEvent(event);
}

// Both accept and reject end here, which makes it the one place to release the session.
void CResubmitDialog::done(int result)
{
    m_session.Release();
    QDialog::done(result);
}

void CResubmitDialog::Initialise()
{
    // Must come first: the caption, the number of faxes and the form are all read from the session
    // below.
    m_session.Open();
    UpdateCaption();
    // The entries must exist before ShowForm selects one of them by index.
    for (const char* priority : kPriorities)
        m_priority->addItem(tr(priority));
    // "Routine" stays selected when the form's priority matches no entry, and is the starting
    // choice for several faxes.
    m_priority->setCurrentIndex(0);
    if (m_session.IsSeveral()) {
        EnableSeveralFaxControls();
        return;
    }
    ShowForm();
    // Needed although textChanged is connected: an empty number leaves the field unchanged, so no
    // signal comes.
    UpdateSendNow();
    if (m_session.GetResubmitMode()) {
        m_fax->setEnabled(false);
        m_binary->setEnabled(false);
    } else {
        m_fax->setChecked(true);
    }
    m_priority->setFocus();
}

void CResubmitDialog::ShowForm()
{
    // Setting the number below runs UpdateSendNow through the signal, which writes the same number
    // back into this form while it is being shown.
    const CResubmitForm& form = m_session.GetForm();
    m_number->setText(FromTableText(form.number));
    m_cover->setText(FromTableText(form.coverPage));
    m_from1->setText(FromTableText(form.from1));
    m_from2->setText(FromTableText(form.from2));
    m_to1->setText(FromTableText(form.to1));
    m_to2->setText(FromTableText(form.to2));
    m_subject->setText(FromTableText(form.subject));
    const std::string& message = m_session.GetMessageText();
    // The message is already UTF-8 here, unlike the fields above. Passing its size keeps a zero
    // byte from cutting it short.
    m_message->setPlainText(QString::fromUtf8(message.data(), static_cast<int>(message.size())));
    for (int i = 0; i < 3; ++i) {
        // The comparison is exact, including case; without a match the selection stays as it was.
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
    // Set directly, because UpdateSendNow does nothing for several faxes.
    m_sendNow->setEnabled(true);
    m_priority->setFocus();
}

void CResubmitDialog::UpdateSendNow()
{
    // With several faxes the number field is disabled and empty; going on would put that empty
    // text into the form and could turn Send Now off.
    if (m_session.IsSeveral())
        return;
    // This is the UTF-8 text, stored so that CanSend can judge the current number. ReadControls
    // replaces it with the cp1252 form before sending.
    m_session.GetForm().number = m_number->text().toStdString();
    m_sendNow->setEnabled(m_session.CanSend());
}

void CResubmitDialog::UpdateCaption()
{
    setWindowTitle(QString::fromStdString(m_session.GetCaption()));
}

// Rebuilds the list in the order of the form, so row i is attachment i. OnRemove and OnView use
// the row as an index into the form, so the list must not be sorted or filtered by itself.
void CResubmitDialog::ShowAttachments()
{
    m_attachments->clear();
    // Only the shown text is converted; the form keeps the original bytes, which are needed to
    // open the file.
    for (const std::string& attachment : m_session.GetForm().attachments)
        m_attachments->addItem(FromNativeText(attachment));
}

void CResubmitDialog::OnAdd()
{
    const QString file = QFileDialog::getOpenFileName(this, tr("Add"), QString(), tr(kAddFilter));
    if (file.isEmpty())
        return;
    CResubmitForm& form = m_session.GetForm();
    form.attachmentsChanged = TRUE;
    // Stored in the encoding of the file system rather than in cp1252, as this is a path to open
    // and not a text of the table.
    form.attachments.push_back(QFile::encodeName(file).toStdString());
    ShowAttachments();
    // The new file becomes the current row, so that View or Remove applies to it right away.
    m_attachments->setCurrentRow(m_attachments->count() - 1);
}

// Remove marks the attachments as changed even when nothing is selected.
void CResubmitDialog::OnRemove()
{
    CResubmitForm& form = m_session.GetForm();
    form.attachmentsChanged = TRUE;
    const int row = m_attachments->currentRow();
    // The row is -1 when no item is current.
    if (row < 0 || row >= static_cast<int>(form.attachments.size()))
        return;
    form.attachments.erase(form.attachments.begin() + row);
    ShowAttachments();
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
        ShowMessage("Unable to locate - " + EscapeForMessage(path));
        return;
    }
    const int result = Platform::ShellExecuteDocument(Platform::ShellVerb::Open, path.c_str());
    // Results up to 32 are error codes, following the ShellExecute convention; a larger value
    // means success.
    if (result <= 32)
        ShowMessage(Platform::GetShellErrorText(result));
}

void CResubmitDialog::OnSendNow()
{
    // Several faxes have no fields to read. For a single one, a text that cannot be stored keeps
    // the dialog open and nothing is sent.
    if (!m_session.IsSeveral() && !ReadControls())
        return;
    const int priority = m_priority->currentIndex();
    // A combo box without a selection gives -1, which falls back to "Routine".
    m_session.GetForm().priority = kPriorities[priority >= 0 && priority < 3 ? priority : 0];
    BOOL sent;
    {
        // The inner block ends the wait cursor as soon as sending is over, before the dialog
        // closes or its caption changes.
        Platform::CWaitCursor wait;
        sent = m_session.SendNow();
    }
    if (sent) {
        // Leads to done, which releases the session, so nothing may use the session after this.
        accept();
        return;
    }
    // Handled faxes have left the dialog; the caption counts what is left.
    UpdateCaption();
}

// Moves the controls into the form, converting the line edits to cp1252, and stops at the first
// text that cannot be stored, with the focus on its control. Fields before that one are already in
// the form by then; the next attempt reads them all again.
BOOL CResubmitDialog::ReadControls()
{
    CResubmitForm& form = m_session.GetForm();
    // Pairs each line edit with its place in the form. The order decides which field is reported
    // first when more than one cannot be stored.
    struct CTextControl {
        QLineEdit* edit;
        std::string* text;
    } const controls[] = {
        {m_number, &form.number}, {m_cover, &form.coverPage}, {m_from1, &form.from1},
        {m_from2, &form.from2},   {m_to1, &form.to1},         {m_to2, &form.to2},
        {m_subject, &form.subject},
    };
    for (const CTextControl& control : controls) {
        std::string text;
        // A letter such as U+0141 has no cp1252 byte and is refused here, so that it never reaches
        // the form altered.
        if (!CUtf8Text::ToAnsi(control.edit->text().toUtf8().constData(), text)) {
            ShowMessage("The " + control.edit->accessibleName().toStdString() +
                        " text holds a character that the queue table cannot store.");
            control.edit->setFocus();
            return FALSE;
        }
        *control.text = text;
    }
    // The message goes through the session, which has a code page of its own for it, so a
    // character can pass in the fields and fail here, or the reverse.
    if (!m_session.SetMessageText(m_message->toPlainText().toStdString())) {
        ShowMessage("The message holds a character that code page " +
                    std::to_string(m_session.GetMessageCodePage()) + " cannot store.");
        m_message->setFocus();
        return FALSE;
    }
    return TRUE;
}
