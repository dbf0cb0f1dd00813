#include "windows/desktop/LiveRefresh.h"

#include <QApplication>

#if defined(_WIN32)
#include <QSystemTrayIcon>
#endif
#if defined(ORVANE_HAVE_DBUS)
#include <QDBusConnection>
#include <QDBusInterface>
#include <QDBusReply>
#endif

#include <chrono>
#include <filesystem>
#include <set>
#include <system_error>
#include <utility>

#include "browser/PxQueueDoc.h"
#include "platform/FileHandle.h"
#include "platform/LastError.h"
#include "platform/NativePath.h"
#include "platform/UserInterface.h"
#include "query/LoadText.h"
#include "query/QueryDefinition.h"
#include "resources/OrvaneModule.h"
#include "storage/DbfTable.h"
#include "windows/list/ListViewState.h"
#include "windows/frame/MainFrame.h"
#include "windows/list/PxQueueListView.h"
#include "windows/tree/PxQueueTreeView.h"

namespace {

constexpr char kLiveRefreshKey[] = "Options\0LiveRefresh";
constexpr int kIncoming = 1;

}  // namespace

CLiveRefresh::CLiveRefresh(CMainFrame& frame, const CSettingsFile& settings)
    : QObject(&frame), m_frame(frame), m_settings(settings)
{
    m_timer.setInterval(kDefaultInterval);
    connect(&m_timer, &QTimer::timeout, this, [this] { Check(); });
    int enabled = 0;
    if (m_settings.ReadInt(kLiveRefreshKey, enabled) && enabled)
        SetEnabled(TRUE);
}

void CLiveRefresh::SetEnabled(BOOL enabled)
{
    if (enabled != m_enabled)
        m_settings.WriteInt(kLiveRefreshKey, enabled ? 1 : 0);
    m_enabled = enabled;
    m_definition = nullptr;
    m_states.clear();
    if (enabled)
        m_timer.start();
    else
        m_timer.stop();
}

BOOL CLiveRefresh::CanRefresh() const
{
    // A dialog (a prompt, a message, a property sheet) or an open menu means the user is busy.
    if (QApplication::activeModalWidget() || QApplication::activePopupWidget())
        return FALSE;
    // Nor while a query's name is being edited in the tree (its editor has the focus).
    const QWidget* focus = QApplication::focusWidget();
    const QWidget* tree = m_frame.GetTreeView();
    if (focus && tree && focus != tree && tree->isAncestorOf(focus))
        return FALSE;
    // Nor while a load runs (its progress lets this timer through).
    const CPxQueueDoc& document = m_frame.GetDocument();
    if (document.GetRecordSet().IsLoading())
        return FALSE;
    // A query whose tables could not be read is tried again until they can.
    const CPxQueueListView* list = m_frame.GetListView();
    return document.GetDefinition() && list && (list->HasResult() || !document.GetLoadFailureText().empty());
}

BOOL CLiveRefresh::ReadStates(std::vector<CTableState>& states, std::string& failure) const
{
    const CQueryDefinition& definition = *m_frame.GetDocument().GetDefinition();
    states.clear();
    for (size_t i = 0; i < definition.GetTableCount(); ++i) {
        const char* path = definition.GetTablePath(i);
        CQueueTable table(path, Platform::ACCESS_READ, Platform::SHARE_READ_WRITE);
        std::string native;
        if (!table.Open() || !Platform::ToNativePath(path, native)) {
            failure = CLoadText::TableNotOpened(path, Platform::GetLastError());
            return FALSE;
        }
        CTableState state;
        state.records = table.GetRecordCount();
        std::error_code error;
        state.size = std::filesystem::file_size(native, error);
        std::filesystem::file_time_type modified;
        if (!error)
            modified = std::filesystem::last_write_time(native, error);
        if (error) {
            failure = CLoadText::TableNotOpened(path, Platform::ErrorFromErrno(error.default_error_condition().value()));
            return FALSE;
        }
        state.modified = std::chrono::duration_cast<std::chrono::nanoseconds>(modified.time_since_epoch()).count();
        states.push_back(state);
    }
    return TRUE;
}

