/*
 * Builds date and time texts from two lazily allocated arrays, one entry per day and one per
 * second of the day. Format turns a time into two indexes, has Find fill an entry on its first
 * use, and joins the kept texts under FormatDateTime's size rules. Times without a place, texts
 * too long for an entry and failed allocations go to FormatDateTime itself, so the result is the
 * same either way.
 */
#include "storage/DateTimeTexts.h"

#include <cstring>

#include "platform/Locale.h"
#include "platform/Memory.h"
#include "storage/DateTimeFormat.h"

CDateTimeTexts::~CDateTimeTexts()
{
    Platform::FreePages(m_days, DAY_PLACES * sizeof(CDayEntry));
    Platform::FreePages(m_times, TIME_PLACES * sizeof(CTimeEntry));
}

CDateTimeTexts::CDayEntry* CDateTimeTexts::Days()
{
    // A failed allocation leaves the pointer null, so the next Format tries again.
    if (!m_days)
        m_days = static_cast<CDayEntry*>(Platform::AllocatePages(DAY_PLACES * sizeof(CDayEntry)));
    return m_days;
}

CDateTimeTexts::CTimeEntry* CDateTimeTexts::Times()
{
    if (!m_times)
        m_times = static_cast<CTimeEntry*>(Platform::AllocatePages(TIME_PLACES * sizeof(CTimeEntry)));
    return m_times;
}

template <size_t ROOM>
const char* CDateTimeTexts::Find(CEntry<ROOM>& entry, const SYSTEMTIME& time, bool date, int& length)
{
    if (entry.state == 0) {
        char text[256];
        const Platform::CLocale& locale = Platform::CLocale::Current();
        const int made = date ? locale.FormatDate(time, text, sizeof text) : locale.FormatTime(time, text, sizeof text);
        // A day entry keeps up to 31 characters, a time entry up to 15.
        if (made > static_cast<int>(ROOM - 1)) {
            entry.state = TOO_LONG;
        } else {
            // A failed format is kept as length 0, so the locale is not asked again for it.
            const int kept = made > 0 ? made : 0;
            memcpy(entry.text, text, size_t(kept));
            // Ten characters give state 11. No terminator is stored, so callers must copy by
            // length.
            entry.state = BYTE(kept + 1);
        }
    }
    if (entry.state == TOO_LONG)
        return nullptr;
    length = entry.state - 1;
    return entry.text;
}

bool CDateTimeTexts::HasPlaces(const SYSTEMTIME& time)
{
    // Places for the parts a date field gives; anything else goes the long way.
    return time.wYear >= FIRST_YEAR && time.wYear <= LAST_YEAR && time.wMonth <= 15 && time.wDay <= 31 &&
           time.wHour <= 63 && time.wMinute <= 63 && time.wSecond <= 63 && time.wMilliseconds == 0;
}

size_t CDateTimeTexts::DayIndex(const SYSTEMTIME& time)
{
    // Needs HasPlaces first, or the index leaves the array. 2 January 1601 gives (0 * 16 + 1) * 32
    // + 2 = 34.
    return (size_t(time.wYear - FIRST_YEAR) * 16 + time.wMonth) * 32 + time.wDay;
}

size_t CDateTimeTexts::TimeIndex(const SYSTEMTIME& time)
{
    // 13:05:09 gives (13 * 64 + 5) * 64 + 9 = 53577.
    return (size_t(time.wHour) * 64 + time.wMinute) * 64 + time.wSecond;
}

void CDateTimeTexts::Prefetch(const SYSTEMTIME& time, BOOL dateOnly)
{
    if (!HasPlaces(time))
        return;
    if (m_days)
        __builtin_prefetch(m_days + DayIndex(time));
    if (m_times && !dateOnly)
        __builtin_prefetch(m_times + TimeIndex(time));
}

char* CDateTimeTexts::Format(const SYSTEMTIME& time, char* output, int size, BOOL dateOnly)
{
    if (!output || size <= 0)
        return output;
    if (!HasPlaces(time))
        return FormatDateTime(time, output, size, dateOnly);
    CDayEntry* days = Days();
    CTimeEntry* times = dateOnly ? nullptr : Times();
    if (!days || (!dateOnly && !times))
        return FormatDateTime(time, output, size, dateOnly);
    int dayLength = 0;
    int clockLength = 0;
    const char* day = Find(days[DayIndex(time)], time, true, dayLength);
    const char* clock = dateOnly ? nullptr : Find(times[TimeIndex(time)], time, false, clockLength);
    if (!day || (!dateOnly && !clock))
        return FormatDateTime(time, output, size, dateOnly);

    // FormatDateTime's rules: the date in size - 2 characters, then one blank and the time
    // when more than 6 characters of room remain and the time fits them.
    output[0] = 0;
    // With size 12 a date of 10 characters fits; one of 11 gives the empty text.
    if (size < 2 || dayLength == 0 || dayLength >= size - 1)
        return output;
    memcpy(output, day, size_t(dayLength));
    output[dayLength] = 0;
    if (dateOnly)
        return output;
    const int room = size - (dayLength + 1);
    // Size 20 and a 10-character date leave room 9: a time of 8 characters fits with its
    // terminator, while one of 9 leaves the date alone.
    if (room > 6 && clockLength > 0 && clockLength < room) {
        output[dayLength] = ' ';
        memcpy(output + dayLength + 1, clock, size_t(clockLength));
        output[dayLength + 1 + clockLength] = 0;
    }
    return output;
}
