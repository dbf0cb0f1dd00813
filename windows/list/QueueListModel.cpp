/*
 * Serves a query result to a Qt table view without copying it: the row list holds pointers to the
 * result's rows, and m_columns maps list columns to result columns. SetResult prepares a new row
 * list aside and swaps it in between Qt's begin and end notices; sorting goes through Reorder and
 * filtering through SetFilter, which send their own. To draw, data turns a view position into a
 * row and a result column, then asks for the text, tooltip or icon. Column numbers used for icons
 * and contacts belong to one result, so FindIconColumns runs again whenever the result changes.
 */
#include "windows/list/QueueListModel.h"

#include <cstring>
#include <new>

#include "browser/ContactColumns.h"
#include "browser/PxQueueDoc.h"
#include "query/QueryResult.h"
#include "statustext/Pyrite.h"
#include "storage/Utf8Text.h"
#include "windows/list/StuckRequests.h"

namespace {

// The width of a column whose query stores none.
constexpr int kDefaultColumnWidth = 120;
// Room for a number cell's "%u" text.
constexpr size_t kNumberText = 24;
constexpr int kDateType = 3;
constexpr int kTextType = 0;

}  // namespace

CQueueListModel::CQueueListModel(QObject* parent) : QAbstractTableModel(parent)
{
}

// With keepColumns the old result column numbers in m_columns stay in use, so the new result must
// have its columns in the same places. When Show fails, an empty list is swapped in by the same
// path, and FALSE is returned only after the model's notices are complete.
BOOL CQueueListModel::SetResult(const CQueryResult* result, BOOL keepColumns)
{
    // A list left without columns (by a run that yielded nothing) makes them again.
    const bool columnsChange = !result || !keepColumns || m_columns.empty();
    // Filled aside, so that the view goes on reading the old rows until a begin notice is sent. It
    // takes over the contact book, filter and find state, which would be lost when it replaces
    // m_list.
    CResultList incoming;
    incoming.SetContactBook(m_contacts);
    incoming.SetFilter(m_list.GetFilter().c_str());
    if (m_list.IsFinding())
        incoming.BeginFind();
    // The old rows' folded texts go before the new ones are made.
    m_list.ReleaseFilterCopy();
    const BOOL shown = incoming.Show(result);
    if (!shown)
        incoming.Show(nullptr);
    if (columnsChange) {
        beginResetModel();
        // Read marks are pointers to rows of the old result and mean nothing for the new one.
        m_read.clear();
        m_list = std::move(incoming);
        // Taken from the list and not from the argument, so that after a failed Show the two
        // agree.
        m_result = m_list.GetResult();
        MakeColumns();
        FindIconColumns();
        endResetModel();
        return shown;
    }
    // Rows come in without a reset, so the header keeps its widths.
    ReleaseResult();
    // Counted on the incoming list, because Qt wants the range announced before m_list holds the
    // rows.
    const int count = static_cast<int>(incoming.GetRows().size());
    if (count > 0)
        beginInsertRows(QModelIndex(), 0, count - 1);
    m_list = std::move(incoming);
    m_result = m_list.GetResult();
    // Must come before endInsertRows: the view may ask for cells during that call, and CellText
    // indexes m_contactNumbers by result column.
    FindIconColumns();
    if (count > 0)
        endInsertRows();
    return shown;
}

void CQueueListModel::ReleaseResult()
{
    if (!Rows().empty()) {
        beginRemoveRows(QModelIndex(), 0, static_cast<int>(Rows().size()) - 1);
        m_list.Show(nullptr);
        m_read.clear();
        endRemoveRows();
    }
    // Also reached when no row was visible, as with a filter that matches nothing; the branch
    // above was skipped then, but the list may still hold the result.
    m_list.Show(nullptr);
    m_result = nullptr;
    // With m_result null this empties m_contactNumbers. The columns that stay do not index it,
    // since GetResultColumn answers -1 without a result.
    FindIconColumns();
}

