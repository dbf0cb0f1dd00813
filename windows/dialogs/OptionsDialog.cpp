/*
 * Shows four options and stores them together on OK. The constructor fills the fields from the two
 * live objects and the settings; Browse changes only the path field. accept checks the minutes,
 * loads the address book, writes the settings and only then switches the live objects. A failure
 * on the way returns before the later steps and keeps the dialog open. The book that was loaded is
 * then there for the getters.
 */
#include "windows/dialogs/OptionsDialog.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QIntValidator>
#include <QVBoxLayout>

#include "browser/AddressBookFile.h"
#include "browser/StuckRule.h"
#include "platform/UserInterface.h"
#include "windows/desktop/LiveRefresh.h"
#include "windows/desktop/ReceivedFaxWatch.h"
#include "windows/frame/DesktopIds.h"

namespace {

// Nine days: longer than any fax server keeps a request waiting on purpose.
constexpr int kMostStuckMinutes = 9 * 24 * 60;

}  // namespace

// The two live objects are held by reference and must outlive the dialog. m_settings is the
// dialog's own copy of the settings object, and accept writes through it.
COptionsDialog::COptionsDialog(CLiveRefresh& liveRefresh, CReceivedFaxWatch& receivedFaxes,
                               const CSettingsFile& settings, QWidget* parent)
    : QDialog(parent), m_liveRefresh(liveRefresh), m_receivedFaxes(receivedFaxes), m_settings(settings)
{
    setObjectName(QString::number(IDD_OPTIONS));
    setWindowTitle(QStringLiteral("Options"));
    auto* layout = new QVBoxLayout(this);
    m_liveRefreshBox = new QCheckBox(QStringLiteral("&Refresh the list when its queue tables change"), this);
    m_liveRefreshBox->setObjectName(QString::number(IDC_OPTIONS_LIVE_REFRESH));
    m_liveRefreshBox->setChecked(liveRefresh.IsEnabled());
    m_liveRefreshBox->setWhatsThis(QStringLiteral(
        "Looks at the shown query's tables every few seconds and refreshes the list when they change, "
        "keeping the selection and the sort. The tables are only read; nothing is refreshed while a "
        "dialog is open."));
    m_notifyBox = new QCheckBox(QStringLiteral("&Notify me of received faxes"), this);
    m_notifyBox->setObjectName(QString::number(IDC_OPTIONS_NOTIFY_RECEIVED));
    m_notifyBox->setChecked(receivedFaxes.IsEnabled());
    m_notifyBox->setWhatsThis(QStringLiteral(
        "Looks at the receive tables of your incoming queries every few seconds, whatever query is shown, "
        "and tells of new faxes in one desktop notification that counts them until you come back to the "
        "window."));
    auto* note = new QLabel(QStringLiteral("The queue tables are only read, every few seconds."), this);
    note->setWordWrap(true);

    auto* form = new QFormLayout();
    // A stored limit below 1 is shown as 1, the validator's lower end. The upper end is not
    // applied here but tested in accept.
    m_stuckMinutes = new QLineEdit(QString::number(std::max(1, CStuckRule::ReadMinutes(m_settings))), this);
    m_stuckMinutes->setObjectName(QString::number(IDC_OPTIONS_STUCK_MINUTES));
    // The top is 9 * 24 * 60 = 12960 minutes, so five characters are enough. The validator only
    // guides typing: unfinished text such as an empty field can still be there on OK, so accept
    // tests the number again.
    m_stuckMinutes->setValidator(new QIntValidator(1, kMostStuckMinutes, m_stuckMinutes));
    m_stuckMinutes->setMaxLength(5);
    m_stuckMinutes->setWhatsThis(QStringLiteral(
        "A pending request that is due and has waited longer than this since its submission or its last try "
        "is shown as stuck."));
    auto* stuckLabel = new QLabel(QStringLiteral("&Stuck after (minutes):"), this);
    stuckLabel->setBuddy(m_stuckMinutes);
    form->addRow(stuckLabel, m_stuckMinutes);

    auto* bookRow = new QHBoxLayout();
    m_addressBookPath = new QLineEdit(QString::fromStdString(CAddressBookFile::ReadSetting(m_settings)), this);
    m_addressBookPath->setObjectName(QString::number(IDC_OPTIONS_ADDRESS_BOOK));
    m_addressBookPath->setPlaceholderText(QStringLiteral("None: no contact names"));
    m_addressBookPath->setMinimumWidth(fontMetrics().averageCharWidth() * 40);
    auto* browse = new QPushButton(QStringLiteral("&Browse..."), this);
    browse->setObjectName(QString::number(IDC_OPTIONS_ADDRESS_BROWSE));
    connect(browse, &QPushButton::clicked, this, &COptionsDialog::Browse);
    bookRow->addWidget(m_addressBookPath);
    bookRow->addWidget(browse);
    // The row's field is a layout, not a widget, so the label is tied to the edit by hand; its
    // shortcut then goes to the path.
    auto* bookLabel = new QLabel(QStringLiteral("&Address book:"), this);
    bookLabel->setBuddy(m_addressBookPath);
    form->addRow(bookLabel, bookRow);
    auto* bookNote = new QLabel(
        QStringLiteral("A CSV file with name and fax number columns, or a vCard file: its names fill the Contact "
                       "columns of the queries."),
        this);
    bookNote->setWordWrap(true);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("1"));
    buttons->button(QDialogButtonBox::Cancel)->setObjectName(QStringLiteral("2"));
    connect(buttons, &QDialogButtonBox::accepted, this, &COptionsDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &COptionsDialog::reject);
    layout->addWidget(m_liveRefreshBox);
    layout->addWidget(m_notifyBox);
    layout->addWidget(note);
    layout->addLayout(form);
    layout->addWidget(bookNote);
    layout->addWidget(buttons);
}

