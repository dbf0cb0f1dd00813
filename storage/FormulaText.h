// Texts handed to the report engine as formulas: a text between double quotes, every quote
// inside doubled, so that no query name, answer or caption can end the text early or add
// formula code of its own.
#pragma once

#include <string>

std::string QuoteFormulaText(const char* text);
