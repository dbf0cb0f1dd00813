// How a "Contact" column stands among a result's columns. A contact is no field of the queue
// tables and no column of the query file: it is the name an address book (CContactBook, held by
// the document) gives to the text of a fax number column (PRI_DEST, RECV_CSID), worked out when
// it is shown, printed or compared, never stored in the result block. Its text is the user's own
// (UTF-8), which the block's cp1252 could not always hold, and a new address book changes it
// without reading the tables again. It follows its number column everywhere a column is listed:
// captioned "Contact", named "Contact(FIELD)" where a name is needed (JSON), shown when its
// number column is. CResultPrinter prints them.
//
// A query can also hold a contact column of its own among its columns (the Columns page offers
// one beside each fax number field): a column record named "Contact(FIELD)", which no table has,
// so that the record set gives it an empty slot. Wherever it is shown (the record list, its find
// bar, Export, the reports) its text is the contact of the row's FIELD cell; the query keeps
// FIELD among its columns for it, hidden when the user does not show it.
#pragma once

#include <string>
#include <vector>

class CContactBook;
class CQueryResult;
class CResultCell;
class CResultRow;

class CContactColumns {
public:
    static const char CAPTION[];

    // "Contact(PRI_DEST)" for the contact column of PRI_DEST.
    static std::string GetName(const char* numberField);
    // The contact of a number cell: the book's name for its text, "" when the book has none.
    static const char* GetText(const CContactBook& book, const CResultCell& number);

    // The number field of a contact column's name ("PRI_DEST" of "Contact(PRI_DEST)"); "" for
    // any other name.
    static std::string GetNumberField(const char* name);
    // For each column of result: the column of the number whose contact it is, or -1 for a
    // column that is no contact column of the query (or whose number column is not there).
    static std::vector<int> FindNumberColumns(const CQueryResult& result);
    // The same for one column of result (-1 also for a column it does not have).
    static int FindNumberColumn(const CQueryResult& result, int column);
    // The text of a contact column's cell in row: the book's name for the number cell at
    // numberColumn ("" without a book, or when it has none).
    static const char* GetText(const CContactBook* book, const CResultRow& row, int numberColumn);
};
