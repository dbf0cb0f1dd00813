/*
 * Turns query rows and text tables into tsv, csv or JSON in a string buffer and writes that buffer
 * to a FILE. Print first settles which columns carry contacts, since the row code indexes those
 * per-column vectors, then builds the format's frame around PrintRows. PrintRows calls AppendRows
 * either on this printer or on one printer without output per thread, whose buffers this one
 * writes in order. Texts end in AppendField, which copies plain runs and escapes the rest by the
 * table the constructor picked. Drain holds the only fwrite; a failure there is kept in m_failed
 * and reported when Print or PrintTable returns.
 */
#include "browser/ResultPrinter.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <memory>
#include <new>

#include "browser/ContactBook.h"
#include "browser/ContactColumns.h"
#include "browser/ResultList.h"
#include "platform/Process.h"
#include "storage/MessageEscape.h"
#include "storage/Utf8Text.h"
#include "query/PartWorkers.h"
#include "query/QueryResult.h"

namespace {

// Output is collected up to this size before it is written.
constexpr size_t DRAIN_SIZE = 64 * 1024;
// Room for "%u" of any 32-bit value.
constexpr size_t NUMBER_TEXT_SIZE = 16;

// Goes through std::to_chars, which ignores the locale, so no digit grouping can get into the
// output.
void AppendUnsigned(std::string& output, DWORD value)
{
    char digits[NUMBER_TEXT_SIZE];
    // to_chars writes no terminator, so the length comes from end.ptr. The longest value,
    // 4294967295, takes 10 of the 16 characters, so the conversion cannot run out of room.
    const std::to_chars_result end = std::to_chars(digits, digits + sizeof digits, value);
    output.append(digits, size_t(end.ptr - digits));
}

// The bytes below 0x80 that a field of each format cannot take as they stand.
struct CSpecialBytes {
    bool special[0x80] = {};
};

// With escaped controls the control bytes are marked first and the format then adds its own. Csv
// adds only the double quote: commas and line breaks may stand inside a quoted field, so
// AppendField answers them with quotes. A line feed is therefore special in csv only when controls
// are escaped.
constexpr CSpecialBytes MakeSpecialBytes(CResultPrinter::Format format, CResultPrinter::Controls controls)
{
    CSpecialBytes bytes;
    if (controls == CResultPrinter::Controls::Escaped) {
        for (unsigned byte = 0; byte < 0x80; ++byte)
            bytes.special[byte] = IsControlByte(static_cast<unsigned char>(byte));
    }
    switch (format) {
    case CResultPrinter::Format::Tsv:
        bytes.special[unsigned('\t')] = bytes.special[unsigned('\n')] = bytes.special[unsigned('\r')] = true;
        break;
    case CResultPrinter::Format::Csv:
        bytes.special[unsigned('"')] = true;
        break;
    case CResultPrinter::Format::Json:
        for (unsigned byte = 0; byte < 0x20; ++byte)
            bytes.special[byte] = true;
        bytes.special[unsigned('"')] = bytes.special[unsigned('\\')] = true;
        break;
    }
    return bytes;
}

// By format, for the kept and then the escaped controls.
constexpr CSpecialBytes SPECIAL_BYTES[][3] = {
    {MakeSpecialBytes(CResultPrinter::Format::Tsv, CResultPrinter::Controls::Kept),
     MakeSpecialBytes(CResultPrinter::Format::Csv, CResultPrinter::Controls::Kept),
     MakeSpecialBytes(CResultPrinter::Format::Json, CResultPrinter::Controls::Kept)},
    {MakeSpecialBytes(CResultPrinter::Format::Tsv, CResultPrinter::Controls::Escaped),
     MakeSpecialBytes(CResultPrinter::Format::Csv, CResultPrinter::Controls::Escaped),
     MakeSpecialBytes(CResultPrinter::Format::Json, CResultPrinter::Controls::Escaped)},
};

}  // namespace