BOOL CLiveRefresh::Check()
{
    if (!m_enabled || !CanRefresh())
        return FALSE;
    CPxQueueListView& list = *m_frame.GetListView();
    std::vector<CTableState> states;
    std::string failure;
    if (!ReadStates(states, failure)) {
        // The rows shown stay, marked as older than the tables; the status bar says why, once
        // for each new reason. A list that already says why it is empty is left as it is.
        if (list.HasResult()) {
            list.MarkNotCurrent();
            if (failure != m_failure) {
                const std::string text = "Query - " + std::string(m_frame.GetDocument().GetTitle()) +
                                         " Refresh failed: " + failure;
                Platform::GetUserInterface().SetStatusText(text.c_str());
            }
        }
        m_failure = failure;
        return FALSE;
    }
    m_failure.clear();
    // Rows older than the tables, or none for tables that could not be read, are read again as
    // soon as the tables can be; otherwise only a change is.
    const bool behind = list.IsNotCurrent() || !list.HasResult();
    const void* definition = m_frame.GetDocument().GetDefinition();
    const bool changed = behind || (definition == m_definition && states != m_states);
    m_definition = definition;
    m_states = std::move(states);
    if (!changed)
        return FALSE;
    RefreshKeepingView();
    return TRUE;
}

void CLiveRefresh::RefreshKeepingView()
{
    CPxQueueListView& list = *m_frame.GetListView();
    CQueueListModel& model = list.GetModel();
    const CListViewState view(list);
    const int before = static_cast<int>(model.GetResultList().GetAllRows().size());
    if (!m_frame.GetDocument().Refresh())
        return;
    view.Restore(list, TRUE);

    const int added = static_cast<int>(model.GetResultList().GetAllRows().size()) - before;
    if (added > 0 && m_frame.GetDocument().GetFileType() == kIncoming && !m_frame.isActiveWindow())
        AnnounceReceived(added);
}

void CLiveRefresh::AnnounceReceived(int count)
{
    m_lastNotice = count == 1 ? "1 new fax received" : std::to_string(count) + " new faxes received";
    const QString text = QString::fromStdString(m_lastNotice);
#if defined(ORVANE_HAVE_DBUS)
    QDBusInterface notifications(QStringLiteral("org.freedesktop.Notifications"),
                                 QStringLiteral("/org/freedesktop/Notifications"),
                                 QStringLiteral("org.freedesktop.Notifications"), QDBusConnection::sessionBus());
    if (notifications.isValid()) {
        const QDBusReply<uint> reply = notifications.call(
            QStringLiteral("Notify"), QString::fromUtf8(kProgramTitle), 0u, QStringLiteral("orvane"),
            QString::fromUtf8(kProgramTitle), text, QStringList(), QVariantMap(), -1);
        if (reply.isValid())
            return;
    }
#elif defined(_WIN32)
    // Windows: the balloon of the program's icon in the notification area, which stays there
    // until the user comes back to the window through it.
    if (QSystemTrayIcon::isSystemTrayAvailable()) {
        if (!m_trayIcon) {
            m_trayIcon = new QSystemTrayIcon(m_frame.windowIcon(), this);
            m_trayIcon->setToolTip(QString::fromUtf8(kProgramTitle));
            const auto showFrame = [this] {
                m_trayIcon->hide();
                m_frame.showNormal();
                m_frame.raise();
                m_frame.activateWindow();
            };
            connect(m_trayIcon, &QSystemTrayIcon::activated, this, showFrame);
            connect(m_trayIcon, &QSystemTrayIcon::messageClicked, this, showFrame);
        }
        m_trayIcon->show();
        m_trayIcon->showMessage(QString::fromUtf8(kProgramTitle), text, QSystemTrayIcon::Information);
        return;
    }
#endif
    m_frame.SetStatusText(text);
}
