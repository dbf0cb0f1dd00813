// The words and formats of the fax property pages: "(None)" for empty texts, durations and
// speeds with their units, the signal quality, strength and noise words, the priority, deferred,
// resolution and protocol words, and the call cost in the user's currency format.
#pragma once

#include <string>

#include "platform/Locale.h"
#include "platform/Types.h"

class CPropertyText {
public:
    // The text of a string of the program's table ("" when it has none).
    static std::string String(UINT id);
    // The decimal number at the start of a display text (leading blanks and a sign allowed);
    // empty or non-numeric texts give 0, values beyond an int saturate.
    static int NumericValue(const std::string& text);

    // "(None)" for an empty text, otherwise the text.
    static std::string NoneWhenEmpty(const std::string& text);
    // "%d Secs" and "%d bps" of the numeric value; "(None)" for an empty text.
    static std::string Duration(const std::string& text);
    static std::string Speed(const std::string& text);

    // Quality Q judged against the line speed S (bps): a higher Q is a worse line. Q of 0 gives
    // "(None)"; a speed without a table always gives "Marginal".
    static std::string SignalQuality(int quality, int speed);
    static std::string SignalStrength(int strength);
    static std::string SignalNoise(int noise);

    // Exact, case-sensitive comparisons against the whole display text.
    static std::string Priority(const std::string& text);    // R U I, else Normal
    static std::string Deferred(const std::string& text);    // T Yes, else No
    static std::string Resolution(const std::string& text);  // T Fine, else Standard
    static std::string Protocol(const std::string& text);    // F Fax, else Binary

    // CALL_COST counts hundredths of the currency unit; the amount in the locale's currency
    // format, a negative one with its sign. An empty text stays empty.
    static std::string Cost(const std::string& text, const Platform::CLocale& locale);
};
