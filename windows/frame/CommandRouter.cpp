/*
 * Keeps one proxy action per command id in step with the handler in charge. State flows from
 * handler to proxy through Follow, which runs when a handler, the active view or the hold changes;
 * a click flows back through Trigger. Both ask GetHandler afresh, so proxies and handlers may be
 * added in either order.
 */
#include "windows/frame/CommandRouter.h"

#include <algorithm>

#include <QAction>

#include "windows/frame/MenuBuilder.h"

CCommandRouter::CCommandRouter(QObject* parent) : QObject(parent), m_window(parent)
{
}

QAction* CCommandRouter::AddProxy(UINT id, const QString& text)
{
    if (QAction* proxy = FindProxy(id))
        return proxy;
    auto* proxy = new QAction(text, m_window);
    proxy->setObjectName(QString::number(id));
    proxy->setData(id);
    // The handler's own check follows from its trigger; the proxy only mirrors it.
    connect(proxy, &QAction::triggered, this, [this, id] { Trigger(id); });
    m_proxies[id] = proxy;
    Follow(id);
    return proxy;
}

QAction* CCommandRouter::FindProxy(UINT id) const
{
    const auto found = m_proxies.find(id);
    return found == m_proxies.end() ? nullptr : found->second;
}

void CCommandRouter::AddHandlers(const QList<QAction*>& actions, Level level, const QObject* view)
{
    for (QAction* action : actions) {
        const UINT id = CMenuBuilder::GetCommandId(action);
        if (id == 0)
            continue;
        m_handlers[id].push_back({action, level, view});
        connect(action, &QAction::changed, this, [this, id] { Follow(id); });
        // When destroyed is emitted the QAction part is already gone, so the pointer is only
        // compared. It must leave the list before Follow runs, which would otherwise read the dead
        // action.
        connect(action, &QObject::destroyed, this, [this, id, action] {
            auto& handlers = m_handlers[id];
            std::erase_if(handlers, [action](const CHandler& handler) { return handler.action == action; });
            Follow(id);
        });
        Follow(id);
    }
}

void CCommandRouter::SetActiveView(const QObject* view)
{
    if (m_activeView == view)
        return;
    // Set before the loop, since Follow reads it through GetHandler.
    m_activeView = view;
    for (const auto& [id, handlers] : m_handlers) {
        for (const CHandler& handler : handlers) {
            if (handler.level == Level::View) {
                Follow(id);
                break;
            }
        }
    }
}

// Enabling plays no part in the choice: a disabled action of the active view still hides an
// enabled one of the frame, and the proxy is then disabled. Within a level the first added wins.
QAction* CCommandRouter::GetHandler(UINT id) const
{
    const auto found = m_handlers.find(id);
    if (found == m_handlers.end())
        return nullptr;
    for (const Level level : {Level::View, Level::Frame, Level::Application}) {
        for (const CHandler& handler : found->second) {
            if (handler.level == level && (level != Level::View || handler.view == m_activeView))
                return handler.action;
        }
    }
    return nullptr;
}

void CCommandRouter::Hold(bool held, const std::vector<UINT>& open)
{
    m_held = held;
    m_open = open;
    for (const auto& [id, proxy] : m_proxies)
        Follow(id);
}

void CCommandRouter::Follow(UINT id)
{
    QAction* proxy = FindProxy(id);
    if (!proxy)
        return;
    const QAction* handler = GetHandler(id);
    const bool open = !m_held || std::find(m_open.begin(), m_open.end(), id) != m_open.end();
    const bool enabled = handler && handler->isEnabled() && open;
    if (proxy->isEnabled() != enabled)
        proxy->setEnabled(enabled);
    const bool checkable = handler && handler->isCheckable();
    if (proxy->isCheckable() != checkable)
        proxy->setCheckable(checkable);
    // setChecked emits toggled but not triggered, so copying the mark does not run the command.
    if (checkable && proxy->isChecked() != handler->isChecked())
        proxy->setChecked(handler->isChecked());
}

// A click on a checkable proxy has already flipped its mark; when the handler is not run, Follow
// puts it back.
void CCommandRouter::Trigger(UINT id)
{
    QAction* handler = GetHandler(id);
    const bool open = !m_held || std::find(m_open.begin(), m_open.end(), id) != m_open.end();
    if (handler && handler->isEnabled() && open)
        handler->trigger();
    else
        Follow(id);
}
