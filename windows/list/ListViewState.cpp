/*
 * Takes a snapshot of the list's selection, current record, sort and scroll position, and puts it
 * back once the rows have been replaced. Records are found again by key, so those that no longer
 * exist are simply not selected. Construct it before the refresh and call Restore after it.
 */
#include "windows/list/ListViewState.h"

#include <QItemSelectionModel>
#include <QScrollBar>

#include "browser/ResultSort.h"
#include "query/QueryResult.h"
#include "windows/list/PxQueueListView.h"

namespace {

std::pair<DWORD, DWORD> KeyOf(const CResultRow& row)
{
    // Both parts are needed: record 5 of table 0 and record 5 of table 1 are different records.
    return {row.GetTableIndex(), row.GetRecordNumber()};
}

}  // namespace

CListViewState::CListViewState(const CPxQueueListView& list)
{
    const CQueueListModel& model = list.GetModel();
    for (const QModelIndex& index : list.selectionModel()->selectedRows()) {
        if (const CResultRow* row = model.GetRow(index.row()))
            m_selected.insert(KeyOf(*row));
    }
    if (const CResultRow* current = model.GetRow(list.currentIndex().row())) {
        m_hasCurrent = TRUE;
        m_current = KeyOf(*current);
    }
    m_sortName = model.GetSortName();
    m_reversed = model.IsSortReversed();
    m_scroll = list.verticalScrollBar()->value();
}

void CListViewState::Restore(CPxQueueListView& list, BOOL sortAndScroll) const
{
    // Sorting comes first because it moves rows, and the selection below is built from row
    // positions.
    CQueueListModel& model = list.GetModel();
    // The user's click sort, applied again to the new rows, reversed as it was.
    if (sortAndScroll && !m_sortName.empty() && model.GetResult()) {
        for (int column = 0; column < model.columnCount(); ++column) {
            const int resultColumn = model.GetResultColumn(column);
            // The sort is matched by name, since its column may now stand elsewhere. If no column
            // has that name, the model's own order stays.
            if (resultColumn >= 0 && m_sortName == CResultSort::GetSortName(*model.GetResult(), resultColumn)) {
                model.SortByColumn(column, m_reversed);
                break;
            }
        }
    }
    QItemSelection selection;
    QModelIndex current;
    for (int row = 0; row < model.rowCount(); ++row) {
        const CRecordKey key = KeyOf(*model.GetRow(row));
        // The range spans all columns, because selectedRows, which the constructor reads, reports
        // only rows selected in full.
        if (m_selected.count(key))
            selection.select(model.index(row, 0), model.index(row, model.columnCount() - 1));
        if (m_hasCurrent && key == m_current)
            current = model.index(row, 0);
    }
    // NoUpdate moves the current record without changing the selection, which the next step
    // replaces as a whole.
    if (current.isValid())
        list.selectionModel()->setCurrentIndex(current, QItemSelectionModel::NoUpdate);
    list.selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect);
    // Scrolling is last, as changing the current record can itself scroll the view. A saved
    // position beyond the end of a shorter list is limited to the scroll bar's maximum.
    if (sortAndScroll)
        list.verticalScrollBar()->setValue(m_scroll);
    else if (current.isValid())
        list.scrollTo(current);
}
