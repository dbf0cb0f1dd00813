#include "cli/ResultListSink.h"

#include <cstdio>

#include "browser/ResultSort.h"
#include "query/QueryResult.h"

namespace {

// The width of a list column whose query stores none.
constexpr int DEFAULT_COLUMN_WIDTH = 120;

}  // namespace

void CResultListSink::Populate(const CQueryResult* result, BOOL keepColumns)
{
    m_result = result;
    m_rows.clear();
    m_shownColumns.clear();
    if (!result)
        return;
    for (int i = 0; i < result->GetColumnCount(); ++i) {
        if (result->GetColumn(i)->IsShown())
            m_shownColumns.push_back(i);
    }
    m_rows.reserve(static_cast<size_t>(result->GetRowCount()));
    for (int i = 0; i < result->GetRowCount(); ++i)
        m_rows.push_back(result->GetRow(i));
    const int column = CResultSort::GetDefaultColumn(*result);
    if (column >= 0)
        SortBy(column);
}

// The columns are read from the result, so they go with it.
void CResultListSink::ReleaseResult()
{
    Populate(nullptr, FALSE);
}

BOOL CResultListSink::GetColumnWidth(int index, int& width) const
{
    if (index < 0 || static_cast<size_t>(index) >= m_shownColumns.size())
        return FALSE;
    const DWORD stored = m_result->GetColumn(m_shownColumns[static_cast<size_t>(index)])->GetWidth();
    width = stored == 0 ? DEFAULT_COLUMN_WIDTH : static_cast<int>(stored);
    return TRUE;
}

BOOL CResultListSink::GetColumnHeaderText(int index, char* buffer, size_t size) const
{
    if (index < 0 || static_cast<size_t>(index) >= m_shownColumns.size() || !buffer || size == 0)
        return FALSE;
    snprintf(buffer, size, "%s", m_result->GetColumn(m_shownColumns[static_cast<size_t>(index)])->GetCaption());
    return TRUE;
}

void CResultListSink::SortBy(int column)
{
    CResultSort::Sort(m_rows, column);
}
