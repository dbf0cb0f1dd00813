/*
 * Keeps the rows of a query result in display order, as pointers, beside those that pass the text
 * filter. The filtered rows stay in the order of all rows, so sorting, reversing and removing are
 * done to both lists. Show starts over with a result and ends in ApplyFilter, which rebuilds the
 * filtered rows whenever the result or the text changes. For folded searches a copy of the shown
 * columns and the marks of the last search are kept, so that typing on can narrow the earlier
 * find.
 */
#include "browser/ResultList.h"

#include "browser/ContactBook.h"
#include "browser/ContactColumns.h"
#include "browser/ResultSort.h"
#include "browser/RowFilter.h"
#include "query/QueryResult.h"
#include "storage/KeepError.h"

#include <algorithm>
#include <new>
#include <unordered_map>
#include <unordered_set>

#include "query/ResultRow.h"
#include "storage/TextFunctions.h"

// The list points into the result, which must therefore stay alive until the next Show. A null
// result leaves the list empty and counts as success. The filter text is kept and applied to the
// new rows.
BOOL CResultList::Show(const CQueryResult* result, int sortColumn, BOOL reversed)
{
    m_result = nullptr;
    m_rows.clear();
    m_shownRows.clear();
    m_shownColumns.clear();
    // MakeFilterCopy knows the copy's result by its address alone, and a new result may lie where
    // a freed one was, so the copy has to go here.
    ReleaseFilterCopy();
    if (!result)
        return TRUE;
    try {
        for (int i = 0; i < result->GetColumnCount(); ++i) {
            if (result->GetColumn(i)->IsShown())
                m_shownColumns.push_back(i);
        }
        // With the room reserved, adding the rows below cannot run out of memory. m_result is set
        // only after this, so a failure leaves an empty list.
        m_rows.reserve(static_cast<size_t>(result->GetRowCount()));
    } catch (const std::bad_alloc&) {
        m_shownColumns.clear();
        return FailWith(ERROR_OUTOFMEMORY);
    }
    m_result = result;
    for (int i = 0; i < result->GetRowCount(); ++i)
        m_rows.push_back(result->GetRow(i));
    CResultSort::SortNewList(m_rows, sortColumn, m_contacts);
    m_sortName = sortColumn == NO_COLUMN ? "" : CResultSort::GetSortName(*result, sortColumn);
    m_sortColumn = sortColumn;
    m_reversed = FALSE;
    // Reverse turns the FALSE set above into TRUE. The shown rows are still empty here and are
    // made from the reversed rows afterwards.
    if (reversed && sortColumn != NO_COLUMN)
        Reverse();
    return ApplyFilter();
}

void CResultList::SortBy(int column)
{
    if (!m_result)
        return;
    // Rows equal in this column keep their earlier order: sorting by name and then by date leaves
    // the names in order within each date.
    CResultSort::Sort(m_rows, column, m_contacts);
    // The shown rows are in the order of all rows, so the same stable sort keeps them so.
    CResultSort::Sort(m_shownRows, column, m_contacts);
    m_sortName = CResultSort::GetSortName(*m_result, column);
    m_sortColumn = column;
    m_reversed = FALSE;
}

void CResultList::Reverse()
{
    if (!m_result)
        return;
    // The shown rows are in the order of all rows, and stay so reversed.
    std::reverse(m_rows.begin(), m_rows.end());
    std::reverse(m_shownRows.begin(), m_shownRows.end());
    m_reversed = !m_reversed;
}

// The index counts the rows as displayed. If the filter shows the rows A and C of A, B, C, index 1
// removes C from both lists. An index past the end is ignored.
void CResultList::RemoveRow(size_t index)
{
    if (!IsFiltered()) {
        if (index < m_rows.size())
            m_rows.erase(m_rows.begin() + static_cast<std::ptrdiff_t>(index));
        return;
    }
    if (index >= m_shownRows.size())
        return;
    const CResultRow* row = m_shownRows[index];
    m_shownRows.erase(m_shownRows.begin() + static_cast<std::ptrdiff_t>(index));
    const auto found = std::find(m_rows.begin(), m_rows.end(), row);
    if (found != m_rows.end())
        m_rows.erase(found);
}

BOOL CResultList::SetFilter(const char* text)
{
    m_filter = text ? text : "";
    return ApplyFilter();
}

