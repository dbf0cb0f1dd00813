#include "query/RecordSet.h"

#include <strings.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

#include "platform/Clock.h"
#include "platform/LastError.h"
#include "platform/Memory.h"
#include "query/ByteOrder.h"
#include "query/CriteriaGroup.h"
#include "query/Criterion.h"
#include "query/ExtractFile.h"
#include "query/LoadProgress.h"
#include "query/LoadText.h"
#include "query/QueryColumn.h"
#include "query/QueryDefinition.h"
#include "query/QueryPrompter.h"
#include "query/QueryResult.h"
#include "storage/DateTimeFormat.h"
#include "storage/DateTimeTexts.h"
#include "storage/DbfTable.h"
#include "storage/ErrorText.h"
#include "storage/FormulaText.h"
#include "storage/FileTime.h"
#include "storage/KeepError.h"
#include "storage/StringBuffer.h"
#include "storage/TextFunctions.h"
#include "storage/Utf8Text.h"

namespace {

// The image area starts at this size and doubles from there.
constexpr size_t INITIAL_AREA = 64 * 1024;
// From this size on the area asks for large pages: the sorts and the list walk its images in
// any order.
constexpr size_t LARGE_PAGE_AREA = 4 * 1024 * 1024;
// String table texts of the status words of the criteria text.
constexpr DWORD STRING_PENDING = 102;
constexpr DWORD STRING_SENT = 109;
constexpr DWORD STRING_READ = 110;
constexpr DWORD STRING_UNREAD = 111;
constexpr DWORD STRING_FAILED = 112;
constexpr DWORD STRING_ALL = 194;
constexpr DWORD OWN_STRING_TABLE = 0x10000;

// Seconds since 1970 at the start of each month from 1601 to 2099 (the years a date field
// reads), with the month's days, worked out once.
class CMonthStarts {
public:
    static constexpr WORD FIRST_YEAR = 1601;
    static constexpr WORD LAST_YEAR = 2099;

    static const CMonthStarts& Get()
    {
        static const CMonthStarts starts;
        return starts;
    }

    // FALSE for a year outside the table or a month that is none.
    BOOL Find(WORD year, WORD month, int64_t& seconds, WORD& days) const
    {
        if (year < FIRST_YEAR || year > LAST_YEAR || month < 1 || month > 12)
            return FALSE;
        const size_t index = size_t(year - FIRST_YEAR) * 12 + (month - 1);
        seconds = m_seconds[index];
        days = m_days[index];
        return TRUE;
    }

private:
    CMonthStarts()
    {
        for (WORD year = FIRST_YEAR; year <= LAST_YEAR; ++year) {
            for (WORD month = 1; month <= 12; ++month) {
                const size_t index = size_t(year - FIRST_YEAR) * 12 + (month - 1);
                SYSTEMTIME first = {year, month, 0, 1, 0, 0, 0, 0};
                CFileTime start;
                start.SetFromSystemTime(&first);
                m_seconds[index] = start.GetSecondsSince1970();
                WORD days = 28;
                for (SYSTEMTIME last = first; days < 31; ++days) {
                    last.wDay = WORD(days + 1);
                    if (!CFileTime().SetFromSystemTime(&last))
                        break;
                }
                m_days[index] = days;
            }
        }
    }

    int64_t m_seconds[(LAST_YEAR - FIRST_YEAR + 1) * 12];
    WORD m_days[(LAST_YEAR - FIRST_YEAR + 1) * 12];
};

// The sort value of a date a field holds, agreeing with its text: 0 (empty) for a day that its
// month does not have, whose text is empty too; the date alone when the hour is none of the
// day's, as its text then shows the date alone; otherwise its seconds since 1970 held to what
// 32 bits hold and to at least 1, so that dates before 1970 sort after the empty ones.
DWORD FieldDateSeconds(const SYSTEMTIME& time)
{
    int64_t start;
    WORD days;
    WORD year = time.wYear;
    // Years before 1601 are not in the table; whole cycles of 400 years on, the calendar is the
    // same.
    const bool early = year < CMonthStarts::FIRST_YEAR;
    if (early)
        year = WORD(year + (CMonthStarts::FIRST_YEAR - year + 399) / 400 * 400);
    if (!CMonthStarts::Get().Find(year, time.wMonth, start, days) || time.wDay < 1 || time.wDay > days)
        return 0;
    if (early)
        return 1;
    int64_t seconds = start + (time.wDay - 1) * int64_t(86400);
    if (time.wHour <= 23)
        seconds += time.wHour * 3600 + time.wMinute * 60 + time.wSecond;
    return static_cast<DWORD>(std::clamp<int64_t>(seconds, 1, UINT32_MAX));
}

// Seconds since 1970 of a date record taken as it stands; 0 for a date that is no calendar date.
DWORD SecondsOf(const SYSTEMTIME& time)
{
    CFileTime fileTime;
    if (!fileTime.SetFromSystemTime(&time))
        return 0;
    return fileTime.ToSeconds1970();
}

// The number in text[start .. start + count), stopping at the first non-digit or at the end of
// the text.
WORD ReadDigits(const char* text, size_t start, size_t count)
{
    if (strlen(text) <= start)
        return 0;
    WORD value = 0;
    for (const char* digit = text + start; count > 0 && *digit >= '0' && *digit <= '9';
         ++digit, --count)
        value = static_cast<WORD>(value * 10 + (*digit - '0'));
    return value;
}

// An answer of a date criterion: year in characters 1-4, month in 5-6, day in 7-8.
SYSTEMTIME AnswerDate(const char* answer)
{
    SYSTEMTIME date = {};
    date.wYear = std::min<WORD>(ReadDigits(answer, 0, 4), 2099);
    date.wMonth = std::min<WORD>(ReadDigits(answer, 4, 2), 12);
    date.wDay = std::min<WORD>(ReadDigits(answer, 6, 2), 31);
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

// One criterion made ready for one table: its field looked up and its comparison value read
// from the answer once, so the scan of a table only reads and compares.
struct CCriterionTest {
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
    // DATE: plain days (see PlainDay) up to lastDayBelow have all their seconds below the
    // value, those from firstDayAbove on all above it; learnt from the days worked out in full.
    DWORD lastDayBelow = 0;
    DWORD firstDayAbove = UINT32_MAX;
};

// The tests of every group, in order. A group's tests end at its first criterion with an empty
// answer (other than operator 6); criteria on fields the table lacks, or of a type that has no
// comparison, are left out.
std::vector<CCriterionTest> PrepareTests(const CQueueTable& table,
                                         const std::vector<std::unique_ptr<CCriteriaGroup>>& groups)
{
    std::vector<CCriterionTest> tests;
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
            CCriterionTest test = {criterion, CCriterionTest::TEXT, field, op, 0, FALSE, {}, FALSE, 0, {}, {}};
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
                test.kind = CCriterionTest::DATE;
                test.value = AnswerSeconds(criterion->GetAnswer(), op);
                break;
            case 'N':
                test.kind = CCriterionTest::NUMBER;
                test.value = ParseUnsigned(criterion->GetAnswer());
                break;
            case 'L':
                test.kind = CCriterionTest::LOGICAL;
                test.value = strcmp(criterion->GetAnswer(), "TRUE") == 0 ? 1 : 0;
                break;
            default:
                continue;
            }
            tests.push_back(test);
        }
    }
    return tests;
}

