// Renaming a query: the file stays in its directory and takes a new name (extension included).
// The owner's open file is closed, moved and reopened under the new name; while anyone else has
// the file open the move fails and the file is reopened under its old name. The one rename of
// the General page of the query editor and of the query tree's label editing, and the one way
// either opens a query file.
#pragma once

#include <string>

#include "platform/FileHandle.h"
#include "platform/Types.h"

class CQueryRename {
public:
    enum class Result {
        Renamed,    // moved and reopened under the new name
        Unchanged,  // the name is the current one: nothing moved
        Refused,    // the name cannot name a file in the query's directory: nothing moved
        Exists,     // another file has the name: the file is open again under its old name
        InUse,      // the move failed otherwise: the file is open again under its old name
    };

    // The text shown for a failed move; a refused name and a name that another file has are
    // told as such.
    static constexpr const char* IN_USE_TEXT =
        "The query cannot be renamed. The query is in use by another user.";
    static std::string RefusedText(const std::string& name);
    static std::string ExistsText(const std::string& name);

    // Whether name (UTF-8) is a plain file name: not empty, not "." or "..", no separator and
    // no control character.
    static BOOL IsAcceptableName(const std::string& name);

    // Renames the open query file to name (UTF-8) in its directory. Refused, Exists and InUse
    // show their text through the user-interface service. The file is reopened (Open), under
    // its new or its old path; readOnly, when given, tells whether only for reading. Errors
    // while closing and reopening are ignored, as the owner keeps its file object either way.
    static Result Rename(Platform::CFileHandle& file, const std::string& name,
                         BOOL* readOnly = nullptr);

    // Opens a query file for reading and writing, or for reading alone (readOnly set) when
    // writing is denied; reading and writing are shared with everyone.
    static BOOL Open(Platform::CFileHandle& file, const std::string& path, BOOL& readOnly);

    // The path that name gives a file at path: the same directory, the new name.
    static std::string PathFor(const std::string& path, const std::string& name);

    // The file name part of an open file's path.
    static std::string GetFileName(const Platform::CFileHandle& file);
};
