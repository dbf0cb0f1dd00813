// The folders of the query tree: making one, by CQueryName's rule, and removing an empty one.
// Each tells what went wrong as the message to show; an empty message is success.
#pragma once

#include <string>

class CQueryFolder {
public:
    static constexpr const char* NEW_NAME = "New Folder";
    static constexpr const char* CREATE_REFUSED = "The folder cannot be created. ";
    static constexpr const char* NOT_EMPTY_TEXT =
        "The folder cannot be deleted. It is not empty: delete its queries first.";

    // Makes the folder name (UTF-8) in directory, and directory itself first when it is
    // missing (the Queries folder before its first entry).
    static std::string Create(const std::string& directory, const std::string& name);
    // Removes the folder at path, which must be empty.
    static std::string Remove(const std::string& path);
};
