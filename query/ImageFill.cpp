/*
 * Turns a table's current record into one row image. The constructor matches each query column
 * with a table field and a way of reading it, so Fill only walks the finished list, fetches each
 * value from the table and hands it to a CWriter, which places it by the layout. The list holds
 * pointers into the layout's own column vector, so the layout must outlive this object and take no
 * further columns. Fill changes nothing in the object; the writer keeps the position.
 */
#include "query/ImageFill.h"

#include <algorithm>
#include <cstring>

#include "query/ColumnPlan.h"
#include "query/QueryColumn.h"
#include "query/StatusTexts.h"
#include "storage/DbfTable.h"

CImageFill::CImageFill(const CQueueTable& table, const std::vector<std::unique_ptr<CQueryColumn>>& columns,
                       const CImageLayout& layout)
    : m_layout(layout)
{
    m_fills.reserve(columns.size());
    // Slot i always belongs to column i of both lists, which is why a column without a field still
    // gets a slot.
    for (size_t i = 0; i < columns.size() && i < layout.GetColumnCount(); ++i) {
        const CQueryColumn& column = *columns[i];
        const int field = table.FindField(column.GetName());
        CSlotFill fill = {CSlotFill::NOTHING, field, static_cast<int>(column.GetTextLength()), &layout.GetColumn(i)};
        const char type = field >= 0 ? table.GetFieldType(field) : 0;
        // The order of the tests matters: a missing field rules out every read, and the status
        // column is recognised before its type code could claim it.
        if (field < 0)
            fill.kind = CSlotFill::NOTHING;
        else if (CColumnPlan::IsStatusColumn(column))
            fill.kind = CSlotFill::STATUS;
        else if (column.GetTypeCode() == CQueryColumn::TYPE_TEXT)
            fill.kind = type == 'D' || type == 'T' ? CSlotFill::DATE_TEXT : CSlotFill::TEXT;
        else if (column.GetTypeCode() == CQueryColumn::TYPE_NUMBER)
            fill.kind = CSlotFill::NUMBER;
        else if (column.GetTypeCode() == CQueryColumn::TYPE_LOGICAL)
            fill.kind = CSlotFill::LOGICAL;
        else if (column.GetTypeCode() == CQueryColumn::TYPE_DATE)
            fill.kind = CSlotFill::DATE;
        m_fills.push_back(fill);
    }
}

size_t CImageFill::Fill(const CQueueTable& table, DWORD tableIndex, CStatusTexts* status, BYTE* image) const
{
    // The record number is taken from the table here, so the table must already stand on the
    // record to be written.
    CImageLayout::CWriter writer(m_layout, image, static_cast<DWORD>(table.GetCurrentRecord()), tableIndex);
    for (const CSlotFill& fill : m_fills) {
        const CImageLayout::CColumn& cells = *fill.cells;
        // The room a text has: the characters the column keeps and a terminator.
        const int room = static_cast<int>(std::min<DWORD>(cells.keptLength, 65535)) + 1;
        const int n = fill.length;
        char* text = writer.GetTextPlace();
        switch (cells.encoding) {
        // An EMPTY column has no bytes in the image, so nothing is put for it.
        case CImageLayout::EMPTY:
            continue;
        case CImageLayout::TEXT: {
            size_t length = 0;
            if (fill.kind == CSlotFill::TEXT && n > 0) {
                // The field's text is copied from where it lies, its length known.
                const char* span;
                if (table.GetTextSpan(fill.field, std::min(n, room - 1), span, length))
                    memcpy(text, span, length);
            } else if (fill.kind == CSlotFill::DATE_TEXT && n > 0) {
                // A date's text keeps one character less than the size it is given.
                table.GetText(fill.field, text, std::min(n + 1, room));
                // The length is measured after the cut: with a text length of 10 and 8 characters
                // kept, room is 9 and the text gets the smaller size, 9 rather than 11.
                length = strlen(text);
            }
            writer.PutText(cells, length);
            break;
        }
        case CImageLayout::CODED:
        case CImageLayout::NUMBER: {
            // A column of another kind stores 0, and GetInteger is not called with the field index
            // -1 of a missing field.
            const BOOL read = fill.kind == CSlotFill::STATUS || fill.kind == CSlotFill::NUMBER;
            const DWORD value = read ? table.GetInteger(fill.field) : 0;
            if (cells.encoding == CImageLayout::NUMBER) {
                writer.PutNumber(cells, value);
                break;
            }
            size_t length = 0;
            if (fill.kind == CSlotFill::STATUS && n > 0 && status) {
                // The image memory is not cleared, so this zero gives strlen an end even if no
                // text is written.
                text[0] = 0;
                status->GetText(table, text, std::min(n + 1, room), value);
                length = strlen(text);
            }
            // The value is stored even when status is null; just the text stays empty then.
            writer.PutCoded(cells, value, length);
            break;
        }
        case CImageLayout::LOGICAL: {
            BYTE state = CImageLayout::NO_LOGICAL;
            if (fill.kind == CSlotFill::LOGICAL)
                state = table.GetLogical(fill.field) ? CImageLayout::LOGICAL_TRUE : CImageLayout::LOGICAL_FALSE;
            writer.PutLogical(cells, state);
            break;
        }
        case CImageLayout::DATE: {
            SYSTEMTIME date;
            // The date is filled in only when the field is read, so without one the writer gets
            // null and not the unset structure.
            const BOOL present = fill.kind == CSlotFill::DATE && table.GetDate(fill.field, date);
            writer.PutDate(cells, present ? &date : nullptr);
            break;
        }
        }
    }
    return writer.GetSize();
}
