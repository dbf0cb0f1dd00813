// A point in time as 100-nanosecond intervals since 1 January 1601 (UTC unless said otherwise);
// zero when cleared.
#pragma once

#include <cstdint>

#include "platform/Types.h"

class CFileTime {
public:
    void Clear() { m_value = 0; }
    uint64_t GetValue() const { return m_value; }
    void SetValue(uint64_t value) { m_value = value; }

    // With a date record: converts it unchanged (no time-zone conversion). With null: now, UTC.
    BOOL SetFromSystemTime(const SYSTEMTIME* time);
    // From UTC to local time, then to a date record.
    BOOL ToLocalSystemTime(SYSTEMTIME& time) const;
    // Whole seconds since 1 January 1970 as an unsigned 32-bit number (up to 2106).
    DWORD ToSeconds1970() const;
    // Whole seconds since 1 January 1970, negative before it.
    int64_t GetSecondsSince1970() const;
    void SetFromSeconds1970(DWORD seconds);
    // A date typed in the user's locale form; without keepAsIs it is taken as local time and
    // stored as UTC.
    BOOL ParseLocaleDate(const char* text, BOOL keepAsIs);

private:
    uint64_t m_value = 0;
};