// The enum values index SPECIAL_BYTES, so its rows must stay in the order of Controls and its
// columns in the order of Format. m_special points into that static table and needs no freeing. A
// null output makes a part's printer, which only collects text in its buffer.
CResultPrinter::CResultPrinter(FILE* output, Format format, Controls controls)
    : m_output(output),
      m_format(format),
      m_controls(controls),
      m_special(SPECIAL_BYTES[static_cast<int>(controls)][static_cast<int>(format)].special)
{
}

void CResultPrinter::Prefetch(const std::vector<const CResultRow*>& rows, size_t index)
{
    // Rows in list order lie anywhere in the result: their row objects are fetched well ahead,
    // the first lines of their images a little ahead, so that printing does not wait on memory
    // row by row.
    constexpr size_t ROW_AHEAD = 16;
    constexpr size_t IMAGE_AHEAD = 8;
    constexpr size_t IMAGE_LINES = 3;
    constexpr size_t LINE = 64;
    // The sum is compared rather than size() - ROW_AHEAD, which would wrap around for a list of
    // fewer than 16 rows.
    if (index + ROW_AHEAD < rows.size())
        __builtin_prefetch(rows[index + ROW_AHEAD]);
    if (index + IMAGE_AHEAD < rows.size()) {
        // This really reads the row object, which the prefetch above asked for 8 calls earlier,
        // when the same row was 16 ahead. Keep ROW_AHEAD larger than IMAGE_AHEAD, or this read
        // waits on memory itself.
        const BYTE* image = rows[index + IMAGE_AHEAD]->GetImage();
        for (size_t line = 0; line < IMAGE_LINES; ++line)
            __builtin_prefetch(image + line * LINE);
    }
}

// Matches the exact lower-case names; "JSON" gives FALSE. On FALSE format keeps the value it had.
BOOL CResultPrinter::ParseFormat(const char* text, Format& format)
{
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
    return Print(list, list.GetRows(), queryName, fileType);
}

// Starts each print with a clean state, so one printer can serve several prints in turn. The list
// must have a result: GetResult is dereferenced here without a check.
BOOL CResultPrinter::Print(const CResultList& list, const std::vector<const CResultRow*>& rows,
                           const char* queryName, DWORD fileType)
{
    m_failed = FALSE;
    m_buffer.clear();
    // Must come before any row or column is written: IsContactAfter and AppendColumnCell index the
    // vectors filled here.
    FindContactColumns(*list.GetResult());
    if (m_format == Format::Json)
        PrintJson(list, rows, queryName, fileType);
    else
        PrintDelimited(list, rows);
    Drain(TRUE);
    // fwrite may only have filled the stream's own buffer, so a full disk can first show in
    // fflush. ferror stays set until it is cleared, so an error from before this print also makes
    // it return FALSE.
    if (fflush(m_output) != 0 || ferror(m_output))
        m_failed = TRUE;
    return !m_failed;
}

// The header puts out fields in the order AppendRows uses for a row: each shown column, its added
// contact if it has one, then the note. Change both together, or captions stand over the wrong
// cells.
void CResultPrinter::PrintDelimited(const CResultList& list, const std::vector<const CResultRow*>& rows)
{
    const CQueryResult& result = *list.GetResult();
    const std::vector<int>& shown = list.GetShownColumns();
    const char separator = m_format == Format::Tsv ? '\t' : ',';
    if (m_header) {
        for (size_t i = 0; i < shown.size(); ++i) {
            if (i > 0)
                m_buffer += separator;
            const CResultColumn& column = *result.GetColumn(shown[i]);
            AppendField(column.GetCaption(), TRUE);
            if (IsContactAfter(shown[i])) {
                m_buffer += separator;
                AppendField(CContactColumns::CAPTION, FALSE);
            }
        }
        if (m_notes) {
            if (!shown.empty())
                m_buffer += separator;
            AppendField(m_notesCaption.c_str(), FALSE);
        }
        EndLine();
    }
    PrintRows(list, rows);
}

