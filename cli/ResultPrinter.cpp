/*
 * Writes a result list as tab-separated, comma-separated or JSON text. Print picks the layout by
 * m_format; the layout methods build each text value as UTF-8 in the scratch string m_text, then
 * append it to m_buffer, quoted or escaped as the format needs. Drain passes the buffer on to
 * m_output between rows, and a failed write stays noted in m_failed until Print returns. The list
 * must hold a result, as both layouts dereference it.
 */
#include "cli/ResultPrinter.h"

#include <cstring>

#include "browser/ResultList.h"
#include "storage/Utf8Text.h"
#include "query/QueryResult.h"

namespace {

// Output is collected up to this size before it is written.
constexpr size_t DRAIN_SIZE = 64 * 1024;
// Room for "%u" of any 32-bit value.
constexpr size_t NUMBER_TEXT_SIZE = 16;

void AppendUnsigned(std::string& output, DWORD value)
{
    char digits[NUMBER_TEXT_SIZE];
    snprintf(digits, sizeof digits, "%u", value);
    output += digits;
}

}  // namespace

BOOL CResultPrinter::ParseFormat(const char* text, Format& format)
{
    // Names match exactly, in lower case; for any other text format keeps the value it had.
    if (strcmp(text, "tsv") == 0)
        format = Format::Tsv;
    else if (strcmp(text, "csv") == 0)
        format = Format::Csv;
    else if (strcmp(text, "json") == 0)
        format = Format::Json;
    else
        return FALSE;
    return TRUE;
}

BOOL CResultPrinter::Print(const CResultList& list, const char* queryName, DWORD fileType)
{
    // Each call starts afresh, though an error still set on the stream makes it fail again.
    m_failed = FALSE;
    m_buffer.clear();
    if (m_format == Format::Json)
        PrintJson(list, queryName, fileType);
    else
        PrintDelimited(list);
    Drain(TRUE);
    // Bytes accepted by fwrite may still sit in the stream's own buffer, so a full disk can first
    // show at the flush.
    if (fflush(m_output) != 0 || ferror(m_output))
        m_failed = TRUE;
    return !m_failed;
}

void CResultPrinter::PrintDelimited(const CResultList& list)
{
    const CQueryResult& result = *list.GetResult();
    const std::vector<int>& shown = list.GetShownColumns();
    for (size_t i = 0; i < shown.size(); ++i) {
        if (i > 0)
            m_buffer += m_format == Format::Tsv ? '\t' : ',';
        m_text.clear();
        CUtf8Text::AppendAnsi(m_text, result.GetColumn(shown[i])->GetCaption());
        AppendField(m_text);
    }
    EndLine();
    for (const CResultRow* row : list.GetRows()) {
        for (size_t i = 0; i < shown.size(); ++i) {
            if (i > 0)
                m_buffer += m_format == Format::Tsv ? '\t' : ',';
            TakeCellText(row->GetCell(shown[i]));
            AppendField(m_text);
        }
        EndLine();
        // Draining after each row keeps the buffer from growing with the length of the list.
        Drain(FALSE);
    }
}

void CResultPrinter::PrintJson(const CResultList& list, const char* queryName, DWORD fileType)
{
    m_buffer += "{\n  \"query\": ";
    m_text.clear();
    CUtf8Text::AppendNative(m_text, queryName);
    AppendJsonString(m_text);
    m_buffer += ",\n  \"fileType\": ";
    AppendUnsigned(m_buffer, fileType);
    m_buffer += ",\n";
    PrintJsonColumns(list);
    m_buffer += "  \"rows\": [";
    // The first row follows a bare newline, later ones a comma and newline, so no comma trails;
    // without rows the array closes at once as [].
    const char* separator = "\n";
    for (const CResultRow* row : list.GetRows()) {
        m_buffer += separator;
        separator = ",\n";
        PrintJsonRow(*row);
        Drain(FALSE);
    }
    m_buffer += list.GetRows().empty() ? "]\n}\n" : "\n  ]\n}\n";
}

