#include "query/ColumnPlan.h"

#include <strings.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <utility>

#include "query/QueryColumn.h"
#include "query/QueryDefinition.h"
#include "query/RecordSet.h"
#include "storage/DateTimeFormat.h"
#include "storage/DbfTable.h"

namespace {

// Date texts are measured in a work area of this size; no date and time text comes near it.
constexpr int DATE_WORK_SIZE = 256;
// The fewest characters a column keeps: room that every column had, so a text cut to it reads
// as it always did.
constexpr DWORD FEWEST_KEPT = 19;

// The longest text FormatDateTime makes at size in the user's locale, found by formatting a
// date of each month on each day of the week, before and after noon, at 59 minutes and seconds;
// kept per size and kind.
class CDateTextLengths {
public:
    DWORD GetLongest(int size, BOOL dateOnly)
    {
        size = std::min(size, DATE_WORK_SIZE);
        for (const CEntry& entry : m_entries) {
            if (entry.size == size && entry.dateOnly == dateOnly)
                return entry.longest;
        }
        DWORD longest = 0;
        char text[DATE_WORK_SIZE];
        for (WORD month = 1; month <= 12; ++month) {
            for (WORD day = 22; day <= 28; ++day) {
                for (WORD hour : {10, 22}) {
                    const SYSTEMTIME time = {2099, month, 0, day, hour, 59, 59, 0};
                    FormatDateTime(time, text, size, dateOnly);
                    longest = std::max<DWORD>(longest, static_cast<DWORD>(strlen(text)));
                }
            }
        }
        m_entries.push_back({size, dateOnly, longest});
        return longest;
    }

private:
    struct CEntry {
        int size;
        BOOL dateOnly;
        DWORD longest;
    };
    std::vector<CEntry> m_entries;
};

// What a column can take from its field in one table.
struct CFieldNeed {
    DWORD characters = 0;  // the most characters of its text
    BOOL gives = FALSE;    // whether the field gives the column anything at all
};

// The most characters the column can take from its field in table: as many as its text length
// says, at most what the field holds; for the status text, which the field does not bound, the
// longest status text.
CFieldNeed NeedOf(const CQueueTable& table, const CQueryColumn& column, CDateTextLengths& dateTexts)
{
    CFieldNeed need;
    const int field = table.FindField(column.GetName());
    if (field < 0)
        return need;
    const DWORD kept = column.GetTextLength();
    const char type = table.GetFieldType(field);
    const bool dateField = type == 'D' || type == 'T';
    const BOOL status = CColumnPlan::IsStatusColumn(column);
    // A number, a logical and the status give their value; a date column only a date field's.
    need.gives = status || column.GetTypeCode() == CQueryColumn::TYPE_NUMBER ||
                 column.GetTypeCode() == CQueryColumn::TYPE_LOGICAL ||
                 (column.GetTypeCode() == CQueryColumn::TYPE_DATE && dateField);
    if (kept == 0)
        return need;
    if (status) {
        need.characters = std::min<DWORD>(kept, CRecordSetDocument::STATUS_TEXT_SIZE - 1);
        return need;
    }
    switch (column.GetTypeCode()) {
    case CQueryColumn::TYPE_TEXT:
        if (dateField)
            need.characters = std::min<DWORD>(dateTexts.GetLongest(100, type == 'D'), kept);
        else
            need.characters = std::min<DWORD>(static_cast<DWORD>(table.GetFieldInfo(field)->length), kept);
        need.gives = need.characters > 0;
        break;
    case CQueryColumn::TYPE_LOGICAL:
        need.characters = 1;
        break;
    case CQueryColumn::TYPE_DATE:
        if (dateField)
            need.characters = dateTexts.GetLongest(static_cast<int>(std::min<DWORD>(kept + 1, DATE_WORK_SIZE)), FALSE);
        break;
    default:
        break;
    }
    return need;
}

// The characters a column keeps: its text length cut to what its field needs, never fewer
// than the fewest.
DWORD KeptOf(DWORD textLength, DWORD need)
{
    return std::max(std::min(textLength, need), FEWEST_KEPT);
}

// How a column's cells are kept, for what the fields of the tables give it.
CImageLayout::Encoding EncodingOf(const CQueryColumn& column, BOOL gives)
{
    if (!gives)
        return CImageLayout::EMPTY;
    if (CColumnPlan::IsStatusColumn(column))
        return column.GetTextLength() > 0 ? CImageLayout::CODED : CImageLayout::NUMBER;
    switch (column.GetTypeCode()) {
    case CQueryColumn::TYPE_TEXT:
        return CImageLayout::TEXT;
    case CQueryColumn::TYPE_NUMBER:
        return CImageLayout::NUMBER;
    case CQueryColumn::TYPE_LOGICAL:
        return CImageLayout::LOGICAL;
    case CQueryColumn::TYPE_DATE:
        return CImageLayout::DATE;
    default:
        return CImageLayout::EMPTY;
    }
}

}  // namespace

BOOL CColumnPlan::IsStatusColumn(const CQueryColumn& column)
{
    return strcasecmp(column.GetName(), "STATUS") == 0;
}

BOOL CColumnPlan::Make(const CQueryDefinition& definition, const std::vector<std::unique_ptr<CQueryColumn>>& columns)
{
    CDateTextLengths dateTexts;
    std::vector<CFieldNeed> needs(columns.size());
    std::vector<std::pair<std::string, DWORD>> planned;
    m_recordCounts.clear();
    for (size_t t = 0; t < definition.GetTableCount(); ++t) {
        const char* path = definition.GetTablePath(t);
        const auto known = std::find_if(planned.begin(), planned.end(),
                                        [path](const auto& table) { return table.first == path; });
        if (known != planned.end()) {
            m_recordCounts.push_back(known->second);
            continue;
        }
        CQueueTable table(path, Platform::ACCESS_READ, Platform::SHARE_READ_WRITE);
        if (!table.Open()) {
            m_failedTable = t;
            return FALSE;
        }
        planned.emplace_back(path, table.GetRecordCount());
        m_recordCounts.push_back(table.GetRecordCount());
        for (size_t i = 0; i < columns.size(); ++i) {
            const CFieldNeed need = NeedOf(table, *columns[i], dateTexts);
            needs[i].characters = std::max(needs[i].characters, need.characters);
            needs[i].gives = needs[i].gives || need.gives;
        }
        table.Close();
    }
    m_layout = CImageLayout();
    for (size_t i = 0; i < columns.size(); ++i) {
        const CQueryColumn& column = *columns[i];
        m_layout.AddColumn(EncodingOf(column, needs[i].gives), KeptOf(column.GetTextLength(), needs[i].characters),
                           column.GetTextLength());
    }
    return TRUE;
}

DWORD CColumnPlan::GetRecordTextLength(size_t column, DWORD recordTextLength) const
{
    if (column >= m_layout.GetColumnCount())
        return recordTextLength;
    const DWORD kept = m_layout.GetColumn(column).keptLength;
    return KeptOf(recordTextLength, recordTextLength) == kept ? recordTextLength : kept;
}
