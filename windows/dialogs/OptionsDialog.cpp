#include "windows/dialogs/OptionsDialog.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "windows/frame/DesktopIds.h"
#include "windows/desktop/LiveRefresh.h"

COptionsDialog::COptionsDialog(CLiveRefresh& liveRefresh, QWidget* parent)
    : QDialog(parent), m_liveRefresh(liveRefresh)
{
    setObjectName(QString::number(IDD_OPTIONS));
    setWindowTitle(QStringLiteral("Options"));
    auto* layout = new QVBoxLayout(this);
    m_liveRefreshBox = new QCheckBox(QStringLiteral("&Refresh the list when its queue tables change"), this);
    m_liveRefreshBox->setObjectName(QString::number(IDC_OPTIONS_LIVE_REFRESH));
    m_liveRefreshBox->setChecked(liveRefresh.IsEnabled());
    m_liveRefreshBox->setWhatsThis(QStringLiteral(
        "Looks at the shown query's tables every few seconds and refreshes the list when they change, "
        "keeping the selection and the sort. Faxes received while the window is in the background are "
        "announced on the desktop."));
    auto* note = new QLabel(QStringLiteral("The tables are only read; nothing is refreshed while a dialog is open."), this);
    note->setWordWrap(true);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("1"));
    buttons->button(QDialogButtonBox::Cancel)->setObjectName(QStringLiteral("2"));
    connect(buttons, &QDialogButtonBox::accepted, this, &COptionsDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &COptionsDialog::reject);
    layout->addWidget(m_liveRefreshBox);
    layout->addWidget(note);
    layout->addWidget(buttons);
}

void COptionsDialog::accept()
{
    m_liveRefresh.SetEnabled(m_liveRefreshBox->isChecked());
    QDialog::accept();
}