void CQueueListModel::MakeColumns()
{
    m_columns.clear();
    if (!m_result)
        return;
    for (int i = 0; i < m_result->GetColumnCount(); ++i) {
        const CResultColumn* column = m_result->GetColumn(i);
        // Hidden columns are skipped but still counted by i: with columns 0 to 3 and column 1
        // hidden, list columns 0, 1, 2 map to result columns 0, 2, 3.
        if (!column->IsShown())
            continue;
        std::string caption;
        CUtf8Text::AppendAnsi(caption, column->GetCaption());
        const int width = column->GetWidth() ? static_cast<int>(column->GetWidth()) : kDefaultColumnWidth;
        m_columns.push_back({i, QString::fromStdString(caption), width});
    }
}

void CQueueListModel::FindIconColumns()
{
    m_completedColumn = m_result ? m_result->FindColumn("COMP_DATE/TIME") : -1;
    m_viewedColumn = m_result ? m_result->FindColumn("VIEWED") : -1;
    m_statusColumn = m_result ? m_result->FindColumn("STATUS") : -1;
    m_deferredColumn = m_result ? m_result->FindColumn("DEFERRED") : -1;
    m_priorityColumn = m_result ? m_result->FindColumn("PRIORITY") : -1;
    m_contactNumbers = m_result ? CContactColumns::FindNumberColumns(*m_result) : std::vector<int>();
}

void CQueueListModel::SetContactBook(const CContactBook* book)
{
    // Kept here for CellText and for the lists SetResult makes later, and passed to the present
    // list. No notice is sent; ContactsChanged does that.
    m_contacts = book;
    m_list.SetContactBook(book);
}

void CQueueListModel::ContactsChanged(const CContactBook* book)
{
    SetContactBook(book);
    // A list sorted by a contact column goes by the new names; rows that tie keep the order
    // the sort found them in.
    const int sorted = m_list.GetSortColumn();
    if (m_result && CContactColumns::FindNumberColumn(*m_result, sorted) >= 0) {
        Reorder([this, sorted] {
            const BOOL reversed = m_list.IsReversed();
            // Undoing the reversal first keeps tied rows in place. Say c, b, a is shown reversed
            // and a ties with b: it becomes a, b, c, stays so when sorted, and reverses to c, b,
            // a. Sorting c, b, a directly would give b, a, c and then c, a, b.
            if (reversed)
                m_list.Reverse();
            m_list.SortBy(sorted);
            if (reversed)
                m_list.Reverse();
        });
    }
    if (!m_list.IsFiltered()) {
        if (rowCount() > 0)
            emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1), {Qt::DisplayRole});
        return;
    }
    // The rows found by a contact's name change with the book.
    const QString filter = QString::fromStdString(m_list.GetFilter());
    // SetFilter returns at once for a text it already has, so the filter is cleared first to make
    // the second call search the new names.
    SetFilter(QString());
    SetFilter(filter);
}

const CResultRow* CQueueListModel::GetRow(int row) const
{
    if (row < 0 || static_cast<size_t>(row) >= Rows().size())
        return nullptr;
    return Rows()[static_cast<size_t>(row)];
}

int CQueueListModel::GetResultColumn(int column) const
{
    if (column < 0 || static_cast<size_t>(column) >= m_columns.size())
        return -1;
    const int resultColumn = m_columns[static_cast<size_t>(column)].resultColumn;
    // Columns outlive their result, so the mapping is checked against the present one: a column
    // mapped to 5 gives -1 when there is no result or it has only 5 columns.
    return m_result && resultColumn < m_result->GetColumnCount() ? resultColumn : -1;
}

int CQueueListModel::GetInitialWidth(int column) const
{
    if (column < 0 || static_cast<size_t>(column) >= m_columns.size())
        return kDefaultColumnWidth;
    return m_columns[static_cast<size_t>(column)].width;
}

QString CQueueListModel::GetCaption(int column) const
{
    if (column < 0 || static_cast<size_t>(column) >= m_columns.size())
        return QString();
    return m_columns[static_cast<size_t>(column)].caption;
}

void CQueueListModel::ClickColumn(int column)
{
    const int resultColumn = GetResultColumn(column);
    if (resultColumn < 0)
        return;
    // Compared as result columns, the numbering m_list uses. A third click reverses again, which
    // brings back the first click's order.
    if (resultColumn == m_list.GetSortColumn())
        Reorder([this] { m_list.Reverse(); });
    else
        Reorder([this, resultColumn] { m_list.SortBy(resultColumn); });
}

