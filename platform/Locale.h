// The user's locale for dates, times and money. One process-wide object: its default comes from
// the user's environment (LC_TIME and LC_MONETARY through the C library); tests and the window
// set it explicitly.
#pragma once

#include <string>

#include "platform/Types.h"

namespace Platform {

class CLocale {
public:
    // Win32 picture strings: d dd M MM yy yyyy for dates; h hh H HH m mm s ss t tt for times;
    // text in single quotes is copied as it stands.
    std::string shortDatePattern = "M/d/yyyy";
    std::string timePattern = "h:mm:ss tt";
    int dateOrder = 0;  // 0 month-day-year, 1 day-month-year, 2 year-month-day
    std::string dateSeparator = "/";
    std::string amSymbol = "AM";
    std::string pmSymbol = "PM";
    // Money: symbol, digits after the decimal point, separators, and whether the symbol comes
    // first ("$1,234.50") or last ("1.234,50 EUR"); spaceBetween puts one blank between them.
    std::string currencySymbol = "$";
    int currencyDigits = 2;
    std::string decimalSeparator = ".";
    std::string thousandsSeparator = ",";
    bool currencySymbolFirst = true;
    bool currencySpaceBetween = false;

    static const CLocale& Current();
    static void SetCurrent(const CLocale& locale);
    // Built from LC_TIME and LC_MONETARY of the environment.
    static CLocale FromEnvironment();

    // The short-date picture with every year in four digits ("dd/MM/yy" gives "dd/MM/yyyy"),
    // in the locale's order and separators: for dates that are read long after they were
    // written, when a year of two digits no longer tells the century.
    std::string GetFullYearDatePattern() const;

    // Each writes at most size - 1 characters and a terminator and returns the length written,
    // or 0 when the result does not fit or the date record is invalid (ERROR_INSUFFICIENT_BUFFER,
    // ERROR_INVALID_PARAMETER).
    int FormatDate(const SYSTEMTIME& time, char* buffer, int size) const;
    int FormatTime(const SYSTEMTIME& time, char* buffer, int size) const;
    // An amount in the currency format, for example 1234.5 -> "$1,234.50".
    std::string FormatCurrency(double amount) const;
};

}  // namespace Platform
