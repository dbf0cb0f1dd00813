// Prints a query result as orvane-query shows it: tab-separated, comma-separated (RFC 4180) or
// JSON, every text in UTF-8.
//
// tsv and csv: a header line of the shown columns' captions, then one line per row with the
// texts of the shown cells, as the record list shows them (number cells as "%u" of the value).
// tsv turns tabs and line breaks inside a text into blanks and ends lines with LF; csv quotes a
// field holding a comma, a double quote or a line break (quotes doubled) and ends lines with
// CR LF.
//
// json: one object with "query" (the query file's name), "fileType", "columns" (every column of
// the result: name, caption, type code, shown flag, stored width) and "rows" (record number,
// table index and the cells of every column in column order, each with its text and value).
//
// For a terminal the control bytes of every text are shown, not sent: \xHH in tsv and csv
// (beside tsv's blanks for tabs and line breaks), and JSON's own \u00HH escapes, which it
// already takes for the bytes below 0x20, for DEL too.
//
// With an address book, a Contact column follows every column of a fax number field
// (CContactColumns), in every format; with notes, one more column ends every row. A table of
// texts (CTextTable: statistics, the journal) prints in the same three formats.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "browser/TextTable.h"
#include "platform/Types.h"

class CContactBook;
class CQueryResult;
class CResultCell;
class CResultList;
class CResultRow;

class CResultPrinter {
public:
    enum class Format { Tsv, Csv, Json };
    // What becomes of the control bytes of texts: kept as they are (a file, a pipe), or
    // escaped for a terminal.
    enum class Controls { Kept, Escaped };

    // "tsv", "csv" or "json"; FALSE for anything else.
    static BOOL ParseFormat(const char* text, Format& format);

    CResultPrinter(FILE* output, Format format, Controls controls = Controls::Kept);

    // Without the header line of tsv and csv (JSON has none to leave out).
    void SetHeader(BOOL header) { m_header = header; }
    // The book's names fill the query's own contact columns (CContactColumns) and, with
    // addColumns, a Contact column after every fax number column that has none of the query's
    // (not owned; null: contact columns are empty and none is added).
    void SetContactBook(const CContactBook* book, BOOL addColumns = TRUE)
    {
        m_contacts = book;
        m_addContacts = addColumns;
    }
    // One more column after the others: caption heads it in tsv and csv, name is its member in
    // each JSON row, and (*notes)[i] (UTF-8) is its text in the i-th row printed. Not owned;
    // null prints none.
    void SetNotes(const char* caption, const char* name, const std::vector<std::string>* notes);

    // Prints the list's rows in its order; FALSE when writing failed (errno tells why).
    BOOL Print(const CResultList& list, const char* queryName, DWORD fileType);
    // The same with the list's columns but only the given rows (of the list's result), in
    // their order: the rows a filtered record list shows.
    BOOL Print(const CResultList& list, const std::vector<const CResultRow*>& rows,
               const char* queryName, DWORD fileType);
    // Prints the table; queryName (may be null) names the query it was made from in JSON.
    // FALSE when writing failed (errno tells why).
    BOOL PrintTable(const CTextTable& table, const char* queryName);

private:
    void PrintDelimited(const CResultList& list, const std::vector<const CResultRow*>& rows);
    void PrintJson(const CResultList& list, const std::vector<const CResultRow*>& rows,
                   const char* queryName, DWORD fileType);
    // Rows at least this many are written by several threads, ROUND_ROWS rows a part a round,
    // with at most MOST_PARTS parts.
    static constexpr size_t PARALLEL_ROWS = 8192;
    static constexpr size_t ROUND_ROWS = 2048;
    static constexpr size_t MOST_PARTS = 4;
    // The rows' lines (tsv, csv) or objects (json, each after its separator).
    void PrintRows(const CResultList& list, const std::vector<const CResultRow*>& rows);
    void AppendRows(const CResultList& list, const std::vector<const CResultRow*>& rows, size_t begin, size_t end);
    void PrintJsonColumns(const CResultList& list);
    void PrintJsonRow(const CResultRow& row, size_t index);
    // The contact of a fax number cell as its column's contact cell shows it.
    void AppendContact(const CResultCell& number);
    // A cell of the row as its column shows it: a contact column's the contact of its number.
    void AppendColumnCell(const CResultRow& row, int column);
    // Which columns of the result a Contact column follows, and which are the query's own
    // contact columns, decided once for each print.
    void FindContactColumns(const CQueryResult& result);
    BOOL IsContactAfter(int column) const { return m_contactAfter[static_cast<size_t>(column)] != 0; }
    void AppendTableCell(const CTextTable::CCell& cell);
    // Appends a text as a field of the format: a tsv field, a csv field (quoted where it must
    // be) or a JSON string, in UTF-8. ansi: table text in cp1252; otherwise this system's own
    // text. Runs that need nothing are copied whole.
    void AppendField(const char* text, BOOL ansi);
    // AppendField of a text whose length is known.
    void AppendTextField(const char* text, size_t length, BOOL ansi);
    void AppendField(const char* text, size_t length, BOOL ansi);
    // What a byte that the format cannot take as it stands becomes inside a field.
    void AppendEscape(unsigned char byte);
    // A cell's text as the record list shows it (a number cell as "%u" of its value).
    void AppendCell(const CResultCell& cell);
    void EndLine();
    static void Prefetch(const std::vector<const CResultRow*>& rows, size_t index);
    // Hands the buffer to the output once it is large, or always with force.
    void Drain(BOOL force);

    FILE* m_output;
    Format m_format;
    Controls m_controls;
    // Per byte below 0x80: whether a field of the format, with these controls, cannot take it
    // as it stands.
    const bool* m_special;
    BOOL m_header = TRUE;
    const CContactBook* m_contacts = nullptr;
    BOOL m_addContacts = TRUE;
    // By result column: the number column of a contact column, or -1; whether a Contact
    // column is added after it.
    std::vector<int> m_contactNumbers;
    std::vector<BYTE> m_contactAfter;
    std::string m_notesCaption;
    std::string m_notesName;
    const std::vector<std::string>* m_notes = nullptr;
    std::string m_buffer;
    std::string m_text;
    BOOL m_failed = FALSE;
};
