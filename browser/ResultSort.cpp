#include "browser/ResultSort.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <new>

#include "query/ByteOrder.h"
#include "query/QueryResult.h"
#include "storage/TextFunctions.h"

namespace {

int CompareAscending(unsigned a, unsigned b)
{
    return a < b ? -1 : a > b ? 1 : 0;
}

int CompareNewestFirst(const CResultCell& a, const CResultCell& b)
{
    return CompareAscending(b.GetValue(), a.GetValue());
}

int CompareByDates(const CResultRow& a, const CResultRow& b)
{
    if (a.GetSubmitDateCell().IsPresent())
        return CompareNewestFirst(a.GetSubmitDateCell(), b.GetSubmitDateCell());
    if (a.GetReceiveDateCell().IsPresent())
        return CompareNewestFirst(a.GetReceiveDateCell(), b.GetReceiveDateCell());
    return 0;
}

}  // namespace

int CResultSort::Compare(const CResultRow& a, const CResultRow& b, int column)
{
    const CResultCell left = a.GetCell(column);
    const CResultCell right = b.GetCell(column);
    if (!left.IsPresent())
        return 0;
    int order;
    switch (left.GetTypeCode()) {
    case 0:
        order = CompareNoCase(left.GetText(), right.GetText());
        break;
    case 1:
    case 2:
        order = CompareAscending(left.GetValue(), right.GetValue());
        break;
    case 3:
        return CompareNewestFirst(left, right);
    default:
        return 0;
    }
    return order != 0 ? order : CompareByDates(a, b);
}

int CResultSort::GetDefaultColumn(const CQueryResult& result)
{
    const CResultRow* first = result.GetRow(0);
    if (!first)
        return -1;
    if (first->GetSubmitDateCell().IsPresent())
        return result.GetSubmitDateColumn();
    if (first->GetReceiveDateCell().IsPresent())
        return result.GetReceiveDateColumn();
    return -1;
}

const char* CResultSort::GetSortName(const CQueryResult& result, int column)
{
    const CResultColumn* sorted = result.GetColumn(column);
    if (!sorted)
        return "";
    if (strcmp(sorted->GetName(), "RECV_DATE/TIME") == 0)
        return "@ReceiveDateTime";
    if (strcmp(sorted->GetName(), "SUB_DATE/TIME") == 0)
        return "@SubmitDateTime";
    return sorted->GetName();
}

