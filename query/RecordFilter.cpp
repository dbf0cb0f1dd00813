#include "query/RecordFilter.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <string>

#include "query/CriteriaGroup.h"
#include "query/Criterion.h"
#include "query/DateValue.h"
#include "storage/DbfTable.h"
#include "storage/FileTime.h"
#include "storage/TextFunctions.h"

// One criterion made ready for one table: its field looked up and its comparison value read
// from the answer once, so the scan of a table only reads and compares.
struct CRecordFilter::CTest {
    enum Kind { TEXT, DATE, NUMBER, LOGICAL };
    static constexpr size_t SHORT_VERDICTS = 64;

    const CCriterion* criterion;
    Kind kind;
    int field;   // TEXT: the field of the name as stored; others: the field found
    int op;
    DWORD value; // DATE, NUMBER, LOGICAL: the criterion value
    BOOL isStatus;
    std::string folded;  // TEXT: the answer folded, for the searches
    // TEXT: the search may look through the field's bytes as they lie (see SearchField).
    BOOL searchField;
    // TEXT on a field of at most 8 bytes (a status): the verdict depends on those bytes alone,
    // and such a field holds a few values over a whole table, so verdicts are kept by them.
    // shortLength 0: not kept. verdicts: 0 none, else the verdict + 1.
    size_t shortLength;
    std::array<uint64_t, SHORT_VERDICTS> shortBytes;
    std::array<BYTE, SHORT_VERDICTS> verdicts;
    // DATE: plain days (see CDateValue::PlainDay) up to lastDayBelow have all their seconds
    // below the value, those from firstDayAbove on all above it; learnt from the days worked
    // out in full.
    DWORD lastDayBelow = 0;
    DWORD firstDayAbove = UINT32_MAX;
};

