/*
 * Reloads the shown query result when the tables behind it change on disk, without the user losing
 * their place. A timer calls Check, which passes over ticks while the user is busy or a load runs,
 * then compares a snapshot of each table with the one kept from the last look. The first look at a
 * query only records its snapshot; a later difference leads to RefreshKeepingView. That carries
 * selection, current row, sort and scroll position across the reload by record key, and announces
 * a growth in incoming faxes when the window is not active.
 */
#include "windows/LiveRefresh.h"

#include <sys/stat.h>

#include <QApplication>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QScrollBar>

#if defined(ORVANE_HAVE_DBUS)
#include <QDBusConnection>
#include <QDBusInterface>
#include <QDBusReply>
#endif

#include <set>
#include <utility>

#include "browser/PxQueueDoc.h"
#include "browser/ResultSort.h"
#include "platform/FileHandle.h"
#include "platform/NativePath.h"
#include "query/QueryDefinition.h"
#include "query/QueryResult.h"
#include "resources/OrvaneModule.h"
#include "storage/DbfTable.h"
#include "windows/MainFrame.h"
#include "windows/PxQueueListView.h"
#include "windows/PxQueueTreeView.h"

namespace {

// The zero inside splits the array into two strings, "Options" and "LiveRefresh"; anything that
// measures it with strlen sees just the first.
constexpr char kLiveRefreshKey[] = "Options\0LiveRefresh";
constexpr int kIncoming = 1;

using CRecordKey = std::pair<DWORD, DWORD>;  // table index, record number

// Identifies a row by its record, since row positions shift with a reload or sort. The table index
// is needed because record 5 of table 0 and record 5 of table 1 are different faxes.
CRecordKey KeyOf(const CResultRow& row)
{
    return {row.GetTableIndex(), row.GetRecordNumber()};
}

}  // namespace

CLiveRefresh::CLiveRefresh(CMainFrame& frame, const CSettingsFile& settings)
    : QObject(&frame), m_frame(frame), m_settings(settings)
{
    m_timer.setInterval(kDefaultInterval);
    connect(&m_timer, &QTimer::timeout, this, [this] { Check(); });
    int enabled = 0;
    // The timer stays off when the setting cannot be read or is 0.
    if (m_settings.ReadInt(kLiveRefreshKey, enabled) && enabled)
        SetEnabled(TRUE);
}

// Writes the setting only when it changes, but forgets the snapshot on each call. After switching
// on, the first Check therefore just records the tables: records added while it was off cause no
// reload by themselves.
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
    // Focus on the tree itself does not hold back a refresh, only focus on a widget inside it.
    if (focus && tree && focus != tree && tree->isAncestorOf(focus))
        return FALSE;
    // Nor while a load runs (its progress lets this timer through).
    if (m_frame.GetDocument().GetRecordSet().IsLoading())
        return FALSE;
    // ReadStates and RefreshKeepingView use the definition and the list without testing them, so
    // they depend on this check having passed.
    const CPxQueueListView* list = m_frame.GetListView();
    return m_frame.GetDocument().GetDefinition() && list && list->HasResult();
}

// Gives one state per table, in the definition's order. On FALSE states may be partly filled, so
// the caller must drop it.
BOOL CLiveRefresh::ReadStates(std::vector<CTableState>& states) const
{
    const CQueryDefinition& definition = *m_frame.GetDocument().GetDefinition();
    states.clear();
    for (size_t i = 0; i < definition.GetTableCount(); ++i) {
        // Shared for reading and writing, so that the look does not ask to keep other writers out.
        CQueueTable table(definition.GetTablePath(i), Platform::ACCESS_READ, Platform::SHARE_READ_WRITE);
        std::string native;
        struct stat status {};
        if (!table.Open() || !Platform::ToNativePath(definition.GetTablePath(i), native) ||
            stat(native.c_str(), &status) != 0)
            return FALSE;
        CTableState state;
        state.records = table.GetRecordCount();
        state.size = static_cast<uint64_t>(status.st_size);
        // Nanoseconds in one number: 2 s and 5 ns give 2000000005. The cast comes first to make
        // the product 64 bits wide. A record changed in place leaves count and size alone, and
        // only this time shows it.
        state.modified = static_cast<int64_t>(status.st_mtim.tv_sec) * 1000000000 + status.st_mtim.tv_nsec;
        states.push_back(state);
    }
    return TRUE;
}