// The criteria read a field's text as GetText cuts it to 255 bytes.
constexpr int CRITERION_TEXT_LENGTH = 255;

// Whether the field's text holds the answer, looked for in the field's bytes as they lie: an
// answer that begins and ends with bytes above 0x20 can only occur inside the text the table
// hands out (which only blanks and control bytes surround), unless a NUL, which ends the text,
// comes before the end of its first occurrence.
BOOL SearchField(const CQueueTable& table, const CCriterionTest& test, BOOL& found)
{
    const char* bytes;
    size_t length;
    if (!table.GetFieldBytes(test.field, bytes, length))
        return FALSE;
    const char* match = FindFoldedPart(bytes, length, test.folded.data(), test.folded.size());
    found = match && !memchr(bytes, 0, size_t(match - bytes) + test.folded.size());
    return TRUE;
}

BOOL TextVerdict(const CQueueTable& table, const CCriterionTest& test)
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

BOOL PassesText(const CQueueTable& table, CCriterionTest& test)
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
    static_assert(CCriterionTest::SHORT_VERDICTS == 64);
    if (test.verdicts[slot] != 0 && test.shortBytes[slot] == key)
        return test.verdicts[slot] - 1;
    const BOOL passes = TextVerdict(table, test);
    test.shortBytes[slot] = key;
    test.verdicts[slot] = BYTE(passes ? 2 : 1);
    return passes;
}

// The day of a date field's bytes as YYYYMMDD when they are eight digits of a year from 1971 to
// 2099, a month and a day the month has; 0 otherwise. Such a day reads as it stands, its seconds
// are never held to a limit, and later days have larger numbers and larger seconds.
DWORD PlainDay(const char* bytes, size_t length)
{
    if (length != 8)
        return 0;
    DWORD digits[8];
    for (size_t i = 0; i < 8; ++i) {
        digits[i] = DWORD(static_cast<unsigned char>(bytes[i])) - '0';
        if (digits[i] > 9)
            return 0;
    }
    const DWORD year = digits[0] * 1000 + digits[1] * 100 + digits[2] * 10 + digits[3];
    const DWORD month = digits[4] * 10 + digits[5];
    const DWORD day = digits[6] * 10 + digits[7];
    if (year < 1971 || year > 2099 || month < 1 || month > 12 || day < 1)
        return 0;
    int64_t start;
    WORD days = 28;
    if (day > days && (!CMonthStarts::Get().Find(WORD(year), WORD(month), start, days) || day > days))
        return 0;
    return year * 10000 + month * 100 + day;
}

// The verdict of a date test (other than "no date") on a record that has a date, whose seconds
// compare with the test's value as order says.
BOOL DateVerdict(const CCriterionTest& test, int order)
{
    if (test.op == CCriterion::OPERATOR_CONTAINS || test.op == CCriterion::OPERATOR_NOT_CONTAINS)
        return order == 0;
    return Ordered(test.op, order);
}