namespace {

// Seconds since 1970 of a date record taken as it stands; 0 for a date that is no calendar date.
DWORD SecondsOf(const SYSTEMTIME& time)
{
    CFileTime fileTime;
    if (!fileTime.SetFromSystemTime(&time))
        return 0;
    return fileTime.ToSeconds1970();
}

// An answer of a date criterion: year in characters 1-4, month in 5-6, day in 7-8.
SYSTEMTIME AnswerDate(const char* answer)
{
    SYSTEMTIME date = {};
    date.wYear = std::min<WORD>(CRecordFilter::ReadDigits(answer, 0, 4), 2099);
    date.wMonth = std::min<WORD>(CRecordFilter::ReadDigits(answer, 4, 2), 12);
    date.wDay = std::min<WORD>(CRecordFilter::ReadDigits(answer, 6, 2), 31);
    return date;
}

// The comparison value of a date answer: its day at 00:00:00, or at 23:59:59 for "<=".
DWORD AnswerSeconds(const char* answer, int op)
{
    SYSTEMTIME date = AnswerDate(answer);
    if (op == CCriterion::OPERATOR_LESS_OR_EQUAL) {
        date.wHour = 23;
        date.wMinute = 59;
        date.wSecond = 59;
    }
    return SecondsOf(date);
}

BOOL Contains(const char* text, const char* part)
{
    return strstr(text, part) != nullptr;
}

// The order relation of an operator applied to a three-way comparison result.
BOOL Ordered(int op, int order)
{
    switch (op) {
    case CCriterion::OPERATOR_EQUAL:
        return order == 0;
    case CCriterion::OPERATOR_LESS:
        return order < 0;
    case CCriterion::OPERATOR_LESS_OR_EQUAL:
        return order <= 0;
    case CCriterion::OPERATOR_GREATER:
        return order > 0;
    case CCriterion::OPERATOR_GREATER_OR_EQUAL:
        return order >= 0;
    default:
        return TRUE;
    }
}

int CompareValues(DWORD record, DWORD criterion)
{
    return record < criterion ? -1 : record > criterion ? 1 : 0;
}


// The criteria read a field's text as GetText cuts it to 255 bytes.
constexpr int CRITERION_TEXT_LENGTH = 255;

// Whether the field's text holds the answer, looked for in the field's bytes as they lie: an
// answer that begins and ends with bytes above 0x20 can only occur inside the text the table
// hands out (which only blanks and control bytes surround), unless a NUL, which ends the text,
// comes before the end of its first occurrence.
BOOL SearchField(const CQueueTable& table, const CRecordFilter::CTest& test, BOOL& found)
{
    const char* bytes;
    size_t length;
    if (!table.GetFieldBytes(test.field, bytes, length))
        return FALSE;
    const char* match = FindFoldedPart(bytes, length, test.folded.data(), test.folded.size());
    found = match && !memchr(bytes, 0, size_t(match - bytes) + test.folded.size());
    return TRUE;
}

BOOL TextVerdict(const CQueueTable& table, const CRecordFilter::CTest& test)
{
    const bool search = test.op == CCriterion::OPERATOR_CONTAINS || test.op == CCriterion::OPERATOR_NOT_CONTAINS;
    BOOL found;
    if (search && test.searchField && SearchField(table, test, found))
        return test.op == CCriterion::OPERATOR_CONTAINS ? found : !found;

    // The table hands out the text without blanks before or after it, where it lies in the
    // record; a field that has no such span (a date) gives its text in a copy.
    const char* text;
    size_t length;
    char copy[CRITERION_TEXT_LENGTH + 1];
    if (!table.GetTextSpan(test.field, CRITERION_TEXT_LENGTH, text, length)) {
        if (!table.GetText(test.field, copy, CRITERION_TEXT_LENGTH))
            return FALSE;
        text = copy;
        length = strlen(copy);
    }
    if (test.isStatus && length == 0) {
        text = "0";
        length = 1;
    }
    switch (test.op) {
    case CCriterion::OPERATOR_CONTAINS:
        return FindFoldedPart(text, length, test.folded.data(), test.folded.size()) != nullptr;
    case CCriterion::OPERATOR_NOT_CONTAINS:
        return FindFoldedPart(text, length, test.folded.data(), test.folded.size()) == nullptr;
    case CCriterion::OPERATOR_NONE:
        return TRUE;
    default:
        return Ordered(test.op, CompareNoCase(text, length, test.criterion->GetAnswer()));
    }
}

BOOL PassesText(const CQueueTable& table, CRecordFilter::CTest& test)
{
    const char* bytes;
    size_t length;
    if (test.shortLength == 0 || !table.GetFieldBytes(test.field, bytes, length) || length != test.shortLength)
        return TextVerdict(table, test);
    // Byte by byte: a call to copy the one to eight bytes costs more than the test it saves.
    uint64_t key = 0;
    for (size_t i = 0; i < length; ++i)
        key |= uint64_t(static_cast<unsigned char>(bytes[i])) << (8 * i);
    const size_t slot = size_t((key * 0x9E3779B97F4A7C15ULL) >> 58);
    static_assert(CRecordFilter::CTest::SHORT_VERDICTS == 64);
    if (test.verdicts[slot] != 0 && test.shortBytes[slot] == key)
        return test.verdicts[slot] - 1;
    const BOOL passes = TextVerdict(table, test);
    test.shortBytes[slot] = key;
    test.verdicts[slot] = BYTE(passes ? 2 : 1);
    return passes;
}

// The verdict of a date test (other than "no date") on a record that has a date, whose seconds
// compare with the test's value as order says.
BOOL DateVerdict(const CRecordFilter::CTest& test, int order)
{
    if (test.op == CCriterion::OPERATOR_CONTAINS || test.op == CCriterion::OPERATOR_NOT_CONTAINS)
        return order == 0;
    return Ordered(test.op, order);
}

// Notes a plain day whose seconds, from its 00:00:00 to its 23:59:59, all lie on one side of the
// test's value: every plain day before it (or after it) lies there too.
void LearnDay(CRecordFilter::CTest& test, DWORD day)
{
    SYSTEMTIME time = {WORD(day / 10000), WORD(day / 100 % 100), 0, WORD(day % 100), 0, 0, 0, 0};
    if (CDateValue::FieldSeconds(time) > test.value) {
        test.firstDayAbove = std::min(test.firstDayAbove, day);
        return;
    }
    time.wHour = 23;
    time.wMinute = 59;
    time.wSecond = 59;
    if (CDateValue::FieldSeconds(time) < test.value)
        test.lastDayBelow = std::max(test.lastDayBelow, day);
}

// The value of a record's date field, read once for all the criteria on it (a range is two):
// its plain day (0 if none), and its seconds once a test needs them.
struct CRecordDate {
    int field = -1;
    DWORD day = 0;
    BOOL read = FALSE;
    BOOL present = FALSE;
    DWORD seconds = 0;
};

BOOL PassesDate(const CQueueTable& table, CRecordFilter::CTest& test, CRecordDate& read)
{
    if (read.field != test.field) {
        read = CRecordDate{};
        read.field = test.field;
        const char* bytes;
        size_t length;
        if (table.GetDateBytes(test.field, bytes, length))
            read.day = CDateValue::PlainDay(bytes, length);
    }
    // Most records are decided by their day alone; the days around the value, and dates that are
    // not plain days, are worked out in full.
    const bool plain = read.day != 0 && test.op != CCriterion::OPERATOR_NONE;
    if (plain && read.day <= test.lastDayBelow)
        return DateVerdict(test, -1);
    if (plain && read.day >= test.firstDayAbove)
        return DateVerdict(test, 1);
    if (!read.read) {
        SYSTEMTIME date;
        read.read = TRUE;
        read.present = table.GetDate(test.field, date);
        read.seconds = read.present ? CDateValue::FieldSeconds(date) : 0;
    }
    if (plain)
        LearnDay(test, read.day);
    const BOOL present = read.present;
    if (test.op == CCriterion::OPERATOR_NONE)
        return !present;
    if (!present)
        return FALSE;
    return DateVerdict(test, CompareValues(read.seconds, test.value));
}

BOOL PassesNumber(const CQueueTable& table, const CRecordFilter::CTest& test)
{
    const DWORD number = table.GetInteger(test.field);
    if (test.op == CCriterion::OPERATOR_CONTAINS || test.op == CCriterion::OPERATOR_NOT_CONTAINS)
        return number == test.value;
    return Ordered(test.op, CompareValues(number, test.value));
}

BOOL PassesLogical(const CQueueTable& table, const CRecordFilter::CTest& test)
{
    const DWORD logical = table.GetLogical(test.field) ? 1 : 0;
    switch (test.op) {
    case CCriterion::OPERATOR_EQUAL:
    case CCriterion::OPERATOR_CONTAINS:
    case CCriterion::OPERATOR_NOT_CONTAINS:
        return logical == test.value;
    default:
        return TRUE;
    }
}

BOOL PassesTest(const CQueueTable& table, CRecordFilter::CTest& test, CRecordDate& date)
{
    switch (test.kind) {
    case CRecordFilter::CTest::TEXT:
        return PassesText(table, test);
    case CRecordFilter::CTest::DATE:
        return PassesDate(table, test, date);
    case CRecordFilter::CTest::NUMBER:
        return PassesNumber(table, test);
    case CRecordFilter::CTest::LOGICAL:
        return PassesLogical(table, test);
    }
    return TRUE;
}

}  // namespace