// Writes rows begin up to, but not including, end. Both are indexes into the whole of rows, also
// in a part's printer, because the notes are looked up by the same index and JSON's first row is
// known by r == 0.
void CResultPrinter::AppendRows(const CResultList& list, const std::vector<const CResultRow*>& rows, size_t begin,
                                size_t end)
{
    if (m_format == Format::Json) {
        for (size_t r = begin; r < end; ++r) {
            Prefetch(rows, r);
            // The separator goes before a row, not after it, so the last row leaves no trailing
            // comma and the buffers of several parts join without any repair.
            m_buffer += r == 0 ? "\n" : ",\n";
            PrintJsonRow(*rows[r], r);
            // Checked after each row, so the buffer passes DRAIN_SIZE by at most about one row. In
            // a part's printer this does nothing and the text stays for PrintRows.
            Drain(FALSE);
        }
        return;
    }
    const std::vector<int>& shown = list.GetShownColumns();
    const char separator = m_format == Format::Tsv ? '\t' : ',';
    for (size_t r = begin; r < end; ++r) {
        Prefetch(rows, r);
        const CResultRow* row = rows[r];
        for (size_t i = 0; i < shown.size(); ++i) {
            if (i > 0)
                m_buffer += separator;
            AppendColumnCell(*row, shown[i]);
            if (IsContactAfter(shown[i])) {
                m_buffer += separator;
                AppendContact(row->GetCell(shown[i]));
            }
        }
        if (m_notes) {
            if (!shown.empty())
                m_buffer += separator;
            // Indexed without a check: the notes need an entry for each row printed.
            AppendField((*m_notes)[r].c_str(), FALSE);
        }
        EndLine();
        Drain(FALSE);
    }
}

// Falls back to one thread for a single usable processor or fewer than 8192 rows. The threads
// share list, rows, contacts and notes, which they only read, while each writes to a buffer of its
// own.
void CResultPrinter::PrintRows(const CResultList& list, const std::vector<const CResultRow*>& rows)
{
    const size_t parts = std::min<size_t>(Platform::GetUsableProcessorCount(), MOST_PARTS);
    if (parts < 2 || rows.size() < PARALLEL_ROWS) {
        AppendRows(list, rows, 0, rows.size());
        return;
    }
    // Rows are written a round at a time: each part writes its share of the round's rows into
    // a buffer of its own, and the buffers go out in order, so the output is what one thread
    // writes. Without the threads (or the memory for them) one thread writes it all.
    std::unique_ptr<CPartWorkers> workers;
    std::vector<std::unique_ptr<CResultPrinter>> printers;
    try {
        workers = std::make_unique<CPartWorkers>(parts);
        for (size_t part = 0; part < workers->GetPartCount(); ++part) {
            // A part's printer needs all the settings that shape a row, so a new member that does
            // so must be copied here too. The header flag is left out, as AppendRows writes no
            // header.
            printers.push_back(std::make_unique<CResultPrinter>(nullptr, m_format, m_controls));
            printers.back()->m_contacts = m_contacts;
            printers.back()->m_addContacts = m_addContacts;
            printers.back()->m_contactNumbers = m_contactNumbers;
            printers.back()->m_contactAfter = m_contactAfter;
            printers.back()->SetNotes(m_notesCaption.c_str(), m_notesName.c_str(), m_notes);
        }
    } catch (const std::exception&) {
        // No row has been written at this point, so starting from row 0 repeats nothing.
        AppendRows(list, rows, 0, rows.size());
        return;
    }
    // Empties m_buffer of the header or the JSON opening. Left in place, that text would be
    // swapped into a part's printer below and come out after the rows.
    Drain(TRUE);
    // With 4 parts a round is 8192 rows: 20000 rows go in rounds of 8192, 8192 and 3616. Working
    // in rounds bounds the text held in memory, which would otherwise be that of the whole result.
    const size_t round = ROUND_ROWS * printers.size();
    for (size_t first = 0; first < rows.size(); first += round) {
        const size_t count = std::min(round, rows.size() - first);
        // A part that runs out of memory says so, and the printing then fails here as it does
        // on one thread: no exception may leave a part while the others still run.
        std::vector<BYTE> outOfMemory(printers.size(), 0);
        workers->Run(count, [&](size_t part, size_t begin, size_t end) {
            try {
                printers[part]->m_buffer.clear();
                // begin and end count from the start of the round; adding first makes them indexes
                // into rows. In the second round of the example above, a share starting at 2048
                // begins at row 10240.
                printers[part]->AppendRows(list, rows, first + begin, first + end);
            } catch (const std::bad_alloc&) {
                // Each part sets only its own byte, so the threads need no lock; they are read
                // after Run.
                outOfMemory[part] = 1;
            }
        });
        if (std::find(outOfMemory.begin(), outOfMemory.end(), 1) != outOfMemory.end())
            throw std::bad_alloc();
        for (const std::unique_ptr<CResultPrinter>& printer : printers) {
            // Drain writes m_buffer, so the part's text is swapped in rather than copied. Drain
            // clears it but keeps its capacity, and the swap back returns that memory to the part
            // for the next round.
            std::swap(m_buffer, printer->m_buffer);
            Drain(TRUE);
            std::swap(m_buffer, printer->m_buffer);
        }
    }
}

