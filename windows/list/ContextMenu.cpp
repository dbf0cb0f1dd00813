#include "windows/list/ContextMenu.h"

#include <QAction>

#include "resources/MenuResource.h"
#include "windows/frame/MenuBuilder.h"

CContextMenu::CContextMenu(UINT menuId, QWidget* parent) : m_menu(parent)
{
    m_menu.setObjectName(QString::number(menuId));
    const CMenuResource* resource = FindMenuResource(menuId);
    if (!resource || resource->count == 0)
        return;
    CMenuBuilder::FillPopup(m_menu, *resource, 0, [this](const CMenuEntry& entry) {
        return CMenuBuilder::MakeAction(entry, &m_menu);
    });
}

QAction* CContextMenu::FindAction(UINT id) const
{
    for (QAction* action : m_menu.actions()) {
        if (!action->isSeparator() && CMenuBuilder::GetCommandId(action) == id)
            return action;
    }
    return nullptr;
}

void CContextMenu::Enable(UINT id, BOOL enabled)
{
    if (QAction* action = FindAction(id))
        action->setEnabled(enabled);
}

BOOL CContextMenu::IsEnabled(UINT id) const
{
    const QAction* action = FindAction(id);
    return action && action->isEnabled();
}

UINT CContextMenu::Track(const QPoint& globalPosition)
{
    const QAction* chosen = m_menu.exec(globalPosition);
    return chosen && chosen->isEnabled() ? CMenuBuilder::GetCommandId(chosen) : 0;
}
