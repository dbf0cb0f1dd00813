// Date and time texts kept per day and time of day give, size for size, what FormatDateTime
// gives: dates that fit, dates cut out by the room, times left out for lack of room, days and
// hours no calendar has, in locales with names of months and days and with AM/PM designators.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/Locale.h"
#include "storage/DateTimeFormat.h"
#include "storage/DateTimeTexts.h"

namespace {

TEST(DateTimeTexts, GiveWhatFormatDateTimeGivesAtEverySize)
{
    struct CLocaleCase {
        const char* datePattern;
        const char* timePattern;
    };
    const CLocaleCase locales[] = {
        {"M/d/yyyy", "HH:mm:ss"},
        {"dddd, MMMM d, yyyy", "h:mm:ss tt"},
        {"yy-MM-dd", "H:mm"},
    };
    const SYSTEMTIME times[] = {
        {1998, 2, 0, 13, 8, 5, 9, 0},   {1998, 2, 0, 13, 20, 5, 9, 0}, {2099, 12, 0, 31, 23, 59, 59, 0},
        {2099, 2, 0, 31, 12, 0, 0, 0},  {1998, 2, 0, 13, 24, 59, 59, 0}, {1000, 1, 0, 1, 0, 0, 0, 0},
        {2024, 2, 0, 29, 0, 0, 0, 0},   {2023, 2, 0, 29, 0, 0, 0, 0},  {1998, 9, 0, 3, 1, 2, 3, 0},
    };
    for (const CLocaleCase& localeCase : locales) {
        Platform::CLocale locale;
        locale.shortDatePattern = localeCase.datePattern;
        locale.timePattern = localeCase.timePattern;
        Platform::CLocale::SetCurrent(locale);
        CDateTimeTexts texts;
        // Twice over, so that the second round is served from what the first kept.
        for (int round = 0; round < 2; ++round) {
            for (const SYSTEMTIME& time : times) {
                for (int size = 1; size <= 48; ++size) {
                    for (const BOOL dateOnly : {FALSE, TRUE}) {
                        std::vector<char> expected(size_t(size), 'x');
                        std::vector<char> actual(size_t(size), 'x');
                        FormatDateTime(time, expected.data(), size, dateOnly);
                        texts.Format(time, actual.data(), size, dateOnly);
                        EXPECT_STREQ(actual.data(), expected.data())
                            << localeCase.datePattern << " " << time.wYear << "-" << time.wMonth << "-" << time.wDay
                            << " " << time.wHour << " size " << size << " dateOnly " << dateOnly;
                    }
                }
            }
        }
    }
    Platform::CLocale::SetCurrent(Platform::CLocale());
}

}  // namespace