void CResultPrinter::PrintJson(const CResultList& list, const std::vector<const CResultRow*>& rows,
                               const char* queryName, DWORD fileType)
{
    m_buffer += "{\n  \"query\": ";
    AppendField(queryName, FALSE);
    m_buffer += ",\n  \"fileType\": ";
    AppendUnsigned(m_buffer, fileType);
    m_buffer += ",\n";
    PrintJsonColumns(list);
    m_buffer += "  \"rows\": [";
    PrintRows(list, rows);
    // Without rows the array closes at once as "rows": []; otherwise the bracket goes on a line of
    // its own, since a row ends without a line break.
    m_buffer += rows.empty() ? "]\n}\n" : "\n  ]\n}\n";
}

// Goes over all result columns, hidden ones included, so i is a result column index and not a list
// column as in the header line. An added contact has no stored type or width and gets 0 for both.
void CResultPrinter::PrintJsonColumns(const CResultList& list)
{
    const CQueryResult& result = *list.GetResult();
    m_buffer += "  \"columns\": [";
    for (int i = 0; i < result.GetColumnCount(); ++i) {
        const CResultColumn& column = *result.GetColumn(i);
        m_buffer += i == 0 ? "\n    {\"name\": " : ",\n    {\"name\": ";
        AppendField(column.GetName(), TRUE);
        m_buffer += ", \"caption\": ";
        AppendField(column.GetCaption(), TRUE);
        m_buffer += ", \"type\": ";
        AppendUnsigned(m_buffer, static_cast<DWORD>(column.GetTypeCode()));
        m_buffer += column.IsShown() ? ", \"shown\": true" : ", \"shown\": false";
        m_buffer += ", \"width\": ";
        AppendUnsigned(m_buffer, column.GetWidth());
        m_buffer += '}';
        if (IsContactAfter(i)) {
            m_buffer += ",\n    {\"name\": ";
            AppendField(CContactColumns::GetName(column.GetName()).c_str(), FALSE);
            m_buffer += ", \"caption\": ";
            AppendField(CContactColumns::CAPTION, FALSE);
            m_buffer += column.IsShown() ? ", \"type\": 0, \"shown\": true" : ", \"type\": 0, \"shown\": false";
            m_buffer += ", \"width\": 0}";
        }
    }
    m_buffer += result.GetColumnCount() == 0 ? "],\n" : "\n  ],\n";
}

