// The five exports: status and MAPI texts copied into the caller's buffer.
#include "statustext/Pyrite.h"

#include <algorithm>
#include <cstring>

#include "statustext/StatusTable.h"
#include "storage/ErrorText.h"
#include "storage/TextFunctions.h"

namespace {

// Smaller buffers get the fixed text and are left alone.
constexpr int kMinimumBufferSize = 20;
constexpr const char kNoBufferText[] = "???";

// Message source 1: the library's own string table.
constexpr DWORD kOwnStringSource = 0x10000;

const char* CopyText(const char* text, char* buffer, int size)
{
    const size_t length = std::min(std::strlen(text), static_cast<size_t>(size - 1));
    std::memcpy(buffer, text, length);
    buffer[length] = '\0';
    return buffer;
}

// The steps every text export takes once its table has been searched: rowText is the found
// row's text number, null when the code has no row; the fallback text gets the code for "%1".
const char* CodeText(DWORD code, const WORD* rowText, UINT fallbackText, char* buffer, int size)
{
    if (!buffer || size < kMinimumBufferSize)
        return kNoBufferText;
    if (code == 0)
        return CopyText("", buffer, size);
    if (rowText)
        return CopyText(CErrorText(kOwnStringSource + *rowText).GetText(), buffer, size);
    char digits[12];
    const CErrorText text(kOwnStringSource + fallbackText, UIntToText(digits, code));
    return CopyText(text.GetText(), buffer, size);
}

}  // namespace

extern "C" {

const char* statusString(uint32_t code, char* buffer, int size)
{
    return statusLongString(code, buffer, size);
}

uint32_t statusClass(uint32_t code)
{
    if (code == 0)
        return 0;
    const CStatusRow* row = FindStatusRow(code);
    return row ? row->statusClass : 3;
}

const char* statusLongString(uint32_t code, char* buffer, int size)
{
    const CStatusRow* row = FindStatusRow(code);
    return CodeText(code, row ? &row->longText : nullptr, kUnknownStatusLongText, buffer, size);
}

const char* statusShortString(uint32_t code, char* buffer, int size)
{
    const CStatusRow* row = FindStatusRow(code);
    return CodeText(code, row ? &row->shortText : nullptr, kUnknownStatusShortText, buffer, size);
}

const char* mapiLongString(uint32_t code, char* buffer, int size)
{
    const CMapiRow* row = FindMapiRow(code);
    return CodeText(code, row ? &row->text : nullptr, kUnknownMapiText, buffer, size);
}

}  // extern "C"
