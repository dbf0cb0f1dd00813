/*
 * Passes the document's result on to a CResultList and answers questions about columns from that
 * same list, so the answers change with Populate and ReleaseResult.
 */
#include "cli/ResultListSink.h"

#include <cstdio>

void CResultListSink::Populate(const CQueryResult* result, BOOL)
{
    m_showFailed = !m_list.Show(result, m_sortColumn, m_reversed);
}

// The columns are read from the result, so they go with it.
void CResultListSink::ReleaseResult()
{
    m_list.Show(nullptr);
}

BOOL CResultListSink::GetColumnWidth(int index, int& width) const
{
    // A negative index must be caught before the cast, which would make it huge. On FALSE width
    // stays untouched.
    if (index < 0 || m_list.GetColumnWidth(static_cast<size_t>(index)) < 0)
        return FALSE;
    width = m_list.GetColumnWidth(static_cast<size_t>(index));
    return TRUE;
}

BOOL CResultListSink::GetColumnHeaderText(int index, char* buffer, size_t size) const
{
    if (index < 0 || static_cast<size_t>(index) >= m_list.GetShownColumns().size() || !buffer || size == 0)
        return FALSE;
    snprintf(buffer, size, "%s", m_list.GetColumnCaption(static_cast<size_t>(index)));
    return TRUE;
}
