/*
 * Decodes one cell of a record image according to its column's encoding. GetText and GetTextLength
 * both go through MakeText, which runs once and leaves pointer and length in mutable members, so
 * one cell object must not be asked for its text by two threads at once. Stored texts come as
 * pointers from the result's layout, while date texts are formatted into the cell's own buffer.
 */
#include "query/ResultCell.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "query/DateValue.h"
#include "query/QueryResult.h"
#include "query/ResultColumn.h"
#include "storage/DateTimeTexts.h"

int CResultCell::GetTypeCode() const
{
    return m_column ? m_column->GetTypeCode() : 0;
}

DWORD CResultCell::GetValue() const
{
    if (!m_column)
        return 0;
    const CImageLayout::CColumn& cells = m_column->GetCells();
    if (cells.encoding != CImageLayout::DATE)
        return CImageLayout::GetValue(m_image, cells);
    SYSTEMTIME date;
    return CImageLayout::GetDate(m_image, cells, date) ? CDateValue::FieldSeconds(date) : 0;
}

const char* CResultCell::GetText() const
{
    if (!m_text)
        MakeText();
    return m_text;
}

size_t CResultCell::GetTextLength() const
{
    if (!m_text)
        MakeText();
    return m_length;
}

void CResultCell::MakeText() const
{
    // Set before anything else, so a cell with nothing to show ends as "" rather than null and is
    // not made again.
    m_text = "";
    m_length = 0;
    if (!m_column)
        return;
    const CImageLayout::CColumn& cells = m_column->GetCells();
    switch (cells.encoding) {
    case CImageLayout::TEXT:
    case CImageLayout::CODED:
        m_text = m_column->GetResult().GetLayout().GetText(m_image, cells, m_length);
        return;
    case CImageLayout::LOGICAL: {
        const BYTE state = CImageLayout::GetLogical(m_image, cells);
        if (state != CImageLayout::NO_LOGICAL) {
            m_text = state == CImageLayout::LOGICAL_TRUE ? "T" : "F";
            m_length = 1;
        }
        return;
    }
    case CImageLayout::DATE: {
        // The text the column's text length gives, cut to the characters the column keeps.
        SYSTEMTIME date;
        if (cells.textLength == 0 || !CImageLayout::GetDate(m_image, cells, date))
            return;
        // One more for the terminator, but within m_made: a textLength of 20 gives 21, one of 300
        // gives 256.
        const int size = static_cast<int>(std::min<DWORD>(cells.textLength + 1, MADE_TEXT_SIZE));
        m_column->GetResult().GetDateTexts().Format(date, m_made, size, FALSE);
        // With a keptLength of 10, a text of 19 characters ends at m_made[10].
        m_length = std::min<size_t>(strlen(m_made), cells.keptLength);
        m_made[m_length] = 0;
        m_text = m_made;
        return;
    }
    default:
        return;
    }
}

const char* CResultCell::GetDisplayText(char* buffer, size_t size) const
{
    if (GetTypeCode() != 1 || !m_column)
        return GetText();
    snprintf(buffer, size, "%u", GetValue());
    return buffer;
}