void CResultPrinter::PrintJsonRow(const CResultRow& row, size_t index)
{
    m_buffer += "    {\"record\": ";
    AppendUnsigned(m_buffer, row.GetRecordNumber());
    m_buffer += ", \"table\": ";
    AppendUnsigned(m_buffer, row.GetTableIndex());
    m_buffer += ", \"cells\": [";
    // The contact follows the same i here as in PrintJsonColumns, which keeps cells and columns in
    // step. IsContactAfter does not check its index, so a row must not have more cells than the
    // result has columns.
    for (int i = 0; i < row.GetCellCount(); ++i) {
        const CResultCell cell = row.GetCell(i);
        m_buffer += i == 0 ? "{\"text\": " : ", {\"text\": ";
        AppendColumnCell(row, i);
        m_buffer += ", \"value\": ";
        AppendUnsigned(m_buffer, cell.GetValue());
        m_buffer += '}';
        if (IsContactAfter(i)) {
            m_buffer += ", {\"text\": ";
            AppendContact(cell);
            m_buffer += ", \"value\": 0}";
        }
    }
    m_buffer += ']';
    if (m_notes) {
        m_buffer += ", ";
        AppendField(m_notesName.c_str(), FALSE);
        m_buffer += ": ";
        AppendField((*m_notes)[index].c_str(), FALSE);
    }
    m_buffer += '}';
}

// Dereferences the book without a check. That holds because callers ask IsContactAfter first, and
// FindContactColumns leaves every flag 0 when there is no book.
void CResultPrinter::AppendContact(const CResultCell& number)
{
    AppendField(CContactColumns::GetText(*m_contacts, number), FALSE);
}

void CResultPrinter::AppendColumnCell(const CResultRow& row, int column)
{
    // For a contact column this is the index of the column holding its number; -1 marks an
    // ordinary column, whose own cell is shown.
    const int number = m_contactNumbers[static_cast<size_t>(column)];
    if (number >= 0)
        AppendField(CContactColumns::GetText(m_contacts, row, number), FALSE);
    else
        AppendCell(row.GetCell(column));
}

void CResultPrinter::FindContactColumns(const CQueryResult& result)
{
    m_contactNumbers = CContactColumns::FindNumberColumns(result);
    // Reset before the early return, so flags from an earlier print or another result do not
    // survive when the book has been taken away.
    m_contactAfter.assign(m_contactNumbers.size(), 0);
    if (!m_contacts || !m_addContacts)
        return;
    for (int i = 0; i < result.GetColumnCount(); ++i) {
        const char* name = result.GetColumn(i)->GetName();
        // A number column whose contact the query shows itself gets no second one.
        m_contactAfter[static_cast<size_t>(i)] =
            CContactBook::IsNumberField(name) && result.FindColumn(CContactColumns::GetName(name).c_str()) < 0;
    }
}

// Caption and name are copied, but notes is kept as a pointer: the vector must outlive the
// printing.
void CResultPrinter::SetNotes(const char* caption, const char* name, const std::vector<std::string>* notes)
{
    m_notesCaption = caption ? caption : "";
    m_notesName = name ? name : "";
    m_notes = notes;
}

// Shares buffer, escaping and error handling with Print, but uses neither the contact columns nor
// the notes, so FindContactColumns is not needed.
BOOL CResultPrinter::PrintTable(const CTextTable& table, const char* queryName)
{
    m_failed = FALSE;
    m_buffer.clear();
    const std::vector<CTextTable::CColumn>& columns = table.GetColumns();
    if (m_format == Format::Json) {
        m_buffer += "{\n";
        if (queryName) {
            m_buffer += "  \"query\": ";
            AppendField(queryName, FALSE);
            m_buffer += ",\n";
        }
        m_buffer += "  \"table\": ";
        AppendField(table.GetName().c_str(), FALSE);
        m_buffer += ",\n  \"columns\": [";
        for (size_t i = 0; i < columns.size(); ++i) {
            m_buffer += i == 0 ? "\n    {\"name\": " : ",\n    {\"name\": ";
            AppendField(columns[i].name.c_str(), FALSE);
            m_buffer += ", \"caption\": ";
            AppendField(columns[i].caption.c_str(), FALSE);
            m_buffer += '}';
        }
        m_buffer += columns.empty() ? "],\n  \"rows\": [" : "\n  ],\n  \"rows\": [";
        const auto& rows = table.GetRows();
        for (size_t r = 0; r < rows.size(); ++r) {
            m_buffer += r == 0 ? "\n    {" : ",\n    {";
            // A JSON cell needs its column's name as key, so cells past the last column are left
            // out and a short row just has fewer members. The tsv and csv branch below writes the
            // cells a row has.
            for (size_t i = 0; i < rows[r].size() && i < columns.size(); ++i) {
                if (i > 0)
                    m_buffer += ", ";
                AppendField(columns[i].name.c_str(), FALSE);
                m_buffer += ": ";
                AppendTableCell(rows[r][i]);
            }
            m_buffer += '}';
            Drain(FALSE);
        }
        m_buffer += rows.empty() ? "]\n}\n" : "\n  ]\n}\n";
    } else {
        const char separator = m_format == Format::Tsv ? '\t' : ',';
        if (m_header) {
            for (size_t i = 0; i < columns.size(); ++i) {
                if (i > 0)
                    m_buffer += separator;
                AppendField(columns[i].caption.c_str(), FALSE);
            }
            EndLine();
        }
        for (const auto& row : table.GetRows()) {
            for (size_t i = 0; i < row.size(); ++i) {
                if (i > 0)
                    m_buffer += separator;
                AppendTableCell(row[i]);
            }
            EndLine();
            Drain(FALSE);
        }
    }
    Drain(TRUE);
    if (fflush(m_output) != 0 || ferror(m_output))
        m_failed = TRUE;
    return !m_failed;
}

