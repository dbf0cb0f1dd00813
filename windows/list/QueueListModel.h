// The record list's table model on a query result. Rows are the shared row store's (CResultList:
// pointers to the result's rows, in list order, sorted as orvane-query sorts them); texts are
// read from the result when a cell is drawn, never copied, and a number cell is formatted then.
// The list's columns are the result's shown columns, in order, each mapped to its own result
// column; they survive a refresh (keep columns) and the release of a result, which drops the
// rows before the record set frees the images they point into.
#pragma once

#include <QAbstractTableModel>
#include <QList>
#include <QPixmap>
#include <QString>

#include <functional>
#include <string>
#include <unordered_set>
#include <vector>

#include "browser/ResultList.h"
#include "platform/Types.h"

class CContactBook;
class CQueryResult;
class CResultRow;
class CStuckRequests;

class CQueueListModel : public QAbstractTableModel {
    Q_OBJECT

public:
    // The row icons, indexes into bitmap 144.
    enum Icon {
        kIconFailed = 0,
        kIconSent = 1,
        kIconUnread = 2,
        kIconRead = 3,
        kIconPending = 4,
        kIconUrgent = 6,
        kIconDeferred = 7,
        kIconCancelled = 8,
        kIconStuck = 9,
    };
    enum Role {
        // The cell's sort value: the 32-bit value of number, logical and date cells, the text of
        // text cells.
        SortValueRole = Qt::UserRole + 1,
        // The row's icon index (column 0 only).
        IconIndexRole,
    };

    explicit CQueueListModel(QObject* parent = nullptr);

    // Shows the result's rows sorted by SUB_DATE/TIME, else by RECV_DATE/TIME, newest first.
    // Null: no rows and no columns. keepColumns keeps the list's columns (a refresh of the same
    // query); otherwise they are made from the shown columns. FALSE (ERROR_OUTOFMEMORY) when
    // the rows cannot be held: the list then shows none.
    BOOL SetResult(const CQueryResult* result, BOOL keepColumns);
    // Drops the rows and the result; the columns stay.
    void ReleaseResult();
    const CQueryResult* GetResult() const { return m_result; }

    // The images of IconIndexRole shown as decoration of column 0.
    void SetIcons(const QList<QPixmap>& icons) { m_icons = icons; }

    // The result row at a list row, or null.
    const CResultRow* GetRow(int row) const;
    // The result column that a list column shows, or -1.
    int GetResultColumn(int column) const;
    // The width a new list column starts with: the query's width, or 120 when it stores none.
    int GetInitialWidth(int column) const;
    QString GetCaption(int column) const;

    // What a click on the list column's header does: the first sorts the rows by it, a second
    // on the same column reverses them, a third sorts again, and so on. The selection stays
    // on its rows.
    void ClickColumn(int column);
    // Sorts the rows by the list column as a first click does, then reversed as a second
    // click leaves them when reversed is set (a refreshed list takes its sort back so).
    void SortByColumn(int column, BOOL reversed = FALSE);
    // The report templates' name of the last click sort; "" after a result was shown.
    const std::string& GetSortName() const { return m_list.GetSortName(); }
    // The list column of the last click sort, or -1; whether that sort is reversed.
    int GetSortColumn() const;
    BOOL IsSortReversed() const { return m_list.IsReversed(); }
    // The order the rows stand in by that column, as a header's sort indicator shows it:
    // ascending values, or descending (a date column's first click, newest first, and a
    // reversed sort of any other column).
    Qt::SortOrder GetSortOrder() const;
    // Removes one list row (a deleted fax); the result keeps its row until the next run.
    void RemoveListRow(int row);
    // Shows the row with the opened envelope (a received fax just displayed).
    void MarkRead(int row);
    // The icon index of a row by the rule of the list: completion date, status, deferral,
    // priority and the viewed mark; a request the document's status calls "Cancelled" has an
    // icon of its own.
    int GetIconIndex(const CResultRow& row) const;

    // The address book of the query's contact columns (not owned; null: they show nothing).
    // ContactsChanged redraws them, sorts anew when the list is sorted by one, and finds anew
    // after the book changed.
    void SetContactBook(const CContactBook* book);
    void ContactsChanged(const CContactBook* book);

    // The stuck requests among the rows (not owned; null: none): they show their own icon, and
    // their cells' tooltips say why. StuckChanged redraws after the stuck rows changed.
    void SetStuckRequests(const CStuckRequests* stuck) { m_stuck = stuck; }
    void StuckChanged();
    // A cell's tooltip: a stuck request's reason; the status cell's long status text and code.
    QString GetToolTip(const CResultRow& row, int column) const;

    // The quick search: shows only the rows whose shown texts contain text (case folded as
    // the sort folds it); "" shows every row. The filter stays on for new results.
    void SetFilter(const QString& text);
    // The find bar opened or closed (CResultList::BeginFind, EndFind).
    void BeginFind() { m_list.BeginFind(); }
    void EndFind() { m_list.EndFind(); }
    BOOL IsFiltered() const { return m_list.IsFiltered(); }
    // The rows shown, their columns and the count of every row.
    const CResultList& GetResultList() const { return m_list; }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

private:
    struct CListColumn {
        int resultColumn;
        QString caption;
        int width;
    };

    void FindIconColumns();
    void MakeColumns();
    // Reorders the rows by order (which changes m_list), keeping the selection on its rows.
    void Reorder(const std::function<void()>& order);
    const std::vector<const CResultRow*>& Rows() const { return m_rowsBefore ? *m_rowsBefore : m_list.GetRows(); }
    QString CellText(const CResultRow& row, int resultColumn) const;

    const CQueryResult* m_result = nullptr;
    CResultList m_list;
    std::vector<CListColumn> m_columns;
    std::unordered_set<const CResultRow*> m_read;
    QList<QPixmap> m_icons;
    const CStuckRequests* m_stuck = nullptr;
    const CContactBook* m_contacts = nullptr;
    // By result column: the number column of a contact column, or -1.
    std::vector<int> m_contactNumbers;
    // While the filter changes: the rows the view still shows, until they have left it; then
    // none, until the matching ones have come.
    const std::vector<const CResultRow*>* m_rowsBefore = nullptr;
    bool m_rowsHidden = false;
    // Result columns the icon rule reads; -1 when the result has none of that name.
    int m_completedColumn = -1;
    int m_viewedColumn = -1;
    int m_statusColumn = -1;
    int m_deferredColumn = -1;
    int m_priorityColumn = -1;
};
