// How the desktop's types are related, from the shared MIME database: the "aliases" and
// "subclasses" files in the mime folder of each XDG data directory (freedesktop.org
// shared-mime-info). A type's ancestry is the type and every type it is a subclass of, through
// any number of steps; an alias stands for its canonical type. Types are compared without
// regard to case. Where there is no database (Windows), every type is its own ancestry.
#pragma once

#include <map>
#include <string>
#include <vector>

namespace Platform {

class CMimeDatabase {
public:
    // Reads the files of the data directories, the most important first. A missing file is no
    // error; a file over the size bound or a line that is not two types is passed over.
    explicit CMimeDatabase(const std::vector<std::string>& dataDirectories);
    // The database of this process's environment: GetMimeDataDirectories().
    static CMimeDatabase FromEnvironment();

    // The canonical name of a type, lower-cased: the target of an alias, else the type itself.
    std::string GetCanonical(const std::string& type) const;
    // The canonical type and every type it is a subclass of, nearest first, each once (a loop in
    // the files ends the walk). The types of ends (canonical names) are taken in, but the types
    // they are subclasses of are not, unless another way leads there.
    std::vector<std::string> GetAncestry(const std::string& type, const std::vector<std::string>& ends = {}) const;

private:
    void ReadPairs(const std::string& path, bool aliases);

    std::map<std::string, std::string> m_aliases;       // alias -> canonical type
    std::multimap<std::string, std::string> m_parents;  // type -> the types it subclasses
};

// The XDG data directories in order of importance: $XDG_DATA_HOME (~/.local/share when unset),
// then $XDG_DATA_DIRS (/usr/local/share:/usr/share when unset); relative entries are left out.
// None on Windows, which has no shared MIME database.
std::vector<std::string> GetMimeDataDirectories();

}  // namespace Platform
