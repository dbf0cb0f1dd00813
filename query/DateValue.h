// The values a date field gives a query: the sort value of a date (seconds since 1970 as the
// record list orders them) and the plain day of a field's bytes, which most criteria on dates
// decide by alone.
#pragma once

#include <cstddef>

#include "platform/Types.h"

class CDateValue {
public:
    // The sort value of a date a field holds, agreeing with its text: 0 (empty) for a day that
    // its month does not have, whose text is empty too; the date alone when the hour is none of
    // the day's, as its text then shows the date alone; otherwise its seconds since 1970 held
    // to what 32 bits hold and to at least 1, so that dates before 1970 sort after the empty
    // ones.
    static DWORD FieldSeconds(const SYSTEMTIME& time);
    // The day of a date field's bytes as YYYYMMDD when they are eight digits of a year from
    // 1971 to 2099, a month and a day the month has; 0 otherwise. Such a day reads as it
    // stands, its seconds are never held to a limit, and later days have larger numbers and
    // larger seconds.
    static DWORD PlainDay(const char* bytes, size_t length);
};
