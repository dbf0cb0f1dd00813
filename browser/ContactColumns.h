// How a "Contact" column stands among a result's columns. A contact is no field of the queue
// tables and no column of the query file: it is the name an address book (CContactBook, held by
// the document) gives to the text of a fax number column (PRI_DEST, RECV_CSID), worked out when
// it is shown, printed or compared, never stored in the result block. Its text is the user's own
// (UTF-8), which the block's cp1252 could not always hold, and a new address book changes it
// without reading the tables again. It follows its number column everywhere a column is listed:
// captioned "Contact", named "Contact(FIELD)" where a name is needed (JSON), shown when its
// number column is. CResultPrinter prints them.
#pragma once

#include <string>

class CContactBook;
class CResultCell;

class CContactColumns {
public:
    static const char CAPTION[];

    // "Contact(PRI_DEST)" for the contact column of PRI_DEST.
    static std::string GetName(const char* numberField);
    // The contact of a number cell: the book's name for its text, "" when the book has none.
    static const char* GetText(const CContactBook& book, const CResultCell& number);
};