// Starts in the folder of the path in the field, or with no folder given when the field is blank.
// Cancel returns an empty name and leaves the field alone. A chosen file is not opened here;
// accept loads it.
void COptionsDialog::Browse()
{
    const QString current = m_addressBookPath->text().trimmed();
    const QString chosen = QFileDialog::getOpenFileName(
        this, QStringLiteral("Address Book"), current.isEmpty() ? QString() : QFileInfo(current).absolutePath(),
        QStringLiteral("Address books (*.csv *.vcf *.vcard);;All files (*)"));
    if (!chosen.isEmpty())
        m_addressBookPath->setText(chosen);
}

void COptionsDialog::accept()
{
    bool number = false;
    // number stays false for empty or non-numeric text, which is refused like a value out of
    // range: 12960 passes, 12961 does not.
    const int minutes = m_stuckMinutes->text().trimmed().toInt(&number);
    if (!number || minutes < 1 || minutes > kMostStuckMinutes) {
        const std::string text = "The limit of a stuck request is a number of minutes from 1 to " +
                                 std::to_string(kMostStuckMinutes) + ".";
        Platform::GetUserInterface().MessageBox(text.c_str(), nullptr, Platform::MB_OK);
        m_stuckMinutes->setFocus();
        return;
    }
    // What a careless hand leaves around a path is not part of it.
    const std::string path = m_addressBookPath->text().trimmed().toStdString();
    // Compared with the setting as stored now, not with the text the field opened with.
    m_addressBookChanged = path != CAddressBookFile::ReadSetting(m_settings);
    // Skipped only when no book was set and none is wanted. An unchanged path is loaded again, and
    // a cleared one gives a null book that still counts as a change.
    if (m_addressBookChanged || !path.empty()) {
        std::string message;
        m_addressBook = path.empty() ? nullptr : CAddressBookFile::Load(path, message);
        // No book for a given path means the load failed: the message says why, and nothing has
        // been stored yet.
        if (!path.empty() && !m_addressBook) {
            Platform::GetUserInterface().MessageBox(message.c_str(), nullptr, Platform::MB_OK);
            m_addressBookPath->setFocus();
            return;
        }
        // A book that did load can still bring a message; it is shown and OK goes on.
        if (!message.empty())
            Platform::GetUserInterface().MessageBox(message.c_str(), nullptr, Platform::MB_OK);
        // The file may have changed since it was read: the book read now counts.
        m_addressBookChanged = true;
    }
    // Stored before the live objects are touched, so a failed write leaves refresh and
    // notification running as they were. The minutes are not tried when the path could not be
    // written.
    if (!CAddressBookFile::WriteSetting(m_settings, path) ||
        !m_settings.WriteInt(CStuckRule::MINUTES_SETTING, minutes)) {
        Platform::GetUserInterface().MessageBox("The options cannot be stored in the settings file.", nullptr,
                                                Platform::MB_OK);
        return;
    }
    // An option left as it was keeps what it has looked at.
    if (m_liveRefreshBox->isChecked() != bool(m_liveRefresh.IsEnabled()))
        m_liveRefresh.SetEnabled(m_liveRefreshBox->isChecked());
    // bool() reduces the answer to true or false, so any nonzero value equals a ticked box.
    if (m_notifyBox->isChecked() != bool(m_receivedFaxes.IsEnabled()))
        m_receivedFaxes.SetEnabled(m_notifyBox->isChecked());
    QDialog::accept();
}
