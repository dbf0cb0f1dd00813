/*
 * Does date arithmetic by turning each record into a count of 100-nanosecond ticks, working on
 * that number and converting back where a record is wanted.
 */
#include "tools/DemoTime.h"

#include <cstdio>

#include "platform/Clock.h"

namespace {

constexpr int64_t kTicksPerSecond = 10000000;

}  // namespace

uint64_t CDemoTime::ToTicks(const SYSTEMTIME& time)
{
    uint64_t ticks = 0;
    return Platform::SystemTimeToFileTime(time, ticks) ? ticks : 0;
}

SYSTEMTIME CDemoTime::AddSeconds(const SYSTEMTIME& time, long seconds)
{
    SYSTEMTIME moved{};
    // The signed 64-bit product lets negative seconds move back: -90 subtracts 900000000 ticks.
    Platform::FileTimeToSystemTime(uint64_t(int64_t(ToTicks(time)) + seconds * kTicksPerSecond),
                                   moved);
    moved.wMilliseconds = 0;
    return moved;
}

bool CDemoTime::Earlier(const SYSTEMTIME& a, const SYSTEMTIME& b)
{
    // An invalid date counts as 0, so it sorts before valid later ones.
    return ToTicks(a) < ToTicks(b);
}

long CDemoTime::SecondsBetween(const SYSTEMTIME& a, const SYSTEMTIME& b)
{
    // Negative when b precedes a; fractions drop toward zero, so 1.9 seconds gives 1.
    return long((int64_t(ToTicks(b)) - int64_t(ToTicks(a))) / kTicksPerSecond);
}

std::string CDemoTime::HeaderTime(const SYSTEMTIME& time)
{
    char text[32];
    snprintf(text, sizeof text, "%02u/%02u/%04u %02u:%02u", unsigned(time.wDay),
             unsigned(time.wMonth), unsigned(time.wYear), unsigned(time.wHour),
             unsigned(time.wMinute));
    return text;
}
