// The context menu from the keyboard, as the desktop's conventions have it: Shift+F10 and the
// Menu key open the menu of the current item, shown at that item rather than at the mouse.
// Qt turns the Menu key into a context-menu event on some platforms only and Shift+F10 on none,
// so the views look at both keys themselves.
#pragma once

#include <QPoint>

class QAbstractItemView;
class QKeyEvent;
class QModelIndex;

class CKeyboardMenu {
public:
    // Shift+F10 or the Menu key (with no other modifier).
    static bool IsMenuKey(const QKeyEvent& event);
    // Where the menu of the item at index opens, in global coordinates: at the item's bottom
    // left, after scrolling it into view.
    static QPoint GetPosition(QAbstractItemView& view, const QModelIndex& index);
};
