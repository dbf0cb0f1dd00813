// Field access through the record buffer: texts, numbers, logicals, dates and date/times, the
// setters, and the display text of dates.
#include <gtest/gtest.h>

#include <cstring>

#include "platform/LastError.h"
#include "platform/Locale.h"
#include "storage/DateTimeFormat.h"
#include "tests/TestSupport.h"
#include "tests/storage/DbfTestTables.h"

namespace {

// These tests write small table files with CDbfWriter, open them through CQueueTable and check
// what comes back from the record buffer. The fixture builds one fixed layout; each test gives raw
// column texts, moves with GoTo and then reads or sets fields by index. The enumerators follow the
// order of the table's fields, not of the writer's columns: the last one stands for two columns
// that the table joins into one. The setter test works on the buffer alone and writes nothing
// back. Two tests at the end use no fixture: they check the date formatter and the upper limit of
// number reads.
enum Field { kName, kCode, kCount, kFlag, kDay, kShort, kSubmitted };

// One record per row of raw field values: NAME C8, CODE C5, COUNT N6, FLAG L3, DAY D8,
// SHORT D6, SUB_DATE D8 + SUB_TIME C6 (merged into SUB_DATE/TIME).
class DbfFieldTest : public testing::Test {
protected:
    // The expected date texts, such as 13.02.1998, depend on the current locale. The formatter
    // test below switches it to American patterns, so the locale is set again before each test.
    void SetUp() override { UseTestLocale(); }

    // Each row needs a text for all eight writer columns. A failed ASSERT returns from this helper
    // only, not from the test that called it.
    void OpenWith(const std::vector<std::vector<std::string>>& records)
    {
        CDbfWriter writer;
        writer.AddField("NAME", 'C', 8);
        writer.AddField("CODE", 'C', 5);
        writer.AddField("COUNT", 'N', 6);
        writer.AddField("FLAG", 'L', 3);
        writer.AddField("DAY", 'D', 8);
        writer.AddField("SHORT", 'D', 6);
        writer.AddField("SUB_DATE", 'D', 8);
        writer.AddField("SUB_TIME", 'C', 6);
        ASSERT_TRUE(writer.Write(m_path.c_str(), records));
        ASSERT_TRUE(m_table.Open());
        // Eight columns were written, but the date and time columns count as one field.
        ASSERT_EQ(m_table.GetFieldCount(), 7);
    }

    // Raw bytes of a field in the buffer.
    std::string Raw(int index, int extra = 0) const
    {
        // The index must be valid and the table open, since neither pointer is checked. The joined
        // field reports only the 8 bytes of its date part, so an extra of 6 takes in the time
        // bytes right behind it.
        const DbfFieldInfo* field = m_table.GetFieldInfo(index);
        return std::string(reinterpret_cast<const char*>(m_table.GetRecordBuffer()) + field->offset,
                           size_t(field->length + extra));
    }

    // The order of these members matters: the path is built from the directory and the table from
    // the path. They are destroyed in reverse, so the table goes before the directory that holds
    // its file.
    CTempDirectory m_dir;
    std::string m_path = m_dir.File("fields.dbf");
    CQueueTable m_table{m_path.c_str(), kReadWrite, kShareReadWrite};
};

// The column counts writer columns, so 7 is the time column, which has no field index of its own.
// The other columns stay empty.
std::vector<std::string> Row(int column, const std::string& value)
{
    std::vector<std::string> row(8);
    row[size_t(column)] = value;
    return row;
}

}  // namespace

TEST_F(DbfFieldTest, TextIsTrimmedAndCutToTheMaximumLength)
{
    // Explicit lengths keep the NULs inside the strings. The first literal is split because \x
    // would otherwise take the letters A and B as further hex digits.
    OpenWith({Row(0, "ABCDEF"), Row(0, "  AB  "), Row(0, std::string("\0\x01" "AB\0", 5)),
              Row(0, std::string("AB \x01\0" "CD", 7)), Row(0, "")});
    char text[16];
    ASSERT_TRUE(m_table.GoTo(0));
    // A stale error is planted so that the check below proves that a successful read resets it.
    Platform::SetLastError(ERROR_LOCK_VIOLATION);
    // The limit of 4 does not count the terminating NUL: four characters come back, so the buffer
    // needs one byte more than the limit.
    ASSERT_TRUE(m_table.GetText(kName, text, 4));
    EXPECT_STREQ(text, "ABCD");
    EXPECT_EQ(Platform::GetLastError(), ERROR_SUCCESS);
    EXPECT_EQ(FieldText(m_table, kName), "ABCDEF");
    // Blanks and control bytes go on either side, also before a NUL that ends the text.
    for (long record : {1, 2, 3}) {
        ASSERT_TRUE(m_table.GoTo(record));
        EXPECT_EQ(FieldText(m_table, kName), "AB");
    }
    ASSERT_TRUE(m_table.GoTo(4));
    EXPECT_EQ(FieldText(m_table, kName), "");
}

