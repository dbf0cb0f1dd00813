/*
 * Drives the notification service through asynchronous calls, with at most one GetCapabilities or
 * Notify under way, which m_calling marks. Show only stores the texts and Send picks the next
 * step: connect, ask for the capabilities, or notify. Each successful answer clears m_calling and
 * calls Send again if a Show is still waiting, while a failure ends in Fail.
 */
#include "windows/desktop/DesktopNotification.h"

#include <QDBusConnection>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QStringList>
#include <QVariantMap>

#include "resources/OrvaneModule.h"

namespace {

constexpr char kService[] = "org.freedesktop.Notifications";
constexpr char kPath[] = "/org/freedesktop/Notifications";
constexpr char kInterface[] = "org.freedesktop.Notifications";
// NotificationClosed's reasons: 1 expired, 2 closed by the user, 3 closed by CloseNotification.
constexpr uint kClosedByUser = 2;

}  // namespace

CDesktopNotification::CDesktopNotification(QObject* parent) : CNotificationChannel(parent) {}

QDBusMessage CDesktopNotification::Call(const char* method)
{
    return QDBusMessage::createMethodCall(QLatin1String(kService), QLatin1String(kPath), QLatin1String(kInterface),
                                          QLatin1String(method));
}

bool CDesktopNotification::Connect()
{
    if (m_connected)
        return true;
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return false;
    // By the service's name: the signals of whoever owns it, now or once it starts.
    bus.connect(QLatin1String(kService), QLatin1String(kPath), QLatin1String(kInterface),
                QStringLiteral("ActionInvoked"), this, SLOT(OnActionInvoked(uint, QString)));
    bus.connect(QLatin1String(kService), QLatin1String(kPath), QLatin1String(kInterface),
                QStringLiteral("NotificationClosed"), this, SLOT(OnClosed(uint, uint)));
    // Set only once a bus was found, so after a failure the next Send tries to connect again.
    m_connected = true;
    return true;
}

void CDesktopNotification::Show(const QString& summary, const QString& body)
{
    m_summary = summary;
    m_body = body;
    // Only the latest texts are kept: if B and C are shown while Notify for A is under way, its
    // answer sends C and B is never sent. Clearing m_withdrawn also cancels a Withdraw that was
    // waiting for that answer.
    m_waiting = true;
    m_withdrawn = false;
    if (!m_calling)
        Send();
}

void CDesktopNotification::Send()
{
    if (!Connect()) {
        Fail();
        return;
    }
    // m_waiting stays set here, which is what makes CapabilitiesAnswered come back to Send.
    if (m_markup < 0) {
        AskCapabilities();
        return;
    }
    QDBusMessage message = Call("Notify");
    // The body is the fax's CSID, which the remote station sends: never markup of its own.
    const QString body = m_markup ? m_body.toHtmlEscaped() : m_body;
    // Notify takes its arguments by position and type: an m_id of 0 asks for a new notification,
    // the action list alternates key and label, and -1 leaves the expiry time to the service.
    message << QString::fromUtf8(kProgramTitle) << m_id << QStringLiteral("orvane") << m_summary << body
            << QStringList{QStringLiteral("default"), QStringLiteral("Show")}
            << QVariantMap{{QStringLiteral("desktop-entry"), QStringLiteral("orvane")}} << -1;
    // Cleared before the answer comes, so that finding it set in NotifyAnswered means a newer
    // Show.
    m_waiting = false;
    m_calling = true;
    auto* call = new QDBusPendingCallWatcher(QDBusConnection::sessionBus().asyncCall(message), this);
    connect(call, &QDBusPendingCallWatcher::finished, this, &CDesktopNotification::NotifyAnswered);
}

void CDesktopNotification::AskCapabilities()
{
    m_calling = true;
    auto* call = new QDBusPendingCallWatcher(QDBusConnection::sessionBus().asyncCall(Call("GetCapabilities")), this);
    connect(call, &QDBusPendingCallWatcher::finished, this, &CDesktopNotification::CapabilitiesAnswered);
}

void CDesktopNotification::CapabilitiesAnswered(QDBusPendingCallWatcher* call)
{
    call->deleteLater();
    m_calling = false;
    const QDBusPendingReply<QStringList> reply = *call;
    if (reply.isError()) {
        Fail();
        return;
    }
    m_markup = reply.value().contains(QStringLiteral("body-markup")) ? 1 : 0;
    // A Withdraw made during the question has cleared m_waiting, and then nothing is sent.
    if (m_waiting)
        Send();
}

void CDesktopNotification::NotifyAnswered(QDBusPendingCallWatcher* call)
{
    call->deleteLater();
    m_calling = false;
    const QDBusPendingReply<uint> reply = *call;
    if (reply.isError()) {
        // The old id is given up too, so the next Show does not try to replace it.
        m_id = 0;
        Fail();
        return;
    }
    m_id = reply.value();
    if (m_withdrawn) {
        // Seen while it was on its way.
        m_withdrawn = false;
        // m_calling is already FALSE and m_id is the new id, so this call closes the notification
        // at once; Shown is not emitted for it.
        Withdraw();
        return;
    }
    emit Shown();
    if (m_waiting)
        Send();
}

void CDesktopNotification::Fail()
{
    // The service may start later, or be another one: asked again then.
    m_markup = -1;
    // A Show that was waiting is dropped, not repeated; the receiver of Failed learns of it.
    m_waiting = false;
    emit Failed();
}

void CDesktopNotification::Withdraw()
{
    m_waiting = false;
    // The id to close is known only from the answer, so NotifyAnswered finishes the job.
    if (m_calling) {
        m_withdrawn = true;
        return;
    }
    if (m_id == 0)
        return;
    QDBusMessage message = Call("CloseNotification");
    message << m_id;
    QDBusConnection::sessionBus().send(message);
    // With the id forgotten at once, the NotificationClosed that follows no longer matches in
    // OnClosed and is not taken for a dismissal.
    m_id = 0;
}

void CDesktopNotification::OnActionInvoked(uint id, const QString& action)
{
    // The signal may concern another program's notification, hence the comparison of ids.
    if (id != 0 && id == m_id && action == QLatin1String("default"))
        emit Opened();
}

void CDesktopNotification::OnClosed(uint id, uint reason)
{
    if (id == 0 || id != m_id)
        return;
    // Expired or closed: the next Show makes a new notification.
    m_id = 0;
    // Expiry, reason 1, clears the id above but emits nothing.
    if (reason == kClosedByUser)
        emit Dismissed();
}
