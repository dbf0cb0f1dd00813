// The in-place editor of the query tree's labels. An edit that ends with Enter (or by leaving
// the editor) asks the tree to rename; the delegate never writes the label itself, so a refused
// rename leaves the old label. Escape ends the edit with nothing done.
#pragma once

#include <QStyledItemDelegate>

class CPxQueueTreeView;

class CTreeLabelDelegate : public QStyledItemDelegate {
    Q_OBJECT

public:
    explicit CTreeLabelDelegate(CPxQueueTreeView& tree);

    void setModelData(QWidget* editor, QAbstractItemModel* model,
                      const QModelIndex& index) const override;

private:
    CPxQueueTreeView& m_tree;
};