// Reading stops at the first character that is no digit: "12.50" gives 12 and "7x9" gives 7. A
// minus sign already stops it, so "-5" gives 0, and this is no error.
TEST_F(DbfFieldTest, NumbersReadAsLeadingUnsignedDigits)
{
    const std::vector<std::pair<std::string, DWORD>> cases = {
        {"42", 42}, {"-5", 0}, {"12.50", 12}, {"", 0}, {"0", 0}, {"7x9", 7}, {"999999", 999999}};
    std::vector<std::vector<std::string>> rows;
    for (const auto& [raw, value] : cases)
        rows.push_back(Row(kCount, raw));
    OpenWith(rows);
    for (size_t i = 0; i < cases.size(); ++i) {
        ASSERT_TRUE(m_table.GoTo(long(i)));
        Platform::SetLastError(ERROR_LOCK_VIOLATION);
        EXPECT_EQ(m_table.GetInteger(kCount), cases[i].second) << cases[i].first;
        EXPECT_EQ(Platform::GetLastError(), ERROR_SUCCESS);
    }
}

// The blank in " 2" shows that a number may have leading blanks. An empty field or an unknown
// character reads as FALSE without setting an error.
TEST_F(DbfFieldTest, LogicalsReadLettersOrANonZeroNumber)
{
    const std::vector<std::pair<std::string, BOOL>> cases = {
        {"T", TRUE},  {"t", TRUE},  {"Y", TRUE},  {"y", TRUE},  {"F", FALSE}, {"N", FALSE},
        {"", FALSE},  {"1", TRUE},  {" 2", TRUE}, {"0", FALSE}, {"?", FALSE}};
    std::vector<std::vector<std::string>> rows;
    for (const auto& [raw, value] : cases)
        rows.push_back(Row(kFlag, raw));
    OpenWith(rows);
    for (size_t i = 0; i < cases.size(); ++i) {
        ASSERT_TRUE(m_table.GoTo(long(i)));
        Platform::SetLastError(ERROR_LOCK_VIOLATION);
        EXPECT_EQ(m_table.GetLogical(kFlag), cases[i].second) << cases[i].first;
        EXPECT_EQ(Platform::GetLastError(), ERROR_SUCCESS);
    }
}

namespace {

// One row checks two paths: the numbers are what GetDate must fill in, the text is what GetText
// must show for the same field.
struct CDateCase {
    int column;       // writer column of the raw value
    std::string raw;  // date part, and for SUB_DATE the time in the next column
    std::string rawTime;
    int field;
    WORD year, month, day, hour, minute, second;  // year 0: empty
    const char* text;
};

}  // namespace

