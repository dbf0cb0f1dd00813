/*
 * Computes sort seconds and day numbers for dates with the help of one table of month starts and
 * month lengths. The table is filled through CFileTime at its first use and only read afterwards.
 * FieldSeconds looks up each date in it, while PlainDay needs it only for days above 28 and
 * settles the others from their digits.
 */
#include "query/DateValue.h"

#include <algorithm>
#include <cstdint>

#include "storage/FileTime.h"

namespace {

// Seconds since 1970 at the start of each month from 1601 to 2099 (the years a date field
// reads), with the month's days, worked out once.
class CMonthStarts {
public:
    static constexpr WORD FIRST_YEAR = 1601;
    static constexpr WORD LAST_YEAR = 2099;

    static const CMonthStarts& Get()
    {
        // Built on the first call; the language makes this initialization happen once even when
        // threads race for it.
        static const CMonthStarts starts;
        return starts;
    }

    // FALSE for a year outside the table or a month that is none.
    BOOL Find(WORD year, WORD month, int64_t& seconds, WORD& days) const
    {
        if (year < FIRST_YEAR || year > LAST_YEAR || month < 1 || month > 12)
            return FALSE;
        // January 1601 is index 0; March 1970 is 369 * 12 + 2 = 4430.
        const size_t index = size_t(year - FIRST_YEAR) * 12 + (month - 1);
        seconds = m_seconds[index];
        days = m_days[index];
        return TRUE;
    }

private:
    CMonthStarts()
    {
        for (WORD year = FIRST_YEAR; year <= LAST_YEAR; ++year) {
            for (WORD month = 1; month <= 12; ++month) {
                const size_t index = size_t(year - FIRST_YEAR) * 12 + (month - 1);
                SYSTEMTIME first = {year, month, 0, 1, 0, 0, 0, 0};
                CFileTime start;
                start.SetFromSystemTime(&first);
                m_seconds[index] = start.GetSecondsSince1970();
                WORD days = 28;
                // Tries day 29, then 30, then 31 until one is refused: April stops at 30, and a
                // 31-day month ends the loop itself.
                for (SYSTEMTIME last = first; days < 31; ++days) {
                    last.wDay = WORD(days + 1);
                    if (!CFileTime().SetFromSystemTime(&last))
                        break;
                }
                m_days[index] = days;
            }
        }
    }

    int64_t m_seconds[(LAST_YEAR - FIRST_YEAR + 1) * 12];
    WORD m_days[(LAST_YEAR - FIRST_YEAR + 1) * 12];
};

}  // namespace

DWORD CDateValue::FieldSeconds(const SYSTEMTIME& time)
{
    int64_t start;
    WORD days;
    WORD year = time.wYear;
    // Years before 1601 are not in the table; whole cycles of 400 years on, the calendar is the
    // same.
    const bool early = year < CMonthStarts::FIRST_YEAR;
    // Rounds the gap up to whole cycles: 1500 gives (101 + 399) / 400 = 1 cycle, so 1900 is looked
    // up.
    if (early)
        year = WORD(year + (CMonthStarts::FIRST_YEAR - year + 399) / 400 * 400);
    if (!CMonthStarts::Get().Find(year, time.wMonth, start, days) || time.wDay < 1 || time.wDay > days)
        return 0;
    // The start found belongs to the shifted year, so it served only to check the day; the result
    // is the lowest value a date can have.
    if (early)
        return 1;
    int64_t seconds = start + (time.wDay - 1) * int64_t(86400);
    if (time.wHour <= 23)
        seconds += time.wHour * 3600 + time.wMinute * 60 + time.wSecond;
    // Midnight of 1 January 1970 comes to 0 and is raised to 1, since 0 means no date.
    return static_cast<DWORD>(std::clamp<int64_t>(seconds, 1, UINT32_MAX));
}

DWORD CDateValue::PlainDay(const char* bytes, size_t length)
{
    if (length != 8)
        return 0;
    DWORD digits[8];
    for (size_t i = 0; i < 8; ++i) {
        // Unsigned, so a byte below '0' wraps to a huge number and the one test against 9 refuses
        // it too.
        digits[i] = DWORD(static_cast<unsigned char>(bytes[i])) - '0';
        if (digits[i] > 9)
            return 0;
    }
    const DWORD year = digits[0] * 1000 + digits[1] * 100 + digits[2] * 10 + digits[3];
    const DWORD month = digits[4] * 10 + digits[5];
    const DWORD day = digits[6] * 10 + digits[7];
    if (year < 1971 || year > 2099 || month < 1 || month > 12 || day < 1)
        return 0;
    int64_t start;
    WORD days = 28;
    // Each month has 28 days, so the lookup is skipped up to there; 20230229 gets days = 28 from
    // it and returns 0.
    if (day > days && (!CMonthStarts::Get().Find(WORD(year), WORD(month), start, days) || day > days))
        return 0;
    return year * 10000 + month * 100 + day;
}