// When a tick is skipped or a table cannot be read, the old snapshot stays, so the change is still
// noticed at a later tick.
BOOL CLiveRefresh::Check()
{
    if (!m_enabled || !CanRefresh())
        return FALSE;
    std::vector<CTableState> states;
    if (!ReadStates(states))
        return FALSE;
    const void* definition = m_frame.GetDocument().GetDefinition();
    // Must be worked out before the two members are replaced below. Another definition than last
    // time counts as unchanged, since its tables have nothing to be compared with.
    const bool changed = definition == m_definition && states != m_states;
    m_definition = definition;
    m_states = std::move(states);
    if (!changed)
        return FALSE;
    // The snapshot was taken before this reload, so a write that lands in between differs from it
    // and brings another reload instead of being missed.
    RefreshKeepingView();
    return TRUE;
}

void CLiveRefresh::RefreshKeepingView()
{
    CPxQueueListView& list = *m_frame.GetListView();
    CQueueListModel& model = list.GetModel();
    std::set<CRecordKey> selected;
    for (const QModelIndex& index : list.selectionModel()->selectedRows()) {
        if (const CResultRow* row = model.GetRow(index.row()))
            selected.insert(KeyOf(*row));
    }
    // Without a current index row() is -1, hence the null test. The key is copied now because the
    // row may not outlive the reload.
    const CResultRow* currentRow = model.GetRow(list.currentIndex().row());
    const bool hasCurrent = currentRow != nullptr;
    const CRecordKey current = hasCurrent ? KeyOf(*currentRow) : CRecordKey();
    const std::string sortName = model.GetSortName();
    const BOOL reversed = model.IsSortReversed();
    const int scroll = list.verticalScrollBar()->value();
    const int before = static_cast<int>(model.GetResultList().GetAllRows().size());

    if (!m_frame.GetDocument().Refresh())
        return;
    // The user's click sort, applied again to the new rows.
    if (!sortName.empty() && model.GetResult()) {
        // The column is found again by its sort name. Sorting has to come before the selection is
        // rebuilt, which works with row positions. When no column matches, the rows keep the order
        // the reload gave them.
        for (int column = 0; column < model.columnCount(); ++column) {
            const int resultColumn = model.GetResultColumn(column);
            if (resultColumn >= 0 && sortName == CResultSort::GetSortName(*model.GetResult(), resultColumn)) {
                model.SortByColumn(column, reversed);
                break;
            }
        }
    }
    QItemSelection selection;
    for (int row = 0; row < model.rowCount(); ++row) {
        const CRecordKey key = KeyOf(*model.GetRow(row));
        if (selected.count(key))
            selection.select(model.index(row, 0), model.index(row, model.columnCount() - 1));
        // NoUpdate moves the current row without touching the selection, which is set as a whole
        // after the loop. Records that are gone simply find no match.
        if (hasCurrent && key == current)
            list.selectionModel()->setCurrentIndex(model.index(row, 0), QItemSelectionModel::NoUpdate);
    }
    list.selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect);
    // Comes last because setting the current index can scroll the view. The scroll bar limits the
    // value to its range, so a shorter list ends up at its bottom.
    list.verticalScrollBar()->setValue(scroll);

    // This is the net growth: three rows added and one gone count as 2, and two added with two
    // gone give no notice.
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
        // The 0 asks for a new notification instead of replacing one, and -1 leaves the display
        // time to the notification server. If the call fails, the text goes to the status bar
        // below.
        const QDBusReply<uint> reply = notifications.call(
            QStringLiteral("Notify"), QString::fromUtf8(kProgramTitle), 0u, QStringLiteral("orvane"),
            QString::fromUtf8(kProgramTitle), text, QStringList(), QVariantMap(), -1);
        if (reply.isValid())
            return;
    }
#endif
    m_frame.SetStatusText(text);
}
