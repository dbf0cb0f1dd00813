// Live refresh, an option (Options\LiveRefresh in the settings file, View, Options...): every few
// seconds the tables of the shown query are looked at (record count in the header, size,
// modification time) and the query is refreshed when one changed, keeping the selected records,
// the current record, the scroll position and the user's column sort. Nothing happens while a
// dialog or menu is open or a load runs, or when no query is shown. When a table cannot be
// opened just now the rows shown stay, marked as not current, and the status bar says which
// table and why (a refresh would empty the list); once the tables can be read again the query is
// refreshed, as is a query whose tables could not be read when it ran. Only reads: the tables
// are opened as a query opens them. Received faxes are announced by the watch of the receive
// tables (CReceivedFaxWatch), whatever query is shown.
#pragma once

#include <QObject>
#include <QTimer>

#include <string>
#include <vector>

#include "platform/Types.h"
#include "storage/SettingsFile.h"
#include "windows/desktop/QueueTableState.h"

class CMainFrame;

class CLiveRefresh : public QObject {
    Q_OBJECT

public:
    static constexpr int kDefaultInterval = 3000;  // milliseconds

    CLiveRefresh(CMainFrame& frame, const CSettingsFile& settings);

    BOOL IsEnabled() const { return m_enabled; }
    // Stores the option and starts or stops looking.
    void SetEnabled(BOOL enabled);
    void SetInterval(int milliseconds) { m_timer.setInterval(milliseconds); }
    // One look at the tables; TRUE when the query was refreshed.
    BOOL Check();

private:
    BOOL CanRefresh() const;
    // The tables' states; FALSE when one cannot be looked at now, failure then saying which and
    // why.
    BOOL ReadStates(std::vector<CQueueTableState>& states, std::string& failure) const;
    void RefreshKeepingView();

    CMainFrame& m_frame;
    CSettingsFile m_settings;
    QTimer m_timer;
    BOOL m_enabled = FALSE;
    // What the tables were at the last look, for the query then shown.
    const void* m_definition = nullptr;
    std::vector<CQueueTableState> m_states;
    // Why the tables could not be looked at last time; "" when they could.
    std::string m_failure;
};
