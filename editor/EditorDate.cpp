#include "editor/EditorDate.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/Clock.h"
#include "storage/DateTimeFormat.h"
#include "storage/FileTime.h"

namespace {

// Reads count characters of text as a decimal number, stopping at the first non-digit.
DWORD ReadNumber(const char* text, size_t count)
{
    DWORD value = 0;
    for (size_t i = 0; i < count && text[i] >= '0' && text[i] <= '9'; ++i)
        value = value * 10 + DWORD(text[i] - '0');
    return value;
}

}  // namespace

BOOL CEditorDate::IsValid(const SYSTEMTIME& date)
{
    // The converted value is discarded; the call only tells whether the fields form a date that
    // converts.
    uint64_t value = 0;
    return date.wYear >= 1601 && date.wYear <= LAST_YEAR &&
           Platform::SystemTimeToFileTime(date, value);
}

BOOL CEditorDate::FromDigits(const char* text, SYSTEMTIME& date)
{
    if (!text || std::strlen(text) < 8)
        return FALSE;
    date = SYSTEMTIME{};
    date.wYear = WORD(ReadNumber(text, 4));
    date.wMonth = WORD(ReadNumber(text + 4, 2));
    date.wDay = WORD(ReadNumber(text + 6, 2));
    return IsValid(date);
}

std::string CEditorDate::ToDigits(const SYSTEMTIME& date)
{
    // Three WORDs print as at most five digits each, so 15 characters and the terminator just fit.
    char text[16];
    std::snprintf(text, sizeof text, "%04d%02d%02d", date.wYear, date.wMonth, date.wDay);
    return text;
}

BOOL CEditorDate::Parse(const char* text, SYSTEMTIME& date)
{
    // Blanks around a date are no part of it (a pasted date often brings one). The ISO form
    // goes first: its four-digit year cannot be taken for a day or a month.
    std::string trimmed(text ? text : "");
    trimmed.erase(0, trimmed.find_first_not_of(' '));
    trimmed.erase(trimmed.find_last_not_of(' ') + 1);
    return ParseIso(trimmed.c_str(), date) || ParseLocale(trimmed.c_str(), date);
}

BOOL CEditorDate::ParseLocale(const char* text, SYSTEMTIME& date)
{
    CFileTime time;
    // Kept as typed: the date is a calendar day, not a point in time to move between zones.
    if (!time.ParseLocaleDate(text, TRUE))
        return FALSE;
    SYSTEMTIME parsed{};
    if (!Platform::FileTimeToSystemTime(time.GetValue(), parsed))
        return FALSE;
    // Only the day is copied, so any time of day in the parsed value is dropped.
    date = SYSTEMTIME{};
    date.wYear = parsed.wYear;
    date.wMonth = parsed.wMonth;
    date.wDay = parsed.wDay;
    return IsValid(date);
}

BOOL CEditorDate::ParseIso(const char* text, SYSTEMTIME& date)
{
    if (!text || std::strlen(text) != 10 || text[4] != '-' || text[7] != '-')
        return FALSE;
    // ReadNumber stops silently at a non-digit, so without this loop "2024-1x-05" would be read as
    // month 1.
    for (int i : {0, 1, 2, 3, 5, 6, 8, 9}) {
        if (text[i] < '0' || text[i] > '9')
            return FALSE;
    }
    date = SYSTEMTIME{};
    date.wYear = WORD(ReadNumber(text, 4));
    date.wMonth = WORD(ReadNumber(text + 5, 2));
    date.wDay = WORD(ReadNumber(text + 8, 2));
    return IsValid(date);
}

std::string CEditorDate::Format(const SYSTEMTIME& date)
{
    char text[64];
    FormatDateTime(date, text, sizeof text, TRUE);
    return text;
}

std::string CEditorDate::FormatToday()
{
    SYSTEMTIME now{};
    Platform::GetLocalTime(now);
    SYSTEMTIME today{};
    today.wYear = now.wYear;
    today.wMonth = now.wMonth;
    today.wDay = now.wDay;
    return Format(today);
}

std::string CEditorDate::FormatDigits(const char* text)
{
    SYSTEMTIME date{};
    if (!FromDigits(text, date))
        return std::string();
    return Format(date);
}
