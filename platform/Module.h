// A module (the program or a shared library) and the resources compiled into it: its string
// table and its version record. Each module defines one CModule of its own and records it when
// it is loaded; the version record is also written into an ELF section of the module's file
// ("orvane.version") so that it can be read from the file, as a version resource is.
#pragma once

#include <string>

#include "platform/Types.h"

namespace Platform {

struct CStringTableEntry {
    UINT id;
    const char* text;
};

struct CModule {
    const char* name;                       // for messages
    const CStringTableEntry* strings;       // sorted by id; null: the module's string resources
    size_t stringCount;
    const void* anchor;                     // any address inside the module, to find its file
};

// The text of string id in the module's table, or null. A module without a table has its texts
// as string resources of its file (a Windows module's STRINGTABLE), read through
// LoadResourceString.
const char* LoadModuleString(const CModule& module, UINT id);

// The text of string id among the string resources of the module that holds module.anchor; null
// when it has none. A Windows module's texts are loaded with LoadString once and kept for the
// rest of the run. Modules on other systems carry no string resources: always null there.
const char* LoadResourceString(const CModule& module, UINT id);

// The file that holds the module (via its anchor address); empty on failure.
std::string GetModuleFileName(const CModule* module);

// Reads the version record from a module file: the raw bytes of its "orvane.version" section.
// FALSE (ERROR_FILE_NOT_FOUND, ERROR_INVALID_DATA, ERROR_NOT_SUPPORTED) when the file cannot be
// read, is not an ELF file or carries no record.
BOOL ReadVersionResource(const char* file, std::string& record);

// A version record is a run of entries, each a key and a value, both zero-terminated. Keys are
// the sub-block paths a version resource answers: "\VarFileInfo\Translation" (value: eight
// hexadecimal digits, language then code page, "040904E4") and
// "\StringFileInfo\040904e4\ProductName" and the like. FALSE (ERROR_FILE_NOT_FOUND) when
// the key is missing; keys compare without regard to case.
BOOL QueryVersionValue(const std::string& record, const char* subBlock, std::string& value);

}  // namespace Platform
