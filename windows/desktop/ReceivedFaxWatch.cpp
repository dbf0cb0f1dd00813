/*
 * On each timer tick, gathers the table paths on the window's thread, has a worker thread read the
 * tables, and queues the result back to TakeLook. From the worker's start until TakeLook runs,
 * m_looking is set and the window's thread keeps its hands off m_tables. The generation number
 * tells TakeLook whether SetEnabled was called meanwhile; if so, the result is dropped and the
 * marks are forgotten.
 */
#include "windows/desktop/ReceivedFaxWatch.h"

#include <utility>

#include "query/QueryDefinition.h"
#include "windows/frame/MainFrame.h"
#include "windows/tree/PxQueueTreeView.h"

namespace {

constexpr char kNotifyKey[] = "Options\0NotifyReceivedFaxes";
constexpr DWORD kIncoming = 1;

}  // namespace

CReceivedFaxWatch::CReceivedFaxWatch(CMainFrame& frame, const CSettingsFile& settings)
    : QObject(&frame), m_frame(frame), m_settings(settings), m_notifier(frame)
{
    m_timer.setInterval(kDefaultInterval);
    connect(&m_timer, &QTimer::timeout, this, [this] { Look(); });
    // On unless the settings file says off.
    int enabled = 0;
    if (!m_settings.ReadInt(kNotifyKey, enabled))
        enabled = 1;
    if (enabled) {
        m_enabled = TRUE;
        m_timer.start();
    }
}

CReceivedFaxWatch::~CReceivedFaxWatch()
{
    // The worker uses this object and m_tables, so it must end before the members go; destroying a
    // joinable std::thread would also terminate the program.
    JoinLook();
}

void CReceivedFaxWatch::SetEnabled(BOOL enabled)
{
    if (enabled != m_enabled)
        m_settings.WriteInt(kNotifyKey, enabled ? 1 : 0);
    m_enabled = enabled;
    // Raised even when the value stays the same, so setting the option again also voids a running
    // look.
    ++m_generation;
    // While a look runs, its thread owns the marks; TakeLook then forgets them when it sees the
    // newer generation.
    if (!m_looking)
        m_tables.Forget();
    if (enabled) {
        m_timer.start();
    } else {
        m_timer.stop();
        m_notifier.Seen();
    }
}

std::vector<std::string> CReceivedFaxWatch::CollectTables() const
{
    std::vector<std::string> tables;
    const CPxQueueTreeView* tree = m_frame.GetTreeView();
    if (!tree)
        return tables;
    for (CPxQueueTreeView::CQueryFile* file : tree->GetQueryFiles()) {
        // The file as it stands now: the query editor or another copy may have changed it.
        const CQueryDefinition definition(&file->handle);
        if (!definition.IsValid() || definition.GetFileType() != kIncoming)
            continue;
        for (size_t i = 0; i < definition.GetTableCount(); ++i)
            tables.emplace_back(definition.GetTablePath(i));
    }
    return tables;
}

BOOL CReceivedFaxWatch::Look()
{
    if (!m_enabled || m_looking)
        return FALSE;
    // Assigning to a std::thread that is still joinable terminates the program.
    JoinLook();
    m_looking = true;
    const unsigned generation = m_generation;
    // CollectTables runs in the capture, thus still on the calling thread; the worker gets
    // finished paths and never touches the tree.
    m_look = std::thread([this, generation, tables = CollectTables()] {
        const CReceiveTableWatch::CNewFaxes found = m_tables.Look(tables);
        QMetaObject::invokeMethod(this, [this, generation, found] { TakeLook(generation, found); },
                                  Qt::QueuedConnection);
    });
    return TRUE;
}

void CReceivedFaxWatch::TakeLook(unsigned generation, const CReceiveTableWatch::CNewFaxes& found)
{
    // Queuing this call was the worker's last step, so the wait is short, and afterwards m_tables
    // belongs to this thread again.
    JoinLook();
    m_looking = false;
    if (generation != m_generation) {
        // Switched off, or off and on again, while it ran.
        m_tables.Forget();
        return;
    }
    m_notifier.Announce(found.count, found.newestCsid);
    emit Looked(found.count);
}

void CReceivedFaxWatch::JoinLook()
{
    if (m_look.joinable())
        m_look.join();
}
