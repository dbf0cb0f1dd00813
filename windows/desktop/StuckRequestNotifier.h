// The notification of stuck requests: each request the record list finds stuck for the first
// time is told once, in a notification of its own beside that of received faxes ("2 fax requests
// are stuck", naming five of them, each with its table, record, submission time and why), or in
// the status bar's message pane where the desktop cannot show it. Clicking it brings the window
// back.
#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

#include <memory>

class CMainFrame;
class CNotificationChannel;

class CStuckRequestNotifier : public QObject {
    Q_OBJECT

public:
    // The requests one notification names; the rest are counted.
    static constexpr int kMostNamed = 5;

    explicit CStuckRequestNotifier(CMainFrame& frame);
    ~CStuckRequestNotifier() override;

    // Tells of the requests (CStuckRequests::requestsStuck's texts).
    void Announce(const QStringList& requests);

    // The last announcement ("" before the first).
    const QString& GetSummary() const { return m_summary; }
    const QString& GetBody() const { return m_body; }

    // The desktop's channel (null: the status bar alone); tests give one of their own.
    CNotificationChannel* GetChannel() const { return m_channel.get(); }
    void SetChannel(std::unique_ptr<CNotificationChannel> channel);

private:
    void ShowInStatusBar();

    CMainFrame& m_frame;
    std::unique_ptr<CNotificationChannel> m_channel;
    QString m_summary;
    QString m_body;
};
