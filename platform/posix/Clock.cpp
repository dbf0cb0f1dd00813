/*
 * Reads the wall clock and the monotonic clock, and converts between calendar fields and file
 * times, which count 100 ns ticks from 1 January 1601. Calendar conversions go through day numbers
 * relative to 1970 by integer arithmetic alone. Conversions between UTC and local file times split
 * off the sub-second remainder, let the C library's zone rules shift the whole seconds, and join
 * the two again. A conversion that fails returns FALSE with ERROR_INVALID_PARAMETER and leaves its
 * output argument unwritten.
 */
#include "platform/Clock.h"

#include <time.h>

#include <cerrno>

#include "platform/LastError.h"

namespace Platform {

namespace {

constexpr uint64_t kTicksPerSecond = 10000000;
// 369 years with 89 leap days make 134774 days, times 86400 seconds.
constexpr int64_t kSecondsFrom1601To1970 = 11644473600LL;
// File times from 0x8000000000000000 on are rejected, as Win32 does.
constexpr uint64_t kLargestFileTime = 0x7FFFFFFFFFFFFFFFULL;

bool IsLeapYear(int year)
{
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

int DaysInMonth(int year, int month)
{
    static const int days[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && IsLeapYear(year) ? 29 : days[month - 1];
}

// Days since 1 January 1970 of a proleptic Gregorian date.
int64_t DaysFromCivil(int64_t year, int month, int day)
{
    // Years run from March here, so that a leap day comes last and shifts no later month; January
    // and February count to the year before.
    year -= month <= 2;
    // Division truncates toward zero; taking off 399 first makes it round down for negative years.
    const int64_t era = (year >= 0 ? year : year - 399) / 400;
    const int64_t yearOfEra = year - era * 400;
    // With March as month 0, (153 * m + 2) / 5 is the number of days before month m: April gives
    // 155 / 5 = 31.
    const int64_t dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    const int64_t dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    // A 400-year era has 146097 days, and 719468 days lie between 1 March of year 0 and 1 January
    // 1970. That last date gives 4 * 146097 + 135080 - 719468 = 0.
    return era * 146097 + dayOfEra - 719468;
}

// The inverse of DaysFromCivil, through the same March-based years and eras; the two must keep the
// same constants.
void CivilFromDays(int64_t days, int& year, int& month, int& day)
{
    days += 719468;
    const int64_t era = (days >= 0 ? days : days - 146096) / 146097;
    const int64_t dayOfEra = days - era * 146097;
    // Takes out the leap days passed so far, so that dividing by 365 gives 0 to 399. The last term
    // keeps the era's final day, 146096, in year 399.
    const int64_t yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    // Day 31 counted from 1 March gives month 1, April, and then day 31 - 31 + 1 = 1.
    const int64_t mp = (5 * dayOfYear + 2) / 153;
    day = static_cast<int>(dayOfYear - (153 * mp + 2) / 5 + 1);
    month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    year = static_cast<int>(yearOfEra + era * 400 + (month <= 2));
}

void FromBrokenDown(const struct tm& parts, long nanoseconds, SYSTEMTIME& time)
{
    time.wYear = static_cast<WORD>(parts.tm_year + 1900);
    time.wMonth = static_cast<WORD>(parts.tm_mon + 1);
    time.wDayOfWeek = static_cast<WORD>(parts.tm_wday);
    time.wDay = static_cast<WORD>(parts.tm_mday);
    time.wHour = static_cast<WORD>(parts.tm_hour);
    time.wMinute = static_cast<WORD>(parts.tm_min);
    // tm_sec may be 60 in a leap second, which SystemTimeToFileTime would reject.
    time.wSecond = static_cast<WORD>(parts.tm_sec > 59 ? 59 : parts.tm_sec);
    time.wMilliseconds = static_cast<WORD>(nanoseconds / 1000000);
}

// Seconds since 1970 and the 100 ns remainder of a file time.
void SplitFileTime(uint64_t fileTime, int64_t& unixSeconds, uint64_t& remainder)
{
    // The remainder is never negative, even before 1970: one tick before that year splits into
    // second -1 and remainder 9999999.
    unixSeconds = static_cast<int64_t>(fileTime / kTicksPerSecond) - kSecondsFrom1601To1970;
    remainder = fileTime % kTicksPerSecond;
}

BOOL JoinFileTime(int64_t unixSeconds, uint64_t remainder, uint64_t& fileTime)
{
    const int64_t seconds = unixSeconds + kSecondsFrom1601To1970;
    // Compares by division before multiplying, so that neither the product nor the sum below can
    // pass kLargestFileTime.
    if (seconds < 0 || static_cast<uint64_t>(seconds) > (kLargestFileTime - remainder) / kTicksPerSecond) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    fileTime = static_cast<uint64_t>(seconds) * kTicksPerSecond + remainder;
    return TRUE;
}

}  // namespace

void GetSystemTime(SYSTEMTIME& utc)
{
    struct timespec now;
    clock_gettime(CLOCK_REALTIME, &now);
    struct tm parts;
    gmtime_r(&now.tv_sec, &parts);
    FromBrokenDown(parts, now.tv_nsec, utc);
}

void GetLocalTime(SYSTEMTIME& local)
{
    struct timespec now;
    clock_gettime(CLOCK_REALTIME, &now);
    struct tm parts;
    localtime_r(&now.tv_sec, &parts);
    FromBrokenDown(parts, now.tv_nsec, local);
}

BOOL SystemTimeToFileTime(const SYSTEMTIME& time, uint64_t& fileTime)
{
    // The month is checked before DaysInMonth uses it as a table index. The day of the week is not
    // looked at.
    if (time.wYear < 1601 || time.wYear > 30827 || time.wMonth < 1 || time.wMonth > 12 ||
        time.wDay < 1 || time.wDay > DaysInMonth(time.wYear, time.wMonth) || time.wHour > 23 ||
        time.wMinute > 59 || time.wSecond > 59 || time.wMilliseconds > 999) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    const int64_t days = DaysFromCivil(time.wYear, time.wMonth, time.wDay) - DaysFromCivil(1601, 1, 1);
    const uint64_t seconds = static_cast<uint64_t>(days) * 86400 + time.wHour * 3600u + time.wMinute * 60u + time.wSecond;
    fileTime = seconds * kTicksPerSecond + time.wMilliseconds * 10000ull;
    return TRUE;
}

BOOL FileTimeToSystemTime(uint64_t fileTime, SYSTEMTIME& time)
{
    if (fileTime > kLargestFileTime) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    const uint64_t seconds = fileTime / kTicksPerSecond;
    const int64_t days = static_cast<int64_t>(seconds / 86400);
    const uint64_t secondOfDay = seconds % 86400;
    int year, month, day;
    CivilFromDays(days + DaysFromCivil(1601, 1, 1), year, month, day);
    time.wYear = static_cast<WORD>(year);
    time.wMonth = static_cast<WORD>(month);
    time.wDay = static_cast<WORD>(day);
    // 1 January 1601 was a Monday.
    time.wDayOfWeek = static_cast<WORD>((days + 1) % 7);
    time.wHour = static_cast<WORD>(secondOfDay / 3600);
    time.wMinute = static_cast<WORD>(secondOfDay / 60 % 60);
    time.wSecond = static_cast<WORD>(secondOfDay % 60);
    // Ticks below a millisecond are dropped, so a file time converted to fields and back can come
    // out up to 9999 ticks smaller.
    time.wMilliseconds = static_cast<WORD>(fileTime % kTicksPerSecond / 10000);
    return TRUE;
}

BOOL FileTimeToLocalFileTime(uint64_t utc, uint64_t& local)
{
    int64_t unixSeconds;
    uint64_t remainder;
    SplitFileTime(utc, unixSeconds, remainder);
    const time_t instant = static_cast<time_t>(unixSeconds);
    struct tm parts;
    if (!localtime_r(&instant, &parts)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // tm_gmtoff is the offset in force at that instant, daylight saving included: one hour east of
    // UTC adds 3600 seconds.
    return JoinFileTime(unixSeconds + parts.tm_gmtoff, remainder, local);
}

BOOL LocalFileTimeToFileTime(uint64_t local, uint64_t& utc)
{
    int64_t localSeconds;
    uint64_t remainder;
    SplitFileTime(local, localSeconds, remainder);
    // Read as if it were UTC only to get the wall-clock fields, which mktime then takes as local
    // time.
    const time_t asUtc = static_cast<time_t>(localSeconds);
    struct tm parts;
    if (!gmtime_r(&asUtc, &parts)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // Let the zone's rules decide whether daylight saving time applies at that wall-clock time.
    parts.tm_isdst = -1;
    // mktime also returns -1 for the last second before 1970, so errno, cleared first, tells that
    // valid result from a failure.
    errno = 0;
    const time_t instant = mktime(&parts);
    if (instant == static_cast<time_t>(-1) && errno != 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    return JoinFileTime(instant, remainder, utc);
}

DWORD GetTickCount()
{
    struct timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    const uint64_t milliseconds = static_cast<uint64_t>(now.tv_sec) * 1000 + static_cast<uint64_t>(now.tv_nsec / 1000000);
    // The cast keeps the low bits, so with a 32-bit DWORD the count wraps about every 49.7 days;
    // unsigned subtraction still gives intervals shorter than that.
    return static_cast<DWORD>(milliseconds);
}

void Sleep(DWORD milliseconds)
{
    struct timespec wait;
    wait.tv_sec = milliseconds / 1000;
    wait.tv_nsec = static_cast<long>(milliseconds % 1000) * 1000000;
    // When a signal interrupts it, nanosleep stores the time left in wait, so the next round
    // sleeps only for the rest.
    while (nanosleep(&wait, &wait) != 0 && errno == EINTR) {
    }
}

}  // namespace Platform
