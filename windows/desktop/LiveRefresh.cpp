#include "windows/desktop/LiveRefresh.h"

#include <QApplication>

#include <utility>

#include "browser/PxQueueDoc.h"
#include "platform/FileHandle.h"
#include "platform/LastError.h"
#include "platform/UserInterface.h"
#include "query/LoadText.h"
#include "query/QueryDefinition.h"
#include "storage/DbfTable.h"
#include "windows/list/ListViewState.h"
#include "windows/frame/MainFrame.h"
#include "windows/list/PxQueueListView.h"
#include "windows/tree/PxQueueTreeView.h"

namespace {

constexpr char kLiveRefreshKey[] = "Options\0LiveRefresh";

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

BOOL CLiveRefresh::ReadStates(std::vector<CQueueTableState>& states, std::string& failure) const
{
    const CQueryDefinition& definition = *m_frame.GetDocument().GetDefinition();
    states.clear();
    for (size_t i = 0; i < definition.GetTableCount(); ++i) {
        const char* path = definition.GetTablePath(i);
        CQueueTable table(path, Platform::ACCESS_READ, Platform::SHARE_READ_WRITE);
        CQueueTableState state;
        if (!CQueueTableState::Read(table, state)) {
            failure = CLoadText::TableNotOpened(path, Platform::GetLastError());
            return FALSE;
        }
        states.push_back(state);
    }
    return TRUE;
}

BOOL CLiveRefresh::Check()
{
    if (!m_enabled || !CanRefresh())
        return FALSE;
    CPxQueueListView& list = *m_frame.GetListView();
    std::vector<CQueueTableState> states;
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
    const CListViewState view(list);
    if (!m_frame.GetDocument().Refresh())
        return;
    view.Restore(list, TRUE);
}