CRecordFilter::CRecordFilter(const CQueueTable& table, const std::vector<std::unique_ptr<CCriteriaGroup>>& groups)
{
    for (const auto& group : groups) {
        for (size_t i = 0; i < group->GetCount(); ++i) {
            const CCriterion* criterion = group->GetAt(i);
            const int op = criterion->GetOperator();
            if (!*criterion->GetAnswer() && op != CCriterion::OPERATOR_NONE)
                break;
            std::string lookup = criterion->GetName();
            if (Contains(lookup.c_str(), "DATE") && !Contains(lookup.c_str(), "TIME"))
                lookup += "/TIME";
            const int field = table.FindField(lookup.c_str());
            if (field < 0)
                continue;
            CTest test = {criterion, CTest::TEXT, field, op, 0, FALSE, {}, FALSE, 0, {}, {}};
            switch (table.GetFieldType(field)) {
            case 'C':
                test.field = table.FindField(criterion->GetName());
                test.isStatus = strcmp(criterion->GetName(), "STATUS") == 0;
                test.folded = criterion->GetAnswer();
                FoldNoCase(test.folded.data());
                test.searchField = !test.isStatus && !test.folded.empty() &&
                                   static_cast<unsigned char>(test.folded.front()) > 0x20 &&
                                   static_cast<unsigned char>(test.folded.back()) > 0x20;
                if (const DbfFieldInfo* info = table.GetFieldInfo(test.field); info && info->length <= 8)
                    test.shortLength = size_t(info->length);
                break;
            case 'D':
            case 'T':
                test.kind = CTest::DATE;
                test.value = AnswerSeconds(criterion->GetAnswer(), op);
                break;
            case 'N':
                test.kind = CTest::NUMBER;
                test.value = ParseUnsigned(criterion->GetAnswer());
                break;
            case 'L':
                test.kind = CTest::LOGICAL;
                test.value = strcmp(criterion->GetAnswer(), "TRUE") == 0 ? 1 : 0;
                break;
            default:
                continue;
            }
            m_tests.push_back(test);
        }
    }
}

CRecordFilter::~CRecordFilter() = default;
CRecordFilter::CRecordFilter(CRecordFilter&&) noexcept = default;

BOOL CRecordFilter::Passes(const CQueueTable& table, int decided)
{
    CRecordDate date;
    for (size_t i = 0; i < m_tests.size(); ++i) {
        if (static_cast<int>(i) != decided && !PassesTest(table, m_tests[i], date))
            return FALSE;
    }
    return TRUE;
}

BOOL CRecordFilter::FindBlockSearch(int& test, int& field, std::string& folded) const
{
    for (size_t i = 0; i < m_tests.size(); ++i) {
        const CTest& found = m_tests[i];
        if (found.kind == CTest::TEXT && found.op == CCriterion::OPERATOR_CONTAINS && found.searchField &&
            found.field >= 0) {
            test = static_cast<int>(i);
            field = found.field;
            folded = found.folded;
            return TRUE;
        }
    }
    return FALSE;
}

WORD CRecordFilter::ReadDigits(const char* text, size_t start, size_t count)
{
    if (strlen(text) <= start)
        return 0;
    WORD value = 0;
    for (const char* digit = text + start; count > 0 && *digit >= '0' && *digit <= '9';
         ++digit, --count)
        value = static_cast<WORD>(value * 10 + (*digit - '0'));
    return value;
}

