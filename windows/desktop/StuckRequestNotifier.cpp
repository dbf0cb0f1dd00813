/*
 * Turns a list of stuck requests into a summary and a body of several lines, and shows them
 * through the desktop's channel or, failing that, in the status bar. No count is carried over from
 * one announcement to the next: each replaces the texts of the last.
 */
#include "windows/desktop/StuckRequestNotifier.h"

#include "windows/desktop/NotificationChannel.h"
#include "windows/desktop/ReceivedFaxNotifier.h"
#include "windows/frame/MainFrame.h"
#if defined(_WIN32)
#include "windows/desktop/win32/TrayNotification.h"
#elif defined(ORVANE_HAVE_DBUS)
#include "windows/desktop/DesktopNotification.h"
#endif

CStuckRequestNotifier::CStuckRequestNotifier(CMainFrame& frame) : QObject(&frame), m_frame(frame)
{
#if defined(_WIN32)
    SetChannel(std::make_unique<CTrayNotification>(frame.windowIcon(), nullptr));
#elif defined(ORVANE_HAVE_DBUS)
    SetChannel(std::make_unique<CDesktopNotification>(nullptr));
#endif
}

CStuckRequestNotifier::~CStuckRequestNotifier() = default;

void CStuckRequestNotifier::SetChannel(std::unique_ptr<CNotificationChannel> channel)
{
    m_channel = std::move(channel);
    if (!m_channel)
        return;
    connect(m_channel.get(), &CNotificationChannel::Failed, this, &CStuckRequestNotifier::ShowInStatusBar);
    // Dismissed stays unconnected, as there is no count to start again when the user closes the
    // notification.
    connect(m_channel.get(), &CNotificationChannel::Opened, this,
            [this] { CReceivedFaxNotifier::BringForward(m_frame); });
}

void CStuckRequestNotifier::Announce(const QStringList& requests)
{
    if (requests.isEmpty())
        return;
    m_summary = requests.size() == 1 ? QStringLiteral("A fax request is stuck")
                                     : QStringLiteral("%1 fax requests are stuck").arg(requests.size());
    // mid stops at the list's end, so a short list is taken whole. Seven requests give five lines
    // and "and 2 more"; exactly five give no extra line.
    QStringList lines = requests.mid(0, kMostNamed);
    if (requests.size() > kMostNamed)
        lines.push_back(QStringLiteral("and %1 more").arg(requests.size() - kMostNamed));
    m_body = lines.join(QLatin1Char('\n'));
    if (m_channel)
        m_channel->Show(m_summary, m_body);
    else
        ShowInStatusBar();
}

void CStuckRequestNotifier::ShowInStatusBar()
{
    // The status bar holds one line.
    m_frame.SetStatusText(m_summary);
}
