#include "browser/ListedFax.h"

#include <strings.h>

#include <algorithm>
#include <cstring>

#include "query/DateValue.h"
#include "query/QueryResult.h"
#include "query/RecordSet.h"
#include "query/ResultRow.h"
#include "storage/DbfTable.h"
#include "storage/KeepError.h"

namespace {

constexpr const char* kListedFields[] = {"SUB_DATE/TIME", "RECV_DATE/TIME", "PRI_DEST", "RECV_FILE"};

}  // namespace

CListedFax::CListedFax(const CResultRow& row)
{
    if (!row.GetResult())
        return;
    for (const char* name : kListedFields)
        Keep(row, row.GetResult()->FindColumn(name));
}

void CListedFax::Keep(const CResultRow& row, int column)
{
    const CResultColumn* listed = row.GetResult()->GetColumn(column);
    if (!listed || (listed->GetTypeCode() != 0 && listed->GetTypeCode() != 3) ||
        strcasecmp(listed->GetName(), "STATUS") == 0)
        return;
    const CResultCell cell = row.GetCell(column);
    CValue value;
    value.field = listed->GetName();
    value.typeCode = listed->GetTypeCode();
    value.value = cell.GetValue();
    value.text = cell.GetText();
    // As many characters as the record set kept of the field's text: the column's text length,
    // or what its cells keep.
    value.textLength = static_cast<int>(std::min<DWORD>(listed->GetTextLength(), listed->GetKeptLength()));
    m_values.push_back(std::move(value));
}

BOOL CListedFax::IsCurrentRecord(const CQueueTable& table) const
{
    const BYTE* buffer = table.GetRecordBuffer();
    if (!buffer || buffer[0] != ' ')
        return FailWith(ERROR_FILE_NOT_FOUND);
    for (const CValue& listed : m_values) {
        const int field = table.FindField(listed.field.c_str());
        if (listed.typeCode == 3) {
            SYSTEMTIME time;
            // As the record set makes a date cell's value (a date before 1970 or an hour that
            // no day has included).
            const DWORD seconds = table.GetDate(field, time) ? CDateValue::FieldSeconds(time) : 0;
            if (seconds != listed.value)
                return FailWith(ERROR_FILE_NOT_FOUND);
            continue;
        }
        std::string text(static_cast<size_t>(std::max(listed.textLength, 0)) + 1, '\0');
        // A date field's text keeps one character less than the size it is given.
        const char type = table.GetFieldType(field);
        const BOOL dateText = type == 'D' || type == 'T';
        if (listed.textLength > 0 && field >= 0)
            table.GetText(field, text.data(), listed.textLength + (dateText ? 1 : 0));
        if (strcmp(text.c_str(), listed.text.c_str()) != 0)
            return FailWith(ERROR_FILE_NOT_FOUND);
    }
    return TRUE;
}

BOOL CListedFax::IsGone(DWORD error)
{
    return error == ERROR_FILE_NOT_FOUND || CRecordSet::IsEndOfTable(error);
}
