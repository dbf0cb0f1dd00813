/*
 * Builds small NAME/AMOUNT tables for the tests and reads them back in two ways. Tables are
 * written by CDbfWriter and scanned through CDbfTable, while the raw helpers work on the file's
 * bytes without the table class, so that they can check it independently.
 */
#include "tests/storage/DbfTestTables.h"

#include <algorithm>
#include <stdexcept>

#include "platform/Locale.h"

void AddNameFields(CDbfWriter& writer)
{
    writer.AddField("NAME", 'C', 10);
    writer.AddField("AMOUNT", 'N', 6);
}

void WriteNameTable(const std::string& path, const std::vector<std::string>& names,
                    const std::vector<int>& deleted)
{
    CDbfWriter writer;
    AddNameFields(writer);
    // Throws instead of using a test assertion, so a table that could not be made stops the
    // calling test.
    if (!writer.Create(path.c_str()))
        throw std::runtime_error("cannot create " + path);
    for (size_t i = 0; i < names.size(); ++i) {
        const bool isDeleted = std::find(deleted.begin(), deleted.end(), int(i)) != deleted.end();
        writer.AddRecord({names[i], std::to_string(i)}, isDeleted);
    }
    if (!writer.Close())
        throw std::runtime_error("cannot write " + path);
}

std::string FieldText(const CDbfTable& table, int index)
{
    char text[256];
    // One byte is held back for the terminating zero.
    return table.GetText(index, text, sizeof text - 1) ? text : "<failed>";
}

std::vector<std::string> ScanTexts(CDbfTable& table, int index)
{
    std::vector<std::string> texts;
    for (BOOL found = table.First(); found; found = table.Next())
        texts.push_back(FieldText(table, index));
    return texts;
}

void UseTestLocale()
{
    Platform::CLocale locale;
    locale.shortDatePattern = "dd.MM.yyyy";
    locale.timePattern = "HH:mm:ss";
    locale.dateOrder = 1;
    locale.dateSeparator = ".";
    Platform::CLocale::SetCurrent(locale);
}

DWORD StoredCount(const std::string& bytes)
{
    DWORD count = 0;
    // The count lies at offsets 4 to 7, low byte first, so the loop starts at the highest: 03 00
    // 00 00 gives 3.
    for (int i = 3; i >= 0; --i)
        count = (count << 8) | BYTE(bytes.at(4 + i));
    return count;
}

char RecordFlag(const std::string& bytes, DWORD headerLength, DWORD recordLength, DWORD record)
{
    return bytes.at(headerLength + size_t(record) * recordLength);
}
