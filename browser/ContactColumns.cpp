/*
 * Translates contact column names into number fields and number columns, and takes the shown text
 * from the book at each call, so nothing is kept here. FindNumberColumns can be run once for a
 * result and its indexes then passed to the row form of GetText, which turns -1 into an empty
 * text.
 */
#include "browser/ContactColumns.h"

#include "browser/ContactBook.h"
#include "query/QueryResult.h"
#include "query/ResultCell.h"
#include "query/ResultRow.h"

#include <cstring>

const char CContactColumns::CAPTION[] = "Contact";

std::string CContactColumns::GetName(const char* numberField)
{
    return std::string("Contact(") + (numberField ? numberField : "") + ")";
}

const char* CContactColumns::GetText(const CContactBook& book, const CResultCell& number)
{
    const std::string* name = book.Find(number.GetText());
    // The pointer is into the book's own string, so it must not be used after the book is loaded
    // again.
    return name ? name->c_str() : "";
}

std::string CContactColumns::GetNumberField(const char* name)
{
    static constexpr char kPrefix[] = "Contact(";
    const size_t prefix = sizeof kPrefix - 1;
    const size_t length = name ? strlen(name) : 0;
    // The length test comes first: it turns away null, "" and "Contact()" (9 characters) before
    // name[length - 1] is read.
    if (length <= prefix + 1 || strncmp(name, kPrefix, prefix) != 0 || name[length - 1] != ')')
        return std::string();
    // "Contact(PRI_DEST)" has 17 characters: 17 - 8 - 1 leaves the 8 of PRI_DEST.
    const std::string field(name + prefix, length - prefix - 1);
    return CContactBook::IsNumberField(field.c_str()) ? field : std::string();
}

std::vector<int> CContactColumns::FindNumberColumns(const CQueryResult& result)
{
    std::vector<int> numbers(static_cast<size_t>(result.GetColumnCount()), -1);
    for (int i = 0; i < result.GetColumnCount(); ++i)
        numbers[static_cast<size_t>(i)] = FindNumberColumn(result, i);
    return numbers;
}

int CContactColumns::FindNumberColumn(const CQueryResult& result, int column)
{
    const CResultColumn* contact = result.GetColumn(column);
    const std::string field = contact ? GetNumberField(contact->GetName()) : std::string();
    return field.empty() ? -1 : result.FindColumn(field.c_str());
}

const char* CContactColumns::GetText(const CContactBook* book, const CResultRow& row, int numberColumn)
{
    if (!book || numberColumn < 0)
        return "";
    return GetText(*book, row.GetCell(numberColumn));
}
