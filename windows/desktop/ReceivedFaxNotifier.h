// The one notification of received faxes: "3 new faxes received", with the newest fax's CSID as
// its body, replaced as more faxes come (the service's replaces_id; on Windows the balloon shown
// again), and in the status bar's message pane where the desktop cannot show it. The count
// starts again once the user has seen the faxes: when the window is activated, or the
// notification is clicked (which brings the window forward) or closed by the user, the count
// goes back to 0 and the notification goes; faxes that come while the window is active count
// from 0 again.
#pragma once

#include <QObject>
#include <QString>

#include <memory>
#include <string>

class CMainFrame;
class CNotificationChannel;

class CReceivedFaxNotifier : public QObject {
    Q_OBJECT

public:
    explicit CReceivedFaxNotifier(CMainFrame& frame);
    ~CReceivedFaxNotifier() override;

    // count more faxes came, the newest from newestCsid (UTF-8).
    void Announce(int count, const std::string& newestCsid);
    // The user has seen them.
    void Seen();

    // The faxes counted since the user last saw them.
    int GetCount() const { return m_count; }
    // The summary of the last announcement ("" before the first).
    const QString& GetSummary() const { return m_summary; }
    const QString& GetBody() const { return m_body; }
    // "1 new fax received", "N new faxes received".
    static QString Summary(int count);
    // Brings the window back as the user left it, minimized or not, maximized or not: what a
    // click on one of the program's notifications does.
    static void BringForward(CMainFrame& frame);

    // The desktop's channel (null: the status bar alone); tests give one of their own.
    CNotificationChannel* GetChannel() const { return m_channel.get(); }
    void SetChannel(std::unique_ptr<CNotificationChannel> channel);

protected:
    // The window's activation.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void ShowInStatusBar();
    void Opened();

    CMainFrame& m_frame;
    std::unique_ptr<CNotificationChannel> m_channel;
    int m_count = 0;
    QString m_summary;
    QString m_body;
};
