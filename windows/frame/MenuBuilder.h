// Turns the menu tables of resources/ into Qt menus. Every action carries its command id as its
// object name and as its data; its label shows the accelerator's name after a tab, while the keys
// themselves come from the accelerator table.
#pragma once

#include <functional>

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
    // Fills menu with the pop-up that starts at entries[index] (a Popup entry), its nested
    // pop-ups as sub-menus; makeAction gives the action of each command. Returns the index after
    // the pop-up's EndPopup.
    static size_t FillPopup(QMenu& menu, const CMenuResource& resource, size_t index,
                            const CActionMaker& makeAction);
};
