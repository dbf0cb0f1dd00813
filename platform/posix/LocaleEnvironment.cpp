// The locale's default from the environment: LC_TIME and LC_MONETARY through the C library.
#include "platform/Locale.h"

#include <langinfo.h>
#include <locale.h>
#include <stdlib.h>

#include <climits>
#include <cstring>

namespace Platform {

namespace {

// True for the apostrophe and the ASCII letters, also those without a meaning in a picture, so
// that literal words end up quoted.
bool IsPictureLetter(char c)
{
    return strchr("dMyhHmst'", c) != nullptr || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// Translates a strftime pattern into a Win32 picture.
std::string PictureFromStrftime(const char* format)
{
    std::string picture;
    std::string literal;
    // Literal text collects until the next field or the end and then goes out in one piece, quoted
    // only if it needs it: " de " becomes "' de '", while "/" stays bare.
    auto flush = [&]() {
        if (literal.empty())
            return;
        bool quote = false;
        for (char c : literal)
            quote = quote || IsPictureLetter(c);
        picture += quote ? "'" + literal + "'" : literal;
        literal.clear();
    };
    for (const char* p = format; *p; ++p) {
        if (*p != '%' || !p[1]) {
            // Inside quotes a doubled apostrophe stands for one. The apostrophe also counts as a
            // picture letter, so the flush adds the quotes this relies on. A lone % at the very
            // end is kept as text.
            literal += *p == '\'' ? std::string("''") : std::string(1, *p);
            continue;
        }
        ++p;
        // Modifiers and padding flags are dropped: %-d gives "dd" just as %d does.
        while (*p == 'E' || *p == 'O' || *p == '-' || *p == '_' || *p == '0' || *p == '^' || *p == '#')
            ++p;
        if (!*p)
            break;
        // Stays null for plain text and for a conversion without a case, such as %Z, which adds
        // nothing to the picture.
        const char* piece = nullptr;
        switch (*p) {
        case 'd': piece = "dd"; break;
        case 'e': piece = "d"; break;
        case 'm': piece = "MM"; break;
        case 'b':
        case 'h': piece = "MMM"; break;
        case 'B': piece = "MMMM"; break;
        case 'a': piece = "ddd"; break;
        case 'A': piece = "dddd"; break;
        case 'y': piece = "yy"; break;
        case 'Y':
        case 'G': piece = "yyyy"; break;
        case 'D': piece = "MM/dd/yy"; break;
        case 'F': piece = "yyyy-MM-dd"; break;
        case 'H': piece = "HH"; break;
        case 'k': piece = "H"; break;
        case 'I': piece = "hh"; break;
        case 'l': piece = "h"; break;
        case 'M': piece = "mm"; break;
        case 'S': piece = "ss"; break;
        case 'p':
        case 'P': piece = "tt"; break;
        case 'r': piece = "hh:mm:ss tt"; break;
        case 'T': piece = "HH:mm:ss"; break;
        case 'R': piece = "HH:mm"; break;
        case 'n':
        case 't': literal += ' '; break;
        case '%': literal += '%'; break;
        default: break;
        }
        if (piece) {
            flush();
            picture += piece;
        }
    }
    flush();
    return picture;
}

// The order of day, month and year in a date picture, and the text between the first two.
void DeriveDateOrder(CLocale& locale)
{
    // "dd.MM.yyyy" yields the fields "dMy" and the separator ".", hence order 1; "yyyy-MM-dd"
    // yields "yMd" and "-", hence order 2.
    const std::string& picture = locale.shortDatePattern;
    std::string fields;
    std::string separator;
    bool inQuotes = false;
    for (size_t i = 0; i < picture.size(); ++i) {
        const char c = picture[i];
        if (c == '\'') {
            inQuotes = !inQuotes;
            continue;
        }
        if (!inQuotes && (c == 'd' || c == 'M' || c == 'y')) {
            if (fields.find(c) == std::string::npos)
                fields += c;
            continue;
        }
        // With exactly one field seen, the scan is between the first and the second; text further
        // on is ignored.
        if (fields.size() == 1)
            separator += c;
    }
    // Without all three fields the order is unknown, and the locale keeps the order and separator
    // it had.
    if (fields.size() < 3)
        return;
    locale.dateOrder = fields[0] == 'M' ? 0 : fields[0] == 'd' ? 1 : 2;
    if (!separator.empty())
        locale.dateSeparator = separator;
}

// Follows the POSIX precedence: LC_ALL overrides the category's own variable, and LANG is the last
// resort. An empty variable counts as unset.
std::string Variable(const char* category)
{
    for (const char* name : {"LC_ALL", category, "LANG"}) {
        const char* value = getenv(name);
        if (value && *value)
            return value;
    }
    return "C";
}

bool IsPlainLocale(const std::string& name)
{
    return name == "C" || name == "POSIX" || name.compare(0, 2, "C.") == 0;
}

// A plain locale, or one the C library cannot load, leaves the defaults of CLocale in place.
void ReadTimeFormats(CLocale& locale)
{
    const std::string name = Variable("LC_TIME");
    if (IsPlainLocale(name))
        return;
    // A separate locale object is queried, so the process's own locale stays as it is.
    locale_t handle = newlocale(LC_TIME_MASK, name.c_str(), static_cast<locale_t>(0));
    if (handle == static_cast<locale_t>(0))
        return;
    // The strings belong to the handle, so they are translated or copied before freelocale.
    const std::string date = PictureFromStrftime(nl_langinfo_l(D_FMT, handle));
    const std::string time = PictureFromStrftime(nl_langinfo_l(T_FMT, handle));
    const char* am = nl_langinfo_l(AM_STR, handle);
    const char* pm = nl_langinfo_l(PM_STR, handle);
    if (!date.empty())
        locale.shortDatePattern = date;
    if (!time.empty())
        locale.timePattern = time;
    locale.amSymbol = am ? am : "";
    locale.pmSymbol = pm ? pm : "";
    freelocale(handle);
    // Reads shortDatePattern, so it must come after the pattern is set.
    DeriveDateOrder(locale);
}

void ReadMoneyFormat(CLocale& locale)
{
    const std::string name = Variable("LC_MONETARY");
    if (IsPlainLocale(name))
        return;
    locale_t handle = newlocale(LC_MONETARY_MASK, name.c_str(), static_cast<locale_t>(0));
    if (handle == static_cast<locale_t>(0))
        return;
    const char* symbol = nl_langinfo_l(CURRENCY_SYMBOL, handle);
    // Without a currency symbol the other monetary items are not read either, so the defaults stay
    // together as a set.
    if (symbol && *symbol) {
        locale.currencySymbol = symbol;
        const char* decimal = nl_langinfo_l(MON_DECIMAL_POINT, handle);
        const char* thousands = nl_langinfo_l(MON_THOUSANDS_SEP, handle);
        // These three items are one-byte numbers, not text; CHAR_MAX means that the locale does
        // not specify the value, and the default then stays.
        const char digits = *nl_langinfo_l(FRAC_DIGITS, handle);
        const char precedes = *nl_langinfo_l(P_CS_PRECEDES, handle);
        const char space = *nl_langinfo_l(P_SEP_BY_SPACE, handle);
        locale.decimalSeparator = decimal && *decimal ? decimal : ".";
        locale.thousandsSeparator = thousands ? thousands : "";
        if (digits != CHAR_MAX && digits >= 0 && digits <= 9)
            locale.currencyDigits = digits;
        if (precedes != CHAR_MAX)
            locale.currencySymbolFirst = precedes == 1;
        if (space != CHAR_MAX)
            locale.currencySpaceBetween = space == 1;
    }
    freelocale(handle);
}

}  // namespace

// Time and money are looked up separately, so they may come from two different locales.
CLocale CLocale::FromEnvironment()
{
    CLocale locale;
    ReadTimeFormats(locale);
    ReadMoneyFormat(locale);
    return locale;
}

}  // namespace Platform
