/*
 * Lists the folders to search for MIME data, the user's own first and then the system ones in
 * their given order.
 */
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/MimeDatabase.h"

namespace Platform {

std::vector<std::string> GetMimeDataDirectories()
{
    std::vector<std::string> directories;
    const char* dataHome = getenv("XDG_DATA_HOME");
    const char* home = getenv("HOME");
    // Relative values are ignored; an unusable XDG_DATA_HOME falls back to HOME.
    if (dataHome && dataHome[0] == '/')
        directories.push_back(dataHome);
    else if (home && home[0] == '/')
        directories.push_back(std::string(home) + "/.local/share");
    const char* dataDirs = getenv("XDG_DATA_DIRS");
    const std::string list = dataDirs && *dataDirs ? dataDirs : "/usr/local/share:/usr/share";
    size_t start = 0;
    // Empty and relative entries are dropped: "/a::b:/c" gives "/a" and "/c". After the last
    // entry, start becomes size + 1 and ends the loop.
    while (start <= list.size()) {
        size_t end = list.find(':', start);
        if (end == std::string::npos)
            end = list.size();
        const std::string entry = list.substr(start, end - start);
        if (!entry.empty() && entry[0] == '/')
            directories.push_back(entry);
        start = end + 1;
    }
    return directories;
}

}  // namespace Platform