// Parts that are too large are held at a limit one by one: "99991399" becomes year 2099, month 12,
// day 31. A blank within the digits makes the whole date empty, and so does 30 December 1899,
// while the next day is valid. Six-digit dates lie in the 1900s, so "05" means 1905. Without a
// date, the time is ignored.
TEST_F(DbfFieldTest, DatesAndDateTimes)
{
    const std::vector<CDateCase> cases = {
        {4, "19980213", "", kDay, 1998, 2, 13, 0, 0, 0, "13.02.1998"},
        {4, "", "", kDay, 0, 0, 0, 0, 0, 0, ""},
        {4, "00000000", "", kDay, 0, 0, 0, 0, 0, 0, ""},
        {4, "18991230", "", kDay, 0, 0, 0, 0, 0, 0, ""},
        {4, "18991231", "", kDay, 1899, 12, 31, 0, 0, 0, "31.12.1899"},
        {4, "99991399", "", kDay, 2099, 12, 31, 0, 0, 0, "31.12.2099"},
        {4, "1998 2 3", "", kDay, 0, 0, 0, 0, 0, 0, ""},
        {5, "980213", "", kShort, 1998, 2, 13, 0, 0, 0, "13.02.1998"},
        {5, "050213", "", kShort, 1905, 2, 13, 0, 0, 0, "13.02.1905"},
        {6, "20050213", "083015", kSubmitted, 2005, 2, 13, 8, 30, 15, "13.02.2005 08:30:15"},
        // Hour 59 is no time of day: the locale shows the date alone.
        {6, "20050213", "997799", kSubmitted, 2005, 2, 13, 59, 59, 59, "13.02.2005"},
        {6, "20050213", "237799", kSubmitted, 2005, 2, 13, 23, 59, 59, "13.02.2005 23:59:59"},
        {6, "20050213", "", kSubmitted, 2005, 2, 13, 0, 0, 0, "13.02.2005 00:00:00"},
        {6, "", "083015", kSubmitted, 0, 0, 0, 0, 0, 0, ""},
    };
    std::vector<std::vector<std::string>> rows;
    for (const CDateCase& c : cases) {
        std::vector<std::string> row = Row(c.column, c.raw);
        row[7] = c.rawTime;
        rows.push_back(row);
    }
    OpenWith(rows);
    for (size_t i = 0; i < cases.size(); ++i) {
        const CDateCase& c = cases[i];
        SCOPED_TRACE(c.raw + "/" + c.rawTime);
        ASSERT_TRUE(m_table.GoTo(long(i)));
        SYSTEMTIME time;
        // With all bytes set beforehand, a member that GetDate leaves untouched would show as
        // 65535, also when the date is empty.
        memset(&time, 0xFF, sizeof time);
        EXPECT_EQ(m_table.GetDate(c.field, time), c.year != 0);
        EXPECT_EQ(time.wYear, c.year);
        EXPECT_EQ(time.wMonth, c.month);
        EXPECT_EQ(time.wDay, c.day);
        EXPECT_EQ(time.wHour, c.hour);
        EXPECT_EQ(time.wMinute, c.minute);
        EXPECT_EQ(time.wSecond, c.second);
        // The weekday is not worked out: 13 February 1998 was a Friday, yet the member is 0.
        EXPECT_EQ(time.wDayOfWeek, 0);
        EXPECT_EQ(time.wMilliseconds, 0);
        EXPECT_EQ(FieldText(m_table, c.field), c.text);
    }
}

TEST_F(DbfFieldTest, DateTextIsCutBeforeTheMaximumLength)
{
    OpenWith({Row(4, "19980213")});
    ASSERT_TRUE(m_table.GoTo(0));
    char text[8];
    // For dates the limit includes the NUL, unlike for plain text: 4 leaves the three characters
    // "13.".
    ASSERT_TRUE(m_table.GetText(kDay, text, 4));
    EXPECT_STREQ(text, "13.");
}

TEST_F(DbfFieldTest, SettersChangeOnlyTheirFieldInTheBuffer)
{
    // Every column starts with a value, so a setter that wrote too far would damage something
    // visible.
    OpenWith({{"OLDNAME", "OLD", "7", "F", "19990101", "990101", "19990101", "010203"}});
    ASSERT_TRUE(m_table.GoTo(0));

    EXPECT_TRUE(m_table.SetText(kCode, "ABCDEFG"));
    EXPECT_EQ(Raw(kCode), "ABCDE");
    EXPECT_TRUE(m_table.SetText(kCode, "AB"));
    EXPECT_EQ(Raw(kCode), "AB   ");
    // A null text blanks the field.
    EXPECT_TRUE(m_table.SetText(kName, nullptr));
    EXPECT_EQ(Raw(kName), "        ");
    EXPECT_TRUE(m_table.SetText(kCount, "12"));  // no type check
    EXPECT_EQ(Raw(kCount), "12    ");
    EXPECT_TRUE(m_table.SetLogical(kFlag, TRUE));
    EXPECT_EQ(Raw(kFlag), "T  ");
    EXPECT_TRUE(m_table.SetLogical(kFlag, FALSE));
    EXPECT_EQ(Raw(kFlag), "F  ");

    const SYSTEMTIME day{2005, 2, 0, 13, 8, 30, 15, 0};
    EXPECT_TRUE(m_table.SetDate(kDay, day));
    EXPECT_EQ(Raw(kDay), "20050213");
    // The six-digit field drops the century, so 2005 is read back as 1905.
    EXPECT_TRUE(m_table.SetDate(kShort, day));
    EXPECT_EQ(Raw(kShort), "050213");
    SYSTEMTIME back{};
    EXPECT_TRUE(m_table.GetDate(kShort, back));
    EXPECT_EQ(back.wYear, 1905);
    EXPECT_TRUE(m_table.SetDate(kSubmitted, day));
    EXPECT_EQ(Raw(kSubmitted, 6), "20050213083015");
    // Setters do not check ranges but keep the last digits of each part: 12345 becomes 2345, 123
    // becomes 23 and 101 becomes 01.
    const SYSTEMTIME large{12345, 123, 0, 45, 101, 7, 9, 0};
    EXPECT_TRUE(m_table.SetDate(kSubmitted, large));
    EXPECT_EQ(Raw(kSubmitted, 6), "23452345010709");

    // SetDate refuses a text field and leaves its bytes alone.
    EXPECT_FALSE(m_table.SetDate(kCode, day));
    EXPECT_EQ(Raw(kCode), "AB   ");
    EXPECT_EQ(Raw(kCount), "12    ");
    EXPECT_EQ(Raw(kFlag), "F  ");
    // The first byte of a record is its deletion mark; a blank means the record is live.
    EXPECT_EQ(m_table.GetRecordBuffer()[0], ' ');
}

