/*
 * Adds up received faxes and words the one notification that tells of them. Announce raises the
 * count, builds summary and body and hands them to the channel, or to the status bar when there is
 * none. The channel's signals and the window's activation lead back to Seen, which zeroes the
 * count and withdraws the notification. Both texts stay in members, because Failed carries no text
 * and the status bar must still be able to show them.
 */
#include "windows/desktop/ReceivedFaxNotifier.h"

#include <QEvent>

#include "windows/desktop/NotificationChannel.h"
#include "windows/frame/MainFrame.h"
#if defined(_WIN32)
#include "windows/desktop/win32/TrayNotification.h"
#elif defined(ORVANE_HAVE_DBUS)
#include "windows/desktop/DesktopNotification.h"
#endif

namespace {

// A CSID as a notification shows it: what the remote station sent, its control characters as
// blanks.
QString ShownCsid(const std::string& csid)
{
    QString text = QString::fromUtf8(csid);
    for (QChar& c : text) {
        if (!c.isPrint())
            c = QLatin1Char(' ');
    }
    // Runs of blanks become one and the ends are trimmed: "A", carriage return, line feed, "B"
    // ends as "A B". A CSID of nothing but blanks ends empty, and the status bar then shows the
    // summary alone.
    return text.simplified();
}

}  // namespace

CReceivedFaxNotifier::CReceivedFaxNotifier(CMainFrame& frame) : m_frame(frame)
{
#if defined(_WIN32)
    SetChannel(std::make_unique<CTrayNotification>(frame.windowIcon(), nullptr));
#elif defined(ORVANE_HAVE_DBUS)
    SetChannel(std::make_unique<CDesktopNotification>(nullptr));
#endif
    frame.installEventFilter(this);
}

// Defined here because the unique_ptr needs the complete channel type to delete it, and the header
// only declares that type.
CReceivedFaxNotifier::~CReceivedFaxNotifier() = default;

void CReceivedFaxNotifier::SetChannel(std::unique_ptr<CNotificationChannel> channel)
{
    // The channel replaced here is destroyed, and its connections go with it.
    m_channel = std::move(channel);
    if (!m_channel)
        return;
    connect(m_channel.get(), &CNotificationChannel::Failed, this, &CReceivedFaxNotifier::ShowInStatusBar);
    connect(m_channel.get(), &CNotificationChannel::Opened, this, &CReceivedFaxNotifier::Opened);
    connect(m_channel.get(), &CNotificationChannel::Dismissed, this, &CReceivedFaxNotifier::Seen);
}

QString CReceivedFaxNotifier::Summary(int count)
{
    return count == 1 ? QStringLiteral("1 new fax received") : QStringLiteral("%1 new faxes received").arg(count);
}

void CReceivedFaxNotifier::Announce(int count, const std::string& newestCsid)
{
    if (count <= 0)
        return;
    // The user at the window has seen the faxes announced before.
    if (m_frame.isActiveWindow())
        m_count = 0;
    // Two faxes and then three, with the window inactive, read "5 new faxes received"; with the
    // window active at the second call, "3 new faxes received".
    m_count += count;
    m_summary = Summary(m_count);
    m_body = ShownCsid(newestCsid);
    if (m_channel)
        m_channel->Show(m_summary, m_body);
    else
        ShowInStatusBar();
}

void CReceivedFaxNotifier::ShowInStatusBar()
{
    m_frame.SetStatusText(m_body.isEmpty() ? m_summary : m_summary + QStringLiteral(" - ") + m_body);
}

void CReceivedFaxNotifier::Seen()
{
    m_count = 0;
    if (m_channel)
        m_channel->Withdraw();
}

void CReceivedFaxNotifier::BringForward(CMainFrame& frame)
{
    // Clears the minimized bit alone, so a maximized window comes back maximized.
    frame.setWindowState((frame.windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
    frame.show();
    frame.raise();
    frame.activateWindow();
}

void CReceivedFaxNotifier::Opened()
{
    BringForward(m_frame);
    // Where the desktop does not hand the window the focus, the user has seen them all the same.
    Seen();
}

bool CReceivedFaxNotifier::eventFilter(QObject* watched, QEvent* event)
{
    // With nothing counted there is nothing to withdraw, so ordinary activations pass by.
    if (watched == &m_frame && event->type() == QEvent::WindowActivate && m_count > 0)
        Seen();
    return QObject::eventFilter(watched, event);
}
