// Fuzzes the dBase table engine with whole table files: Open, a First/Next scan, every typed
// getter of every field with several text lengths, lookup of every field name, positioning on a
// few record numbers and the header copy that extracts are made from.
#include <strings.h>

#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "fuzz/FuzzCheck.h"
#include "fuzz/FuzzScratch.h"
#include "platform/FileHandle.h"
#include "platform/Locale.h"
#include "storage/DbfTable.h"

namespace {

constexpr size_t kHeaderSize = 32;
constexpr int kTimeLength = 6;
// Text lengths asked of every field, besides its own length and one more.
constexpr int kTextLengths[] = {1, 2, 4, 9, 40, 255};

bool IsBlankOrControl(char c)
{
    return static_cast<unsigned char>(c) <= 0x20;
}

// GetText into a buffer of exactly maxLength + 1 bytes, so that a byte written beyond it is
// caught.
void CheckText(const CQueueTable& table, int index, int maxLength)
{
    std::vector<char> buffer(size_t(maxLength) + 1, '\x7f');
    FUZZ_CHECK(table.GetText(index, buffer.data(), maxLength));
    const size_t length = strnlen(buffer.data(), buffer.size());
    FUZZ_CHECK(length <= size_t(maxLength));
    const char type = table.GetFieldType(index);
    // Blanks and control bytes are trimmed on either side, also before a zero byte that ends
    // the text inside the field.
    if (length > 0 && type != 'D' && type != 'T')
        FUZZ_CHECK(!IsBlankOrControl(buffer[0]) && !IsBlankOrControl(buffer[length - 1]));
}

void CheckDate(const CQueueTable& table, int index)
{
    SYSTEMTIME time;
    memset(&time, 0xAB, sizeof time);
    const char type = table.GetFieldType(index);
    if (!table.GetDate(index, time)) {
        FUZZ_CHECK(time.wYear == 0 && time.wMonth == 0 && time.wDay == 0 && time.wHour == 0);
        return;
    }
    FUZZ_CHECK(type == 'D' || type == 'T');
    FUZZ_CHECK(time.wYear >= 1 && time.wYear <= 2099);
    FUZZ_CHECK(time.wMonth >= 1 && time.wMonth <= 12);
    FUZZ_CHECK(time.wDay >= 1 && time.wDay <= 31);
    FUZZ_CHECK(time.wHour <= 59 && time.wMinute <= 59 && time.wSecond <= 59);
    FUZZ_CHECK(time.wDayOfWeek == 0 && time.wMilliseconds == 0);
    if (type == 'D')
        FUZZ_CHECK(time.wHour == 0 && time.wMinute == 0 && time.wSecond == 0);
}

int ExpectedDisplayWidth(const DbfFieldInfo& field)
{
    switch (field.type) {
    case 'C':
        return field.length;
    case 'D':
    case 'T':
        return 40;
    case 'L':
        return 6;
    case 'N':
        return 20;
    default:
        return 0;
    }
}

// Every getter of every field of the current record.
void ReadFields(const CQueueTable& table)
{
    for (int i = 0; i < table.GetFieldCount(); ++i) {
        const DbfFieldInfo* field = table.GetFieldInfo(i);
        FUZZ_CHECK(field != nullptr && field->index == i);
        for (int length : kTextLengths)
            CheckText(table, i, length);
        if (field->length > 0)
            CheckText(table, i, field->length);
        CheckText(table, i, field->length + 1);
        table.GetInteger(i);
        table.GetLogical(i);
        CheckDate(table, i);
        FUZZ_CHECK(table.GetFieldDisplayWidth(i) == ExpectedDisplayWidth(*field));
    }
}

// The field table as Open built it: every byte of every field inside the record, every name
// found again.
void CheckFieldTable(const CQueueTable& table)
{
    for (int i = 0; i < table.GetFieldCount(); ++i) {
        const DbfFieldInfo& field = *table.GetFieldInfo(i);
        // The getters and setters read and write a T field's time part after its date part.
        const int end = field.offset + field.length + (field.type == 'T' ? kTimeLength : 0);
        FUZZ_CHECK(field.offset >= 1 && end <= int(table.GetRecordLength()));
        FUZZ_CHECK(strnlen(field.name, sizeof field.name) < sizeof field.name);
        const int found = table.FindField(table.GetFieldName(i));
        FUZZ_CHECK(found >= 0 && found <= i);
        FUZZ_CHECK(strcasecmp(table.GetFieldName(found), table.GetFieldName(i)) == 0);
    }
    const int count = table.GetFieldCount();
    char text[8];
    FUZZ_CHECK(!table.GetText(-1, text, sizeof text - 1) && !table.GetText(count, text, 4));
    FUZZ_CHECK(!table.GetText(0, nullptr, 4) && !table.GetText(0, text, 0));
    FUZZ_CHECK(table.GetFieldType(count) == 0 && table.GetFieldDisplayWidth(-1) == 0);
    FUZZ_CHECK(*table.GetFieldName(count) == 0 && table.GetFieldInfo(count) == nullptr);
    FUZZ_CHECK(table.FindField(nullptr) == -1);
}

void Scan(CQueueTable& table)
{
    for (BOOL found = table.First(); found; found = table.Next()) {
        FUZZ_CHECK(table.GetRecordBuffer()[0] == ' ');
        FUZZ_CHECK(table.GetCurrentRecord() >= 0 &&
                   DWORD(table.GetCurrentRecord()) < table.GetRecordCount());
        ReadFields(table);
    }
    // A scan that ends leaves a buffer that reads as deleted.
    FUZZ_CHECK(table.GetRecordBuffer()[0] == '*');
}

void GoToRecords(CQueueTable& table, const uint8_t* data, size_t size)
{
    const long count = long(table.GetRecordCount());
    DWORD last = 0;
    memcpy(&last, data + size - sizeof last, sizeof last);
    const long records[] = {0, count - 1, count, count / 2, -1, LONG_MAX, long(last)};
    for (long record : records) {
        if (table.GoTo(record)) {
            FUZZ_CHECK(record >= 0 && record < count && table.GetCurrentRecord() == record);
            ReadFields(table);
        } else {
            FUZZ_CHECK(table.GetRecordBuffer()[0] == '*');
        }
    }
}

// The header copy opens as a table of the same layout with no records.
void CopyHeader(CQueueTable& table)
{
    CFuzzScratch& scratch = CFuzzScratch::Get();
    const std::string copyPath = scratch.Write("copy.dbf", nullptr, 0);
    {
        Platform::CFileHandle output;
        FUZZ_CHECK(output.Open(copyPath.c_str(), Platform::ACCESS_WRITE, 0,
                               Platform::Disposition::OpenExisting));
        FUZZ_CHECK(table.WriteHeaderCopy(output, 0));
    }
    CQueueTable copy(copyPath.c_str(), Platform::ACCESS_READ, Platform::SHARE_READ_WRITE);
    FUZZ_CHECK(copy.Open());
    FUZZ_CHECK(copy.GetRecordCount() == 0 && copy.GetFieldCount() == table.GetFieldCount());
    FUZZ_CHECK(copy.GetHeaderLength() == table.GetHeaderLength() &&
               copy.GetRecordLength() == table.GetRecordLength());
    FUZZ_CHECK(!copy.First());
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    Platform::CLocale locale;
    locale.shortDatePattern = "dd.MM.yyyy";
    locale.timePattern = "HH:mm:ss";
    Platform::CLocale::SetCurrent(locale);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // A file shorter than the 32-byte header is read again on the retry schedule (1.7 seconds),
    // as a table that another process is still writing would be; that path is tested on its own.
    if (size < kHeaderSize)
        return -1;
    const std::string path = CFuzzScratch::Get().Write("table.dbf", data, size);
    CQueueTable table(path.c_str(), Platform::ACCESS_READ, Platform::SHARE_READ_WRITE);
    if (!table.Open()) {
        FUZZ_CHECK(!table.IsOpen() && table.GetFieldCount() == 0 && !table.First());
        return 0;
    }
    FUZZ_CHECK(table.GetHeaderLength() >= kHeaderSize && table.GetHeaderLength() <= size);
    FUZZ_CHECK(table.GetRecordCount() <= (size - table.GetHeaderLength()) / table.GetRecordLength());
    CheckFieldTable(table);
    Scan(table);
    GoToRecords(table, data, size);
    CopyHeader(table);
    return 0;
}
