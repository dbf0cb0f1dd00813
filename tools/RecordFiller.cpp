/*
 * Turns values into the fixed-width bytes of one record in m_table's buffer. Numbers are laid out
 * here digit by digit, while texts, logicals and dates are handed to CDbfTable. CopyFrom pairs the
 * fields of two tables by name and lets CopyField choose between a raw byte copy and a conversion.
 */
#include "tools/RecordFiller.h"

#include <cstdio>
#include <cstring>

#include "storage/DbfTable.h"

BOOL CRecordFiller::SetText(const char* name, const std::string& text)
{
    return m_table.SetText(m_table.FindField(name), text.c_str());
}

BOOL CRecordFiller::SetNumber(const char* name, long value)
{
    const DbfFieldInfo* field = m_table.GetFieldInfo(m_table.FindField(name));
    BYTE* record = m_table.GetRecordBuffer();
    if (!field || !record || field->type != 'N')
        return FALSE;
    char digits[32];
    const int length = snprintf(digits, sizeof digits, "%ld", value);
    // A minus sign counts towards the length, so -5 needs two places. The test comes before the
    // first write, so a number that is too long leaves the field as it was; 42 in a field of 6
    // becomes four spaces and "42".
    if (length <= 0 || length > field->length)
        return FALSE;
    BYTE* target = record + field->offset;
    memset(target, ' ', size_t(field->length));
    memcpy(target + field->length - length, digits, size_t(length));
    return TRUE;
}

BOOL CRecordFiller::SetLogical(const char* name, BOOL value)
{
    return m_table.SetLogical(m_table.FindField(name), value);
}

BOOL CRecordFiller::SetDateTime(const char* name, const SYSTEMTIME& time)
{
    return m_table.SetDate(m_table.FindField(name), time);
}

void CRecordFiller::CopyFrom(const CDbfTable& source)
{
    // The target's fields drive the loop; those the source lacks keep their bytes.
    for (int to = 0; to < m_table.GetFieldCount(); ++to) {
        const int from = source.FindField(m_table.GetFieldName(to));
        if (from >= 0)
            CopyField(source, from, to);
    }
}

void CRecordFiller::CopyField(const CDbfTable& source, int from, int to)
{
    const DbfFieldInfo* in = source.GetFieldInfo(from);
    const DbfFieldInfo* out = m_table.GetFieldInfo(to);
    const BYTE* sourceRecord = source.GetRecordBuffer();
    BYTE* record = m_table.GetRecordBuffer();
    if (!in || !out || !sourceRecord || !record)
        return;
    // A raw copy needs equal lengths as well as equal types, or it could run into the neighbouring
    // field. An N field of 5 going into one of 8 is therefore read as an integer and right-aligned
    // anew.
    if (in->type == out->type && in->length == out->length) {
        // A merged date/time field carries its 6 time characters after the date.
        const int bytes = in->length + (in->type == 'T' ? 6 : 0);
        memcpy(record + out->offset, sourceRecord + in->offset, size_t(bytes));
        return;
    }
    if (out->type == 'D' || out->type == 'T') {
        SYSTEMTIME time;
        if (source.GetDate(from, time))
            m_table.SetDate(to, time);
    } else if (out->type == 'N') {
        SetNumber(out->name, long(source.GetInteger(from)));
    } else if (out->type == 'L') {
        m_table.SetLogical(to, source.GetLogical(from));
    } else {
        char text[256];
        source.GetText(from, text, sizeof text - 1);
        m_table.SetText(to, text);
    }
}

std::string CRecordFiller::GetText(const CDbfTable& table, const char* name)
{
    char text[256] = "";
    const int index = table.FindField(name);
    if (index >= 0)
        table.GetText(index, text, sizeof text - 1);
    return text;
}
