// The desktop's notification service on the session bus (org.freedesktop.Notifications). One
// notification at a time: Show sends Notify with the id of the one shown (replaces_id), so the
// service replaces it, and a Show while a call is on its way is sent once the answer brings that
// id. Calls never wait for the service: the answers come through the event loop. The body is
// escaped where the service reads markup in it (GetCapabilities, asked once). Clicking the
// notification (its default action) is Opened, closing it Dismissed; a notification that
// expired is forgotten, so the next Show makes a new one.
#pragma once

#include <QDBusMessage>
#include <QString>

#include "windows/desktop/NotificationChannel.h"

class QDBusPendingCallWatcher;

class CDesktopNotification : public CNotificationChannel {
    Q_OBJECT

public:
    explicit CDesktopNotification(QObject* parent);

    void Show(const QString& summary, const QString& body) override;
    void Withdraw() override;

    // The service's id of the notification shown (0: none).
    uint GetId() const { return m_id; }

private slots:
    void OnActionInvoked(uint id, const QString& action);
    void OnClosed(uint id, uint reason);

private:
    // Connects to the bus and its signals at the first Show; FALSE without a bus.
    bool Connect();
    // Sends what Show asked for last (or first asks whether the service reads markup).
    void Send();
    void AskCapabilities();
    void CapabilitiesAnswered(QDBusPendingCallWatcher* call);
    void NotifyAnswered(QDBusPendingCallWatcher* call);
    // A call went wrong: nothing is shown, and the next Show starts again.
    void Fail();
    static QDBusMessage Call(const char* method);

    bool m_connected = false;
    uint m_id = 0;
    bool m_calling = false;   // a call is on its way
    bool m_waiting = false;   // a Show waits for it
    bool m_withdrawn = false; // Withdraw came while Notify was on its way
    int m_markup = -1;        // whether the service reads markup in bodies; -1 not asked yet
    QString m_summary;
    QString m_body;
};
