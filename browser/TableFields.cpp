/*
 * Reads fields of a table's current record as strings; the versions by name look up the index and
 * pass it on.
 */
#include "browser/TableFields.h"

#include "storage/DateTimeFormat.h"
#include "storage/DbfTable.h"

namespace {

// Table texts are at most 254 characters.
constexpr int kTextLength = 255;

}  // namespace

std::string CTableFields::GetText(const CQueueTable& table, const char* name)
{
    return GetText(table, table.FindField(name));
}

std::string CTableFields::GetTime(const CQueueTable& table, const char* name)
{
    return GetTime(table, table.FindField(name));
}

std::string CTableFields::GetText(const CQueueTable& table, int field)
{
    // Starts empty and has one byte beyond the length passed, leaving room for the terminator.
    char text[kTextLength + 1] = "";
    table.GetText(field, text, kTextLength);
    return text;
}

std::string CTableFields::GetTime(const CQueueTable& table, int field)
{
    SYSTEMTIME time;
    if (!table.GetDate(field, time))
        return std::string();
    return FormatSortableDateTime(time, FALSE);
}
