#include "windows/desktop/win32/TrayNotification.h"

#include <QSystemTrayIcon>

#include "resources/OrvaneModule.h"

CTrayNotification::CTrayNotification(const QIcon& icon, QObject* parent)
    : CNotificationChannel(parent), m_iconImage(icon)
{
}

void CTrayNotification::Show(const QString& summary, const QString& body)
{
    if (!QSystemTrayIcon::isSystemTrayAvailable() || !QSystemTrayIcon::supportsMessages()) {
        emit Failed();
        return;
    }
    if (!m_icon) {
        m_icon = new QSystemTrayIcon(m_iconImage, this);
        m_icon->setToolTip(QString::fromUtf8(kProgramTitle));
        connect(m_icon, &QSystemTrayIcon::activated, this, &CNotificationChannel::Opened);
        connect(m_icon, &QSystemTrayIcon::messageClicked, this, &CNotificationChannel::Opened);
    }
    m_icon->show();
    // The balloon's title names the program (a balloon needs a text; a fax may come without a
    // CSID), its text the count and the newest fax's CSID.
    const QString text = body.isEmpty() ? summary : summary + QLatin1Char('\n') + body;
    m_icon->showMessage(QString::fromUtf8(kProgramTitle), text, QSystemTrayIcon::Information);
    emit Shown();
}

void CTrayNotification::Withdraw()
{
    if (m_icon)
        m_icon->hide();
}
