#include "browser/RowFilter.h"

#include "query/ResultCell.h"
#include "query/QueryResult.h"
#include "storage/TextFunctions.h"
#include "storage/Utf8Text.h"

namespace {

constexpr int kDateType = 3;
// Room for a number cell's "%u" text.
constexpr size_t kNumberText = 24;

}  // namespace

CRowFilter::CRowFilter(const char* text) : m_native(text ? text : "")
{
    m_hasAnsi = CUtf8Text::ToAnsi(m_native.c_str(), m_ansi);
}

BOOL CRowFilter::Matches(const CResultRow& row, const std::vector<int>& shownColumns) const
{
    if (IsEmpty())
        return TRUE;
    char number[kNumberText];
    for (const int column : shownColumns) {
        const CResultCell cell = row.GetCell(column);
        if (cell.GetTypeCode() == kDateType) {
            if (FindNoCase(cell.GetText(), m_native.c_str()))
                return TRUE;
        } else if (m_hasAnsi && FindNoCase(cell.GetDisplayText(number, sizeof number), m_ansi.c_str())) {
            return TRUE;
        }
    }
    return FALSE;
}

void CRowFilter::Select(const std::vector<const CResultRow*>& rows, const std::vector<int>& shownColumns,
                        std::vector<const CResultRow*>& matches) const
{
    matches.clear();
    for (const CResultRow* row : rows) {
        if (Matches(*row, shownColumns))
            matches.push_back(row);
    }
}
