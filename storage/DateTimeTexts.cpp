/*
 * Keeps each formatted day and time of day in a directly indexed table, so that repeated dates
 * cost a lookup and a copy instead of a locale call. Format checks that the parts have places,
 * obtains the two tables, has Find fill or read the entries, and joins the texts itself. Whenever
 * a place, memory or a short enough text is lacking, it hands the whole request to FormatDateTime,
 * so the result follows the same rules either way. One mutex guards both the making of tables and
 * the filling of entries; readers of finished ones pass on an acquire load alone.
 */
#include "storage/DateTimeTexts.h"

#include <cstring>

#include "platform/Locale.h"
#include "platform/Memory.h"
#include "storage/DateTimeFormat.h"

namespace {

// The places of one kind, made on first use; null when the memory cannot be had.
template <typename ENTRY>
ENTRY* Places(std::atomic<ENTRY*>& places, size_t count, std::mutex& fill)
{
    ENTRY* made = places.load(std::memory_order_acquire);
    if (made)
        return made;
    // Released on return, before Find takes the same non-recursive mutex; holding it across both
    // would deadlock.
    std::lock_guard<std::mutex> hold(fill);
    made = places.load(std::memory_order_relaxed);
    if (!made) {
        made = static_cast<ENTRY*>(Platform::AllocatePages(count * sizeof(ENTRY)));
        // A failed allocation stores null again, so the next call retries.
        places.store(made, std::memory_order_release);
    }
    return made;
}

}  // namespace

CDateTimeTexts::~CDateTimeTexts()
{
    // The sizes must match those allocated in Days and Times.
    Platform::FreePages(m_days.load(), DAY_PLACES * sizeof(CDayEntry));
    Platform::FreePages(m_times.load(), TIME_PLACES * sizeof(CTimeEntry));
}

CDateTimeTexts::CDayEntry* CDateTimeTexts::Days()
{
    return Places(m_days, DAY_PLACES, m_fill);
}

CDateTimeTexts::CTimeEntry* CDateTimeTexts::Times()
{
    return Places(m_times, TIME_PLACES, m_fill);
}

template <size_t ROOM>
const char* CDateTimeTexts::Find(CEntry<ROOM>& entry, const SYSTEMTIME& time, bool date, int& length)
{
    std::atomic_ref<BYTE> state(entry.state);
    BYTE known = state.load(std::memory_order_acquire);
    if (known == 0) {
        char text[256];
        // Formatted outside the lock: threads meeting the same entry may both do this work, but
        // none waits for another's locale call.
        const Platform::CLocale& locale = Platform::CLocale::Current();
        const int made = date ? locale.FormatDate(time, text, sizeof text) : locale.FormatTime(time, text, sizeof text);
        // A 10-character date gives state 11, a failed format 1; neither can be mistaken for the
        // unfilled 0.
        const BYTE mine = made > static_cast<int>(ROOM - 1) ? TOO_LONG : BYTE((made > 0 ? made : 0) + 1);
        // Another thread may be filling the same entry: the first to get here writes it.
        std::lock_guard<std::mutex> hold(m_fill);
        known = state.load(std::memory_order_relaxed);
        if (known == 0) {
            // Stored without a terminator, so callers must use length.
            if (mine != TOO_LONG)
                memcpy(entry.text, text, size_t(mine - 1));
            state.store(mine, std::memory_order_release);
            known = mine;
        }
    }
    if (known == TOO_LONG)
        return nullptr;
    length = known - 1;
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
    // 2024-03-15 gives (423 * 16 + 3) * 32 + 15 = 216687. The factors exceed the largest month and
    // day HasPlaces admits, so no two dates share an index.
    return (size_t(time.wYear - FIRST_YEAR) * 16 + time.wMonth) * 32 + time.wDay;
}

size_t CDateTimeTexts::TimeIndex(const SYSTEMTIME& time)
{
    return (size_t(time.wHour) * 64 + time.wMinute) * 64 + time.wSecond;
}

void CDateTimeTexts::Prefetch(const SYSTEMTIME& time, BOOL dateOnly)
{
    if (!HasPlaces(time))
        return;
    // Never allocates; before the first Format there is nothing to prefetch.
    if (const CDayEntry* days = m_days.load(std::memory_order_relaxed))
        __builtin_prefetch(days + DayIndex(time));
    if (const CTimeEntry* times = m_times.load(std::memory_order_relaxed); times && !dateOnly)
        __builtin_prefetch(times + TimeIndex(time));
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
    // A 10-character date needs size 12 or more; at 11 the result is empty.
    if (size < 2 || dayLength == 0 || dayLength >= size - 1)
        return output;
    memcpy(output, day, size_t(dayLength));
    output[dayLength] = 0;
    if (dateOnly)
        return output;
    const int room = size - (dayLength + 1);
    // With size 20 and a 10-character date, room is 9: an 8-character time just fits with its
    // terminator.
    if (room > 6 && clockLength > 0 && clockLength < room) {
        output[dayLength] = ' ';
        memcpy(output + dayLength + 1, clock, size_t(clockLength));
        output[dayLength + 1 + clockLength] = 0;
    }
    return output;
}
