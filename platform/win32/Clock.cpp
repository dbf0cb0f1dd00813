// Time on Win32's own calls. Local time follows the zone's rules for the instant converted
// (SystemTimeToTzSpecificLocalTime), not the bias in force now, as FileTimeToLocalFileTime
// would apply it.
#include "platform/Clock.h"

#include "platform/LastError.h"
#include "platform/win32/Win32Api.h"

namespace Platform {

namespace {

void FromSystem(const WIN32_SYSTEMTIME& from, SYSTEMTIME& to)
{
    to.wYear = from.wYear;
    to.wMonth = from.wMonth;
    to.wDayOfWeek = from.wDayOfWeek;
    to.wDay = from.wDay;
    to.wHour = from.wHour;
    to.wMinute = from.wMinute;
    to.wSecond = from.wSecond;
    to.wMilliseconds = from.wMilliseconds;
}

WIN32_SYSTEMTIME ToSystem(const SYSTEMTIME& from)
{
    WIN32_SYSTEMTIME to;
    to.wYear = from.wYear;
    to.wMonth = from.wMonth;
    to.wDayOfWeek = from.wDayOfWeek;
    to.wDay = from.wDay;
    to.wHour = from.wHour;
    to.wMinute = from.wMinute;
    to.wSecond = from.wSecond;
    to.wMilliseconds = from.wMilliseconds;
    return to;
}

FILETIME ToFileTime(uint64_t value)
{
    FILETIME time;
    time.dwLowDateTime = static_cast<WIN32_DWORD>(value & 0xFFFFFFFFu);
    time.dwHighDateTime = static_cast<WIN32_DWORD>(value >> 32);
    return time;
}

uint64_t FromFileTime(const FILETIME& time)
{
    return (static_cast<uint64_t>(time.dwHighDateTime) << 32) | time.dwLowDateTime;
}

bool IsLeapYear(int year)
{
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

int DaysInMonth(int year, int month)
{
    static const int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && IsLeapYear(year) ? 29 : kDays[month - 1];
}

BOOL Invalid()
{
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
}

}  // namespace

void GetSystemTime(SYSTEMTIME& utc)
{
    WIN32_SYSTEMTIME now;
    ::GetSystemTime(&now);
    FromSystem(now, utc);
}

void GetLocalTime(SYSTEMTIME& local)
{
    WIN32_SYSTEMTIME now;
    ::GetLocalTime(&now);
    FromSystem(now, local);
}

BOOL SystemTimeToFileTime(const SYSTEMTIME& time, uint64_t& fileTime)
{
    // Checked here as Windows documents it: Wine takes 29 February of any year and the year 30828.
    if (time.wYear < 1601 || time.wYear > 30827 || time.wMonth < 1 || time.wMonth > 12 || time.wDay < 1 ||
        time.wDay > DaysInMonth(time.wYear, time.wMonth))
        return Invalid();
    const WIN32_SYSTEMTIME system = ToSystem(time);
    FILETIME converted;
    if (!::SystemTimeToFileTime(&system, &converted))
        return Invalid();
    fileTime = FromFileTime(converted);
    return TRUE;
}

BOOL FileTimeToSystemTime(uint64_t fileTime, SYSTEMTIME& time)
{
    const FILETIME value = ToFileTime(fileTime);
    WIN32_SYSTEMTIME system;
    if (!::FileTimeToSystemTime(&value, &system))
        return Invalid();
    FromSystem(system, time);
    return TRUE;
}

BOOL FileTimeToLocalFileTime(uint64_t utc, uint64_t& local)
{
    const FILETIME value = ToFileTime(utc);
    WIN32_SYSTEMTIME universal, wall;
    FILETIME converted;
    if (!::FileTimeToSystemTime(&value, &universal) || !SystemTimeToTzSpecificLocalTime(nullptr, &universal, &wall) ||
        !::SystemTimeToFileTime(&wall, &converted))
        return Invalid();
    // The milliseconds' remainder (100 ns ticks) that the date record cannot hold.
    local = FromFileTime(converted) + utc % 10000;
    return TRUE;
}

BOOL LocalFileTimeToFileTime(uint64_t local, uint64_t& utc)
{
    const FILETIME value = ToFileTime(local);
    WIN32_SYSTEMTIME wall, universal;
    FILETIME converted;
    if (!::FileTimeToSystemTime(&value, &wall) || !TzSpecificLocalTimeToSystemTime(nullptr, &wall, &universal) ||
        !::SystemTimeToFileTime(&universal, &converted))
        return Invalid();
    utc = FromFileTime(converted) + local % 10000;
    return TRUE;
}

// Milliseconds from the performance counter: the system's tick count advances only with its
// timer interrupt (every 10 to 16 ms), so an interval measured with it could come out shorter
// than the time that passed.
DWORD GetTickCount()
{
    static const int64_t frequency = [] {
        LARGE_INTEGER value;
        QueryPerformanceFrequency(&value);
        return static_cast<int64_t>(value.QuadPart);
    }();
    LARGE_INTEGER now;
    QueryPerformanceCounter(&now);
    const int64_t counts = static_cast<int64_t>(now.QuadPart);
    return static_cast<DWORD>(counts / frequency * 1000 + counts % frequency * 1000 / frequency);
}

void Sleep(DWORD milliseconds)
{
    ::Sleep(milliseconds);
}

}  // namespace Platform
