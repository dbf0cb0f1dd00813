/*
 * Converts text between a code page and UTF-8, with UTF-16 as the step in between. Both public
 * conversions check the number and hand over to Convert, which runs ToWide and then FromWide. A
 * byte or character that cannot be carried over fails the whole call with
 * ERROR_NO_UNICODE_TRANSLATION; nothing is replaced silently.
 */
#include "platform/CodePage.h"

#include <climits>

#include "platform/LastError.h"
#include "platform/win32/Win32Api.h"

namespace Platform {

namespace {

BOOL NoTranslation()
{
    SetLastError(ERROR_NO_UNICODE_TRANSLATION);
    return FALSE;
}

// MB_ERR_INVALID_CHARS refuses bytes the code page (or UTF-8) does not define.
BOOL ToWide(UINT codePage, const std::string& text, std::wstring& wide)
{
    wide.clear();
    if (text.empty())
        return TRUE;
    if (text.size() > INT_MAX)
        return NoTranslation();
    const int length = static_cast<int>(text.size());
    // The first call only measures; the second fills a buffer of exactly that size and must report
    // the same length.
    const int needed = MultiByteToWideChar(codePage, MB_ERR_INVALID_CHARS, text.data(), length, nullptr, 0);
    if (needed <= 0)
        return NoTranslation();
    wide.resize(static_cast<size_t>(needed));
    if (MultiByteToWideChar(codePage, MB_ERR_INVALID_CHARS, text.data(), length, wide.data(), needed) != needed)
        return NoTranslation();
    return TRUE;
}

// Into a code page without best-fit stand-ins: a character it cannot hold uses the default
// character, which fails the conversion. UTF-8 takes neither flag nor default.
BOOL FromWide(UINT codePage, const std::wstring& wide, std::string& text)
{
    text.clear();
    if (wide.empty())
        return TRUE;
    const int length = static_cast<int>(wide.size());
    const bool utf8 = codePage == CP_UTF8;
    const WIN32_DWORD flags = utf8 ? WC_ERR_INVALID_CHARS : WC_NO_BEST_FIT_CHARS;
    BOOL usedDefault = FALSE;
    BOOL* usedDefaultFlag = utf8 ? nullptr : &usedDefault;
    const int needed = WideCharToMultiByte(codePage, flags, wide.data(), length, nullptr, 0, nullptr, usedDefaultFlag);
    if (needed <= 0 || usedDefault)
        return NoTranslation();
    text.resize(static_cast<size_t>(needed));
    if (WideCharToMultiByte(codePage, flags, wide.data(), length, text.data(), needed, nullptr, usedDefaultFlag) !=
            needed ||
        usedDefault)
        return NoTranslation();
    return TRUE;
}

BOOL Convert(UINT from, UINT to, const std::string& input, std::string& output)
{
    // Checks whichever side is not UTF-8.
    if (!IsValidCodePage(from == CP_UTF8 ? to : from))
        return NoTranslation();
    std::wstring wide;
    // The result is swapped in only after both steps succeed, so a failed call leaves the output
    // unchanged.
    std::string converted;
    if (!ToWide(from, input, wide) || !FromWide(to, wide, converted))
        return FALSE;
    output.swap(converted);
    return TRUE;
}

}  // namespace

BOOL IsCodePageAvailable(int codePage)
{
    return codePage > 0 && IsValidCodePage(static_cast<UINT>(codePage));
}

BOOL CodePageToUtf8(int codePage, const std::string& text, std::string& utf8)
{
    // Zero would mean the system's default code page (CP_ACP), and a negative number would become
    // a large unsigned one, so both are refused before the cast.
    if (codePage <= 0)
        return NoTranslation();
    return Convert(static_cast<UINT>(codePage), CP_UTF8, text, utf8);
}

BOOL Utf8ToCodePage(int codePage, const std::string& utf8, std::string& text)
{
    if (codePage <= 0)
        return NoTranslation();
    return Convert(CP_UTF8, static_cast<UINT>(codePage), utf8, text);
}

}  // namespace Platform