BOOL CResultList::BeginFind()
{
    // Set before ApplyFilter, which would otherwise release the copy for an empty text. With it,
    // the copy is ready before the first letter is typed.
    m_finding = TRUE;
    return m_filter.empty() ? ApplyFilter() : TRUE;
}

void CResultList::EndFind()
{
    m_finding = FALSE;
    // A filter that is still set keeps its copy and marks for the next change of the text.
    if (m_filter.empty())
        ReleaseFilterCopy();
}

void CResultList::MakeFilterCopy()
{
    if (m_result && m_folded.GetResult() != m_result)
        m_folded.Build(*m_result, m_shownColumns);
}

BOOL CResultList::ApplyFilter()
{
    m_shownRows.clear();
    if (!m_result || (m_filter.empty() && !m_finding)) {
        ReleaseFilterCopy();
        return TRUE;
    }
    try {
        if (m_filter.empty()) {
            MakeFilterCopy();
            return TRUE;
        }
        const CRowFilter filter(m_filter.c_str());
        if (!filter.IsFoldedSearch()) {
            // This search leaves no marks, so the text of an older one must not let a later search
            // narrow from them.
            m_foundText.clear();
            filter.Select(*m_result, m_rows, m_shownColumns, m_shownRows);
            AddContactMatches();
            return TRUE;
        }
        MakeFilterCopy();
        const std::string& folded = filter.GetFoldedText();
        // After "mil", a search for "mill" can only match rows already marked, since each text
        // with "mill" contains "mil". Going to "mal" or back to "mi" needs all rows again.
        const BOOL narrow = !m_foundText.empty() && folded.find(m_foundText) != std::string::npos;
        // Empty while the marks are being changed: if Mark throws, no later search builds on
        // half-made marks.
        m_foundText.clear();
        filter.Mark(m_folded, m_found, narrow);
        m_foundText = folded;
        CRowFilter::SelectMarked(*m_result, m_found, m_rows, m_shownRows);
        AddContactMatches();
    } catch (const std::bad_alloc&) {
        // Out of memory drops the filter altogether, so no partly filtered list remains.
        m_filter.clear();
        m_shownRows.clear();
        ReleaseFilterCopy();
        return FailWith(ERROR_OUTOFMEMORY);
    }
    return TRUE;
}

// Adds the rows whose number belongs to a contact with the filter text in its name. The list is
// rebuilt from m_rows instead of appended to, which keeps the shown rows in the order of all rows.
void CResultList::AddContactMatches()
{
    if (!m_contacts)
        return;
    const std::vector<int> numbers = CContactColumns::FindNumberColumns(*m_result);
    std::vector<int> shownNumbers;
    for (const int column : m_shownColumns) {
        // A negative value marks a column without a number to look up.
        if (numbers[static_cast<size_t>(column)] >= 0)
            shownNumbers.push_back(numbers[static_cast<size_t>(column)]);
    }
    if (shownNumbers.empty())
        return;
    // A book has few names and a list many rows: each name is looked at once.
    std::unordered_map<const std::string*, bool> nameMatches;
    const std::unordered_set<const CResultRow*> found(m_shownRows.begin(), m_shownRows.end());
    std::vector<const CResultRow*> shown;
    for (const CResultRow* row : m_rows) {
        bool matches = found.count(row) != 0;
        for (size_t i = 0; !matches && i < shownNumbers.size(); ++i) {
            const std::string* name = m_contacts->Find(row->GetCell(shownNumbers[i]).GetText());
            if (!name)
                continue;
            const auto [entry, fresh] = nameMatches.try_emplace(name, false);
            if (fresh)
                entry->second = FindNoCase(name->c_str(), m_filter.c_str()) != nullptr;
            matches = entry->second;
        }
        if (matches)
            shown.push_back(row);
    }
    m_shownRows.swap(shown);
}

void CResultList::ReleaseFilterCopy()
{
    m_folded.Clear();
    // Swapping with an empty vector gives the memory back, which clear would not do.
    std::vector<BYTE>().swap(m_found);
    m_foundText.clear();
}

int CResultList::GetColumnWidth(size_t index) const
{
    // Covers the list without a result too: it has no shown columns, so m_result is not used while
    // null.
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
