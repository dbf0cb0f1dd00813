// The library's two code tables: status codes with their short and long text numbers, and Simple
// MAPI error codes with their text numbers. Text numbers are those of the library's string table.
#pragma once

#include "platform/Types.h"

struct CStatusRow {
    WORD code;
    WORD statusClass;
    WORD shortText;
    WORD longText;
};

struct CMapiRow {
    WORD code;
    WORD text;
};

// Texts for codes without a row; "%1" takes the code as an unsigned decimal number.
constexpr UINT kUnknownStatusShortText = 4001;
constexpr UINT kUnknownStatusLongText = 8001;
constexpr UINT kUnknownMapiText = 8457;

// The first row whose code equals the low 16 bits of code; null when there is none.
const CStatusRow* FindStatusRow(DWORD code);
const CMapiRow* FindMapiRow(DWORD code);
