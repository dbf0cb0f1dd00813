/*
 * Keeps a list of paths still to be deleted in the settings file, each native path stored under a
 * number as its key. AddPendingDeletion puts a path under the first number that reads back empty,
 * and DeletePendingFiles later works the list off, dropping an entry once its path is gone. Both
 * reach the list through the profile functions, so it lives in the file and not in memory.
 */
#include "platform/PendingDeletions.h"

#include <vector>

#include "platform/FileSystem.h"
#include "platform/LastError.h"
#include "platform/NativePath.h"
#include "platform/ProfileFile.h"

namespace Platform {

namespace {

constexpr const char* kPendingSection = "PendingDeletions";

// The native paths in the pending list, by key.
std::vector<std::string> PendingKeys(const std::string& settings)
{
    std::vector<char> keys(64 * 1024);
    const DWORD length = GetProfileString(settings.c_str(), kPendingSection, nullptr, "", keys.data(),
                                          static_cast<DWORD>(keys.size()));
    // Holds the keys, not the paths. For keys 1 and 2 the buffer holds "1", zero, "2", zero, zero
    // with length 4, so at runs 0, 2, 4 and stops.
    std::vector<std::string> names;
    for (DWORD at = 0; at < length && keys[at];) {
        names.emplace_back(&keys[at]);
        at += static_cast<DWORD>(names.back().size()) + 1;
    }
    return names;
}

std::string ReadSetting(const std::string& settings, const char* section, const std::string& key)
{
    std::vector<char> value(4096);
    GetProfileString(settings.c_str(), section, key.c_str(), "", value.data(), static_cast<DWORD>(value.size()));
    return value.data();
}

// A path that is gone counts as removed; a symbolic link reports as a file and goes as one.
bool RemovePending(const std::string& path)
{
    const DWORD attributes = GetFileAttributes(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES)
        return GetLastError() == ERROR_FILE_NOT_FOUND || GetLastError() == ERROR_PATH_NOT_FOUND;
    if (attributes & FILE_ATTRIBUTE_DIRECTORY)
        return RemoveDirectory(path.c_str()) != FALSE;
    return DeleteFile(path.c_str()) != FALSE;
}

}  // namespace

BOOL AddPendingDeletion(const std::string& nativePath)
{
    const std::string settings = GetSettingsFilePath();
    // The first free number keeps the list short once earlier entries have been worked off.
    for (unsigned number = 1;; ++number) {
        const std::string key = std::to_string(number);
        const std::string listed = ReadSetting(settings, kPendingSection, key);
        if (listed == nativePath)
            return TRUE;
        // A missing key reads as empty, so with 1 and 3 in use the new path goes under 2.
        if (listed.empty())
            return WriteProfileString(settings.c_str(), kPendingSection, key.c_str(), nativePath.c_str());
    }
}

void DeletePendingFiles()
{
    const DWORD saved = GetLastError();
    const std::string settings = GetSettingsFilePath();
    // The keys are gathered before the loop, so removing entries cannot disturb the walk. An entry
    // whose removal fails stays listed for a later call.
    for (const std::string& key : PendingKeys(settings)) {
        const std::string path = ReadSetting(settings, kPendingSection, key);
        if (path.empty() || RemovePending(path))
            WriteProfileString(settings.c_str(), kPendingSection, key.c_str(), nullptr);
    }
    SetLastError(saved);
}

}  // namespace Platform