// Number text goes into the buffer as it stands, past AppendField, so it must already be a plain
// number in every format.
void CResultPrinter::AppendTableCell(const CTextTable::CCell& cell)
{
    switch (cell.kind) {
    case CTextTable::Kind::Text:
        AppendField(cell.text.c_str(), FALSE);
        return;
    case CTextTable::Kind::Number:
        // A number is bare in JSON, null when there is none.
        if (m_format == Format::Json && cell.text.empty())
            m_buffer += "null";
        else
            m_buffer += cell.text;
        return;
    case CTextTable::Kind::List:
        break;
    }
    // A list of "a" and "b" becomes the single field a; b in tsv and csv and the array ["a", "b"]
    // in JSON. The joined text goes through AppendField, so a comma within an item still gets the
    // csv field quoted.
    if (m_format != Format::Json) {
        std::string joined;
        for (size_t i = 0; i < cell.items.size(); ++i)
            joined += (i ? "; " : "") + cell.items[i];
        AppendField(joined.c_str(), FALSE);
        return;
    }
    m_buffer += '[';
    for (size_t i = 0; i < cell.items.size(); ++i) {
        if (i > 0)
            m_buffer += ", ";
        AppendField(cell.items[i].c_str(), FALSE);
    }
    m_buffer += ']';
}

void CResultPrinter::AppendField(const char* text, BOOL ansi)
{
    AppendTextField(text, strlen(text), ansi);
}

// text must be null-terminated although its length is given, since AppendNative and strpbrk read
// up to the terminator. It must not point into m_text, which is cleared before the conversion
// reads it.
void CResultPrinter::AppendTextField(const char* text, size_t length, BOOL ansi)
{
    // Texts of this system's own (file names, dates in the user's locale) are UTF-8 already,
    // but for the odd byte that is not: only a text with bytes beyond ASCII goes through the
    // converter.
    if (ansi || std::none_of(text, text + length, [](char c) { return static_cast<unsigned char>(c) >= 0x80; })) {
        AppendField(text, length, ansi);
        return;
    }
    m_text.clear();
    CUtf8Text::AppendNative(m_text, text);
    AppendField(m_text.data(), m_text.size(), FALSE);
}

