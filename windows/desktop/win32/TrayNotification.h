// Windows: the balloon of the program's icon in the notification area. The icon is made at the
// first Show and shown while a notification is; Show again shows the balloon again with the new
// text, in place of the last. A click on the icon or its balloon is Opened. Without a
// notification area (no shell, the offscreen platform) Show fails.
#pragma once

#include <QIcon>

#include "windows/desktop/NotificationChannel.h"

class QSystemTrayIcon;

class CTrayNotification : public CNotificationChannel {
    Q_OBJECT

public:
    CTrayNotification(const QIcon& icon, QObject* parent);

    void Show(const QString& summary, const QString& body) override;
    void Withdraw() override;

private:
    QIcon m_iconImage;
    QSystemTrayIcon* m_icon = nullptr;
};
