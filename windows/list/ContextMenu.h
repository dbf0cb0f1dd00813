// A context menu laid out as the first pop-up of a menu resource, showing the actions of the view
// that handles its commands (an id may mean another command here than in the main menu: 32783
// is Resubmit in menu 130). The view keeps the enabling of those actions; the chosen one
// triggers its slot.
#pragma once

#include <QList>
#include <QMenu>
#include <QPoint>

#include "platform/Types.h"

class QAction;
class QWidget;

class CContextMenu {
public:
    // An empty menu when the resource does not exist; an entry that none of actions carries is
    // left out.
    CContextMenu(UINT menuId, const QList<QAction*>& actions, QWidget* parent);

    QMenu& GetMenu() { return m_menu; }

    // Shows the menu at the global position until a choice is made or the menu is closed.
    void Track(const QPoint& globalPosition);

private:
    QMenu m_menu;
};
