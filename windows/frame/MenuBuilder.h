// Turns the menu tables of resources/ into Qt menus. Every action carries its command id as its
// object name and as its data; its label shows the accelerator's name after a tab, while the keys
// themselves come from the accelerator table.
#pragma once

#include <functional>

#include <QList>
#include <QString>

#include "platform/Types.h"

class QAction;
class QMenu;
class QObject;
struct CMenuEntry;
struct CMenuResource;

class CMenuBuilder {
public:
    using CActionMaker = std::function<QAction*(const CMenuEntry&)>;

    // The command id an action carries, or 0.
    static UINT GetCommandId(const QAction* action);
    // The label without "&" markers and without the accelerator's name: "Print...".
    static QString GetPlainText(const char* text);
    // A new action for a command entry, owned by parent.
    static QAction* MakeAction(const CMenuEntry& entry, QObject* parent);
    // A new enabled action of a command, owned by owner: its text is the command's label in the
    // main menu (menu 128), or text for a command that the main menu does not name.
    static QAction* MakeCommandAction(UINT id, QObject* owner, const char* text = nullptr);
    // The actions of every command of a menu resource, owned by owner, as the resource has
    // them (a context menu's own commands); none when the resource does not exist.
    static QList<QAction*> MakeMenuActions(UINT menuId, QObject* owner);
    // Fills menu with the pop-up that starts at entries[index] (a Popup entry), its nested
    // pop-ups as sub-menus; makeAction gives the action of each command (null leaves it out). Returns the index after
    // the pop-up's EndPopup.
    static size_t FillPopup(QMenu& menu, const CMenuResource& resource, size_t index,
                            const CActionMaker& makeAction);
};
