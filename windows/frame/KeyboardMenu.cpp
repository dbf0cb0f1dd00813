#include "windows/frame/KeyboardMenu.h"

#include <QAbstractItemView>
#include <QKeyEvent>

namespace {

// Past the item's icon, so that the menu does not hide what it is about.
constexpr int kIndent = 16;

}  // namespace

bool CKeyboardMenu::IsMenuKey(const QKeyEvent& event)
{
    const Qt::KeyboardModifiers modifiers = event.modifiers() & ~Qt::KeypadModifier;
    if (event.key() == Qt::Key_Menu)
        return modifiers == Qt::NoModifier;
    return event.key() == Qt::Key_F10 && modifiers == Qt::ShiftModifier;
}

QPoint CKeyboardMenu::GetPosition(QAbstractItemView& view, const QModelIndex& index)
{
    view.scrollTo(index);
    const QRect item = view.visualRect(index);
    QPoint position = item.isValid() ? QPoint(item.left() + kIndent, item.bottom()) : QPoint(0, 0);
    // An item wider than the pane opens its menu within the pane.
    position.setX(qMin(position.x(), view.viewport()->width() - 1));
    return view.viewport()->mapToGlobal(position);
}
