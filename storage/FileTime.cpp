#include "storage/FileTime.h"

#include <cstring>
#include <string>

#include "platform/Clock.h"
#include "platform/Locale.h"
#include "storage/KeepError.h"
#include "storage/TextFunctions.h"

namespace {

// The file time of 1 January 1970 00:00:00 and the number of intervals in one second.
constexpr uint64_t kFileTime1970 = 116444736000000000ull;
constexpr uint64_t kIntervalsPerSecond = 10000000ull;

// A part of a typed date holds at most this many characters.
constexpr size_t kMaxDatePart = 9;
constexpr size_t kMaxSeparator = 7;

std::string LocaleDateSeparator()
{
    std::string separator = Platform::CLocale::Current().dateSeparator.substr(0, kMaxSeparator);
    return separator.empty() ? std::string("/") : separator;
}

// Reads the part that starts at text and ends at the separator (or, for the last part, at the
// end of the text); text moves past the separator.
BOOL ReadDatePart(const char*& text, const std::string& separator, bool last, DWORD& value)
{
    const char* end = last ? text + strlen(text) : FindNoCase(text, separator.c_str());
    if (!end || static_cast<size_t>(end - text) > kMaxDatePart)
        return FailWith(ERROR_INVALID_PARAMETER);
    char part[kMaxDatePart + 1];
    const size_t length = static_cast<size_t>(end - text);
    memcpy(part, text, length);
    part[length] = '\0';
    value = ParseUnsigned(part);
    // A date record holds 16-bit members; a larger number must not wrap into a valid date.
    if (value > 0xFFFF)
        return FailWith(ERROR_INVALID_PARAMETER);
    text = last ? end : end + separator.size();
    return TRUE;
}

}  // namespace

BOOL CFileTime::SetFromSystemTime(const SYSTEMTIME* time)
{
    SYSTEMTIME now;
    if (!time) {
        Platform::GetSystemTime(now);
        time = &now;
    }
    uint64_t value = 0;
    if (!Platform::SystemTimeToFileTime(*time, value))
        return FALSE;
    m_value = value;
    return TRUE;
}

BOOL CFileTime::ToLocalSystemTime(SYSTEMTIME& time) const
{
    uint64_t local = 0;
    if (!Platform::FileTimeToLocalFileTime(m_value, local))
        return FALSE;
    return Platform::FileTimeToSystemTime(local, time);
}

DWORD CFileTime::ToSeconds1970() const
{
    // Unsigned, so that every date up to 7 February 2106 keeps its order.
    if (m_value <= kFileTime1970)
        return 0;
    const uint64_t seconds = (m_value - kFileTime1970) / kIntervalsPerSecond;
    return seconds > 0xFFFFFFFFull ? 0xFFFFFFFFu : static_cast<DWORD>(seconds);
}

int64_t CFileTime::GetSecondsSince1970() const
{
    return (static_cast<int64_t>(m_value) - static_cast<int64_t>(kFileTime1970)) /
           static_cast<int64_t>(kIntervalsPerSecond);
}

void CFileTime::SetFromSeconds1970(DWORD seconds)
{
    m_value = static_cast<uint64_t>(seconds) * kIntervalsPerSecond + kFileTime1970;
}

BOOL CFileTime::ParseLocaleDate(const char* text, BOOL keepAsIs)
{
    if (!text)
        return FailWith(ERROR_INVALID_PARAMETER);
    const std::string separator = LocaleDateSeparator();
    DWORD parts[3];
    for (int i = 0; i < 3; ++i) {
        if (!ReadDatePart(text, separator, i == 2, parts[i]))
            return FALSE;
    }

    // Locale date order: 0 month-day-year, 1 day-month-year, 2 year-month-day.
    static const int kOrders[3][3] = {{2, 0, 1}, {2, 1, 0}, {0, 1, 2}};  // year, month, day
    const int order = Platform::CLocale::Current().dateOrder;
    const int* positions = kOrders[order >= 0 && order <= 2 ? order : 1];
    DWORD year = parts[positions[0]];
    const DWORD month = parts[positions[1]];
    const DWORD day = parts[positions[2]];
    if (year <= 80)
        year += 2000;
    else if (year <= 99)
        year += 1900;

    SYSTEMTIME date = {};
    date.wYear = static_cast<WORD>(year);
    date.wMonth = static_cast<WORD>(month);
    date.wDay = static_cast<WORD>(day);
    uint64_t value = 0;
    if (!Platform::SystemTimeToFileTime(date, value))
        return FALSE;
    if (!keepAsIs && !Platform::LocalFileTimeToFileTime(value, value))
        return FALSE;
    m_value = value;
    return TRUE;
}
