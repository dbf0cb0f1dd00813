// Small tables for the dBase engine's tests, made with the table writer.
#pragma once

#include <string>
#include <vector>

#include "platform/FileHandle.h"
#include "storage/DbfTable.h"
#include "tools/DbfWriter.h"

inline constexpr DWORD kReadWrite = Platform::ACCESS_READ | Platform::ACCESS_WRITE;
inline constexpr DWORD kShareReadWrite = Platform::SHARE_READ_WRITE;

// Fields NAME (C 10) and AMOUNT (N 6).
void AddNameFields(CDbfWriter& writer);
// A NAME/AMOUNT table, one record per name with AMOUNT its position; the records whose
// positions are listed in deleted carry the deletion flag.
void WriteNameTable(const std::string& path, const std::vector<std::string>& names,
                    const std::vector<int>& deleted = {});

// The text of one field of the current record.
std::string FieldText(const CDbfTable& table, int index);
// The given field of every live record, by First and Next.
std::vector<std::string> ScanTexts(CDbfTable& table, int index = 0);

// Day-month-year dates and a 24-hour clock, so that texts do not depend on the environment.
void UseTestLocale();

// Raw pieces of a table file.
DWORD StoredCount(const std::string& bytes);
char RecordFlag(const std::string& bytes, DWORD headerLength, DWORD recordLength, DWORD record);
