// The locale's default from the user's settings, through GetLocaleInfoEx. Texts come in the
// ANSI code page, the one the program's texts are in.
#include "platform/Locale.h"

#include <cstdlib>
#include <vector>

#include "platform/win32/Win32Api.h"

namespace Platform {

namespace {

// The value of one item of the user's locale, or empty when it has none.
std::string LocaleText(LCTYPE item)
{
    const int wide = GetLocaleInfoEx(LOCALE_NAME_USER_DEFAULT, item, nullptr, 0);
    if (wide <= 0)
        return std::string();
    std::vector<wchar_t> text(static_cast<size_t>(wide));
    if (GetLocaleInfoEx(LOCALE_NAME_USER_DEFAULT, item, text.data(), wide) <= 0)
        return std::string();
    const int narrow = WideCharToMultiByte(CP_ACP, 0, text.data(), -1, nullptr, 0, nullptr, nullptr);
    if (narrow <= 0)
        return std::string();
    std::vector<char> bytes(static_cast<size_t>(narrow));
    WideCharToMultiByte(CP_ACP, 0, text.data(), -1, bytes.data(), narrow, nullptr, nullptr);
    return bytes.data();
}

// A numeric item, or fallback when the locale gives none.
int LocaleNumber(LCTYPE item, int fallback)
{
    const std::string text = LocaleText(item);
    return text.empty() ? fallback : atoi(text.c_str());
}

}  // namespace

CLocale CLocale::FromEnvironment()
{
    CLocale locale;
    if (std::string date = LocaleText(LOCALE_SSHORTDATE); !date.empty())
        locale.shortDatePattern = date;
    if (std::string time = LocaleText(LOCALE_STIMEFORMAT); !time.empty())
        locale.timePattern = time;
    if (std::string separator = LocaleText(LOCALE_SDATE); !separator.empty())
        locale.dateSeparator = separator;
    locale.dateOrder = LocaleNumber(LOCALE_IDATE, locale.dateOrder);
    locale.amSymbol = LocaleText(LOCALE_S1159);
    locale.pmSymbol = LocaleText(LOCALE_S2359);
    if (std::string symbol = LocaleText(LOCALE_SCURRENCY); !symbol.empty()) {
        locale.currencySymbol = symbol;
        locale.currencyDigits = LocaleNumber(LOCALE_ICURRDIGITS, locale.currencyDigits);
        if (std::string decimal = LocaleText(LOCALE_SMONDECIMALSEP); !decimal.empty())
            locale.decimalSeparator = decimal;
        locale.thousandsSeparator = LocaleText(LOCALE_SMONTHOUSANDSEP);
        // 0 "$1.1", 1 "1.1$", 2 "$ 1.1", 3 "1.1 $".
        const int position = LocaleNumber(LOCALE_ICURRENCY, 0);
        locale.currencySymbolFirst = position == 0 || position == 2;
        locale.currencySpaceBetween = position >= 2;
    }
    return locale;
}

}  // namespace Platform
