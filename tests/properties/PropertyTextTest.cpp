// The words and formats of the fax property pages.
#include <gtest/gtest.h>

#include <string>

#include "platform/Locale.h"
#include "properties/PropertyText.h"

namespace {

// A number is read from the start of the text: blanks in front are skipped, a sign is accepted,
// and reading stops at the first character that is not a digit, so "65 Secs" gives 65. A text
// without a leading number gives 0, so the result alone cannot tell "abc" from "0".
TEST(PropertyTextTest, NumericValues)
{
    // A number too large for an int is held at the nearest limit instead of wrapping around. The
    // lower limit is written as a subtraction because 2147483648 does not fit an int, so negating
    // it would not give an int constant.
    struct {
        std::string text;
        int value;
    } const cases[] = {
        {"", 0},          {"abc", 0},       {"65", 65},         {"  65", 65},
        {"65 Secs", 65},  {"-12", -12},     {"+7", 7},          {"99999999999", 2147483647},
        {"-99999999999", -2147483647 - 1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CPropertyText::NumericValue(c.text), c.value) << c.text;
}

TEST(PropertyTextTest, UnitsAndNone)
{
    // The unit follows the number read from the text, not the text itself. An empty text is the
    // one case shown as no value, so "0" still gives "0 Secs".
    EXPECT_EQ(CPropertyText::Duration("65"), "65 Secs");
    EXPECT_EQ(CPropertyText::Duration("0"), "0 Secs");
    EXPECT_EQ(CPropertyText::Duration(""), "(None)");
    EXPECT_EQ(CPropertyText::Duration("x"), "0 Secs");  // a text counts as its number
    EXPECT_EQ(CPropertyText::Speed("14400"), "14400 bps");
    EXPECT_EQ(CPropertyText::Speed(""), "(None)");
    EXPECT_EQ(CPropertyText::NoneWhenEmpty(""), "(None)");
    EXPECT_EQ(CPropertyText::NoneWhenEmpty("A"), "A");
}

// A bound belongs to the band above it, so the values come in pairs around it: 6749 is still
// "Marginal" and 6750 is already "Weak". Zero stands outside the bands and means no value, while a
// negative value falls into the lowest band.
TEST(PropertyTextTest, SignalStrengthBoundaries)
{
    struct {
        int value;
        const char* text;
    } const cases[] = {
        {0, "(None)"},        {-5, "Marginal"},       {1, "Marginal"},    {6749, "Marginal"},
        {6750, "Weak"},       {9999, "Weak"},         {10000, "Acceptable"},
        {13249, "Acceptable"}, {13250, "Good"},       {16249, "Good"},    {16250, "Strong"},
        {19749, "Strong"},    {19750, "Very Strong"}, {100000, "Very Strong"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CPropertyText::SignalStrength(c.value), c.text) << c.value;
}

// Here a larger value is worse. The bands begin at 18, 50, 135, 461 and 1390, with the last value
// before a bound and the bound itself both tested, and again 0 means no value while -1 lands in
// the lowest band.
TEST(PropertyTextTest, SignalNoiseBoundaries)
{
    struct {
        int value;
        const char* text;
    } const cases[] = {
        {0, "(None)"},       {-1, "Extra Quiet"},          {17, "Extra Quiet"},
        {18, "Very Quiet"},  {49, "Very Quiet"},           {50, "Quiet"},
        {134, "Quiet"},      {135, "Noise Acceptable"},    {460, "Noise Acceptable"},
        {461, "Noisy"},      {1389, "Noisy"},              {1390, "Bad Noise"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CPropertyText::SignalNoise(c.value), c.text) << c.value;
}

// At every speed of the table: the last "High", the first and last "Average", the first
// "Marginal".
TEST(PropertyTextTest, SignalQualityAtEachSpeed)
{
    // Both limits are exclusive upper ends and differ by speed without following its order. At
    // 9600, values 1 to 479 are "High", 480 to 1439 are "Average", and from 1440 on the word is
    // "Marginal".
    struct {
        int speed;
        int high;
        int average;
    } const bounds[] = {
        {14400, 768, 1024}, {12000, 1792, 2560}, {9600, 480, 1440},
        {7200, 1061, 3183}, {4800, 800, 2400},   {2400, 4700, 14100},
    };
    for (const auto& b : bounds) {
        SCOPED_TRACE(b.speed);
        EXPECT_EQ(CPropertyText::SignalQuality(1, b.speed), "High");
        EXPECT_EQ(CPropertyText::SignalQuality(b.high - 1, b.speed), "High");
        EXPECT_EQ(CPropertyText::SignalQuality(b.high, b.speed), "Average");
        EXPECT_EQ(CPropertyText::SignalQuality(b.average - 1, b.speed), "Average");
        EXPECT_EQ(CPropertyText::SignalQuality(b.average, b.speed), "Marginal");
        EXPECT_EQ(CPropertyText::SignalQuality(0, b.speed), "(None)");
    }
    // No speed, or one the table does not know: always "Marginal", unless there is no quality.
    for (int speed : {0, 300, 9601, 28800, -9600}) {
        EXPECT_EQ(CPropertyText::SignalQuality(1, speed), "Marginal") << speed;
        EXPECT_EQ(CPropertyText::SignalQuality(0, speed), "(None)") << speed;
    }
    // A negative quality lies below the "High" limit of 480 and is not treated as missing.
    EXPECT_EQ(CPropertyText::SignalQuality(-5, 9600), "High");
}

// A flag must match its letter exactly, in case and length. Anything else gets the default word,
// so "u" and "U " are "Normal" and "FAX" is "Binary", not "Fax".
TEST(PropertyTextTest, FlagWords)
{
    // The functions share one signature, so a row can carry the function to call next to its
    // input.
    struct {
        std::string (*word)(const std::string&);
        std::string text;
        const char* shown;
    } const cases[] = {
        {CPropertyText::Priority, "R", "Routine"},     {CPropertyText::Priority, "U", "Urgent"},
        {CPropertyText::Priority, "I", "Immediate"},   {CPropertyText::Priority, "", "Normal"},
        {CPropertyText::Priority, "u", "Normal"},      {CPropertyText::Priority, "0", "Normal"},
        {CPropertyText::Priority, "U ", "Normal"},     {CPropertyText::Deferred, "T", "Yes"},
        {CPropertyText::Deferred, "", "No"},           {CPropertyText::Deferred, "t", "No"},
        {CPropertyText::Resolution, "T", "Fine"},      {CPropertyText::Resolution, "F", "Standard"},
        {CPropertyText::Resolution, "", "Standard"},   {CPropertyText::Protocol, "F", "Fax"},
        {CPropertyText::Protocol, "B", "Binary"},      {CPropertyText::Protocol, "", "Binary"},
        {CPropertyText::Protocol, "FAX", "Binary"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.word(c.text), c.shown) << c.text;
}

// The cost text is a whole number of hundredths. It is padded so that a digit stands before the
// separator ("7" gives 0.07), and the sign goes in front of the currency symbol, as in "-$0.07".
// An empty cost stays empty and does not become zero.
TEST(PropertyTextTest, CostInTwoLocales)
{
    // This locale is used as constructed, so the expected "$12.34" and "$1,234,567.89" also pin
    // the default values of its members.
    Platform::CLocale american;
    Platform::CLocale german;
    german.currencySymbol = "\xE2\x82\xAC";
    german.decimalSeparator = ",";
    german.thousandsSeparator = ".";
    german.currencySymbolFirst = false;
    german.currencySpaceBetween = true;
    struct {
        std::string cost;
        const char* american;
        const char* german;
    } const cases[] = {
        {"1234", "$12.34", "12,34 \xE2\x82\xAC"},
        {"1205", "$12.05", "12,05 \xE2\x82\xAC"},
        {"7", "$0.07", "0,07 \xE2\x82\xAC"},
        {"0", "$0.00", "0,00 \xE2\x82\xAC"},
        {"-1234", "-$12.34", "-12,34 \xE2\x82\xAC"},
        {"-7", "-$0.07", "-0,07 \xE2\x82\xAC"},
        {"123456789", "$1,234,567.89", "1.234.567,89 \xE2\x82\xAC"},
        {"", "", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(CPropertyText::Cost(c.cost, american), c.american) << c.cost;
        EXPECT_EQ(CPropertyText::Cost(c.cost, german), c.german) << c.cost;
    }
}

}  // namespace