void CQueueListModel::SortByColumn(int column, BOOL reversed)
{
    const int resultColumn = GetResultColumn(column);
    if (resultColumn < 0)
        return;
    // Both steps run in one Reorder, so the view sees a single layout change.
    Reorder([this, resultColumn, reversed] {
        m_list.SortBy(resultColumn);
        if (reversed)
            m_list.Reverse();
    });
}

int CQueueListModel::GetSortColumn() const
{
    if (m_list.GetSortColumn() == CResultList::NO_COLUMN)
        return -1;
    // Translates the list's result column back to a list column. The search finds none when the
    // rows are sorted by a column that is not shown.
    for (int column = 0; column < columnCount(); ++column) {
        if (GetResultColumn(column) == m_list.GetSortColumn())
            return column;
    }
    return -1;
}

Qt::SortOrder CQueueListModel::GetSortOrder() const
{
    const CResultColumn* sorted = m_result ? m_result->GetColumn(m_list.GetSortColumn()) : nullptr;
    // A date column starts newest first, so its unreversed sort is descending and its reversed one
    // ascending; for other types it is the other way round. The inequality covers all four cases.
    const bool newestFirst = sorted && sorted->GetTypeCode() == kDateType;
    return newestFirst != bool(m_list.IsReversed()) ? Qt::DescendingOrder : Qt::AscendingOrder;
}

void CQueueListModel::Reorder(const std::function<void()>& order)
{
    // Has to precede persistentIndexList, because views and selection models may store their
    // persistent indexes in answer to this signal.
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    const QModelIndexList persistent = persistentIndexList();
    std::vector<const CResultRow*> held;
    held.reserve(static_cast<size_t>(persistent.size()));
    // The row pointers are noted before order runs, since afterwards the old row numbers lead to
    // other rows.
    for (const QModelIndex& index : persistent)
        held.push_back(GetRow(index.row()));
    order();
    if (!persistent.isEmpty()) {
        // The result's rows lie in one vector, so a row's place there indexes its new position.
        const CResultRow* first = m_result->GetRow(0);
        // Maps result row to list row, with -1 for rows not in the list. If the list becomes r2,
        // r0, r1, position is 1, 2, 0, so an index that was on r2 moves to list row 0.
        std::vector<int> position(static_cast<size_t>(m_result->GetRowCount()), -1);
        for (size_t i = 0; i < Rows().size(); ++i)
            position[static_cast<size_t>(Rows()[i] - first)] = static_cast<int>(i);
        QModelIndexList moved;
        moved.reserve(persistent.size());
        for (qsizetype i = 0; i < persistent.size(); ++i) {
            const int row = held[static_cast<size_t>(i)]
                                ? position[static_cast<size_t>(held[static_cast<size_t>(i)] - first)]
                                : -1;
            moved.push_back(row >= 0 ? index(row, persistent[i].column()) : QModelIndex());
        }
        changePersistentIndexList(persistent, moved);
    }
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

void CQueueListModel::RemoveListRow(int row)
{
    if (!GetRow(row))
        return;
    beginRemoveRows(QModelIndex(), row, row);
    // Erased while the list still has the pointer at this place; after RemoveRow the same number
    // means the next row.
    m_read.erase(Rows()[static_cast<size_t>(row)]);
    m_list.RemoveRow(static_cast<size_t>(row));
    endRemoveRows();
}

void CQueueListModel::MarkRead(int row)
{
    const CResultRow* shown = GetRow(row);
    if (!shown)
        return;
    // The mark lives in the model only, since the result's VIEWED cell keeps its old value.
    // GetIconIndex looks at it just for results without a completion column.
    m_read.insert(shown);
    const QModelIndex cell = index(row, 0);
    emit dataChanged(cell, cell, {Qt::DecorationRole, IconIndexRole});
}

int CQueueListModel::GetIconIndex(const CResultRow& row) const
{
    // Without a completion column only the read state counts, and a mark from MarkRead wins over
    // the stored VIEWED value.
    if (m_completedColumn < 0) {
        if (m_read.count(&row))
            return kIconRead;
        if (m_viewedColumn < 0)
            return kIconFailed;
        return row.GetCell(m_viewedColumn).GetValue() != 0 ? kIconRead : kIconUnread;
    }
    if (row.GetCell(m_completedColumn).GetValue() != 0) {
        // A completed row counts as sent only with a status of 0; a result without a STATUS column
        // gives the failed icon.
        const bool sent = m_statusColumn >= 0 && row.GetCell(m_statusColumn).GetValue() == 0;
        return sent ? kIconSent : kIconFailed;
    }
    // Asked after completion and before deferral and priority, so a stuck request shows as stuck
    // even when it is also deferred or urgent.
    if (m_stuck && m_stuck->GetReason(&row))
        return kIconStuck;
    const bool deferred = m_deferredColumn >= 0 && row.GetCell(m_deferredColumn).GetValue() != 0;
    const char* priority = m_priorityColumn >= 0 ? row.GetCell(m_priorityColumn).GetText() : "";
    switch (CPxQueueDoc::GetOpenRequestState(deferred, priority)) {
    case CPxQueueDoc::OpenRequest::Deferred:
        return kIconDeferred;
    case CPxQueueDoc::OpenRequest::Cancelled:
        // With a status code the status reads as its text, not "Cancelled".
        if (m_statusColumn < 0 || row.GetCell(m_statusColumn).GetValue() == 0)
            return kIconCancelled;
        // A cancelled request with a status code goes on to the priority test below, as a pending
        // one does.
        break;
    case CPxQueueDoc::OpenRequest::Pending:
        break;
    }
    if (strcmp(priority, "U") == 0 || strcmp(priority, "I") == 0)
        return kIconUrgent;
    return kIconPending;
}

void CQueueListModel::StuckChanged()
{
    // An empty list has no valid corner cells to report.
    if (rowCount() > 0)
        emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1),
                         {Qt::DecorationRole, IconIndexRole, Qt::ToolTipRole});
}

