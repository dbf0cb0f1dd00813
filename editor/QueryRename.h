// Renaming a query: the file stays in its directory and takes a new name (extension included).
// The owner's open file is closed, moved and reopened under the new name; while anyone else has
// the file open the move fails and the file is reopened under its old name. Used by the General
// page of the query editor and by the query tree's label editing.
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
        InUse,      // the move failed: the file is open again under its old name
    };

    // The texts shown for a refused name and for a failed move.
    static constexpr const char* REFUSED_TEXT =
        "The query cannot be renamed. A query name cannot be empty, \".\" or \"..\", and cannot "
        "hold \\ or /.";
    static constexpr const char* IN_USE_TEXT =
        "The query cannot be renamed. The query is in use by another user.";

    // Whether name is a plain file name: not empty, not "." or "..", no separator, no zero.
    static BOOL IsAcceptableName(const std::string& name);

    // Renames the open query file to name (UTF-8) in its directory. Refused and InUse show
    // their text through the user-interface service. Errors while closing and reopening are
    // ignored, as the owner keeps its file object either way.
    static Result Rename(Platform::CFileHandle& file, const std::string& name);

    // The file name part of an open file's path.
    static std::string GetFileName(const Platform::CFileHandle& file);
};
