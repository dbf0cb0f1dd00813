// Renaming a query: the file stays in its directory and takes a new name (extension included)
// that CQueryName's rule accepts. The owner's open file is closed, moved and reopened under the
// new name; while anyone else has the file open the move fails and the file is reopened under
// its old name. The one rename of the General page of the query editor and of the query tree's
// label editing, the one way either opens a query file, and the tree's deletion of one.
#pragma once

#include <string>

#include "platform/FileHandle.h"
#include "platform/Types.h"

class CQueryRename {
public:
    enum class Result {
        Renamed,    // moved and reopened under the new name
        Unchanged,  // the name is the current one: nothing moved
        Refused,    // the name is refused (CQueryName's rule, another file has it, the system
                    // finds it too long): nothing moved, the file is open under its old name
        InUse,      // the move failed otherwise: the file is open again under its old name
    };

    // The text shown for a failed move, and the message of a refused name.
    static constexpr const char* IN_USE_TEXT =
        "The query cannot be renamed. The query is in use by another user.";
    static std::string RefusedText(const std::string& reason);

    // The message that refuses name for the file at path (RefusedText of CQueryName's reason,
    // in the file's directory); empty when the name may be taken.
    static std::string CheckName(const std::string& path, const std::string& name);

    // Renames the open query file to name (UTF-8) in its directory. Refused and InUse show
    // their text through the user-interface service. The file is reopened (Open), under its
    // new or its old path; readOnly, when given, tells whether only for reading. Errors while
    // closing and reopening are ignored, as the owner keeps its file object either way.
    static Result Rename(Platform::CFileHandle& file, const std::string& name,
                         BOOL* readOnly = nullptr);

    // Deletes the open query file: it is closed and removed, or, when that fails, open again
    // under its path (readOnly as Open sets it) with the message shown: IN_USE_DELETE_TEXT
    // while another copy of the program has it open, the system's reason otherwise.
    static BOOL Delete(Platform::CFileHandle& file, BOOL* readOnly = nullptr);
    static constexpr const char* IN_USE_DELETE_TEXT =
        "The query cannot be deleted. The query is in use by another user.";

    // Opens a query file for reading and writing, or for reading alone (readOnly set) when
    // writing is denied; reading and writing are shared with everyone.
    static BOOL Open(Platform::CFileHandle& file, const std::string& path, BOOL& readOnly);
    // Creates a new query file at path, open as Open opens one; FALSE (ERROR_FILE_EXISTS) when
    // a file of that name exists, which is never replaced.
    static BOOL Create(Platform::CFileHandle& file, const std::string& path);

    // The path that name gives a file at path: the same directory, the new name.
    static std::string PathFor(const std::string& path, const std::string& name);
    // The directory of path (empty for a bare name).
    static std::string DirectoryOf(const std::string& path);

    // The file name part of an open file's path.
    static std::string GetFileName(const Platform::CFileHandle& file);
};
