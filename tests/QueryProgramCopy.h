// Copies of the build's orvane-query in a folder of their own, for tests that need its settings
// file: run from there (no installation) it reads the Orvane.ini beside it, not the build's.
// POSIX only: the two libraries it loads are named as Linux names them.
#pragma once

#include <sys/stat.h>

#include <filesystem>
#include <string>

// Copies an executable file and makes it runnable.
inline void CopyExecutable(const std::string& from, const std::string& to)
{
    std::filesystem::copy_file(from, to);
    chmod(to.c_str(), 0755);
}

// orvane-query and the libraries it loads, copied into folder (which must exist); the copy's
// path. Its settings file is folder/Orvane.ini.
inline std::string CopyQueryProgram(const std::string& folder)
{
    for (const char* library : {"libPyrite.so.1", "libOrvanePlatform.so"})
        CopyExecutable(std::string(ORVANE_BIN_DIR) + "/" + library, folder + "/" + library);
    CopyExecutable(std::string(ORVANE_BIN_DIR) + "/orvane-query", folder + "/orvane-query");
    return folder + "/orvane-query";
}
