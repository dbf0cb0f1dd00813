// One value of a report formula: nothing, a text (UTF-8), a whole number, a date or a date with
// its time. Joining turns values into their display texts; sorting compares values of one kind
// by their own order and values of different kinds by their texts.
#pragma once

#include <cstdint>
#include <string>

#include "platform/Types.h"

class CReportValue {
public:
    enum class Kind { Empty, Text, Number, Date, DateTime };
    // The bytes of the longest display texts of a date and of a number.
    static constexpr size_t kDateTextBound = 3 * 127;
    static constexpr size_t kNumberTextBound = 20;

    CReportValue() = default;
    static CReportValue FromText(std::string text);
    static CReportValue FromNumber(int64_t number);
    // dateOnly drops the time of day: the value is the calendar day.
    static CReportValue FromDate(const SYSTEMTIME& time, BOOL dateOnly);

    Kind GetKind() const { return m_kind; }
    // Empty, or a text of no characters.
    bool IsEmpty() const;
    int64_t GetNumber() const { return m_number; }
    const SYSTEMTIME& GetTime() const { return m_time; }
    // The display text: texts as they stand, numbers in decimal, dates in the user's locale
    // (with the time for a date with time); "" for nothing. UTF-8.
    std::string ToText() const;
    // The number a text starts with (blanks skipped, an optional minus sign); 0 for none.
    int64_t ToNumber() const;

    // Below, at or above 0; texts without regard to case, in the order of their cp1252 texts.
    static int Compare(const CReportValue& a, const CReportValue& b);

private:
    Kind m_kind = Kind::Empty;
    std::string m_text;
    int64_t m_number = 0;
    SYSTEMTIME m_time{};
};
