/*
 * Turns the raw texts and numbers of a fax record into the words shown on the property pages.
 * Words come from the module's string table by id, while the units are fixed text. Numeric texts
 * pass through NumericValue, which reads an empty text as 0, so the methods that must tell empty
 * from zero test for it first.
 */
#include "properties/PropertyText.h"

#include <iterator>
#include <climits>
#include <cstdlib>

#include "platform/Module.h"
#include "resources/OrvaneModule.h"

namespace {

constexpr UINT kNone = 193;

// The quality bounds of one line speed: "High" below the first, "Average" below the second.
struct CQualityBounds {
    int speed;
    int high;
    int average;
};

// At 14400 a quality of 767 is "High", 768 to 1023 is "Average", and from 1024 on the last word
// applies.
constexpr CQualityBounds kQualityBounds[] = {
    {14400, 768, 1024}, {12000, 1792, 2560}, {9600, 480, 1440},
    {7200, 1061, 3183}, {4800, 800, 2400},   {2400, 4700, 14100},
};

// A word by the first bound that the value is below; the last word when it is below none.
struct CBandWord {
    int below;
    UINT string;
};

// The bands must ascend, since the first match wins. A strength of 10000 is not below 6750 or
// 10000 but is below 13250, so it gives string 642. Only 0 gives "(None)"; a negative value falls
// into the first band.
std::string BandWord(int value, const CBandWord* bands, size_t count, UINT last)
{
    if (value == 0)
        return CPropertyText::String(kNone);
    for (size_t i = 0; i < count; ++i) {
        if (value < bands[i].below)
            return CPropertyText::String(bands[i].string);
    }
    return CPropertyText::String(last);
}

// "90" with "Secs" gives "90 Secs"; a text without a number gives "0 Secs", not "(None)".
std::string WithUnit(const std::string& text, const char* unit)
{
    if (text.empty())
        return CPropertyText::String(kNone);
    return std::to_string(CPropertyText::NumericValue(text)) + " " + unit;
}

}  // namespace

std::string CPropertyText::String(UINT id)
{
    const char* text = Platform::LoadModuleString(GetOrvaneModule(), id);
    // A std::string must not be built from a null pointer, so a null result becomes an empty text.
    return text ? text : "";
}

int CPropertyText::NumericValue(const std::string& text)
{
    const long value = strtol(text.c_str(), nullptr, 10);
    // Where long is wider than int, the cast below could change the value, so it is clamped first;
    // where both are equally wide, strtol has already saturated.
    if (value > INT_MAX)
        return INT_MAX;
    if (value < INT_MIN)
        return INT_MIN;
    return static_cast<int>(value);
}

std::string CPropertyText::NoneWhenEmpty(const std::string& text)
{
    return text.empty() ? String(kNone) : text;
}

std::string CPropertyText::Duration(const std::string& text)
{
    return WithUnit(text, "Secs");
}

std::string CPropertyText::Speed(const std::string& text)
{
    return WithUnit(text, "bps");
}

std::string CPropertyText::SignalQuality(int quality, int speed)
{
    if (quality == 0)
        return String(kNone);
    for (const CQualityBounds& bounds : kQualityBounds) {
        if (bounds.speed != speed)
            continue;
        if (quality < bounds.high)
            return String(620);
        if (quality < bounds.average)
            return String(621);
        // Each speed stands in the table once, so no later row can match.
        break;
    }
    return String(622);
}

std::string CPropertyText::SignalStrength(int strength)
{
    static const CBandWord kBands[] = {
        {6750, 640}, {10000, 641}, {13250, 642}, {16250, 643}, {19750, 644}};
    return BandWord(strength, kBands, std::size(kBands), 645);
}

std::string CPropertyText::SignalNoise(int noise)
{
    static const CBandWord kBands[] = {{18, 601}, {50, 602}, {135, 603}, {461, 604}, {1390, 605}};
    return BandWord(noise, kBands, std::size(kBands), 606);
}

std::string CPropertyText::Priority(const std::string& text)
{
    if (text == "R")
        return String(652);
    if (text == "U")
        return String(653);
    if (text == "I")
        return String(654);
    return String(655);
}

std::string CPropertyText::Deferred(const std::string& text)
{
    return String(text == "T" ? 650 : 651);
}

std::string CPropertyText::Resolution(const std::string& text)
{
    return String(text == "T" ? 662 : 663);
}

std::string CPropertyText::Protocol(const std::string& text)
{
    return String(text == "F" ? 660 : 661);
}

std::string CPropertyText::Cost(const std::string& text, const Platform::CLocale& locale)
{
    // Without this test an empty cost would be shown as an amount of zero.
    if (text.empty())
        return text;
    // Hundredths are exact in a double far beyond any int, so N / 100 is the amount itself.
    return locale.FormatCurrency(NumericValue(text) / 100.0);
}
