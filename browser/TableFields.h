// A field of a queue table's current record by its name, as the journal and the stuck check read
// them: the text as GetText gives it (a field the table lacks reads as ""), and a date with its
// time as FormatSortableDateTime writes it ("" when empty).
#pragma once

#include <string>

class CQueueTable;

class CTableFields {
public:
    static std::string GetText(const CQueueTable& table, const char* name);
    static std::string GetTime(const CQueueTable& table, const char* name);
    // The same by the field's index (FindField), for scans that find their fields once.
    static std::string GetText(const CQueueTable& table, int field);
    static std::string GetTime(const CQueueTable& table, int field);
};