QString CQueueListModel::GetToolTip(const CResultRow& row, int column) const
{
    QStringList lines;
    const int resultColumn = GetResultColumn(column);
    // The first test matters when the result has no STATUS column: both numbers can then be -1 and
    // would match.
    if (resultColumn >= 0 && resultColumn == m_statusColumn) {
        // The list shows the short text; the code and the long text are here, so that the raw
        // code is never hidden.
        const DWORD code = row.GetCell(resultColumn).GetValue();
        char text[CRecordSetDocument::STATUS_TEXT_SIZE];
        std::string longText;
        if (code != 0)
            CUtf8Text::AppendAnsi(longText, statusLongString(code, text, sizeof text));
        const QString shown = code != 0 ? QString::fromStdString(longText) : CellText(row, resultColumn);
        lines.push_back(QStringLiteral("%1 (code %2)").arg(shown).arg(code));
    }
    // Added whatever the column, so each cell of a stuck row explains it; on the status cell it
    // follows as a second line.
    const std::string* reason = m_stuck ? m_stuck->GetReason(&row) : nullptr;
    if (reason)
        lines.push_back(QStringLiteral("Stuck: ") + QString::fromStdString(*reason));
    return lines.join(QLatin1Char('\n'));
}

void CQueueListModel::SetFilter(const QString& text)
{
    const std::string filter = text.toStdString();
    if (filter == m_list.GetFilter())
        return;
    // The view goes on seeing a copy of the rows it shows while the list filters anew. When the
    // filter leaves the same rows (a text every row holds), nothing leaves the view: it keeps its
    // selection and scroll position. Otherwise the rows leave and the matching ones come back,
    // without a reset, so the header keeps its widths. Without memory for the copy, the rows
    // leave before the list filters.
    const int shown = rowCount();
    std::vector<const CResultRow*> before;
    try {
        before = m_list.GetRows();
    } catch (const std::bad_alloc&) {
        before.clear();
    }
    const bool copied = before.size() == static_cast<size_t>(shown);
    if (copied) {
        // From here Rows reads the local copy, so rowCount and GetRow still match what the view
        // knows. The pointer must be cleared before this function returns.
        m_rowsBefore = &before;
        m_list.SetFilter(filter.c_str());
        if (m_list.GetRows() == before) {
            m_rowsBefore = nullptr;
            return;
        }
    }
    if (shown > 0)
        beginRemoveRows(QModelIndex(), 0, shown - 1);
    // Makes rowCount 0 until the insertion. With 5 rows shown and 2 matching, the view is told
    // that rows 0 to 4 go and then that rows 0 to 1 come.
    m_rowsHidden = true;
    m_rowsBefore = nullptr;
    if (shown > 0)
        endRemoveRows();
    if (!copied)
        m_list.SetFilter(filter.c_str());
    // Asks Rows and not rowCount, which still answers 0 while the rows are hidden.
    const int after = static_cast<int>(Rows().size());
    if (after > 0)
        beginInsertRows(QModelIndex(), 0, after - 1);
    m_rowsHidden = false;
    if (after > 0)
        endInsertRows();
}

