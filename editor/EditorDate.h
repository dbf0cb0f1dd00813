// The dates the query editor and the prompt handle: the 8-digit texts that criteria store
// ("%04d%02d%02d"), the user's locale form shown in the edits, and the ISO form that
// orvane-query takes. Years run from 1601 to 2099, as far as the queue tables' date fields
// and the record set's date comparison go; a later year is an invalid date.
#pragma once

#include <string>

#include "platform/Types.h"

class CEditorDate {
public:
    static constexpr WORD LAST_YEAR = 2099;

    // Characters 1-4 the year, 5-6 the month, 7-8 the day, each read as a decimal number;
    // FALSE when they do not form a valid date.
    static BOOL FromDigits(const char* text, SYSTEMTIME& date);
    // "%04d%02d%02d".
    static std::string ToDigits(const SYSTEMTIME& date);
    // A date as a user types it, in the editor, the prompt or orvane-query's answers: either
    // "YYYY-MM-DD" (four digits of year, two of month and day) or the user's short-date order
    // and separator (two-digit years as the locale parser reads them); FALSE for anything else
    // or a year after LAST_YEAR.
    static BOOL Parse(const char* text, SYSTEMTIME& date);
    // The locale's short date; empty when the date cannot be formatted.
    static std::string Format(const SYSTEMTIME& date);
    // Today's date on the local clock, formatted.
    static std::string FormatToday();
    // A stored 8-digit date formatted, or empty when it is no valid date.
    static std::string FormatDigits(const char* text);

private:
    static BOOL IsValid(const SYSTEMTIME& date);
    static BOOL ParseLocale(const char* text, SYSTEMTIME& date);
    static BOOL ParseIso(const char* text, SYSTEMTIME& date);
};
