// The Win32 profile (.ini) functions: sections and keys compared without regard to case, the
// first match wins, writes keep every other line, integers read as their leading decimal
// digits, structs as hexadecimal digits followed by a checksum byte (the sum of the bytes
// modulo 256). Paths are native or Windows paths.
#pragma once

#include <cstddef>
#include <string>

#include "platform/Types.h"

namespace Platform {

UINT GetProfileInt(const char* file, const char* section, const char* key, int defaultValue);
// Copies the value (or the default) into buffer cut to size - 1 characters; returns its length.
// A null key lists the keys of the section, a null section the section names: each name
// zero-terminated and one more zero after the last, as Win32 lists them.
DWORD GetProfileString(const char* file, const char* section, const char* key,
                       const char* defaultValue, char* buffer, DWORD size);
// A null value removes the key.
BOOL WriteProfileString(const char* file, const char* section, const char* key, const char* value);
// FALSE (ERROR_INVALID_DATA) when the stored text does not hold exactly 2 * (size + 1) hex
// digits or the checksum does not match; FALSE (ERROR_FILE_NOT_FOUND) when the key is missing.
BOOL GetProfileStruct(const char* file, const char* section, const char* key, void* data, size_t size);
BOOL WriteProfileStruct(const char* file, const char* section, const char* key, const void* data, size_t size);

}  // namespace Platform