int CQueueListModel::rowCount(const QModelIndex& parent) const
{
    // A table's cells have no children, so a valid parent has no rows.
    return parent.isValid() || m_rowsHidden ? 0 : static_cast<int>(Rows().size());
}

int CQueueListModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(m_columns.size());
}

QString CQueueListModel::CellText(const CResultRow& row, int resultColumn) const
{
    // The caller must pass a valid column of the present result, as this lookup is not checked. A
    // contact column's text comes from the address book instead of the cell.
    const int contactNumber = m_contactNumbers[static_cast<size_t>(resultColumn)];
    if (contactNumber >= 0)
        return QString::fromUtf8(CContactColumns::GetText(m_contacts, row, contactNumber));
    const CResultCell cell = row.GetCell(resultColumn);
    char number[kNumberText];
    std::string text;
    // Table texts are cp1252; a date is formatted from the user's locale, so it may be UTF-8.
    if (cell.GetTypeCode() == kDateType)
        CUtf8Text::AppendNative(text, cell.GetText());
    else
        CUtf8Text::AppendAnsi(text, cell.GetDisplayText(number, sizeof number));
    return QString::fromStdString(text);
}

QVariant CQueueListModel::data(const QModelIndex& index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return QVariant();
    const CResultRow* row = GetRow(index.row());
    const int resultColumn = GetResultColumn(index.column());
    if (!row)
        return QVariant();
    switch (role) {
    case Qt::DisplayRole:
        // A column the present result lacks is drawn blank.
        return resultColumn >= 0 ? CellText(*row, resultColumn) : QString();
    case SortValueRole: {
        if (resultColumn < 0)
            return QVariant();
        const CResultCell cell = row->GetCell(resultColumn);
        if (cell.GetTypeCode() == kTextType)
            return CellText(*row, resultColumn);
        // Numbers, logicals and dates are handed over unsigned, so they sort by value and not by
        // their formatted text.
        return static_cast<uint>(cell.GetValue());
    }
    case Qt::ToolTipRole: {
        const QString tip = GetToolTip(*row, index.column());
        return tip.isEmpty() ? QVariant() : QVariant(tip);
    }
    case IconIndexRole:
        return index.column() == 0 ? QVariant(GetIconIndex(*row)) : QVariant();
    case Qt::DecorationRole: {
        if (index.column() != 0)
            return QVariant();
        const int icon = GetIconIndex(*row);
        // An icon set that is empty or too short leaves the cell without a picture; IconIndexRole
        // still gives the number.
        return icon < m_icons.size() ? QVariant(m_icons[icon]) : QVariant();
    }
    default:
        return QVariant();
    }
}

QVariant CQueueListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // Needs only m_columns, so captions stay while no result is held.
    if (orientation != Qt::Horizontal || section < 0 ||
        static_cast<size_t>(section) >= m_columns.size())
        return QVariant();
    if (role == Qt::DisplayRole)
        return m_columns[static_cast<size_t>(section)].caption;
    if (role == Qt::TextAlignmentRole)
        return QVariant::fromValue(Qt::AlignLeft | Qt::AlignVCenter);
    return QVariant();
}
