/*
 * Checks how CLocale formats dates, times and amounts, how the current locale is replaced, and
 * what FromEnvironment makes of the locale variables. The formatting tests fill in the fields by
 * hand and do not depend on the machine. The German and United States tests first have localedef
 * build a locale and point the environment at it, and only then call FromEnvironment; where the
 * build fails they are skipped. The current locale and the environment belong to the whole
 * process, so a test that changes them also puts them back.
 */
#include <gtest/gtest.h>
#include <stdlib.h>

#include <string>

#include "platform/LastError.h"
#include "platform/Locale.h"
#include "tests/TestSupport.h"

using namespace Platform;

// glibc's newlocale keeps the LOCPATH search list it builds (40 bytes a call); only the tests
// below set LOCPATH, so the leak checker is told to pass over it.
extern "C" const char* __lsan_default_suppressions()
{
    // LeakSanitizer finds this function by its exact name, hence the C linkage. The pattern is
    // matched against the functions in a leak's allocation stack.
    return "leak:__argz_add_sep\n";
}

namespace {


// The other fields keep their defaults, so the AM and PM texts and the names of days and months
// are those of a default CLocale.
CLocale WithPatterns(const char* date, const char* time)
{
    CLocale locale;
    locale.shortDatePattern = date;
    locale.timePattern = time;
    return locale;
}

std::string Date(const CLocale& locale, const SYSTEMTIME& time)
{
    char buffer[64];
    // On failure the buffer may hold nothing usable, so a text that no case expects is returned
    // and the comparison fails visibly.
    return locale.FormatDate(time, buffer, sizeof buffer) > 0 ? buffer : "<failed>";
}

std::string Time(const CLocale& locale, const SYSTEMTIME& time)
{
    char buffer[64];
    return locale.FormatTime(time, buffer, sizeof buffer) > 0 ? buffer : "<failed>";
}

// Sets the locale variables for one test, builds the named locale from the system's sources
// into a directory of its own (the machine may have none installed) and puts everything back.
class CLocaleEnvironment {
public:
    // An 8-bit character set keeps localedef quick.
    bool Build(const char* name, const char* source, const char* charset)
    {
        // The output directory carries the locale's name, because glibc looks for a locale under
        // LOCPATH by that name.
        const std::string target = m_directory.File(name);
        const int status = RunProgram({"localedef", "-i", source, "-f", charset, target}, nullptr);
        // localedef ends with 1 when it gave warnings but still wrote the locale, so that counts
        // as built.
        if (status != 0 && status != 1)
            return false;
        // The variables change only after a successful build, so a skipped test leaves the
        // environment alone. LC_ALL overrides LANG and the single LC_ variables.
        Set("LOCPATH", m_directory.Path().c_str());
        Set("LC_ALL", name);
        return true;
    }
    // Runs before m_directory is destroyed, so LOCPATH no longer names the directory by then.
    // Values are put back in the order they were saved, so call Build with success only once per
    // object: after a second time the first build's values would be restored last.
    ~CLocaleEnvironment()
    {
        for (const auto& [variable, value] : m_saved) {
            if (value.first)
                setenv(variable.c_str(), value.second.c_str(), 1);
            else
                unsetenv(variable.c_str());
        }
    }

private:
    void Set(const char* variable, const char* value)
    {
        const char* old = getenv(variable);
        // The old value is copied before setenv, which may make the pointer from getenv invalid.
        // The flag tells a variable that was unset from one that was empty.
        m_saved.push_back({variable, {old != nullptr, old ? old : ""}});
        setenv(variable, value, 1);
    }

    CTempDirectory m_directory;
    std::vector<std::pair<std::string, std::pair<bool, std::string>>> m_saved;
};

}  // namespace

