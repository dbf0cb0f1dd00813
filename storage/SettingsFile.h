// The settings file beside the program: the program's file name with its extension replaced by
// ".ini". A setting is named by one text holding the section, a zero byte and the key.
#pragma once

#include <cstddef>

#include "storage/Path.h"

class CSettingsFile : public CPath {
public:
    CSettingsFile();
    explicit CSettingsFile(const char* path) : CPath(path) {}

    // FALSE with value 0 when the key is missing.
    BOOL ReadInt(const char* sectionAndKey, int& value) const;
    BOOL WriteInt(const char* sectionAndKey, int value) const;
    // FALSE when missing, or when the stored text has the wrong length or checksum.
    BOOL ReadStruct(const char* sectionAndKey, void* data, size_t size) const;
    BOOL WriteStruct(const char* sectionAndKey, const void* data, size_t size) const;
};
