#include "browser/ResultSort.h"

#include <algorithm>
#include <cstring>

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

void CResultSort::Sort(std::vector<const CResultRow*>& rows, int column)
{
    std::stable_sort(rows.begin(), rows.end(), [column](const CResultRow* a, const CResultRow* b) {
        return Compare(*a, *b, column) < 0;
    });
}