TEST_F(DbfFieldTest, BadIndexesAndBuffersFail)
{
    OpenWith({Row(0, "ANY")});
    ASSERT_TRUE(m_table.GoTo(0));
    char text[8] = "junk";
    SYSTEMTIME time{};
    // Index 7 is the first one past the last field.
    for (int index : {-1, 7, 1000}) {
        SCOPED_TRACE(index);
        EXPECT_FALSE(m_table.GetText(index, text, 7));
        EXPECT_EQ(Platform::GetLastError(), ERROR_INVALID_FUNCTION);
        // A failed read still empties the caller's buffer.
        EXPECT_STREQ(text, "");
        EXPECT_EQ(m_table.GetInteger(index), 0u);
        EXPECT_EQ(Platform::GetLastError(), ERROR_INVALID_FUNCTION);
        EXPECT_FALSE(m_table.GetLogical(index));
        EXPECT_EQ(Platform::GetLastError(), ERROR_INVALID_FUNCTION);
        EXPECT_FALSE(m_table.GetDate(index, time));
        EXPECT_FALSE(m_table.SetText(index, "X"));
        EXPECT_FALSE(m_table.SetLogical(index, TRUE));
        EXPECT_FALSE(m_table.SetDate(index, time));
        EXPECT_EQ(Platform::GetLastError(), ERROR_INVALID_FUNCTION);
        EXPECT_STREQ(m_table.GetFieldName(index), "");
        EXPECT_EQ(m_table.GetFieldType(index), 0);
        EXPECT_EQ(m_table.GetFieldDisplayWidth(index), 0);
        EXPECT_EQ(m_table.GetFieldInfo(index), nullptr);
    }
    EXPECT_FALSE(m_table.GetText(kName, nullptr, 7));
    EXPECT_EQ(Platform::GetLastError(), ERROR_INVALID_PARAMETER);
    EXPECT_FALSE(m_table.GetText(kName, text, 0));
    EXPECT_EQ(Platform::GetLastError(), ERROR_INVALID_PARAMETER);
    EXPECT_FALSE(m_table.GetDate(kName, time));

    // Once closed, the table has no valid field index, so even 0 fails like a bad index, while the
    // record operations report a bad handle.
    ASSERT_TRUE(m_table.Close());
    EXPECT_FALSE(m_table.GetText(0, text, 7));
    EXPECT_EQ(Platform::GetLastError(), ERROR_INVALID_FUNCTION);
    EXPECT_FALSE(m_table.SetText(0, "X"));
    EXPECT_EQ(Platform::GetLastError(), ERROR_INVALID_FUNCTION);
    for (auto operation : {&CDbfTable::Blank, &CDbfTable::Append, &CDbfTable::Update}) {
        EXPECT_FALSE((m_table.*operation)());
        EXPECT_EQ(Platform::GetLastError(), ERROR_INVALID_HANDLE);
    }
    EXPECT_FALSE(m_table.GoTo(0));
    EXPECT_EQ(m_table.GetRecordBuffer(), nullptr);
}