void CResultPrinter::AppendField(const char* text, size_t length, BOOL ansi)
{
    // Decided on the text before escaping: a csv field whose line feed is then written as an
    // escape is still quoted.
    const bool quoted = m_format == Format::Json ||
                        (m_format == Format::Csv && strpbrk(text, ",\"\r\n") != nullptr);
    if (quoted)
        m_buffer += '"';
    const bool* special = m_special;
    const char* end = text + length;
    // run marks the first byte not yet appended. Bytes that need nothing only move next; at any
    // other byte the stretch from run to next is copied, the byte handled, and run set behind it.
    const char* run = text;
    // Runs are appended by their length: a pair of pointers goes through the string's general
    // replace, which costs more than the copy of a short run.
    for (const char* next = text; next < end;) {
        const unsigned char byte = static_cast<unsigned char>(*next);
        // Without ansi the text counts as UTF-8 already, so bytes from 0x80 up are copied
        // unchanged. With ansi they end the run and are converted below.
        if (byte < 0x80 ? !special[byte] : !ansi) {
            ++next;
            continue;
        }
        m_buffer.append(run, size_t(next - run));
        if (byte >= 0x80) {
            // Escaped, the C1 controls that cp1252's unassigned bytes become are escaped too:
            // a terminal reads U+009D as the start of an operating system command.
            const bool escaped = m_controls == Controls::Escaped;
            const char* high = next;
            // Collects neighbouring high bytes for one conversion. With escaped controls, the
            // table text 61 E9 9D 62 gives "a", then E9 as the UTF-8 bytes C3 A9, then an escape
            // for 9D, then "b". If the first byte is itself such a control, the conversion gets a
            // length of 0 and next moves on only in the step below.
            while (next < end && static_cast<unsigned char>(*next) >= 0x80 &&
                   !(escaped && CUtf8Text::IsAnsiControl(static_cast<unsigned char>(*next))))
                ++next;
            CUtf8Text::AppendAnsi(m_buffer, high, size_t(next - high));
            if (next < end && static_cast<unsigned char>(*next) >= 0x80) {
                AppendEscape(static_cast<unsigned char>(*next));
                ++next;
            }
        } else {
            AppendEscape(byte);
            ++next;
        }
        run = next;
    }
    m_buffer.append(run, size_t(end - run));
    if (quoted)
        m_buffer += '"';
}

void CResultPrinter::AppendEscape(unsigned char byte)
{
    static constexpr char HEX[] = "0123456789abcdef";
    switch (m_format) {
    case Format::Tsv:
        // Each byte becomes one blank, so a CR LF pair leaves two.
        if (byte == '\t' || byte == '\n' || byte == '\r')
            m_buffer += ' ';
        else
            AppendByteEscape(m_buffer, byte);
        return;
    case Format::Csv:
        if (byte == '"')
            m_buffer += "\"\"";
        else
            AppendByteEscape(m_buffer, byte);
        return;
    case Format::Json:
        break;
    }
    switch (byte) {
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
        m_buffer += "\\u00";
        m_buffer += HEX[byte >> 4];
        m_buffer += HEX[byte & 0xF];
    }
}

void CResultPrinter::EndLine()
{
    m_buffer += m_format == Format::Csv ? "\r\n" : "\n";
}

// The buffer is cleared even when a write fails, and later text is dropped without another
// attempt. The print runs to its end without the buffer growing, and m_failed carries the failure
// to the caller.
void CResultPrinter::Drain(BOOL force)
{
    // A part's printer has no output: its buffer goes out through the printer it works for.
    if (!m_output || m_buffer.empty() || (!force && m_buffer.size() < DRAIN_SIZE))
        return;
    if (!m_failed && fwrite(m_buffer.data(), 1, m_buffer.size(), m_output) != m_buffer.size())
        m_failed = TRUE;
    m_buffer.clear();
}

void CResultPrinter::AppendCell(const CResultCell& cell)
{
    // Numbers are shown as their value; dates are formatted in the user's locale; every other
    // text comes from the table.
    if (cell.GetTypeCode() == 1 && cell.IsPresent()) {
        // In JSON this fills the "text" member, which is a string for every cell: a value of 42
        // gives "text": "42" here, and PrintJsonRow adds the bare "value": 42.
        const bool quoted = m_format == Format::Json;
        if (quoted)
            m_buffer += '"';
        AppendUnsigned(m_buffer, cell.GetValue());
        if (quoted)
            m_buffer += '"';
        return;
    }
    // Type code 3 is the date, formatted in the user's locale and so not cp1252 like the other
    // table texts; ansi is FALSE for it alone.
    AppendTextField(cell.GetText(), cell.GetTextLength(), cell.GetTypeCode() != 3);
}
