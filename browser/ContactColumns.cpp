#include "browser/ContactColumns.h"

#include "browser/ContactBook.h"
#include "query/ResultCell.h"

const char CContactColumns::CAPTION[] = "Contact";

std::string CContactColumns::GetName(const char* numberField)
{
    return std::string("Contact(") + (numberField ? numberField : "") + ")";
}

const char* CContactColumns::GetText(const CContactBook& book, const CResultCell& number)
{
    const std::string* name = book.Find(number.GetText());
    return name ? name->c_str() : "";
}
