#include "windows/dialogs/OptionsDialog.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "windows/desktop/LiveRefresh.h"
#include "windows/desktop/ReceivedFaxWatch.h"
#include "windows/frame/DesktopIds.h"

COptionsDialog::COptionsDialog(CLiveRefresh& liveRefresh, CReceivedFaxWatch& receivedFaxes, QWidget* parent)
    : QDialog(parent), m_liveRefresh(liveRefresh), m_receivedFaxes(receivedFaxes)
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
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("1"));
    buttons->button(QDialogButtonBox::Cancel)->setObjectName(QStringLiteral("2"));
    connect(buttons, &QDialogButtonBox::accepted, this, &COptionsDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &COptionsDialog::reject);
    layout->addWidget(m_liveRefreshBox);
    layout->addWidget(m_notifyBox);
    layout->addWidget(note);
    layout->addWidget(buttons);
}

void COptionsDialog::accept()
{
    // An option left as it was keeps what it has looked at.
    if (m_liveRefreshBox->isChecked() != bool(m_liveRefresh.IsEnabled()))
        m_liveRefresh.SetEnabled(m_liveRefreshBox->isChecked());
    if (m_notifyBox->isChecked() != bool(m_receivedFaxes.IsEnabled()))
        m_receivedFaxes.SetEnabled(m_notifyBox->isChecked());
    QDialog::accept();
}
