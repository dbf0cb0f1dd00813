/*
 * Fills a pop-up from a menu resource by matching its entries to the caller's actions by command
 * id, then runs it at a given point.
 */
#include "windows/list/ContextMenu.h"

#include <QAction>

#include "resources/MenuResource.h"
#include "windows/frame/MenuBuilder.h"

CContextMenu::CContextMenu(UINT menuId, const QList<QAction*>& actions, QWidget* parent) : m_menu(parent)
{
    m_menu.setObjectName(QString::number(menuId));
    const CMenuResource* resource = FindMenuResource(menuId);
    if (!resource || resource->count == 0)
        return;
    CMenuBuilder::FillPopup(m_menu, *resource, 0, [&actions](const CMenuEntry& entry) -> QAction* {
        for (QAction* action : actions) {
            // The first action with the id wins.
            if (CMenuBuilder::GetCommandId(action) == entry.id)
                return action;
        }
        return nullptr;
    });
}

void CContextMenu::Track(const QPoint& globalPosition)
{
    // exec runs its own event loop, so the chosen action's slot can run before Track returns.
    m_menu.exec(globalPosition);
}
