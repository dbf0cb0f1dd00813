// Time services: UTC and local time as date records, file times (100 ns intervals since
// 1 January 1601), a millisecond tick count and sleep.
#pragma once

#include <cstdint>

#include "platform/Types.h"

namespace Platform {

void GetSystemTime(SYSTEMTIME& utc);
void GetLocalTime(SYSTEMTIME& local);

// FALSE (ERROR_INVALID_PARAMETER) for an impossible date such as 30 February or month 13.
BOOL SystemTimeToFileTime(const SYSTEMTIME& time, uint64_t& fileTime);
BOOL FileTimeToSystemTime(uint64_t fileTime, SYSTEMTIME& time);
// Conversions between UTC and the local time zone, with the zone's rules for that instant.
BOOL FileTimeToLocalFileTime(uint64_t utc, uint64_t& local);
BOOL LocalFileTimeToFileTime(uint64_t local, uint64_t& utc);

DWORD GetTickCount();
void Sleep(DWORD milliseconds);

}  // namespace Platform