TEST(Locale, FormatsOfDatesAndTimes)
{
    // Between them the two times cover both halves of the 12-hour clock: hour 17 becomes 5 PM, and
    // hour 0 becomes 12 AM but stays 0 under H. A doubled quote in a pattern prints one
    // apostrophe, and a single t prints only the first letter of AM or PM.
    const SYSTEMTIME evening = MakeSystemTime(1998, 2, 3, 17, 5, 9);
    const SYSTEMTIME midnight = MakeSystemTime(2024, 12, 25, 0, 30, 0);
    const struct {
        CLocale locale;
        SYSTEMTIME time;
        const char* date;
        const char* clock;
    } cases[] = {
        {CLocale(), evening, "2/3/1998", "5:05:09 PM"},
        {CLocale(), midnight, "12/25/2024", "12:30:00 AM"},
        {WithPatterns("dd.MM.yyyy", "HH:mm:ss"), evening, "03.02.1998", "17:05:09"},
        {WithPatterns("yyyy-MM-dd", "H:mm"), midnight, "2024-12-25", "0:30"},
        {WithPatterns("d/M/yy", "hh:mm tt"), evening, "3/2/98", "05:05 PM"},
        {WithPatterns("dddd, d MMMM yyyy", "h 'h' m 'min' s's'"), evening, "Tuesday, 3 February 1998", "5 h 5 min 9s"},
        {WithPatterns("ddd MMM d ''yy", "t"), midnight, "Wed Dec 25 '24", "A"},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.locale.shortDatePattern + " " + test.locale.timePattern);
        EXPECT_EQ(Date(test.locale, test.time), test.date);
        EXPECT_EQ(Time(test.locale, test.time), test.clock);
    }
}

// Dates read long after they were printed: each year of the short date in four digits, the
// locale's order, separators and quoted texts as they are.
TEST(Locale, TheFullYearDatePatternWritesFourDigitYears)
{
    // Runs of one, two or five year letters all become four. Quoted text stays as it is, even
    // where it reads yy, and a pattern without a year gets none added.
    const SYSTEMTIME time = MakeSystemTime(2027, 1, 2, 9, 5, 0);
    const struct {
        const char* pattern;
        const char* full;
        const char* date;
    } cases[] = {
        {"M/d/yyyy", "M/d/yyyy", "1/2/2027"},
        {"d/M/yy", "d/M/yyyy", "2/1/2027"},
        {"dd.MM.yy", "dd.MM.yyyy", "02.01.2027"},
        {"yy-MM-dd", "yyyy-MM-dd", "2027-01-02"},
        {"d-MMM-y", "d-MMM-yyyy", "2-Jan-2027"},
        {"yyyyy/M/d", "yyyy/M/d", "2027/1/2"},
        {"ddd MMM d ''yy", "ddd MMM d ''yyyy", "Sat Jan 2 '2027"},
        {"'yy' dd/MM/yy", "'yy' dd/MM/yyyy", "yy 02/01/2027"},
        {"d.MM.yy '\u0433.'", "d.MM.yyyy '\u0433.'", "2.01.2027 \u0433."},
        {"'it''s' yy", "'it''s' yyyy", "it's 2027"},
        {"dd.MM", "dd.MM", "02.01"},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.pattern);
        const CLocale locale = WithPatterns(test.pattern, "HH:mm");
        EXPECT_EQ(locale.GetFullYearDatePattern(), test.full);
        // Formats with the expected pattern, not the computed one, so a fault in the rewriting and
        // one in the formatting show up separately.
        EXPECT_EQ(Date(WithPatterns(test.full, "HH:mm"), time), test.date);
    }
}

TEST(Locale, InvalidRecordsAndSmallBuffers)
{
    const CLocale locale;
    char buffer[64] = "x";
    // Month 0, month 13, day 0, and 29 February in a year that is not a leap year.
    for (const SYSTEMTIME& bad : {MakeSystemTime(1998, 0, 1, 0, 0, 0), MakeSystemTime(1998, 13, 1, 0, 0, 0), MakeSystemTime(1998, 1, 0, 0, 0, 0),
                                  MakeSystemTime(1998, 2, 29, 0, 0, 0)}) {
        SetLastError(0);
        EXPECT_EQ(locale.FormatDate(bad, buffer, sizeof buffer), 0);
        EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    }
    SetLastError(0);
    EXPECT_EQ(locale.FormatTime(MakeSystemTime(1998, 1, 1, 24, 0, 0), buffer, sizeof buffer), 0);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);

    const SYSTEMTIME time = MakeSystemTime(1998, 12, 31, 0, 0, 0);
    SetLastError(0);
    EXPECT_EQ(locale.FormatDate(time, buffer, 10), 0);  // "12/31/1998" needs 11
    EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
    // The size counts the terminating null and the result does not: ten characters fit into 11
    // bytes and 10 is returned.
    EXPECT_EQ(locale.FormatDate(time, buffer, 11), 10);
    EXPECT_STREQ(buffer, "12/31/1998");
}

