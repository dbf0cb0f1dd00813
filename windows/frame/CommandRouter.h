// The window's commands as its menus, toolbar and keys offer them. Each command id has one
// proxy action there (object name and data the id, text and keys from the resources), which
// stands for the action of the object that handles the command: the active view's, else the
// main window's, else the application's. Those objects own their actions and connect them to
// their slots; the proxy is enabled, checked and triggered as the action in charge is, and
// follows it (and the change of active view) through signals. An id that nobody handles is
// disabled.
#pragma once

#include <map>
#include <vector>

#include <QObject>

#include "platform/Types.h"

class QAction;

class CCommandRouter : public QObject {
    Q_OBJECT

public:
    // Where a handler stands in the routing.
    enum class Level { View, Frame, Application };

    explicit CCommandRouter(QObject* parent);

    // The proxy of id, made with text on the first call (owned by the router's parent window).
    QAction* AddProxy(UINT id, const QString& text);
    QAction* FindProxy(UINT id) const;
    const std::map<UINT, QAction*>& GetProxies() const { return m_proxies; }

    // Adds the handler actions of an object; view names the view for Level::View. Each action
    // carries its command id as its data.
    void AddHandlers(const QList<QAction*>& actions, Level level, const QObject* view = nullptr);
    // The view whose handlers come first.
    void SetActiveView(const QObject* view);
    // The action in charge of id now, or null.
    QAction* GetHandler(UINT id) const;
    // While held, every proxy is disabled but those of the ids open (a load runs, and only
    // what leaves the document alone may be done); released, they follow their handlers again.
    void Hold(bool held, const std::vector<UINT>& open);

private:
    struct CHandler {
        QAction* action;
        Level level;
        const QObject* view;
    };
    // The proxy takes the state of the action in charge.
    void Follow(UINT id);
    void Trigger(UINT id);

    QObject* m_window;
    std::map<UINT, QAction*> m_proxies;
    std::map<UINT, std::vector<CHandler>> m_handlers;
    const QObject* m_activeView = nullptr;
    bool m_held = false;
    std::vector<UINT> m_open;
};