namespace {

// One row's sort key, taken out of its image once: the column's order as an unsigned 64-bit
// value (a text's folded prefix, a number, or a date turned so that newer is smaller), the
// date tie-break turned likewise, and the row's place, which makes the order total and so the
// sort stable. 16 bytes a row while the sort runs.
struct CSortKey {
    uint64_t order;
    DWORD tie;
    DWORD position;
};
static_assert(sizeof(CSortKey) == 16);

DWORD NewestFirst(DWORD seconds)
{
    return UINT32_MAX - seconds;
}

DWORD SlotValue(const CResultRow& row, DWORD offset)
{
    return ReadLittleEndian32(row.GetImage() + offset);
}

const char* SlotText(const CResultRow& row, DWORD offset)
{
    return reinterpret_cast<const char*>(row.GetImage() + offset + 4);
}

bool KeyBefore(const CSortKey& a, const CSortKey& b)
{
    if (a.order != b.order)
        return a.order < b.order;
    if (a.tie != b.tie)
        return a.tie < b.tie;
    return a.position < b.position;
}

// The slot offset of the date column that breaks ties: as CompareByDates chooses it.
const CResultColumn* GetTieColumn(const CQueryResult& result)
{
    if (result.GetSubmitDateColumn() >= 0)
        return result.GetColumn(result.GetSubmitDateColumn());
    return result.GetColumn(result.GetReceiveDateColumn());
}

// Sorts rows by column with tieDate (a date column, or null) newest first breaking the ties
// that column leaves; dateTie says whether a date column's ties are broken too. false, with
// the rows as they were, when the memory for the keys cannot be had.
bool SortByKeys(std::vector<const CResultRow*>& rows, const CResultColumn& column,
                const CResultColumn* tieDate, bool dateTie)
{
    const int type = column.GetTypeCode();
    const DWORD offset = column.GetSlotOffset();
    const bool breakTies = tieDate && (type != 3 || dateTie);
    std::vector<CSortKey> keys;
    try {
        keys.resize(rows.size());
    } catch (const std::bad_alloc&) {
        return false;
    }
    for (size_t i = 0; i < rows.size(); ++i) {
        const CResultRow& row = *rows[i];
        CSortKey& key = keys[i];
        if (type == 0)
            key.order = GetFoldedPrefix(SlotText(row, offset));
        else if (type == 3)
            key.order = NewestFirst(SlotValue(row, offset));
        else
            key.order = SlotValue(row, offset);
        key.tie = breakTies ? NewestFirst(SlotValue(row, tieDate->GetSlotOffset())) : 0;
        key.position = static_cast<DWORD>(i);
    }
    if (type == 0) {
        // Equal prefixes of 8 bytes or more: the rest of the texts decides.
        std::sort(keys.begin(), keys.end(), [&rows, offset](const CSortKey& a, const CSortKey& b) {
            if (a.order == b.order && (a.order & 0xFF) != 0) {
                const int rest = CompareNoCase(SlotText(*rows[a.position], offset) + 8,
                                               SlotText(*rows[b.position], offset) + 8);
                if (rest != 0)
                    return rest < 0;
            }
            return KeyBefore(a, b);
        });
    } else {
        std::sort(keys.begin(), keys.end(), KeyBefore);
    }
    // The keys' order field takes the row pointers in their new order, then the rows take them
    // back: no second array.
    for (CSortKey& key : keys)
        key.order = reinterpret_cast<uintptr_t>(rows[key.position]);
    for (size_t i = 0; i < rows.size(); ++i)
        rows[i] = reinterpret_cast<const CResultRow*>(static_cast<uintptr_t>(keys[i].order));
    return true;
}

// The sort by the comparison itself, where there is no memory for keys: slower, but the same
// order, and std::stable_sort does without its buffer when it cannot have one.
void SortByComparison(std::vector<const CResultRow*>& rows, int column)
{
    std::stable_sort(rows.begin(), rows.end(), [column](const CResultRow* a, const CResultRow* b) {
        return CResultSort::Compare(*a, *b, column) < 0;
    });
}

// The column of rows' result to sort by, or null when the rows keep their order.
const CResultColumn* GetSortColumn(const std::vector<const CResultRow*>& rows, int column)
{
    if (rows.size() < 2)
        return nullptr;
    const CResultColumn* sorted = rows.front()->GetResult()->GetColumn(column);
    if (!sorted || sorted->GetTypeCode() > 3)
        return nullptr;
    return sorted;
}

}  // namespace

void CResultSort::Sort(std::vector<const CResultRow*>& rows, int column)
{
    const CResultColumn* sorted = GetSortColumn(rows, column);
    if (sorted && !SortByKeys(rows, *sorted, GetTieColumn(*rows.front()->GetResult()), false))
        SortByComparison(rows, column);
}

void CResultSort::SortNewList(std::vector<const CResultRow*>& rows, int column)
{
    if (rows.empty())
        return;
    const CQueryResult& result = *rows.front()->GetResult();
    // The default column is the tie-break date, and equal dates keep result order, so a sort
    // by column with that tie-break on dates too gives the order of the two sorts.
    const int defaultIndex = GetDefaultColumn(result);
    const CResultColumn* defaultColumn = result.GetColumn(defaultIndex);
    const CResultColumn* sorted = GetSortColumn(rows, column);
    if (sorted ? SortByKeys(rows, *sorted, defaultColumn, true)
               : !defaultColumn || SortByKeys(rows, *defaultColumn, nullptr, false))
        return;
    if (defaultColumn)
        SortByComparison(rows, defaultIndex);
    if (sorted)
        SortByComparison(rows, column);
}
