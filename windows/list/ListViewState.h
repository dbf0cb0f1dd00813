// What the user has made of the record list's view, kept across a refresh: the selected records
// and the current record, known by table and record number since a refresh makes new rows of
// them, and the click sort (reversed or not) and scroll position, which live refresh keeps as
// well.
#pragma once

#include <set>
#include <string>
#include <utility>

#include "platform/Types.h"

class CPxQueueListView;

class CListViewState {
public:
    // Takes the state of the list as it is now.
    explicit CListViewState(const CPxQueueListView& list);

    // Selects the records again among the list's new rows and makes the current one current
    // again, scrolled into view; with sortAndScroll the click sort is applied again and the
    // scroll position put back instead.
    void Restore(CPxQueueListView& list, BOOL sortAndScroll) const;

private:
    using CRecordKey = std::pair<DWORD, DWORD>;  // table index, record number

    std::set<CRecordKey> m_selected;
    BOOL m_hasCurrent = FALSE;
    CRecordKey m_current;
    std::string m_sortName;
    BOOL m_reversed = FALSE;
    int m_scroll = 0;
};
