#include "windows/tree/TreeLabelDelegate.h"

#include <QLineEdit>

#include "windows/tree/PxQueueTreeView.h"

CTreeLabelDelegate::CTreeLabelDelegate(CPxQueueTreeView& tree)
    : QStyledItemDelegate(&tree), m_tree(tree)
{
}

void CTreeLabelDelegate::setModelData(QWidget* editor, QAbstractItemModel*,
                                      const QModelIndex& index) const
{
    const auto* line = qobject_cast<QLineEdit*>(editor);
    QTreeWidgetItem* item = m_tree.itemFromIndex(index);
    if (line && item)
        m_tree.RenameItem(item, line->text());
}