TEST(Locale, CurrencyFormats)
{
    CLocale us;
    EXPECT_EQ(us.FormatCurrency(1234.5), "$1,234.50");
    EXPECT_EQ(us.FormatCurrency(0.004), "$0.00");
    // The sign goes before the currency symbol, and the third decimal is rounded away.
    EXPECT_EQ(us.FormatCurrency(-1234567.891), "-$1,234,567.89");
    CLocale german;
    german.currencySymbol = "EUR";
    german.decimalSeparator = ",";
    german.thousandsSeparator = ".";
    german.currencySymbolFirst = false;
    german.currencySpaceBetween = true;
    EXPECT_EQ(german.FormatCurrency(1234.5), "1.234,50 EUR");
    german.currencyDigits = 0;
    // With no digits after the separator 999.6 becomes 1000, which needs a thousands separator
    // that 999 would not. The rounding therefore has to come before the grouping.
    EXPECT_EQ(german.FormatCurrency(999.6), "1.000 EUR");
}

TEST(Locale, CurrentIsReplacedBySetCurrent)
{
    const CLocale& current = CLocale::Current();
    CLocale german = WithPatterns("dd.MM.yyyy", "HH:mm:ss");
    german.dateOrder = 1;
    german.dateSeparator = ".";
    CLocale::SetCurrent(german);
    // SetCurrent must change the object in place, so that a reference taken earlier stays valid
    // and shows the new values.
    EXPECT_EQ(&CLocale::Current(), &current);
    EXPECT_EQ(CLocale::Current().shortDatePattern, "dd.MM.yyyy");
    EXPECT_EQ(CLocale::Current().dateOrder, 1);
    // Puts the defaults back for the tests that follow. The checks above are EXPECTs, which do not
    // end the test, so this line is reached even when one fails.
    CLocale::SetCurrent(CLocale());
    EXPECT_EQ(CLocale::Current().shortDatePattern, "M/d/yyyy");
}

TEST(Locale, PlainEnvironmentGivesTheUsDefaults)
{
    // The result depends on that variable, so running the program under another locale can make
    // this test fail.
    const CLocale locale = CLocale::FromEnvironment();  // the tests run with LC_ALL=C.UTF-8
    EXPECT_EQ(locale.shortDatePattern, "M/d/yyyy");
    EXPECT_EQ(locale.timePattern, "h:mm:ss tt");
    EXPECT_EQ(locale.dateOrder, 0);
    EXPECT_EQ(locale.dateSeparator, "/");
    EXPECT_EQ(locale.currencySymbol, "$");
}

TEST(Locale, GermanEnvironment)
{
    CLocaleEnvironment environment;
    if (!environment.Build("de_DE.ISO-8859-15", "de_DE", "ISO-8859-15"))
        GTEST_SKIP() << "localedef cannot build de_DE here";
    const CLocale locale = CLocale::FromEnvironment();
    EXPECT_EQ(locale.shortDatePattern, "dd.MM.yyyy");
    EXPECT_EQ(locale.timePattern, "HH:mm:ss");
    // 1 goes with a pattern that has the day first, 0 with one that has the month first.
    EXPECT_EQ(locale.dateOrder, 1);
    EXPECT_EQ(locale.dateSeparator, ".");
    // One byte in the locale's own character set, not UTF-8.
    EXPECT_EQ(locale.currencySymbol, "\xA4");  // the euro sign in ISO 8859-15
    EXPECT_EQ(locale.decimalSeparator, ",");
    EXPECT_EQ(locale.thousandsSeparator, ".");
    // Together with the next line this puts the symbol after the amount with a space between, as
    // in "1.234,50 EUR" above.
    EXPECT_FALSE(locale.currencySymbolFirst);
    EXPECT_TRUE(locale.currencySpaceBetween);
    EXPECT_EQ(Date(locale, MakeSystemTime(1998, 2, 3, 17, 5, 9)), "03.02.1998");
}

TEST(Locale, UnitedStatesEnvironment)
{
    CLocaleEnvironment environment;
    if (!environment.Build("en_US.ISO-8859-1", "en_US", "ISO-8859-1"))
        GTEST_SKIP() << "localedef cannot build en_US here";
    const CLocale locale = CLocale::FromEnvironment();
    // The leading zeros differ from the defaults M/d/yyyy and h:mm:ss tt, which proves that the
    // patterns came from the built locale and not from a fallback.
    EXPECT_EQ(locale.shortDatePattern, "MM/dd/yyyy");
    EXPECT_EQ(locale.timePattern, "hh:mm:ss tt");
    EXPECT_EQ(locale.dateOrder, 0);
    EXPECT_EQ(locale.amSymbol, "AM");
    EXPECT_EQ(locale.currencySymbol, "$");
    EXPECT_TRUE(locale.currencySymbolFirst);
    EXPECT_EQ(Time(locale, MakeSystemTime(1998, 2, 3, 17, 5, 9)), "05:05:09 PM");
}
