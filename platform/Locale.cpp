#include "platform/Locale.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <vector>

#include "platform/LastError.h"

namespace Platform {

namespace {

const char* const kMonthNames[12] = {"January", "February", "March",     "April",   "May",      "June",
                                     "July",    "August",   "September", "October", "November", "December"};
const char* const kDayNames[7] = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};

std::mutex g_localeMutex;
// Made once and never freed; read without the lock once it exists, as every formatted date asks
// for it.
std::atomic<CLocale*> g_current{nullptr};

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

size_t RunLength(const std::string& picture, size_t at)
{
    size_t end = at;
    while (end < picture.size() && picture[end] == picture[at])
        ++end;
    return end - at;
}

// A picture taken apart: literal text and the fields that are filled from the date record.
// Numbers are a member of the date record as it stands, the year's last two digits, or the
// hour on the 12-hour clock.
enum class PictureItem : BYTE {
    Literal,
    Number,
    ShortYear,
    Hour12,
    DayName,
    MonthName,
    Designator,
};

// The members of the date record that numbers show, by a byte that keeps the tokens small.
enum NumberMember : BYTE { kYear, kMonth, kDay, kHour, kMinute, kSecond };
constexpr WORD SYSTEMTIME::*kNumberMembers[] = {&SYSTEMTIME::wYear,   &SYSTEMTIME::wMonth,
                                                &SYSTEMTIME::wDay,    &SYSTEMTIME::wHour,
                                                &SYSTEMTIME::wMinute, &SYSTEMTIME::wSecond};

struct CPictureToken {
    PictureItem item;
    // Numbers: the least number of digits. Names and the AM/PM designator: how many characters
    // they keep, 0 for all of them.
    BYTE width;
    // Numbers: the member of the date record they show.
    NumberMember member;
    // Literal: where its text lies in the picture.
    uint32_t offset;
    uint32_t length;
};

// Tokens never outnumber the picture's characters.
struct CParsedPicture {
    size_t count;
    // The longest text the tokens can give, the AM/PM designators shown in full left out.
    size_t fixedBound;
    size_t fullDesignators;
};

// A thread's last date or time picture, taken apart: a scan formats the same two pictures over
// and over. Keyed on the picture text itself, so that a locale whose members are changed
// directly is taken apart again; longer pictures are taken apart on each call. Plain data, so
// that the thread-local needs no constructor and the initial-exec model reaches it without a
// call into the dynamic loader (the library is linked at load time, never opened later).
constexpr size_t kCachedPicture = 32;

struct CPictureCache {
    bool filled;
    size_t length;
    char picture[kCachedPicture];
    CParsedPicture parsed;
    CPictureToken tokens[kCachedPicture];
};

__attribute__((tls_model("initial-exec"))) thread_local CPictureCache t_pictureCache[2];

// The two-digit texts of 0-99.
constexpr char kDigitPairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

void AddLiteral(CParsedPicture& parsed, CPictureToken* tokens, size_t offset, size_t length)
{
    CPictureToken* last = parsed.count > 0 ? &tokens[parsed.count - 1] : nullptr;
    if (last && last->item == PictureItem::Literal && last->offset + last->length == offset) {
        last->length += uint32_t(length);
    } else {
        tokens[parsed.count++] = {PictureItem::Literal, 0, kYear, uint32_t(offset), uint32_t(length)};
    }
    parsed.fixedBound += length;
}

// bound: the most characters the field can give for a valid date record.
void AddField(CParsedPicture& parsed, CPictureToken* tokens, PictureItem item, size_t width,
              size_t bound, NumberMember member = kYear)
{
    tokens[parsed.count++] = {item, BYTE(width), member, 0, 0};
    if (item == PictureItem::Designator && width == 0)
        ++parsed.fullDesignators;
    else
        parsed.fixedBound += bound;
}

// Takes a Win32 picture apart into tokens, which have room for one per character of it; letters
// it does not know and text in single quotes are copied ('' is one quote, inside quotes or out).
CParsedPicture ParsePicture(const std::string& picture, bool date, CPictureToken* tokens)
{
    CParsedPicture parsed{};
    for (size_t i = 0; i < picture.size();) {
        const char c = picture[i];
        if (c == '\'' && i + 1 < picture.size() && picture[i + 1] == '\'') {
            AddLiteral(parsed, tokens, i, 1);
            i += 2;
            continue;
        }
        if (c == '\'') {
            ++i;
            while (i < picture.size()) {
                if (picture[i] == '\'') {
                    if (i + 1 < picture.size() && picture[i + 1] == '\'') {
                        AddLiteral(parsed, tokens, i, 1);
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                AddLiteral(parsed, tokens, i++, 1);
            }
            continue;
        }
        const size_t run = RunLength(picture, i);
        const size_t clockWidth = run >= 2 ? 2 : 1;
        if (date && c == 'd') {
            if (run <= 2)
                AddField(parsed, tokens, PictureItem::Number, run, 2, kDay);
            else
                AddField(parsed, tokens, PictureItem::DayName, run == 3 ? 3 : 0, run == 3 ? 3 : 9);
        } else if (date && c == 'M') {
            if (run <= 2)
                AddField(parsed, tokens, PictureItem::Number, run, 2, kMonth);
            else
                AddField(parsed, tokens, PictureItem::MonthName, run == 3 ? 3 : 0, run == 3 ? 3 : 9);
        } else if (date && c == 'y') {
            if (run <= 2)
                AddField(parsed, tokens, PictureItem::ShortYear, run, 2, kYear);
            else
                AddField(parsed, tokens, PictureItem::Number, 4, 5, kYear);
        } else if (!date && c == 'h') {
            AddField(parsed, tokens, PictureItem::Hour12, clockWidth, 2, kHour);
        } else if (!date && c == 'H') {
            AddField(parsed, tokens, PictureItem::Number, clockWidth, 2, kHour);
        } else if (!date && c == 'm') {
            AddField(parsed, tokens, PictureItem::Number, clockWidth, 2, kMinute);
        } else if (!date && c == 's') {
            AddField(parsed, tokens, PictureItem::Number, clockWidth, 2, kSecond);
        } else if (!date && c == 't') {
            AddField(parsed, tokens, PictureItem::Designator, run == 1 ? 1 : 0, 1);
        } else {
            AddLiteral(parsed, tokens, i, run);
        }
        i += run;
    }
    return parsed;
}

unsigned NumberOf(const CPictureToken& token, const SYSTEMTIME& time)
{
    const unsigned value = time.*kNumberMembers[token.member];
    if (token.item == PictureItem::ShortYear)
        return value % 100;
    if (token.item == PictureItem::Hour12)
        return value % 12 == 0 ? 12 : value % 12;
    return value;
}

bool IsNumber(PictureItem item)
{
    return item == PictureItem::Number || item == PictureItem::ShortYear || item == PictureItem::Hour12;
}

size_t NumberLength(unsigned value, size_t width)
{
    size_t digits = 1;
    for (; value >= 10; value /= 10)
        ++digits;
    return std::max(digits, width);
}

// value with at least width digits, zero-padded; returns the end.
char* PutNumber(char* out, unsigned value, size_t width)
{
    if (value < 100 && width <= 2) {
        if (value < 10 && width < 2) {
            *out = char('0' + value);
            return out + 1;
        }
        memcpy(out, kDigitPairs + 2 * value, 2);
        return out + 2;
    }
    if (value < 10000 && width == 4) {
        memcpy(out, kDigitPairs + 2 * (value / 100), 2);
        memcpy(out + 2, kDigitPairs + 2 * (value % 100), 2);
        return out + 4;
    }
    const size_t length = NumberLength(value, width);
    for (size_t i = length; i > 0; --i, value /= 10)
        out[i - 1] = char('0' + value % 10);
    return out + length;
}

// The text of a name or designator token: its start and how many characters of it are shown.
const char* TokenText(const CPictureToken& token, const SYSTEMTIME& time, const CLocale& locale,
                      size_t& length)
{
    const char* text;
    if (token.item == PictureItem::DayName) {
        text = kDayNames[DayOfWeek(time.wYear, time.wMonth, time.wDay)];
        length = strlen(text);
    } else if (token.item == PictureItem::MonthName) {
        text = kMonthNames[time.wMonth - 1];
        length = strlen(text);
    } else {
        const std::string& symbol = time.wHour < 12 ? locale.amSymbol : locale.pmSymbol;
        text = symbol.data();
        length = symbol.size();
    }
    if (token.width != 0)
        length = std::min<size_t>(length, token.width);
    return text;
}

// The exact length of the expanded picture.
size_t MeasureTokens(const CPictureToken* tokens, size_t count, const SYSTEMTIME& time,
                     const CLocale& locale)
{
    size_t total = 0;
    for (size_t i = 0; i < count; ++i) {
        const CPictureToken& token = tokens[i];
        size_t length = token.length;
        if (IsNumber(token.item))
            length = NumberLength(NumberOf(token, time), token.width);
        else if (token.item != PictureItem::Literal)
            TokenText(token, time, locale, length);
        total += length;
    }
    return total;
}

// Writes the expanded picture and a terminator; returns its length.
size_t WriteTokens(const std::string& picture, const CPictureToken* tokens, size_t count,
                   const SYSTEMTIME& time, const CLocale& locale, char* buffer)
{
    char* out = buffer;
    for (size_t i = 0; i < count; ++i) {
        const CPictureToken& token = tokens[i];
        if (token.item == PictureItem::Literal) {
            // Mostly a single separator.
            if (token.length == 1)
                *out = picture[token.offset];
            else
                memcpy(out, picture.data() + token.offset, token.length);
            out += token.length;
        } else if (IsNumber(token.item)) {
            out = PutNumber(out, NumberOf(token, time), token.width);
        } else {
            size_t length = 0;
            const char* text = TokenText(token, time, locale, length);
            memcpy(out, text, length);
            out += length;
        }
    }
    *out = 0;
    return size_t(out - buffer);
}

// Writes the tokens' text straight into the caller's buffer, which is left untouched when it
// does not fit. The exact length is worked out first only when the longest possible text might
// not fit.
int ExpandTokens(const std::string& picture, const CPictureToken* tokens,
                 const CParsedPicture& parsed, const SYSTEMTIME& time, const CLocale& locale,
                 char* buffer, int size)
{
    const size_t bound =
        parsed.fixedBound + parsed.fullDesignators * std::max(locale.amSymbol.size(), locale.pmSymbol.size());
    const bool fits = buffer && size > 0 &&
                      (bound < static_cast<size_t>(size) ||
                       MeasureTokens(tokens, parsed.count, time, locale) < static_cast<size_t>(size));
    if (!fits) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    return static_cast<int>(WriteTokens(picture, tokens, parsed.count, time, locale, buffer));
}

// A picture too long for the cache is taken apart on each call.
int ExpandLongPicture(const std::string& picture, const SYSTEMTIME& time, const CLocale& locale,
                      bool date, char* buffer, int size)
{
    std::vector<CPictureToken> tokens(picture.size());
    const CParsedPicture parsed = ParsePicture(picture, date, tokens.data());
    return ExpandTokens(picture, tokens.data(), parsed, time, locale, buffer, size);
}

int Expand(const std::string& picture, const SYSTEMTIME& time, const CLocale& locale, bool date,
           char* buffer, int size)
{
    if (picture.size() > kCachedPicture)
        return ExpandLongPicture(picture, time, locale, date, buffer, size);
    CPictureCache& cache = t_pictureCache[date ? 0 : 1];
    if (!cache.filled || cache.length != picture.size() ||
        memcmp(cache.picture, picture.data(), picture.size()) != 0) {
        cache.parsed = ParsePicture(picture, date, cache.tokens);
        memcpy(cache.picture, picture.data(), picture.size());
        cache.length = picture.size();
        cache.filled = true;
    }
    return ExpandTokens(picture, cache.tokens, cache.parsed, time, locale, buffer, size);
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
    if (const CLocale* current = g_current.load(std::memory_order_acquire))
        return *current;
    std::lock_guard<std::mutex> guard(g_localeMutex);
    if (!g_current.load(std::memory_order_relaxed))
        g_current.store(new CLocale(FromEnvironment()), std::memory_order_release);
    return *g_current.load(std::memory_order_relaxed);
}

void CLocale::SetCurrent(const CLocale& locale)
{
    std::lock_guard<std::mutex> guard(g_localeMutex);
    // The object stays in place so that references handed out by Current() remain valid.
    if (CLocale* current = g_current.load(std::memory_order_relaxed))
        *current = locale;
    else
        g_current.store(new CLocale(locale), std::memory_order_release);
}

std::string CLocale::GetFullYearDatePattern() const
{
    // Quoted text is copied as ParsePicture reads it: '' is one quote, inside quotes or out.
    std::string picture;
    bool quoted = false;
    for (size_t i = 0; i < shortDatePattern.size();) {
        const char c = shortDatePattern[i];
        if (c == '\'') {
            const bool doubled = i + 1 < shortDatePattern.size() && shortDatePattern[i + 1] == '\'';
            picture += doubled ? "''" : "'";
            quoted = doubled ? quoted : !quoted;
            i += doubled ? 2 : 1;
            continue;
        }
        const size_t run = RunLength(shortDatePattern, i);
        if (!quoted && c == 'y')
            picture += "yyyy";
        else
            picture.append(shortDatePattern, i, run);
        i += run;
    }
    return picture;
}

int CLocale::FormatDate(const SYSTEMTIME& time, char* buffer, int size) const
{
    if (!IsValidDate(time)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    return Expand(shortDatePattern, time, *this, true, buffer, size);
}

int CLocale::FormatTime(const SYSTEMTIME& time, char* buffer, int size) const
{
    if (!IsValidTime(time)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    return Expand(timePattern, time, *this, false, buffer, size);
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