void CResultPrinter::PrintJsonColumns(const CResultList& list)
{
    const CQueryResult& result = *list.GetResult();
    m_buffer += "  \"columns\": [";
    // Hidden columns are listed too, because PrintJsonRow writes every cell of a row; the shown
    // flag tells them apart.
    for (int i = 0; i < result.GetColumnCount(); ++i) {
        const CResultColumn& column = *result.GetColumn(i);
        m_buffer += i == 0 ? "\n    {\"name\": " : ",\n    {\"name\": ";
        m_text.clear();
        CUtf8Text::AppendAnsi(m_text, column.GetName());
        AppendJsonString(m_text);
        m_buffer += ", \"caption\": ";
        m_text.clear();
        CUtf8Text::AppendAnsi(m_text, column.GetCaption());
        AppendJsonString(m_text);
        m_buffer += ", \"type\": ";
        AppendUnsigned(m_buffer, static_cast<DWORD>(column.GetTypeCode()));
        m_buffer += column.IsShown() ? ", \"shown\": true" : ", \"shown\": false";
        m_buffer += ", \"width\": ";
        AppendUnsigned(m_buffer, column.GetWidth());
        m_buffer += '}';
    }
    m_buffer += result.GetColumnCount() == 0 ? "],\n" : "\n  ],\n";
}

void CResultPrinter::PrintJsonRow(const CResultRow& row)
{
    m_buffer += "    {\"record\": ";
    AppendUnsigned(m_buffer, row.GetRecordNumber());
    m_buffer += ", \"table\": ";
    AppendUnsigned(m_buffer, row.GetTableIndex());
    m_buffer += ", \"cells\": [";
    for (int i = 0; i < row.GetCellCount(); ++i) {
        const CResultCell cell = row.GetCell(i);
        m_buffer += i == 0 ? "{\"text\": " : ", {\"text\": ";
        TakeCellText(cell);
        AppendJsonString(m_text);
        m_buffer += ", \"value\": ";
        AppendUnsigned(m_buffer, cell.GetValue());
        m_buffer += '}';
    }
    m_buffer += "]}";
}

void CResultPrinter::AppendField(const std::string& text)
{
    // TSV has no quoting here, so a tab or line break inside a value becomes a space; kept, it
    // would split the row.
    if (m_format == Format::Tsv) {
        for (const char c : text)
            m_buffer += c == '\t' || c == '\n' || c == '\r' ? ' ' : c;
        return;
    }
    // Only a value holding a comma, quote or line break is quoted, with inner quotes doubled: a"b
    // becomes "a""b".
    if (text.find_first_of(",\"\r\n") == std::string::npos) {
        m_buffer += text;
        return;
    }
    m_buffer += '"';
    for (const char c : text) {
        if (c == '"')
            m_buffer += '"';
        m_buffer += c;
    }
    m_buffer += '"';
}

void CResultPrinter::AppendJsonString(const std::string& text)
{
    static constexpr char HEX[] = "0123456789abcdef";
    m_buffer += '"';
    for (const char c : text) {
        // Where char is signed, a UTF-8 byte of 0x80 or more is negative and would pass the test
        // below 0x20; the unsigned value keeps it out of the escapes.
        const unsigned char byte = static_cast<unsigned char>(c);
        switch (c) {
        case '"':
            m_buffer += "\\\"";
            break;
        case '\\':
            m_buffer += "\\\\";
            break;
        case '\n':
            m_buffer += "\\n";
            break;
        case '\r':
            m_buffer += "\\r";
            break;
        case '\t':
            m_buffer += "\\t";
            break;
        default:
            if (byte < 0x20) {
                m_buffer += "\\u00";
                m_buffer += HEX[byte >> 4];
                m_buffer += HEX[byte & 0xF];
            } else {
                m_buffer += c;
            }
        }
    }
    m_buffer += '"';
}

void CResultPrinter::EndLine()
{
    m_buffer += m_format == Format::Csv ? "\r\n" : "\n";
}

void CResultPrinter::Drain(BOOL force)
{
    // Without force, output waits until the buffer holds at least 65536 bytes.
    if (m_buffer.empty() || (!force && m_buffer.size() < DRAIN_SIZE))
        return;
    if (!m_failed && fwrite(m_buffer.data(), 1, m_buffer.size(), m_output) != m_buffer.size())
        m_failed = TRUE;
    // Emptied after a failure too, so the rest of a long list does not pile up in memory.
    m_buffer.clear();
}

void CResultPrinter::TakeCellText(const CResultCell& cell)
{
    char number[NUMBER_TEXT_SIZE];
    // The text may lie in the local number buffer, so it is copied into m_text before this method
    // returns.
    const char* text = cell.GetDisplayText(number, sizeof number);
    m_text.clear();
    // Dates are formatted here, in the user's locale; every other text comes from the table.
    if (cell.GetTypeCode() == 3)
        CUtf8Text::AppendNative(m_text, text);
    else
        CUtf8Text::AppendAnsi(m_text, text);
}
