/*
 * Checks the conversions of CFileTime: to and from seconds since 1970, from calendar dates, and
 * from dates typed in the locale's form. Expected values mostly come straight from the platform's
 * own conversion, so the class is not measured against itself. The date parser reads the current
 * locale, which is global; the fixture for those tests saves it and puts it back.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <iterator>
#include <string>

#include "platform/Clock.h"
#include "platform/LastError.h"
#include "platform/Locale.h"
#include "storage/FileTime.h"
#include "tests/TestSupport.h"

namespace {


CFileTime TimeOf(const SYSTEMTIME& date)
{
    CFileTime time;
    EXPECT_TRUE(time.SetFromSystemTime(&date));
    return time;
}

// The reference value for the comparisons, made without CFileTime.
uint64_t FileTimeOf(const SYSTEMTIME& date)
{
    uint64_t value = 0;
    EXPECT_TRUE(Platform::SystemTimeToFileTime(date, value));
    return value;
}

}  // namespace

TEST(FileTime, SecondsSince1970)
{
    // The result is held within an unsigned 32-bit number: dates before 1970 give 0, and those
    // after 6:28:15 on 7 February 2106 stay at 4294967295. The pair in January 2038 lies on either
    // side of the largest signed value, where a signed conversion would turn negative. 13 February
    // 1998 is day 10270, times 86400 seconds.
    const struct {
        SYSTEMTIME date;
        DWORD seconds;
    } cases[] = {
        {MakeSystemTime(1601, 1, 1), 0},
        {MakeSystemTime(1969, 12, 31, 23, 59, 59), 0},
        {MakeSystemTime(1970, 1, 1), 0},
        {MakeSystemTime(1970, 1, 1, 0, 0, 1), 1},
        {MakeSystemTime(1970, 1, 1, 0, 7, 0), 420},
        {MakeSystemTime(1970, 1, 2), 86400},
        {MakeSystemTime(1998, 2, 13), 887328000},
        {MakeSystemTime(2038, 1, 19, 3, 14, 7), 2147483647u},
        {MakeSystemTime(2038, 1, 19, 3, 14, 8), 2147483648u},
        {MakeSystemTime(2099, 12, 31, 23, 59, 59), 4102444799u},
        {MakeSystemTime(2106, 2, 7, 6, 28, 15), 4294967295u},
        {MakeSystemTime(2106, 2, 7, 6, 28, 16), 4294967295u},
        {MakeSystemTime(2500, 1, 1), 4294967295u},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TimeOf(c.date).ToSeconds1970(), c.seconds)
            << c.date.wYear << "-" << c.date.wMonth;
}

// Seconds are compared as unsigned numbers; as signed ones, the third date would come out smaller
// than the second.
TEST(FileTime, DatesAfter2038KeepTheirOrder)
{
    const SYSTEMTIME dates[] = {
        MakeSystemTime(2037, 12, 31), MakeSystemTime(2038, 1, 19, 3, 14, 7), MakeSystemTime(2038, 1, 19, 3, 14, 8),
        MakeSystemTime(2038, 1, 20), MakeSystemTime(2050, 6, 1), MakeSystemTime(2099, 12, 31, 23, 59, 59),
    };
    for (size_t i = 1; i < std::size(dates); ++i)
        EXPECT_LT(TimeOf(dates[i - 1]).ToSeconds1970(), TimeOf(dates[i]).ToSeconds1970()) << i;
}

TEST(FileTime, SecondsRoundTrip)
{
    for (DWORD seconds : {0u, 86400u, 887328000u, 2147483648u, 4102444799u, 4294967295u}) {
        CFileTime time;
        time.SetFromSeconds1970(seconds);
        EXPECT_EQ(time.ToSeconds1970(), seconds);
    }
    CFileTime time;
    time.SetFromSeconds1970(86400);
    EXPECT_EQ(time.GetValue(), FileTimeOf(MakeSystemTime(1970, 1, 2)));
}

TEST(FileTime, SetFromSystemTime)
{
    CFileTime time;
    // A null pointer stands for the current time.
    EXPECT_TRUE(time.SetFromSystemTime(nullptr));
    SYSTEMTIME now;
    Platform::GetSystemTime(now);
    // The clock only moves forward between the two readings, and not by a day.
    EXPECT_LE(time.GetValue(), FileTimeOf(now));
    // One day in units of 100 nanoseconds: 86400 seconds times 10,000,000.
    EXPECT_GT(time.GetValue() + 864000000000ull, FileTimeOf(now));

    // A known value is set first to show that a failed conversion leaves the object as it was.
    time.SetValue(12345);
    const SYSTEMTIME impossible = MakeSystemTime(1998, 2, 30);
    EXPECT_FALSE(time.SetFromSystemTime(&impossible));
    EXPECT_EQ(time.GetValue(), 12345u);
    time.Clear();
    EXPECT_EQ(time.GetValue(), 0u);
}

namespace {

// Sets the locale's date form for one test and puts the previous one back.
class LocaleDateTest : public testing::Test {
protected:
    void SetUp() override { m_saved = Platform::CLocale::Current(); }
    void TearDown() override { Platform::CLocale::SetCurrent(m_saved); }

    // Starts from the current locale and changes two settings, so the rest of it stays as it is.
    static void UseDateForm(const char* separator, int order)
    {
        Platform::CLocale locale = Platform::CLocale::Current();
        locale.dateSeparator = separator;
        locale.dateOrder = order;
        Platform::CLocale::SetCurrent(locale);
    }

private:
    Platform::CLocale m_saved;
};

}  // namespace

TEST_F(LocaleDateTest, ParsesTheLocaleOrder)
{
    // Order 0 reads month first, 1 day first and 2 year first. Years of one or two digits up to 80
    // belong to 2000 and those from 81 to 1900, so 80 gives 2080 and 81 gives 1981. Blanks in
    // front of a part are skipped.
    const struct {
        const char* separator;
        int order;
        const char* text;
        SYSTEMTIME date;
    } cases[] = {
        {".", 1, "13.02.98", MakeSystemTime(1998, 2, 13)},
        {".", 1, "1.2.3", MakeSystemTime(2003, 2, 1)},
        {".", 1, " 1. 2. 80", MakeSystemTime(2080, 2, 1)},
        {".", 1, "1.2.81", MakeSystemTime(1981, 2, 1)},
        {".", 1, "1.2.0", MakeSystemTime(2000, 2, 1)},
        {".", 1, "29.02.2000", MakeSystemTime(2000, 2, 29)},
        {"/", 2, "1998/02/13", MakeSystemTime(1998, 2, 13)},
        {"/", 0, "02/13/98", MakeSystemTime(1998, 2, 13)},
        {"-", 7, "13-02-1998", MakeSystemTime(1998, 2, 13)},     // an unknown order reads day first
        {"", 0, "02/13/1998", MakeSystemTime(1998, 2, 13)},      // no separator: "/"
        {". ", 1, "13. 02. 98", MakeSystemTime(1998, 2, 13)},
        {"x", 1, "13X02x98", MakeSystemTime(1998, 2, 13)},       // found without regard to case
    };
    for (const auto& c : cases) {
        UseDateForm(c.separator, c.order);
        CFileTime time;
        // TRUE takes the typed date as UTC, so the result is compared without regard to the time
        // zone.
        ASSERT_TRUE(time.ParseLocaleDate(c.text, TRUE)) << c.text;
        EXPECT_EQ(time.GetValue(), FileTimeOf(c.date)) << c.text;
    }
}

TEST_F(LocaleDateTest, RejectsBadDates)
{
    UseDateForm(".", 1);
    const char* cases[] = {
        "31.04.1998",         // no such day
        "29.02.1900",
        "13.13.98",
        "0.1.98",
        "13.02",              // a separator missing
        "1998",
        "",
        "1234567890.1.98",    // a part longer than nine characters
        "1.1.1234567890",
        "13.65537.98",        // a month that would wrap into January
        "1.1.100",            // before 1601
    };
    for (const char* text : cases) {
        CFileTime time;
        // Value and last error are planted anew for each text, so that both checks speak for this
        // call: the error must be set and the old time kept.
        time.SetValue(777);
        Platform::SetLastError(0);
        EXPECT_FALSE(time.ParseLocaleDate(text, TRUE)) << text;
        EXPECT_EQ(Platform::GetLastError(), ERROR_INVALID_PARAMETER) << text;
        EXPECT_EQ(time.GetValue(), 777u) << text;
    }
    CFileTime time;
    EXPECT_FALSE(time.ParseLocaleDate(nullptr, TRUE));
}

TEST_F(LocaleDateTest, LocalDatesTurnBackIntoTheTypedDate)
{
    // The test needs a time zone of its own; where that cannot be had, it is skipped with the
    // reason as its message.
    if (kWhyNoTimeZoneOfItsOwn)
        GTEST_SKIP() << kWhyNoTimeZoneOfItsOwn;
    // Central European time: midnight of 13 February 1998 is 23:00 UTC the day before.
    CTimeZone zone("CET-1CEST,M3.5.0,M10.5.0/3");
    UseDateForm(".", 1);
    CFileTime time;
    // FALSE takes the typed date as local midnight and stores it as UTC.
    ASSERT_TRUE(time.ParseLocaleDate("13.02.98", FALSE));
    uint64_t utc = 0;
    ASSERT_TRUE(Platform::LocalFileTimeToFileTime(FileTimeOf(MakeSystemTime(1998, 2, 13)), utc));
    EXPECT_EQ(time.GetValue(), utc);
    // The fixed time stands beside the platform's conversion because both conversions could be off
    // by the same hour. In winter the zone is one hour ahead of UTC.
    EXPECT_EQ(time.GetValue(), FileTimeOf(MakeSystemTime(1998, 2, 12, 23)));

    SYSTEMTIME local = {};
    // The way back has to give the typed day at midnight; without the conversion to local time it
    // would show the 12th at 23:00.
    ASSERT_TRUE(time.ToLocalSystemTime(local));
    EXPECT_EQ(local.wYear, 1998);
    EXPECT_EQ(local.wMonth, 2);
    EXPECT_EQ(local.wDay, 13);
    EXPECT_EQ(local.wHour, 0);
    EXPECT_EQ(local.wMinute, 0);
}
