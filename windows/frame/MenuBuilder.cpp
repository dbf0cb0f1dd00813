/*
 * Walks flat menu tables, in which a pop-up is a run of entries closed by an EndPopup mark, and
 * makes Qt actions and menus from them. The command id is stored in each action as it is made, so
 * code that later meets the action can read back which command it stands for. Filling a pop-up
 * leaves the choice of action to the caller's function and calls itself for nested pop-ups,
 * handing the table position back and forth.
 */
#include "windows/frame/MenuBuilder.h"

#include <QAction>
#include <QMenu>

#include "resources/MenuResource.h"
#include "resources/ResourceIds.h"

UINT CMenuBuilder::GetCommandId(const QAction* action)
{
    return action ? action->data().toUInt() : 0;
}

QString CMenuBuilder::GetPlainText(const char* text)
{
    QString label = QString::fromUtf8(text).section(QLatin1Char('\t'), 0, 0);
    // "&&" is a literal ampersand.
    label.replace(QLatin1String("&&"), QLatin1String("\x01"));
    // Literal ampersands are parked as \x01 while the markers go, then put back: "Save && E&xit"
    // becomes "Save \x01 E&xit", then "Save \x01 Exit", then "Save & Exit".
    label.remove(QLatin1Char('&'));
    label.replace(QLatin1Char('\x01'), QLatin1Char('&'));
    return label;
}

QAction* CMenuBuilder::MakeAction(const CMenuEntry& entry, QObject* parent)
{
    // Qt shows the text after a tab as the shortcut's column, which keeps the resource's label.
    auto* action = new QAction(QString::fromUtf8(entry.text), parent);
    action->setObjectName(QString::number(entry.id));
    action->setData(entry.id);
    action->setEnabled(!entry.grayed);
    return action;
}

QAction* CMenuBuilder::MakeCommandAction(UINT id, QObject* owner, const char* text)
{
    // The menu's label wins over text, and the first entry with the id decides. An id found
    // nowhere and given no text gets an empty label.
    const char* label = text ? text : "";
    if (const CMenuResource* menu = FindMenuResource(IDR_MAINFRAME)) {
        for (size_t i = 0; i < menu->count; ++i) {
            const CMenuEntry& entry = menu->entries[i];
            if (entry.kind == CMenuEntryKind::Command && entry.id == id) {
                label = entry.text;
                break;
            }
        }
    }
    auto* action = new QAction(QString::fromUtf8(label), owner);
    action->setObjectName(QString::number(id));
    action->setData(id);
    return action;
}

// The table is read flat, so commands inside nested pop-ups are included too, in table order.
QList<QAction*> CMenuBuilder::MakeMenuActions(UINT menuId, QObject* owner)
{
    QList<QAction*> actions;
    const CMenuResource* menu = FindMenuResource(menuId);
    for (size_t i = 0; menu && i < menu->count; ++i) {
        if (menu->entries[i].kind == CMenuEntryKind::Command)
            actions.append(MakeAction(menu->entries[i], owner));
    }
    return actions;
}

size_t CMenuBuilder::FillPopup(QMenu& menu, const CMenuResource& resource, size_t index,
                               const CActionMaker& makeAction)
{
    menu.setTitle(QString::fromUtf8(resource.entries[index].text));
    for (++index; index < resource.count; ++index) {
        const CMenuEntry& entry = resource.entries[index];
        switch (entry.kind) {
        case CMenuEntryKind::EndPopup:
            return index + 1;
        case CMenuEntryKind::Separator:
            menu.addSeparator();
            break;
        case CMenuEntryKind::Command:
            if (QAction* action = makeAction(entry))
                menu.addAction(action);
            break;
        case CMenuEntryKind::Popup: {
            auto* submenu = new QMenu(&menu);
            // The call returns the index after the nested EndPopup, and the loop adds one itself.
            // With that EndPopup at 6 the call returns 7, index becomes 6 and the loop goes on at
            // 7.
            index = FillPopup(*submenu, resource, index, makeAction) - 1;
            menu.addMenu(submenu);
            break;
        }
        }
    }
    // Reached only when the table ends without an EndPopup; the result is then the entry count,
    // which ends the callers' loops too.
    return index;
}
