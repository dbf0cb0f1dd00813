/*
 * Checks the conversions between calendar dates, 64-bit file times and local time, and then the
 * running clocks. File times count units of 100 nanoseconds from the start of 1601. Known dates
 * are converted both ways, impossible ones must fail without touching the output, and the zone
 * tests set a zone of their own so that the machine's setting does not matter.
 */
#include <gtest/gtest.h>
#include <stdlib.h>
#include <time.h>

#include <string>

#include "platform/Clock.h"
#include "platform/LastError.h"
#include "tests/TestSupport.h"

using namespace Platform;

namespace {



}  // namespace

TEST(Clock, FileTimesOfKnownDates)
{
    // One day is 86400 seconds of 10,000,000 units, or 864000000000, the step from the second row
    // to the third. Weekdays count from Sunday as 0.
    const struct {
        SYSTEMTIME date;
        uint64_t fileTime;
        WORD dayOfWeek;
    } cases[] = {
        {MakeSystemTime(1601, 1, 1), 0, 1},                                   // a Monday
        {MakeSystemTime(1970, 1, 1), 116444736000000000ULL, 4},               // a Thursday
        {MakeSystemTime(1970, 1, 2), 116444736000000000ULL + 864000000000ULL, 5},
        {MakeSystemTime(2000, 2, 29, 23, 59, 59, 999), 125963423999990000ULL, 2},
        {MakeSystemTime(2038, 1, 19, 3, 14, 8), 137919572480000000ULL, 2},
        {MakeSystemTime(30827, 12, 31, 23, 59, 59, 999), 0x7FFF35F4F06C58F0ULL, 5},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.date.wYear);
        // Starts at 1 because the first expected value is 0; an output left unwritten would
        // otherwise pass.
        uint64_t fileTime = 1;
        ASSERT_TRUE(SystemTimeToFileTime(test.date, fileTime));
        EXPECT_EQ(fileTime, test.fileTime);
        SYSTEMTIME back = {};
        ASSERT_TRUE(FileTimeToSystemTime(fileTime, back));
        SYSTEMTIME expected = test.date;
        expected.wDayOfWeek = test.dayOfWeek;
        EXPECT_EQ(memcmp(&back, &expected, sizeof back), 0);
    }
    SYSTEMTIME ignored;
    SetLastError(0);
    // The first value with the top bit set is refused, while the last row of the table lies just
    // below it.
    EXPECT_FALSE(FileTimeToSystemTime(0x8000000000000000ULL, ignored));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
}

TEST(Clock, ImpossibleDatesAreRefused)
{
    // Each entry breaks one limit. 1900 is no leap year, being divisible by 100 but not by 400,
    // and the years 1600 and 30828 lie just outside the range.
    const SYSTEMTIME bad[] = {
        MakeSystemTime(1998, 2, 30), MakeSystemTime(1900, 2, 29), MakeSystemTime(1998, 4, 31), MakeSystemTime(1998, 13, 1), MakeSystemTime(1998, 0, 1),
        MakeSystemTime(1998, 1, 0),  MakeSystemTime(1600, 12, 31), MakeSystemTime(30828, 1, 1), MakeSystemTime(1998, 1, 1, 24), MakeSystemTime(1998, 1, 1, 0, 60),
        MakeSystemTime(1998, 1, 1, 0, 0, 60), MakeSystemTime(1998, 1, 1, 0, 0, 0, 1000),
    };
    for (const SYSTEMTIME& date : bad) {
        SCOPED_TRACE(std::to_string(date.wYear) + "-" + std::to_string(date.wMonth) + "-" + std::to_string(date.wDay));
        uint64_t fileTime = 7;
        SetLastError(0);
        EXPECT_FALSE(SystemTimeToFileTime(date, fileTime));
        EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
        EXPECT_EQ(fileTime, 7u);
    }
    uint64_t fileTime;
    EXPECT_TRUE(SystemTimeToFileTime(MakeSystemTime(2000, 2, 29), fileTime));
    EXPECT_TRUE(SystemTimeToFileTime(MakeSystemTime(1600 + 400, 2, 29), fileTime));
}

TEST(Clock, LocalTimeFollowsTheZoneRulesOfTheInstant)
{
    if (kWhyNoTimeZoneOfItsOwn)
        GTEST_SKIP() << kWhyNoTimeZoneOfItsOwn;
    // POSIX notation counts westward, so CET-1 is one hour ahead of UTC. Summer time runs from the
    // last Sunday in March to the last one in October.
    CTimeZone zone("CET-1CEST,M3.5.0,M10.5.0/3");
    uint64_t winter, summer, local, back;
    ASSERT_TRUE(SystemTimeToFileTime(MakeSystemTime(2024, 1, 15, 12), winter));
    ASSERT_TRUE(SystemTimeToFileTime(MakeSystemTime(2024, 7, 15, 12), summer));
    const uint64_t hour = 36000000000ULL;
    // The extra 1234 units are less than a millisecond and must survive both directions.
    ASSERT_TRUE(FileTimeToLocalFileTime(winter + 1234, local));
    EXPECT_EQ(local, winter + 1234 + hour);
    ASSERT_TRUE(LocalFileTimeToFileTime(local, back));
    EXPECT_EQ(back, winter + 1234);
    ASSERT_TRUE(FileTimeToLocalFileTime(summer, local));
    EXPECT_EQ(local, summer + 2 * hour);
    ASSERT_TRUE(LocalFileTimeToFileTime(local, back));
    EXPECT_EQ(back, summer);
}

TEST(Clock, CurrentTimesAgree)
{
    CTimeZone zone("UTC0");
    SYSTEMTIME utc, local;
    GetSystemTime(utc);
    GetLocalTime(local);
    uint64_t utcTime, localTime;
    ASSERT_TRUE(SystemTimeToFileTime(utc, utcTime));
    ASSERT_TRUE(SystemTimeToFileTime(local, localTime));
    EXPECT_GE(utc.wYear, 2024);
    // At most 60 seconds may lie between the readings. The subtraction is unsigned, so a local
    // time before the UTC one would wrap to a huge number and fail.
    EXPECT_LT(localTime - utcTime, 600000000ULL);  // read one after the other, same zone

    const DWORD before = GetTickCount();
    Sleep(20);
    // Subtracting as DWORD gives the right span even if the tick count wraps to zero during the
    // sleep.
    EXPECT_GE(static_cast<DWORD>(GetTickCount() - before), 20u);
}
