#include "storage/DateTimeFormat.h"

#include <cstdio>

#include "platform/Locale.h"

char* FormatDateTime(const SYSTEMTIME& time, char* output, int size, BOOL dateOnly)
{
    if (!output || size <= 0)
        return output;
    output[0] = 0;
    if (size < 2)
        return output;

    // The date may take size - 2 characters, so that a blank can still follow it.
    const Platform::CLocale& locale = Platform::CLocale::Current();
    const int dateLength = locale.FormatDate(time, output, size - 1);
    if (dateLength <= 0) {
        output[0] = 0;
        return output;
    }
    if (dateOnly)
        return output;

    // The time goes after the date's terminator, which becomes the blank between the two.
    const int room = size - (dateLength + 1);
    if (room > 6 && locale.FormatTime(time, output + dateLength + 1, room) > 0)
        output[dateLength] = ' ';
    return output;
}

std::string FormatSortableDateTime(const SYSTEMTIME& time, BOOL dateOnly)
{
    char text[48];
    if (dateOnly)
        snprintf(text, sizeof text, "%04u-%02u-%02u", time.wYear, time.wMonth, time.wDay);
    else
        snprintf(text, sizeof text, "%04u-%02u-%02u %02u:%02u:%02u", time.wYear, time.wMonth, time.wDay, time.wHour,
                 time.wMinute, time.wSecond);
    return text;
}
