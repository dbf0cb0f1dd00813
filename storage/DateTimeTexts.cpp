#include "storage/DateTimeTexts.h"

#include <cstring>

#include "platform/Locale.h"
#include "storage/DateTimeFormat.h"

const CDateTimeTexts::CEntry* CDateTimeTexts::Find(std::vector<CEntry>& entries, DWORD key,
                                                   const SYSTEMTIME& time, bool date)
{
    if (entries.empty())
        entries.resize(SLOTS);
    CEntry& entry = entries[key % SLOTS];
    if (entry.key == key)
        return &entry;
    char text[256];
    const Platform::CLocale& locale = Platform::CLocale::Current();
    const int length = date ? locale.FormatDate(time, text, sizeof text) : locale.FormatTime(time, text, sizeof text);
    if (length >= static_cast<int>(TEXT_ROOM))
        return nullptr;
    entry.key = key;
    entry.length = length > 0 ? length : 0;
    memcpy(entry.text, text, size_t(entry.length));
    entry.text[entry.length] = 0;
    return &entry;
}

char* CDateTimeTexts::Format(const SYSTEMTIME& time, char* output, int size, BOOL dateOnly)
{
    if (!output || size <= 0)
        return output;
    // Keys for the parts a date field gives; anything else goes the long way.
    if (time.wMonth > 15 || time.wDay > 31 || time.wHour > 63 || time.wMinute > 63 ||
        time.wSecond > 63 || time.wMilliseconds != 0)
        return FormatDateTime(time, output, size, dateOnly);
    const CEntry* day = Find(m_dates, DWORD(time.wYear) << 9 | DWORD(time.wMonth) << 5 | time.wDay, time, true);
    const CEntry* clock = dateOnly ? nullptr
                                   : Find(m_times, DWORD(time.wHour) << 12 | DWORD(time.wMinute) << 6 | time.wSecond,
                                          time, false);
    if (!day || (!dateOnly && !clock))
        return FormatDateTime(time, output, size, dateOnly);

    // FormatDateTime's rules: the date in size - 2 characters, then one blank and the time
    // when more than 6 characters of room remain and the time fits them.
    output[0] = 0;
    if (size < 2 || day->length == 0 || day->length >= size - 1)
        return output;
    memcpy(output, day->text, size_t(day->length) + 1);
    if (dateOnly)
        return output;
    const int room = size - (day->length + 1);
    if (room > 6 && clock->length > 0 && clock->length < room) {
        memcpy(output + day->length + 1, clock->text, size_t(clock->length) + 1);
        output[day->length] = ' ';
    }
    return output;
}
