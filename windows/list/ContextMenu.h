// A context menu built from the first pop-up of a menu resource, with actions of its own (an id
// may mean another command here than in the main menu: 32783 is Resubmit in menu 130). The view
// that shows it sets the enabling of its entries, tracks it and carries out the chosen command.
#pragma once

#include <QMenu>
#include <QPoint>

#include "platform/Types.h"

class QAction;
class QWidget;

class CContextMenu {
public:
    // An empty menu when the resource does not exist.
    CContextMenu(UINT menuId, QWidget* parent);

    // Sets the entry of the command id (entries start as the resource has them).
    void Enable(UINT id, BOOL enabled);
    BOOL IsEnabled(UINT id) const;
    QAction* FindAction(UINT id) const;
    QMenu& GetMenu() { return m_menu; }

    // Shows the menu at the global position and waits for a choice: the chosen command, or 0.
    UINT Track(const QPoint& globalPosition);

private:
    QMenu m_menu;
};
