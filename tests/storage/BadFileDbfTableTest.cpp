// Crafted table files of the kinds the table fuzzer found: each must be refused with
// ERROR_INVALID_DATA, or read and written without touching a byte outside its record.
#include <gtest/gtest.h>

#include "platform/LastError.h"
#include "tests/TestSupport.h"
#include "tests/storage/DbfTestTables.h"

namespace {

// A table whose descriptor list itself holds the letter T, which only the date/time merge
// should produce: NOTE (C, noteLength), then WHEN (T, 8), then the fields of tail.
std::string WriteStoredTimeTable(const CTempDirectory& dir, int noteLength, int tailLength)
{
    const std::string path = dir.File("stored-t.dbf");
    CDbfWriter writer;
    writer.AddField("NOTE", 'C', noteLength);
    writer.AddField("WHEN", 'T', 8);
    if (tailLength > 0)
        writer.AddField("TAIL", 'C', tailLength);
    EXPECT_TRUE(writer.Write(path.c_str(), {{"first", "19980213", "101112"},
                                             {"second", "20050213", "235959"}}));
    return path;
}

}  // namespace

// The getters read, and SetDate writes, six time characters after a T field's date part. A
// stored T at the end of its record has no room for them: reading its date read six bytes
// beyond the record buffer, and SetDate wrote them there.
TEST(BadFileDbfTableTest, StoredTimeFieldWithoutRoomForItsTimeIsRefused)
{
    CTempDirectory dir;
    const std::string path = WriteStoredTimeTable(dir, 91, 0);

    CQueueTable table(path.c_str(), kReadWrite, kShareReadWrite);
    EXPECT_FALSE(table.Open());
    EXPECT_EQ(Platform::GetLastError(), ERROR_INVALID_DATA);
    EXPECT_FALSE(table.IsOpen());
    EXPECT_EQ(table.GetFieldCount(), 0);
}

// With room in the record the field opens; its time is the six characters after its date part,
// and SetDate changes only the record it is written into.
TEST(BadFileDbfTableTest, StoredTimeFieldStaysInsideItsRecord)
{
    UseTestLocale();
    CTempDirectory dir;
    const std::string path = WriteStoredTimeTable(dir, 10, 6);
    const std::string before = ReadWholeFile(path);

    CQueueTable table(path.c_str(), kReadWrite, kShareReadWrite);
    ASSERT_TRUE(table.Open());
    ASSERT_EQ(table.GetFieldType(1), 'T');
    ASSERT_TRUE(table.First());
    SYSTEMTIME time{};
    ASSERT_TRUE(table.GetDate(1, time));
    EXPECT_EQ(time.wYear, 1998);
    EXPECT_EQ(time.wHour, 10);
    EXPECT_EQ(time.wMinute, 11);
    EXPECT_EQ(time.wSecond, 12);
    EXPECT_EQ(FieldText(table, 1), "13.02.1998 10:11:12");

    SYSTEMTIME later{};
    later.wYear = 2005;
    later.wMonth = 6;
    later.wDay = 30;
    later.wHour = 8;
    ASSERT_TRUE(table.SetDate(1, later));
    ASSERT_TRUE(table.Update());
    table.Close();

    const std::string after = ReadWholeFile(path);
    ASSERT_EQ(after.size(), before.size());
    const size_t recordLength = 1 + 10 + 8 + 6;
    const size_t second = after.size() - recordLength;
    EXPECT_EQ(after.substr(second), before.substr(second));
    EXPECT_EQ(after.substr(second - recordLength + 11, 14), "20050630080000");
}