// Text fields display at their stored length; the other types have fixed widths whatever their
// length.
TEST_F(DbfFieldTest, NamesTypesAndDisplayWidths)
{
    OpenWith({});
    const std::vector<std::tuple<const char*, char, int>> expected = {
        {"NAME", 'C', 8},  {"CODE", 'C', 5},  {"COUNT", 'N', 20},
        {"FLAG", 'L', 6},  {"DAY", 'D', 40},  {"SHORT", 'D', 40},
        {"SUB_DATE/TIME", 'T', 40}};
    for (int i = 0; i < int(expected.size()); ++i) {
        const auto& [name, type, width] = expected[size_t(i)];
        EXPECT_STREQ(m_table.GetFieldName(i), name);
        EXPECT_EQ(m_table.GetFieldType(i), type);
        EXPECT_EQ(m_table.GetFieldDisplayWidth(i), width);
    }
    EXPECT_EQ(m_table.FindField("sub_date/time"), kSubmitted);
    EXPECT_EQ(m_table.FindField("Code"), kCode);
    // The joined time column cannot be found under its old name.
    EXPECT_EQ(m_table.FindField("SUB_TIME"), -1);
    EXPECT_EQ(Platform::GetLastError(), ERROR_INVALID_PARAMETER);
    EXPECT_EQ(m_table.FindField(nullptr), -1);
}

namespace {

struct CFormatCase {
    int size;
    BOOL dateOnly;
    const char* expected;
};

}  // namespace

// The full text needs 10 + 1 + 8 characters and the NUL, so 20 fits and 19 falls back to the date
// alone. The date is never cut: it appears from size 12 on, and below that the result is empty.
TEST(DbfDateTimeFormatTest, DateThenOneBlankAndTheTimeWhenThereIsRoom)
{
    UseTestLocale();
    const SYSTEMTIME time{1998, 2, 0, 13, 8, 5, 9, 0};
    // "13.02.1998" takes 10 characters, "08:05:09" 8.
    const std::vector<CFormatCase> cases = {
        {100, FALSE, "13.02.1998 08:05:09"}, {100, TRUE, "13.02.1998"},
        {20, FALSE, "13.02.1998 08:05:09"},  {19, FALSE, "13.02.1998"},
        {18, FALSE, "13.02.1998"},           {12, FALSE, "13.02.1998"},
        {11, FALSE, ""},                     {1, FALSE, ""},
    };
    for (const CFormatCase& c : cases) {
        char output[128];
        // The filler makes a missing NUL show up in the comparison.
        memset(output, 'x', sizeof output);
        EXPECT_EQ(FormatDateTime(time, output, c.size, c.dateOnly), output);
        EXPECT_STREQ(output, c.expected) << c.size;
    }
    char output[32] = "junk";
    EXPECT_STREQ(FormatDateTime(SYSTEMTIME{}, output, sizeof output, FALSE), "");

    Platform::CLocale american;
    american.shortDatePattern = "M/d/yyyy";
    american.timePattern = "h:mm:ss tt";
    Platform::CLocale::SetCurrent(american);
    EXPECT_STREQ(FormatDateTime(time, output, sizeof output, FALSE), "2/13/1998 8:05:09 AM");
}

namespace {

// Values are held at 4294967295 instead of wrapping: 4294967296 and 18446744073709551616 would
// both become 0 if their high bits were dropped. The value decides, not the digit count, so twenty
// digits with leading zeros still give 7.
TEST(DbfNumberLimits, NumbersPastThirtyTwoBitsHoldAtTheLargest)
{
    CTempDirectory directory;
    const std::string path = directory.File("wide.dbf");
    const std::vector<std::pair<std::string, DWORD>> cases = {
        {"4294967295", 4294967295u},  {"4294967296", 4294967295u},
        {"99999999999999999999", 4294967295u}, {"  4294967294", 4294967294u},
        {"00000000000000000007", 7},  {"18446744073709551616", 4294967295u},
    };
    CDbfWriter writer;
    writer.AddField("WIDE", 'N', 20);
    ASSERT_TRUE(writer.Create(path.c_str()));
    for (const auto& [raw, value] : cases)
        ASSERT_TRUE(writer.AddRecord({raw}));
    ASSERT_TRUE(writer.Close());
    CQueueTable table(path.c_str(), Platform::ACCESS_READ, Platform::SHARE_READ | Platform::SHARE_WRITE);
    ASSERT_TRUE(table.Open());
    for (size_t i = 0; i < cases.size(); ++i) {
        ASSERT_TRUE(table.GoTo(long(i)));
        EXPECT_EQ(table.GetInteger(0), cases[i].second) << cases[i].first;
    }
}

}  // namespace
