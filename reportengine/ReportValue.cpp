/*
 * Builds the values that report formulas work with, turns them into texts and numbers, and orders
 * them. The From functions set the kind and the one member that belongs to it; ToText, ToNumber
 * and Compare choose by that kind. Compare falls back on ToText when two kinds differ.
 */
#include "reportengine/ReportValue.h"

#include <cstdlib>

#include "storage/DateTimeFormat.h"
#include "storage/TextFunctions.h"
#include "storage/Utf8Text.h"

namespace {

// Packs a time into one number that grows with it: months count to 13 and days to 32, so no field
// spills into the next. January 31 and February 1 get day keys 2 apart, so keys serve for order,
// not for differences. Milliseconds are left out.
int64_t TimeKey(const SYSTEMTIME& time)
{
    return ((((static_cast<int64_t>(time.wYear) * 13 + time.wMonth) * 32 + time.wDay) * 24 +
             time.wHour) * 60 + time.wMinute) * 60 + time.wSecond;
}

}  // namespace

CReportValue CReportValue::FromText(std::string text)
{
    CReportValue value;
    value.m_kind = Kind::Text;
    value.m_text = std::move(text);
    return value;
}

CReportValue CReportValue::FromNumber(int64_t number)
{
    CReportValue value;
    value.m_kind = Kind::Number;
    value.m_number = number;
    return value;
}

CReportValue CReportValue::FromDate(const SYSTEMTIME& time, BOOL dateOnly)
{
    CReportValue value;
    value.m_kind = dateOnly ? Kind::Date : Kind::DateTime;
    value.m_time = time;
    // With the time cleared, two dates of the same day compare as equal.
    if (dateOnly) {
        value.m_time.wHour = value.m_time.wMinute = value.m_time.wSecond = 0;
        value.m_time.wMilliseconds = 0;
    }
    return value;
}

bool CReportValue::IsEmpty() const
{
    return m_kind == Kind::Empty || (m_kind == Kind::Text && m_text.empty());
}

std::string CReportValue::ToText() const
{
    switch (m_kind) {
    case Kind::Empty:
        return std::string();
    case Kind::Text:
        return m_text;
    case Kind::Number:
        return std::to_string(m_number);
    case Kind::Date:
    case Kind::DateTime: {
        // The locale's texts are the system's own (UTF-8 here, the ANSI code page on Windows).
        char text[kDateTextBound / 3 + 1];
        // The buffer has 381 / 3 + 1 = 128 bytes; 127 characters of one byte can grow to 381 in
        // UTF-8.
        FormatDateTime(m_time, text, sizeof text, m_kind == Kind::Date ? TRUE : FALSE);
        std::string utf8;
        CUtf8Text::AppendNative(utf8, text);
        return utf8;
    }
    }
    return std::string();
}

int64_t CReportValue::ToNumber() const
{
    if (m_kind == Kind::Number)
        return m_number;
    if (m_kind != Kind::Text)
        return 0;
    // "12 pages" gives 12 and "pages" 0; strtoll holds a number that is too large at the limit of
    // its range.
    const char* text = SkipBlanks(m_text.c_str());
    return strtoll(text, nullptr, 10);
}

int CReportValue::Compare(const CReportValue& a, const CReportValue& b)
{
    if (a.m_kind == b.m_kind) {
        switch (a.m_kind) {
        case Kind::Empty:
            return 0;
        case Kind::Number:
            return a.m_number < b.m_number ? -1 : a.m_number > b.m_number ? 1 : 0;
        case Kind::Date:
        case Kind::DateTime: {
            const int64_t left = TimeKey(a.m_time);
            const int64_t right = TimeKey(b.m_time);
            return left < right ? -1 : left > right ? 1 : 0;
        }
        case Kind::Text:
            break;
        }
    }
    // Nothing sorts before everything else; mixed kinds go by their texts.
    if (a.m_kind == Kind::Empty || b.m_kind == Kind::Empty)
        return a.m_kind == Kind::Empty ? -1 : 1;
    // The number 10 sorts before the text "9" here, though after the number 9 above.
    return CUtf8Text::CompareNoCase(a.ToText().c_str(), b.ToText().c_str());
}
