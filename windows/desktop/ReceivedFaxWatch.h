// Notices of received faxes, an option of their own (Options\NotifyReceivedFaxes in the settings
// file, on by default; View, Options...): every few seconds the receive tables that the tree's
// incoming queries name are looked at, whatever query the list shows and whether live refresh
// is on or not, and the faxes that came since the last look are announced (CReceivedFaxNotifier).
// The query files are read here; the tables on a thread of the look's own (CReceiveTableWatch),
// so that a table under another process's lock, a slow share or a long receive log never holds
// up the window. One look runs at a time; its result comes back through the event loop.
#pragma once

#include <QObject>
#include <QTimer>

#include <string>
#include <thread>
#include <vector>

#include "platform/Types.h"
#include "storage/SettingsFile.h"
#include "windows/desktop/ReceiveTableWatch.h"
#include "windows/desktop/ReceivedFaxNotifier.h"

class CMainFrame;

class CReceivedFaxWatch : public QObject {
    Q_OBJECT

public:
    static constexpr int kDefaultInterval = 3000;  // milliseconds

    CReceivedFaxWatch(CMainFrame& frame, const CSettingsFile& settings);
    // Waits for a look that runs.
    ~CReceivedFaxWatch() override;

    BOOL IsEnabled() const { return m_enabled; }
    // Stores the option and starts or stops looking; switched off, the notification goes and
    // the tables are forgotten (switched on again, the first look only notes them).
    void SetEnabled(BOOL enabled);
    void SetInterval(int milliseconds) { m_timer.setInterval(milliseconds); }
    // Starts a look; FALSE when none starts (switched off, or a look runs). Looked tells when
    // it is over.
    BOOL Look();
    // The receive tables of the tree's incoming queries, as their files hold them now.
    std::vector<std::string> CollectTables() const;

    CReceivedFaxNotifier& GetNotifier() { return m_notifier; }

signals:
    // A look is over: newFaxes came since the one before.
    void Looked(int newFaxes);

private:
    void TakeLook(unsigned generation, const CReceiveTableWatch::CNewFaxes& found);
    void JoinLook();

    CMainFrame& m_frame;
    CSettingsFile m_settings;
    QTimer m_timer;
    BOOL m_enabled = FALSE;
    CReceivedFaxNotifier m_notifier;
    // The look's thread has the tables' marks to itself while it runs.
    CReceiveTableWatch m_tables;
    std::thread m_look;
    bool m_looking = false;
    // Counts the switches of the option: a look begun before the last one is void.
    unsigned m_generation = 0;
};
