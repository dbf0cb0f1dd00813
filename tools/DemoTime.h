// Calendar arithmetic on the platform's date records, for the demo share and the fax server
// simulator: no time-zone conversion, so the same local times always give the same results.
#pragma once

#include <cstdint>
#include <string>

#include "platform/Types.h"

class CDemoTime {
public:
    // 100-nanosecond intervals since 1 January 1601 of the record taken as it stands; 0 for a
    // record that names no valid date.
    static uint64_t ToTicks(const SYSTEMTIME& time);
    // The record moved by seconds (which may be negative), its day of the week filled in and
    // its milliseconds cleared.
    static SYSTEMTIME AddSeconds(const SYSTEMTIME& time, long seconds);
    static bool Earlier(const SYSTEMTIME& a, const SYSTEMTIME& b);
    // Whole seconds from a to b.
    static long SecondsBetween(const SYSTEMTIME& a, const SYSTEMTIME& b);
    // As a fax machine prints it in its header line: 01/12/2026 09:30.
    static std::string HeaderTime(const SYSTEMTIME& time);
};