// Notes a plain day whose seconds, from its 00:00:00 to its 23:59:59, all lie on one side of the
// test's value: every plain day before it (or after it) lies there too.
void LearnDay(CCriterionTest& test, DWORD day)
{
    SYSTEMTIME time = {WORD(day / 10000), WORD(day / 100 % 100), 0, WORD(day % 100), 0, 0, 0, 0};
    if (FieldDateSeconds(time) > test.value) {
        test.firstDayAbove = std::min(test.firstDayAbove, day);
        return;
    }
    time.wHour = 23;
    time.wMinute = 59;
    time.wSecond = 59;
    if (FieldDateSeconds(time) < test.value)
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

BOOL PassesDate(const CQueueTable& table, CCriterionTest& test, CRecordDate& read)
{
    if (read.field != test.field) {
        read = CRecordDate{};
        read.field = test.field;
        const char* bytes;
        size_t length;
        if (table.GetDateBytes(test.field, bytes, length))
            read.day = PlainDay(bytes, length);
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
        read.seconds = read.present ? FieldDateSeconds(date) : 0;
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

BOOL PassesNumber(const CQueueTable& table, const CCriterionTest& test)
{
    const DWORD number = table.GetInteger(test.field);
    if (test.op == CCriterion::OPERATOR_CONTAINS || test.op == CCriterion::OPERATOR_NOT_CONTAINS)
        return number == test.value;
    return Ordered(test.op, CompareValues(number, test.value));
}

BOOL PassesLogical(const CQueueTable& table, const CCriterionTest& test)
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

BOOL Passes(const CQueueTable& table, CCriterionTest& test, CRecordDate& date)
{
    switch (test.kind) {
    case CCriterionTest::TEXT:
        return PassesText(table, test);
    case CCriterionTest::DATE:
        return PassesDate(table, test, date);
    case CCriterionTest::NUMBER:
        return PassesNumber(table, test);
    case CCriterionTest::LOGICAL:
        return PassesLogical(table, test);
    }
    return TRUE;
}

BOOL PassesAll(const CQueueTable& table, std::vector<CCriterionTest>& tests)
{
    CRecordDate date;
    for (CCriterionTest& test : tests) {
        if (!Passes(table, test, date))
            return FALSE;
    }
    return TRUE;
}

// Date texts are made in a work area of this size; no date and time text comes near it.
constexpr int DATE_WORK_SIZE = 256;

// The longest text FormatDateTime makes at size in the user's locale, found by formatting a
// date of each month on each day of the week, before and after noon, at 59 minutes and seconds;
// kept per size and kind.
class CDateTextLengths {
public:
    DWORD GetLongest(int size, BOOL dateOnly)
    {
        size = std::min(size, DATE_WORK_SIZE);
        for (const CEntry& entry : m_entries) {
            if (entry.size == size && entry.dateOnly == dateOnly)
                return entry.longest;
        }
        DWORD longest = 0;
        char text[DATE_WORK_SIZE];
        for (WORD month = 1; month <= 12; ++month) {
            for (WORD day = 22; day <= 28; ++day) {
                for (WORD hour : {10, 22}) {
                    const SYSTEMTIME time = {2099, month, 0, day, hour, 59, 59, 0};
                    FormatDateTime(time, text, size, dateOnly);
                    longest = std::max<DWORD>(longest, static_cast<DWORD>(strlen(text)));
                }
            }
        }
        m_entries.push_back({size, dateOnly, longest});
        return longest;
    }

private:
    struct CEntry {
        int size;
        BOOL dateOnly;
        DWORD longest;
    };
    std::vector<CEntry> m_entries;
};

BOOL IsStatusColumn(const CQueryColumn& column)
{
    return strcasecmp(column.GetName(), "STATUS") == 0;
}

// The most characters the column can take from its field in table: the column keeps as many as
// its text length says, its slot holds the terminator beyond them. For the status text, which
// the field does not bound, the longest status text.
DWORD TextNeed(const CQueueTable& table, const CQueryColumn& column, CDateTextLengths& dateTexts)
{
    const int field = table.FindField(column.GetName());
    const DWORD kept = column.GetTextLength();
    if (field < 0 || kept == 0)
        return 0;
    if (IsStatusColumn(column))
        return std::min<DWORD>(kept, CRecordSetDocument::STATUS_TEXT_SIZE - 1);
    const char type = table.GetFieldType(field);
    const bool dateField = type == 'D' || type == 'T';
    switch (column.GetTypeCode()) {
    case CQueryColumn::TYPE_TEXT:
        if (dateField)
            return std::min<DWORD>(dateTexts.GetLongest(100, type == 'D'), kept);
        return std::min<DWORD>(static_cast<DWORD>(table.GetFieldInfo(field)->length), kept);
    case CQueryColumn::TYPE_LOGICAL:
        return 1;
    case CQueryColumn::TYPE_DATE:
        return dateField ? dateTexts.GetLongest(static_cast<int>(std::min<DWORD>(kept + 1, DATE_WORK_SIZE)), FALSE) : 0;
    default:
        return 0;
    }
}

// The text length a column record gives for a slot of slotSize bytes: its own when that gives
// the slot already, else the characters the slot keeps.
DWORD TextLengthOfSlot(DWORD slotSize, DWORD textLength)
{
    return CResultColumn::SlotSizeFor(textLength) == slotSize ? textLength : slotSize - 5;
}

// Records that did not fit (reading tablePath; null: the finished block) are told once the
// load has ended. Without memory even for the notice, the load's cut or failure still says why.
void NoteNoRoom(std::vector<COutcome>& notices, const char* tablePath)
{
    try {
        notices.push_back(CLoadText::NoRoomForRecords(tablePath));
    } catch (const std::bad_alloc&) {
    }
}

}  // namespace

// The growing result block of a load: header room and column records first, then the images.
// The area doubles when it is full, so n images cost O(n) copying at most.
struct CRecordSet::CImageArea {
    BYTE* data = nullptr;
    size_t used = 0;
    size_t capacity = 0;
    size_t limit = 0;

    ~CImageArea() { Platform::FreePages(data, capacity); }

    BOOL Reserve(size_t needed)
    {
        if (needed <= capacity)
            return TRUE;
        if (needed > limit)
            return FailWith(ERROR_OUTOFMEMORY);
        size_t wanted = std::max({needed, capacity * 2, INITIAL_AREA});
        wanted = std::min(wanted, limit);
        // Pages of their own: growing moves them and never copies the images.
        BYTE* grown = static_cast<BYTE*>(Platform::ResizePages(data, capacity, wanted));
        if (!grown && wanted > needed) {
            wanted = needed;
            grown = static_cast<BYTE*>(Platform::ResizePages(data, capacity, wanted));
        }
        if (!grown)
            return FailWith(ERROR_OUTOFMEMORY);
        data = grown;
        capacity = wanted;
        if (capacity >= LARGE_PAGE_AREA)
            Platform::AdviseLargePages(data, capacity);
        return TRUE;
    }

    // Room for an image of size bytes at the end of the area, not cleared (its filling
    // writes every byte), or null.
    BYTE* Append(uint64_t size)
    {
        if (size > limit - used || !Reserve(used + size))
            return nullptr;
        BYTE* image = data + used;
        used += size;
        return image;
    }
};

// How far a reading of the query's tables (a load or an extract) has come, for the progress:
// the records of the tables already read, deleted ones included, of the sum of their counts.
// The progress hears of it every PROGRESS_STEP records, which costs a scan one decrement and
// branch per record.
struct CRecordSet::CScanProgress {
    explicit CScanProgress(CLoadProgress* listener) : progress(listener) {}

    // The reading begins, with counts holding each table's record count as planned.
    void Begin()
    {
        for (const DWORD count : counts)
            total += count;
        if (progress) {
            begun = TRUE;
            progress->OnLoadBegin(total);
        }
    }
    // The scan of table index goes to count records, the count its First read: the total
    // follows a table that grew since it was planned.
    void BeginTable(size_t index, uint64_t count)
    {
        total = total - counts[index] + count;
        counts[index] = static_cast<DWORD>(count);
        tableCount = count;
        untilStep = PROGRESS_STEP;
    }
    // Before each record of the scan is used; FALSE when the progress asks to stop, the records
    // read then counted up to this one.
    BOOL Step(const CQueueTable& table)
    {
        if (!progress || --untilStep != 0)
            return TRUE;
        untilStep = PROGRESS_STEP;
        const uint64_t position = std::min(static_cast<uint64_t>(table.GetCurrentRecord()) + 1, tableCount);
        if (progress->OnLoadProgress(read + position, total))
            return TRUE;
        stopped = TRUE;
        read += position;
        return FALSE;
    }
    // The scan of the table ended (not stopped) having read records of it.
    void EndTable(uint64_t records) { read += std::min(records, tableCount); }
    // The reading ended, however it ended.
    void End()
    {
        if (begun)
            progress->OnLoadEnd(read, total);
    }

    CLoadProgress* progress;  // null: nobody is told
    uint64_t read = 0;
    uint64_t total = 0;
    std::vector<DWORD> counts;
    uint64_t tableCount = 0;  // the count of the table being scanned
    DWORD untilStep = PROGRESS_STEP;
    BOOL begun = FALSE;  // the progress was told of the reading
    BOOL stopped = FALSE;
};

// A load under way: the area of its images, where its reading was cut short, and how far it
// has read of how much.
struct CRecordSet::CLoadState : CScanProgress {
    explicit CLoadState(CLoadProgress* listener) : CScanProgress(listener) {}

    CImageArea area;
    CLoadCut cut;
    // The table that could not be opened, when one could not.
    BOOL tableFailed = FALSE;
    size_t failedTable = 0;
};

// One column's part of an image, for the table being scanned: what to take from which field,
// how many characters the column's text length keeps, and the room its slot has for a text.
struct CRecordSet::CSlotFill {
    enum Kind : BYTE { NOTHING, STATUS, TEXT, DATE_TEXT, NUMBER, LOGICAL, DATE };

    Kind kind;
    int field;
    int length;   // the text length: the most characters a text keeps
    DWORD area;   // the slot's bytes after its value: the text and its terminator
};

CRecordSet::CRecordSet(CRecordSetDocument* document)
    : m_document(document), m_blockLimit(UINT32_MAX)
{
}

CRecordSet::~CRecordSet()
{
    FreeResult();
}

CCriteriaGroup* CRecordSet::GetGroup(int index) const
{
    if (index < 0 || index >= GetGroupCount())
        return nullptr;
    return m_groups[index].get();
}

const CQueryColumn* CRecordSet::GetColumn(int index) const
{
    if (index < 0 || index >= GetColumnCount())
        return nullptr;
    return m_columns[index].get();
}

CCriterion* CRecordSet::FindCriterion(const char* name) const
{
    for (const auto& group : m_groups) {
        if (CCriterion* criterion = group->FindByName(name))
            return criterion;
    }
    return nullptr;
}

BOOL CRecordSet::RemoveCriterion(CCriterion* criterion)
{
    for (const auto& group : m_groups) {
        for (size_t i = 0; i < group->GetCount(); ++i) {
            if (group->GetAt(i) == criterion)
                return group->Remove(criterion);
        }
    }
    return FALSE;
}

CCriterion* CRecordSet::AddCriterion(const char* name)
{
    const std::string text = std::string(name ? name : "") + "=";
    m_groups.push_back(std::make_unique<CCriteriaGroup>(text.c_str()));
    return m_groups.back()->GetAt(0);
}

const CQueryResult* CRecordSet::Run(CQueryDefinition* definition, BOOL prompt,
                                    BOOL rebuildColumns, BOOL reloadCriteria)
{
    // The load that runs reads the definition, groups and columns: none of them may change.
    if (m_loading) {
        FailWith(ERROR_INVALID_FUNCTION);
        return nullptr;
    }
    m_cancelled = FALSE;
    m_stopped = FALSE;
    m_loadFailure = CLoadFailure();
    m_loadNotices.clear();
    CQueryDefinition* const previousDefinition = m_definition;
    m_definition = definition;
    if (!definition || !definition->IsValid()) {
        ReleaseResult();
        m_loadFailure = {TRUE, FALSE, 0, ERROR_INVALID_DATA};
        FailWith(ERROR_INVALID_DATA);
        return nullptr;
    }
    // What a cancelled run puts back.
    std::vector<std::unique_ptr<CCriteriaGroup>> previousGroups;
    std::vector<std::unique_ptr<CQueryColumn>> previousColumns;
    const auto restore = [&](BOOL rebuilt) {
        m_definition = previousDefinition;
        if (reloadCriteria)
            m_groups = std::move(previousGroups);
        if (rebuilt)
            m_columns = std::move(previousColumns);
        m_cancelled = TRUE;
    };
    if (reloadCriteria) {
        previousGroups = std::move(m_groups);
        ReloadCriteria();
    }
    if (prompt && !PromptAnswers()) {
        restore(FALSE);
        return nullptr;
    }
    // The images are laid out by the column list and described by the definition's column
    // records: a list made from another definition is rebuilt, or the two would disagree.
    const BOOL rebuild = rebuildColumns || !ColumnsMatchDefinition();
    if (rebuild) {
        previousColumns = std::move(m_columns);
        RebuildColumns();
    }
    m_loading = TRUE;
    const BOOL loaded = Load();
    m_loading = FALSE;
    if (m_stopped)
        restore(rebuild);
    if (!loaded)
        return nullptr;
    return m_result.get();
}

void CRecordSet::ReloadCriteria()
{
    m_groups.clear();
    const size_t count = m_definition->GetGroupCount();
    for (size_t i = 0; i < count; ++i)
        m_groups.push_back(std::make_unique<CCriteriaGroup>(*m_definition, i));
}

BOOL CRecordSet::PromptAnswers()
{
    std::vector<CCriterion*> prompted;
    const size_t count = std::min(m_definition->GetGroupCount(), m_groups.size());
    for (size_t g = 0; g < count; ++g) {
        const CCriteriaGroup& group = *m_groups[g];
        for (size_t i = 0; i < group.GetCount(); ++i) {
            CCriterion* criterion = group.GetAt(i);
            if (Contains(criterion->GetValue(), "%"))
                prompted.push_back(criterion);
            else
                criterion->SetAnswer(criterion->GetValue());
        }
    }
    if (prompted.empty() || !m_prompter)
        return TRUE;
    return m_prompter->Prompt(*this, static_cast<int>(m_definition->GetFileType()), prompted);
}

void CRecordSet::ReleaseResult()
{
    if (m_result && m_document)
        m_document->OnResultReleasing();
    FreeResult();
}

void CRecordSet::FreeResult()
{
    m_result.reset();
    m_loadCut = CLoadCut();
    Platform::FreePages(m_block, m_blockPages);
    m_block = nullptr;
    m_blockPages = 0;
    m_blockSize = 0;
}

void CRecordSet::RebuildColumns()
{
    m_columns.clear();
    const size_t count = m_definition->GetColumnCount();
    for (size_t i = 0; i < count; ++i)
        m_columns.push_back(std::make_unique<CQueryColumn>(m_definition->GetColumnRecord(i)));
}

BOOL CRecordSet::ColumnsMatchDefinition() const
{
    if (m_columns.size() != m_definition->GetColumnCount())
        return FALSE;
    for (size_t i = 0; i < m_columns.size(); ++i) {
        const CQueryColumn record(m_definition->GetColumnRecord(i));
        const CQueryColumn& column = *m_columns[i];
        if (record.GetTypeCode() != column.GetTypeCode() ||
            record.GetTextLength() != column.GetTextLength() ||
            strcmp(record.GetName(), column.GetName()) != 0)
            return FALSE;
    }
    return TRUE;
}

BOOL CRecordSet::IsEndOfTable(DWORD error)
{
    return error == ERROR_NO_MORE_ITEMS || error == ERROR_HANDLE_EOF;
}

void CRecordSet::NoteCut(CLoadCut& cut, size_t tableIndex, DWORD error)
{
    if (cut.cut)
        return;
    cut.cut = TRUE;
    cut.table = tableIndex;
    cut.error = error;
}

BOOL CRecordSet::Load()
{
    CLoadState state(m_progress);
    const BOOL built = BuildBlock(state);
    state.End();
    if (state.stopped) {
        m_stopped = TRUE;
        return FailWith(ERROR_CANCELLED);
    }
    if (!built || !TakeResult(state)) {
        const DWORD error = Platform::GetLastError();
        ReleaseResult();
        m_loadFailure = {TRUE, state.tableFailed, state.failedTable, error};
        return FailWith(error);
    }
    return TRUE;
}

BOOL CRecordSet::BuildBlock(CLoadState& state)
{
    std::vector<DWORD> slotSizes;
    if (!PlanSlots(slotSizes, state.counts, state.failedTable)) {
        state.tableFailed = TRUE;
        return FALSE;
    }
    state.Begin();
    uint64_t imageSize = CQueryResult::IMAGE_HEADER_SIZE;
    for (const DWORD slotSize : slotSizes)
        imageSize += slotSize;

    const size_t columnRecords = m_definition->GetColumnCount();
    CImageArea& area = state.area;
    area.limit = m_blockLimit;
    area.used = CQueryResult::HEADER_SIZE + CQueryResult::COLUMN_RECORD_SIZE * columnRecords;

    const size_t tableCount = m_definition->GetTableCount();
    for (size_t t = 0; t < tableCount && !state.stopped; ++t) {
        if (!LoadTable(t, slotSizes, imageSize, state)) {
            state.tableFailed = TRUE;
            state.failedTable = t;
            return FALSE;
        }
    }
    if (state.stopped)
        return FALSE;

    if (!area.Reserve(area.used)) {
        NoteNoRoom(m_loadNotices, nullptr);
        return FALSE;
    }
    const size_t imageOffset =
        CQueryResult::HEADER_SIZE + CQueryResult::COLUMN_RECORD_SIZE * columnRecords;
    const uint64_t imageCount = (area.used - imageOffset) / imageSize;
    BYTE* block = area.data;
    WriteLittleEndian32(block, CQueryResult::MAGIC);
    WriteLittleEndian32(block + 4, static_cast<DWORD>(area.used));
    WriteLittleEndian32(block + 8, CQueryResult::HEADER_SIZE);
    WriteLittleEndian32(block + 12, static_cast<DWORD>(imageCount));
    WriteLittleEndian32(block + 16, static_cast<DWORD>(imageOffset));
    for (size_t i = 0; i < columnRecords; ++i) {
        BYTE* record = block + CQueryResult::HEADER_SIZE + CQueryResult::COLUMN_RECORD_SIZE * i;
        memcpy(record, m_definition->GetColumnRecord(i), CQueryResult::COLUMN_RECORD_SIZE);
        // The copy describes the slot as laid out; the query file keeps the column's own.
        if (i < slotSizes.size())
            WriteLittleEndian32(record + CQueryColumn::TEXT_LENGTH_POSITION,
                                TextLengthOfSlot(slotSizes[i], ReadLittleEndian32(record + CQueryColumn::TEXT_LENGTH_POSITION)));
    }

    // Give back the unused end of the last doubling.
    if (BYTE* exact = static_cast<BYTE*>(Platform::ResizePages(block, area.capacity, area.used))) {
        area.data = exact;
        area.capacity = area.used;
    }
    return TRUE;
}

BOOL CRecordSet::TakeResult(CLoadState& state)
{
    CImageArea& area = state.area;
    std::unique_ptr<CQueryResult> result;
    try {
        result = std::make_unique<CQueryResult>(area.data, area.used);
    } catch (const std::bad_alloc&) {
        // The rows of the result cannot be had: no result, as when a table cannot be read.
        return FailWith(ERROR_OUTOFMEMORY);
    }
    ReleaseResult();
    m_result = std::move(result);
    m_block = area.data;
    m_blockSize = area.used;
    m_blockPages = area.capacity;
    m_loadCut = state.cut;
    area.data = nullptr;
    area.capacity = 0;
    return TRUE;
}

BOOL CRecordSet::LoadTable(size_t tableIndex, const std::vector<DWORD>& slotSizes,
                           uint64_t imageSize, CLoadState& state)
{
    CQueueTable table(m_definition->GetTablePath(tableIndex), Platform::ACCESS_READ,
                      Platform::SHARE_READ_WRITE);
    if (!table.Open())
        return FALSE;
    const std::vector<CSlotFill> fills = PlanFills(table, slotSizes);
    CDateTimeTexts dateTexts;
    std::vector<CCriterionTest> tests = PrepareTests(table, m_groups);
    if (m_document)
        m_document->PrepareStatusTexts(&table);

    BOOL found = table.First();
    const uint64_t count = table.GetRecordCount();
    state.BeginTable(tableIndex, count);
    for (; found; found = table.Next()) {
        if (!state.Step(table))
            break;
        if (!PassesAll(table, tests))
            continue;
        BYTE* image = state.area.Append(imageSize);
        if (!image) {
            NoteCut(state.cut, tableIndex, ERROR_OUTOFMEMORY);
            NoteNoRoom(m_loadNotices, m_definition->GetTablePath(tableIndex));
            break;
        }
        FillImage(table, static_cast<DWORD>(tableIndex), fills, dateTexts, image);
    }
    if (!found && !IsEndOfTable(Platform::GetLastError()))
        NoteCut(state.cut, tableIndex, Platform::GetLastError());
    if (!state.stopped) {
        // A scan cut short read up to its current record.
        const BOOL cutHere = state.cut.cut && state.cut.table == tableIndex;
        const uint64_t position = static_cast<uint64_t>(std::max(table.GetCurrentRecord(), -1L) + 1);
        state.EndTable(cutHere ? position : count);
    }
    if (m_document)
        m_document->PrepareStatusTexts(nullptr);
    table.Close();
    return TRUE;
}

BOOL CRecordSet::PlanSlots(std::vector<DWORD>& slotSizes, std::vector<DWORD>& recordCounts,
                           size_t& failedTable) const
{
    CDateTextLengths dateTexts;
    std::vector<DWORD> needed(m_columns.size(), 0);
    std::vector<std::pair<std::string, DWORD>> planned;
    recordCounts.clear();
    for (size_t t = 0; t < m_definition->GetTableCount(); ++t) {
        const char* path = m_definition->GetTablePath(t);
        const auto known = std::find_if(planned.begin(), planned.end(),
                                        [path](const auto& table) { return table.first == path; });
        if (known != planned.end()) {
            recordCounts.push_back(known->second);
            continue;
        }
        CQueueTable table(path, Platform::ACCESS_READ, Platform::SHARE_READ_WRITE);
        if (!table.Open()) {
            failedTable = t;
            return FALSE;
        }
        planned.emplace_back(path, table.GetRecordCount());
        recordCounts.push_back(table.GetRecordCount());
        for (size_t i = 0; i < m_columns.size(); ++i)
            needed[i] = std::max(needed[i], TextNeed(table, *m_columns[i], dateTexts));
        table.Close();
    }
    slotSizes.clear();
    for (size_t i = 0; i < m_columns.size(); ++i) {
        const uint64_t whole = CResultColumn::SlotSizeFor(m_columns[i]->GetTextLength());
        slotSizes.push_back(static_cast<DWORD>(std::min<uint64_t>(whole, CResultColumn::SlotSizeFor(needed[i]))));
    }
    return TRUE;
}

std::vector<CRecordSet::CSlotFill> CRecordSet::PlanFills(const CQueueTable& table,
                                                         const std::vector<DWORD>& slotSizes) const
{
    std::vector<CSlotFill> fills;
    fills.reserve(m_columns.size());
    for (size_t i = 0; i < m_columns.size(); ++i) {
        const CQueryColumn& column = *m_columns[i];
        const int field = table.FindField(column.GetName());
        CSlotFill fill = {CSlotFill::NOTHING, field, static_cast<int>(column.GetTextLength()), slotSizes[i] - 4};
        const char type = field >= 0 ? table.GetFieldType(field) : 0;
        if (field < 0)
            fill.kind = CSlotFill::NOTHING;
        else if (IsStatusColumn(column))
            fill.kind = CSlotFill::STATUS;
        else if (column.GetTypeCode() == CQueryColumn::TYPE_TEXT)
            fill.kind = type == 'D' || type == 'T' ? CSlotFill::DATE_TEXT : CSlotFill::TEXT;
        else if (column.GetTypeCode() == CQueryColumn::TYPE_NUMBER)
            fill.kind = CSlotFill::NUMBER;
        else if (column.GetTypeCode() == CQueryColumn::TYPE_LOGICAL)
            fill.kind = CSlotFill::LOGICAL;
        else if (column.GetTypeCode() == CQueryColumn::TYPE_DATE)
            fill.kind = CSlotFill::DATE;
        fills.push_back(fill);
    }
    return fills;
}

void CRecordSet::FillImage(CQueueTable& table, DWORD tableIndex, const std::vector<CSlotFill>& fills,
                           CDateTimeTexts& dateTexts, BYTE* image)
{
    WriteLittleEndian32(image, static_cast<DWORD>(table.GetCurrentRecord()));
    WriteLittleEndian32(image + 4, tableIndex);
    // The dates are read first and the places of their texts asked for: each is a cache miss,
    // and so they overlap one another and the filling of the slots before them.
    constexpr size_t READ_DATES = 8;
    SYSTEMTIME dates[READ_DATES];
    BOOL present[READ_DATES];
    size_t dateCount = 0;
    for (const CSlotFill& fill : fills) {
        if (fill.kind != CSlotFill::DATE || dateCount == READ_DATES)
            continue;
        present[dateCount] = table.GetDate(fill.field, dates[dateCount]);
        if (present[dateCount] && fill.length > 0)
            dateTexts.Prefetch(dates[dateCount], FALSE);
        ++dateCount;
    }
    size_t dateIndex = 0;
    BYTE* slot = image + CQueryResult::IMAGE_HEADER_SIZE;
    for (const CSlotFill& fill : fills) {
        char* text = reinterpret_cast<char*>(slot + 4);
        const int n = fill.length;
        DWORD value = 0;
        text[0] = 0;
        switch (fill.kind) {
        case CSlotFill::NOTHING:
            break;
        case CSlotFill::STATUS:
            value = table.GetInteger(fill.field);
            if (n > 0 && m_document)
                m_document->GetStatusText(table, text, std::min(n + 1, static_cast<int>(fill.area)), value);
            break;
        case CSlotFill::TEXT: {
            // The field's text is copied from where it lies, its length known: the slot is
            // cleared behind it without looking for its end.
            const char* span;
            size_t length;
            if (n <= 0 || !table.GetTextSpan(fill.field, std::min(n, static_cast<int>(fill.area) - 1), span, length))
                break;
            memcpy(text, span, length);
            memset(text + length, 0, fill.area - length);
            WriteLittleEndian32(slot, value);
            slot += fill.area + 4;
            continue;
        }
        case CSlotFill::DATE_TEXT:
            // A date's text keeps one character less than the size it is given.
            if (n > 0)
                table.GetText(fill.field, text, std::min(n + 1, static_cast<int>(fill.area)));
            break;
        case CSlotFill::NUMBER:
            value = table.GetInteger(fill.field);
            break;
        case CSlotFill::LOGICAL: {
            const BOOL logical = table.GetLogical(fill.field);
            value = logical ? 1 : 0;
            strcpy(text, logical ? "T" : "F");
            break;
        }
        case CSlotFill::DATE: {
            SYSTEMTIME date;
            const size_t read = dateIndex++;
            if (read < dateCount ? !present[read] : !table.GetDate(fill.field, date))
                break;
            if (read < dateCount)
                date = dates[read];
            value = FieldDateSeconds(date);
            if (n > 0) {
                char work[DATE_WORK_SIZE];
                dateTexts.Format(date, work, std::min(n + 1, DATE_WORK_SIZE), FALSE);
                const size_t length = std::min(strlen(work), size_t(fill.area) - 1);
                memcpy(text, work, length);
                text[length] = 0;
            }
            break;
        }
        }
        WriteLittleEndian32(slot, value);
        // Only what the text leaves of its slot is cleared.
        const size_t used = strlen(text);
        memset(text + used, 0, fill.area - used);
        slot += fill.area + 4;
    }
}

BOOL CRecordSet::Accept(CQueueTable& table) const
{
    std::vector<CCriterionTest> tests = PrepareTests(table, m_groups);
    return PassesAll(table, tests);
}

BOOL CRecordSet::ExtractQuery(const char* extractPath)
{
    // The extract reads the definition and the criteria, as a load does.
    if (m_loading)
        return FailWith(ERROR_INVALID_FUNCTION);
    if (!m_definition || !m_definition->IsValid() || m_definition->GetTableCount() == 0)
        return FailWith(ERROR_INVALID_DATA);
    CScanProgress scan(m_progress);
    m_loading = TRUE;
    const BOOL extracted = WriteExtract(extractPath, scan);
    const DWORD error = Platform::GetLastError();
    scan.End();
    m_loading = FALSE;
    if (scan.stopped)
        return FailWith(ERROR_CANCELLED);
    Platform::SetLastError(error);
    return extracted;
}

BOOL CRecordSet::WriteExtract(const char* extractPath, CScanProgress& scan) const
{
    // Every table is opened first: the progress is told the sum of their counts at the start.
    std::vector<std::unique_ptr<CQueueTable>> tables;
    for (size_t t = 0; t < m_definition->GetTableCount(); ++t) {
        tables.push_back(std::make_unique<CQueueTable>(m_definition->GetTablePath(t), Platform::ACCESS_READ,
                                                       Platform::SHARE_READ_WRITE));
        if (!tables.back()->Open())
            return FALSE;
        scan.counts.push_back(tables.back()->GetRecordCount());
    }
    scan.Begin();
    // The records go to the file as they are found; the extract keeps the first table's header,
    // so that table stays open to the end.
    CExtractFile extract(*tables.front());
    if (!extract.Open(extractPath))
        return FALSE;
    for (size_t t = 0; t < tables.size(); ++t) {
        if (!ExtractTable(t, *tables[t], extract, scan))
            return FALSE;
        if (t > 0)
            tables[t].reset();
    }
    return extract.Finish();
}

BOOL CRecordSet::ExtractTable(size_t tableIndex, CQueueTable& table, CExtractFile& extract,
                              CScanProgress& scan) const
{
    std::vector<CCriterionTest> tests = PrepareTests(table, m_groups);
    BOOL found = table.First();
    const uint64_t count = table.GetRecordCount();
    scan.BeginTable(tableIndex, count);
    for (; found; found = table.Next()) {
        if (!scan.Step(table))
            return FALSE;
        if (PassesAll(table, tests) && !extract.Add(table))
            return FALSE;
    }
    // An extract cut short by a failed read is no extract of the query.
    if (!IsEndOfTable(Platform::GetLastError()))
        return FALSE;
    scan.EndTable(count);
    return TRUE;
}

BOOL CRecordSet::ExtractRecords(const char* extractPath, const std::vector<CQueueTable*>& tables)
{
    if (!m_definition || !m_definition->IsValid() || m_definition->GetTableCount() == 0)
        return FailWith(ERROR_INVALID_DATA);
    for (const CQueueTable* table : tables) {
        if (!table)
            return FailWith(ERROR_INVALID_HANDLE);
    }
    CQueueTable first(m_definition->GetTablePath(0), Platform::ACCESS_READ, Platform::SHARE_READ_WRITE);
    if (!first.Open())
        return FALSE;
    CExtractFile extract(first);
    if (!extract.Open(extractPath))
        return FALSE;
    for (const CQueueTable* table : tables) {
        if (!extract.Add(*table))
            return FALSE;
    }
    return extract.Finish();
}

void CRecordSet::GetCriteriaText(CStringBuffer& text) const
{
    // The answers are the user's texts: quoted as a whole, so a quote in one stays text.
    std::string criteria;
    for (const auto& group : m_groups) {
        for (size_t i = 0; i < group->GetCount(); ++i) {
            const CCriterion* criterion = group->GetAt(i);
            const char* name = criterion->GetName();
            const int op = criterion->GetOperator();
            if ((!*criterion->GetAnswer() && op != CCriterion::OPERATOR_NONE) ||
                strcmp(name, "VIEWED") == 0 || strcmp(name, "COMP_DATE") == 0)
                break;
            CStringBuffer caption(name);
            if (m_document)
                m_document->GetFieldCaption(name, caption);
            criteria += "[";
            CUtf8Text::AppendAnsi(criteria, caption.GetText());
            if (strcmp(name, "STATUS") == 0) {
                criteria += " is ";
                const CErrorText word(OWN_STRING_TABLE + StatusWord(*criterion));
                CUtf8Text::AppendAnsi(criteria, word.GetText());
            } else {
                criteria += " ";
                criteria += OperatorWord(op);
                criteria += " ";
                criteria += AnswerText(*criterion);
            }
            criteria += "] ";
        }
    }
    text.Assign(QuoteFormulaText(criteria.c_str()).c_str());
}

DWORD CRecordSet::StatusWord(const CCriterion& status) const
{
    if (const CCriterion* viewed = FindCriterion("VIEWED"))
        return strcmp(viewed->GetAnswer(), "TRUE") == 0 ? STRING_READ : STRING_UNREAD;
    const int op = status.GetOperator();
    if (op == CCriterion::OPERATOR_GREATER_OR_EQUAL && FindCriterion("COMP_DATE"))
        return STRING_PENDING;
    if (op == CCriterion::OPERATOR_EQUAL)
        return STRING_SENT;
    if (op == CCriterion::OPERATOR_GREATER)
        return STRING_FAILED;
    return STRING_ALL;
}

const char* CRecordSet::OperatorWord(int op)
{
    switch (op) {
    case CCriterion::OPERATOR_EQUAL:
        return "=";
    case CCriterion::OPERATOR_LESS:
        return "<";
    case CCriterion::OPERATOR_LESS_OR_EQUAL:
        return "<=";
    case CCriterion::OPERATOR_GREATER:
        return ">";
    case CCriterion::OPERATOR_GREATER_OR_EQUAL:
        return ">=";
    case CCriterion::OPERATOR_CONTAINS:
        return "contains";
    default:
        return "";
    }
}

std::string CRecordSet::AnswerText(const CCriterion& criterion)
{
    const char* answer = criterion.GetAnswer();
    std::string text;
    if (!Contains(criterion.GetName(), "DATE")) {
        CUtf8Text::AppendAnsi(text, answer);
        return text;
    }
    SYSTEMTIME date = {};
    if (*answer) {
        date.wYear = ReadDigits(answer, 0, 4);
        date.wMonth = ReadDigits(answer, 4, 2);
        date.wDay = ReadDigits(answer, 6, 2);
    } else {
        Platform::GetLocalTime(date);
    }
    // The locale's texts are the system's own (UTF-8 here, the ANSI code page on Windows).
    char formatted[100];
    CUtf8Text::AppendNative(text, FormatDateTime(date, formatted, sizeof formatted, TRUE));
    return text;
}
