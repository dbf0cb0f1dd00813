#include "platform/Locale.h"

#include <langinfo.h>
#include <locale.h>
#include <stdlib.h>

#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <mutex>

#include "platform/LastError.h"

namespace Platform {

namespace {

const char* const kMonthNames[12] = {"January", "February", "March",     "April",   "May",      "June",
                                     "July",    "August",   "September", "October", "November", "December"};
const char* const kDayNames[7] = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};

std::mutex g_localeMutex;
CLocale* g_current = nullptr;

bool IsLeapYear(int year)
{
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

int DaysInMonth(int year, int month)
{
    static const int days[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && IsLeapYear(year) ? 29 : days[month - 1];
}

bool IsValidDate(const SYSTEMTIME& time)
{
    return time.wMonth >= 1 && time.wMonth <= 12 && time.wDay >= 1 && time.wDay <= DaysInMonth(time.wYear, time.wMonth);
}

bool IsValidTime(const SYSTEMTIME& time)
{
    return time.wHour < 24 && time.wMinute < 60 && time.wSecond < 60 && time.wMilliseconds < 1000;
}

// 0 Sunday .. 6 Saturday, worked out from the date itself as the date record's own field may
// be unset.
int DayOfWeek(int year, int month, int day)
{
    static const int offsets[12] = {0, 3, 2, 5, 0, 3, 5, 1, 4, 6, 2, 4};
    if (month < 3)
        --year;
    return (year + year / 4 - year / 100 + year / 400 + offsets[month - 1] + day) % 7;
}

std::string Number(int value, size_t width)
{
    std::string text = std::to_string(value);
    if (text.size() < width)
        text.insert(0, width - text.size(), '0');
    return text;
}

size_t RunLength(const std::string& picture, size_t at)
{
    size_t end = at;
    while (end < picture.size() && picture[end] == picture[at])
        ++end;
    return end - at;
}

// Expands a Win32 picture; letters it does not know and text in single quotes are copied
// ('' is one quote, inside quotes or out).
std::string Expand(const std::string& picture, const SYSTEMTIME& time, const CLocale& locale, bool date)
{
    std::string out;
    for (size_t i = 0; i < picture.size();) {
        const char c = picture[i];
        if (c == '\'' && i + 1 < picture.size() && picture[i + 1] == '\'') {
            out += '\'';
            i += 2;
            continue;
        }
        if (c == '\'') {
            ++i;
            while (i < picture.size()) {
                if (picture[i] == '\'') {
                    if (i + 1 < picture.size() && picture[i + 1] == '\'') {
                        out += '\'';
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                out += picture[i++];
            }
            continue;
        }
        const size_t run = RunLength(picture, i);
        i += run;
        if (date && c == 'd') {
            if (run <= 2)
                out += Number(time.wDay, run);
            else {
                const char* name = kDayNames[DayOfWeek(time.wYear, time.wMonth, time.wDay)];
                out += run == 3 ? std::string(name, 3) : std::string(name);
            }
        } else if (date && c == 'M') {
            if (run <= 2)
                out += Number(time.wMonth, run);
            else {
                const char* name = kMonthNames[time.wMonth - 1];
                out += run == 3 ? std::string(name, 3) : std::string(name);
            }
        } else if (date && c == 'y') {
            if (run <= 2)
                out += Number(time.wYear % 100, run);
            else
                out += Number(time.wYear, 4);
        } else if (!date && c == 'h') {
            const int hour = time.wHour % 12 == 0 ? 12 : time.wHour % 12;
            out += Number(hour, run >= 2 ? 2 : 1);
        } else if (!date && c == 'H') {
            out += Number(time.wHour, run >= 2 ? 2 : 1);
        } else if (!date && c == 'm') {
            out += Number(time.wMinute, run >= 2 ? 2 : 1);
        } else if (!date && c == 's') {
            out += Number(time.wSecond, run >= 2 ? 2 : 1);
        } else if (!date && c == 't') {
            const std::string& symbol = time.wHour < 12 ? locale.amSymbol : locale.pmSymbol;
            out += run == 1 ? symbol.substr(0, 1) : symbol;
        } else {
            out.append(run, c);
        }
    }
    return out;
}

int CopyOut(const std::string& text, char* buffer, int size)
{
    if (!buffer || size <= 0 || text.size() >= static_cast<size_t>(size)) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    memcpy(buffer, text.c_str(), text.size() + 1);
    return static_cast<int>(text.size());
}

bool IsPictureLetter(char c)
{
    return strchr("dMyhHmst'", c) != nullptr || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// Translates a strftime pattern into a Win32 picture.
std::string PictureFromStrftime(const char* format)
{
    std::string picture;
    std::string literal;
    auto flush = [&]() {
        if (literal.empty())
            return;
        bool quote = false;
        for (char c : literal)
            quote = quote || IsPictureLetter(c);
        picture += quote ? "'" + literal + "'" : literal;
        literal.clear();
    };
    for (const char* p = format; *p; ++p) {
        if (*p != '%' || !p[1]) {
            literal += *p == '\'' ? std::string("''") : std::string(1, *p);
            continue;
        }
        ++p;
        while (*p == 'E' || *p == 'O' || *p == '-' || *p == '_' || *p == '0' || *p == '^' || *p == '#')
            ++p;
        if (!*p)
            break;
        const char* piece = nullptr;
        switch (*p) {
        case 'd': piece = "dd"; break;
        case 'e': piece = "d"; break;
        case 'm': piece = "MM"; break;
        case 'b':
        case 'h': piece = "MMM"; break;
        case 'B': piece = "MMMM"; break;
        case 'a': piece = "ddd"; break;
        case 'A': piece = "dddd"; break;
        case 'y': piece = "yy"; break;
        case 'Y':
        case 'G': piece = "yyyy"; break;
        case 'D': piece = "MM/dd/yy"; break;
        case 'F': piece = "yyyy-MM-dd"; break;
        case 'H': piece = "HH"; break;
        case 'k': piece = "H"; break;
        case 'I': piece = "hh"; break;
        case 'l': piece = "h"; break;
        case 'M': piece = "mm"; break;
        case 'S': piece = "ss"; break;
        case 'p':
        case 'P': piece = "tt"; break;
        case 'r': piece = "hh:mm:ss tt"; break;
        case 'T': piece = "HH:mm:ss"; break;
        case 'R': piece = "HH:mm"; break;
        case 'n':
        case 't': literal += ' '; break;
        case '%': literal += '%'; break;
        default: break;
        }
        if (piece) {
            flush();
            picture += piece;
        }
    }
    flush();
    return picture;
}

// The order of day, month and year in a date picture, and the text between the first two.
void DeriveDateOrder(CLocale& locale)
{
    const std::string& picture = locale.shortDatePattern;
    std::string fields;
    std::string separator;
    bool inQuotes = false;
    for (size_t i = 0; i < picture.size(); ++i) {
        const char c = picture[i];
        if (c == '\'') {
            inQuotes = !inQuotes;
            continue;
        }
        if (!inQuotes && (c == 'd' || c == 'M' || c == 'y')) {
            if (fields.find(c) == std::string::npos)
                fields += c;
            continue;
        }
        if (fields.size() == 1)
            separator += c;
    }
    if (fields.size() < 3)
        return;
    locale.dateOrder = fields[0] == 'M' ? 0 : fields[0] == 'd' ? 1 : 2;
    if (!separator.empty())
        locale.dateSeparator = separator;
}

std::string Variable(const char* category)
{
    for (const char* name : {"LC_ALL", category, "LANG"}) {
        const char* value = getenv(name);
        if (value && *value)
            return value;
    }
    return "C";
}

bool IsPlainLocale(const std::string& name)
{
    return name == "C" || name == "POSIX" || name.compare(0, 2, "C.") == 0;
}

void ReadTimeFormats(CLocale& locale)
{
    const std::string name = Variable("LC_TIME");
    if (IsPlainLocale(name))
        return;
    locale_t handle = newlocale(LC_TIME_MASK, name.c_str(), static_cast<locale_t>(0));
    if (handle == static_cast<locale_t>(0))
        return;
    const std::string date = PictureFromStrftime(nl_langinfo_l(D_FMT, handle));
    const std::string time = PictureFromStrftime(nl_langinfo_l(T_FMT, handle));
    const char* am = nl_langinfo_l(AM_STR, handle);
    const char* pm = nl_langinfo_l(PM_STR, handle);
    if (!date.empty())
        locale.shortDatePattern = date;
    if (!time.empty())
        locale.timePattern = time;
    locale.amSymbol = am ? am : "";
    locale.pmSymbol = pm ? pm : "";
    freelocale(handle);
    DeriveDateOrder(locale);
}

void ReadMoneyFormat(CLocale& locale)
{
    const std::string name = Variable("LC_MONETARY");
    if (IsPlainLocale(name))
        return;
    locale_t handle = newlocale(LC_MONETARY_MASK, name.c_str(), static_cast<locale_t>(0));
    if (handle == static_cast<locale_t>(0))
        return;
    const char* symbol = nl_langinfo_l(CURRENCY_SYMBOL, handle);
    if (symbol && *symbol) {
        locale.currencySymbol = symbol;
        const char* decimal = nl_langinfo_l(MON_DECIMAL_POINT, handle);
        const char* thousands = nl_langinfo_l(MON_THOUSANDS_SEP, handle);
        const char digits = *nl_langinfo_l(FRAC_DIGITS, handle);
        const char precedes = *nl_langinfo_l(P_CS_PRECEDES, handle);
        const char space = *nl_langinfo_l(P_SEP_BY_SPACE, handle);
        locale.decimalSeparator = decimal && *decimal ? decimal : ".";
        locale.thousandsSeparator = thousands ? thousands : "";
        if (digits != CHAR_MAX && digits >= 0 && digits <= 9)
            locale.currencyDigits = digits;
        if (precedes != CHAR_MAX)
            locale.currencySymbolFirst = precedes == 1;
        if (space != CHAR_MAX)
            locale.currencySpaceBetween = space == 1;
    }
    freelocale(handle);
}

// Groups of three digits, from the right.
std::string GroupThousands(const std::string& digits, const std::string& separator)
{
    std::string grouped;
    const size_t length = digits.size();
    for (size_t i = 0; i < length; ++i) {
        if (i > 0 && (length - i) % 3 == 0)
            grouped += separator;
        grouped += digits[i];
    }
    return grouped;
}

}  // namespace

const CLocale& CLocale::Current()
{
    std::lock_guard<std::mutex> guard(g_localeMutex);
    if (!g_current)
        g_current = new CLocale(FromEnvironment());
    return *g_current;
}

void CLocale::SetCurrent(const CLocale& locale)
{
    std::lock_guard<std::mutex> guard(g_localeMutex);
    // The object stays in place so that references handed out by Current() remain valid.
    if (!g_current)
        g_current = new CLocale(locale);
    else
        *g_current = locale;
}

CLocale CLocale::FromEnvironment()
{
    CLocale locale;
    ReadTimeFormats(locale);
    ReadMoneyFormat(locale);
    return locale;
}

int CLocale::FormatDate(const SYSTEMTIME& time, char* buffer, int size) const
{
    if (!IsValidDate(time)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    return CopyOut(Expand(shortDatePattern, time, *this, true), buffer, size);
}

int CLocale::FormatTime(const SYSTEMTIME& time, char* buffer, int size) const
{
    if (!IsValidTime(time)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    return CopyOut(Expand(timePattern, time, *this, false), buffer, size);
}

std::string CLocale::FormatCurrency(double amount) const
{
    if (!std::isfinite(amount))
        return std::string();
    char digits[400];
    const int places = currencyDigits < 0 ? 0 : currencyDigits > 9 ? 9 : currencyDigits;
    snprintf(digits, sizeof digits, "%.*f", places, std::fabs(amount));
    std::string whole = digits;
    std::string fraction;
    // The C library's decimal point may be either character, depending on the process locale.
    if (const size_t point = whole.find_first_not_of("0123456789"); point != std::string::npos) {
        fraction = whole.substr(point + 1);
        whole.erase(point);
    }
    const bool negative = amount < 0 && (whole + fraction).find_first_not_of('0') != std::string::npos;
    std::string number = GroupThousands(whole, thousandsSeparator);
    if (!fraction.empty())
        number += decimalSeparator + fraction;
    const std::string blank = currencySpaceBetween ? " " : "";
    std::string text = currencySymbolFirst ? currencySymbol + blank + number : number + blank + currencySymbol;
    return negative ? "-" + text : text;
}

}  // namespace Platform
