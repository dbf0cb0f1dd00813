#include "storage/SettingsFile.h"

#include <cstring>

#include "platform/NativePath.h"
#include "platform/ProfileFile.h"
#include "storage/KeepError.h"
#include "storage/TextFunctions.h"

namespace {

// A setting's name holds the section, a zero byte and the key.
const char* KeyOf(const char* sectionAndKey)
{
    return sectionAndKey + strlen(sectionAndKey) + 1;
}

}  // namespace

CSettingsFile::CSettingsFile() : CPath(Platform::GetSettingsFilePath().c_str())
{
}

BOOL CSettingsFile::ReadInt(const char* sectionAndKey, int& value) const
{
    value = 0;
    const UINT first = Platform::GetProfileInt(GetText(), sectionAndKey, KeyOf(sectionAndKey), 0);
    if (first != 0) {
        value = static_cast<int>(first);
        return TRUE;
    }
    // A 0 may be the stored value or the default: a key that holds 0 gives 0 for any default.
    if (Platform::GetProfileInt(GetText(), sectionAndKey, KeyOf(sectionAndKey), 1) == 1)
        return FailWith(ERROR_FILE_NOT_FOUND);
    return TRUE;
}

BOOL CSettingsFile::WriteInt(const char* sectionAndKey, int value) const
{
    char text[12];
    return Platform::WriteProfileString(GetText(), sectionAndKey, KeyOf(sectionAndKey),
                                        IntToText(text, value));
}

BOOL CSettingsFile::ReadStruct(const char* sectionAndKey, void* data, size_t size) const
{
    return Platform::GetProfileStruct(GetText(), sectionAndKey, KeyOf(sectionAndKey), data, size);
}

BOOL CSettingsFile::WriteStruct(const char* sectionAndKey, const void* data, size_t size) const
{
    return Platform::WriteProfileStruct(GetText(), sectionAndKey, KeyOf(sectionAndKey), data, size);
}
