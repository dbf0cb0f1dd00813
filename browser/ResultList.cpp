#include "browser/ResultList.h"

#include "browser/ResultSort.h"
#include "query/QueryResult.h"
#include "storage/KeepError.h"

#include <new>

BOOL CResultList::Show(const CQueryResult* result, int sortColumn)
{
    m_result = nullptr;
    m_rows.clear();
    m_shownColumns.clear();
    if (!result)
        return TRUE;
    try {
        for (int i = 0; i < result->GetColumnCount(); ++i) {
            if (result->GetColumn(i)->IsShown())
                m_shownColumns.push_back(i);
        }
        m_rows.reserve(static_cast<size_t>(result->GetRowCount()));
    } catch (const std::bad_alloc&) {
        m_shownColumns.clear();
        return FailWith(ERROR_OUTOFMEMORY);
    }
    m_result = result;
    for (int i = 0; i < result->GetRowCount(); ++i)
        m_rows.push_back(result->GetRow(i));
    CResultSort::SortNewList(m_rows, sortColumn);
    m_sortName = sortColumn == NO_COLUMN ? "" : CResultSort::GetSortName(*result, sortColumn);
    return TRUE;
}

void CResultList::SortBy(int column)
{
    if (!m_result)
        return;
    CResultSort::Sort(m_rows, column);
    m_sortName = CResultSort::GetSortName(*m_result, column);
}

void CResultList::RemoveRow(size_t index)
{
    if (index < m_rows.size())
        m_rows.erase(m_rows.begin() + static_cast<std::ptrdiff_t>(index));
}

int CResultList::GetColumnWidth(size_t index) const
{
    if (index >= m_shownColumns.size())
        return -1;
    const DWORD stored = m_result->GetColumn(m_shownColumns[index])->GetWidth();
    return stored == 0 ? DEFAULT_COLUMN_WIDTH : static_cast<int>(stored);
}

const char* CResultList::GetColumnCaption(size_t index) const
{
    if (index >= m_shownColumns.size())
        return "";
    return m_result->GetColumn(m_shownColumns[index])->GetCaption();
}
