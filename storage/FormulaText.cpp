/*
 * Copies the text byte by byte, doubling quotes: a"b gives "a""b", null gives "".
 */
#include "storage/FormulaText.h"

std::string QuoteFormulaText(const char* text)
{
    std::string quoted = "\"";
    for (const char* c = text ? text : ""; *c; ++c) {
        quoted += *c;
        if (*c == '"')
            quoted += '"';
    }
    quoted += '"';
    return quoted;
}
