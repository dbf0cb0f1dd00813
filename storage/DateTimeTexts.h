// Date and time texts exactly as FormatDateTime makes them, for a scan that formats the dates
// of many records: the user's locale is asked once for each day and each time of day met (the
// last few thousand of each are kept), not once per record. Made for one scan: a change of the
// locale after its first use is not seen.
#pragma once

#include <cstddef>
#include <vector>

#include "platform/Types.h"

class CDateTimeTexts {
public:
    // As FormatDateTime (time, output, size, dateOnly).
    char* Format(const SYSTEMTIME& time, char* output, int size, BOOL dateOnly);

private:
    static constexpr size_t SLOTS = 4096;
    static constexpr size_t TEXT_ROOM = 48;
    static constexpr DWORD NO_KEY = 0xFFFFFFFFu;

    // One day's or one time of day's text; length 0 when the locale cannot format it.
    struct CEntry {
        DWORD key = NO_KEY;
        int length = 0;
        char text[TEXT_ROOM];
    };

    // The entry of key, formatted now unless it is kept; null when its text is too long to
    // keep.
    const CEntry* Find(std::vector<CEntry>& entries, DWORD key, const SYSTEMTIME& time, bool date);

    std::vector<CEntry> m_dates;
    std::vector<CEntry> m_times;
};
