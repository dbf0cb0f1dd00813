// Fills the record buffer of an open queue table by field name, as the fax server writes its
// records: texts left-aligned, numbers right-aligned in their field, logicals T or F, dates with
// their times. Fields the table lacks are skipped (FALSE), so one filler serves every layout.
#pragma once

#include <string>

#include "platform/Types.h"

class CDbfTable;

class CRecordFiller {
public:
    explicit CRecordFiller(CDbfTable& table) : m_table(table) {}

    BOOL SetText(const char* name, const std::string& text);
    // Digits of value right-aligned; FALSE when they do not fit the field.
    BOOL SetNumber(const char* name, long value);
    BOOL SetLogical(const char* name, BOOL value);
    // A date field or a merged date/time field ("COMP_DATE/TIME").
    BOOL SetDateTime(const char* name, const SYSTEMTIME& time);

    // Copies every field that the source has under the same name: as it stands when both have
    // the same type and length, otherwise through its text, number, logical or date.
    void CopyFrom(const CDbfTable& source);

    // The field's text as the engine reads it ("" for a missing field).
    static std::string GetText(const CDbfTable& table, const char* name);

private:
    void CopyField(const CDbfTable& source, int from, int to);

    CDbfTable& m_table;
};
