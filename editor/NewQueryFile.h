// The files of a query being made. The query editor edits a new query in a draft: an empty
// query in the user's temporary directory, which no copy of the program lists and nobody else
// opens. OK moves the one file handle that the editor's pages share onto the query's own new
// file in its folder (never one that exists) for the pages to write; Cancel, or a new file
// that could not be written, leaves no file in the folder. The draft goes with this object.
#pragma once

#include <string>

#include "platform/FileHandle.h"
#include "platform/Types.h"

class CNewQueryFile {
public:
    CNewQueryFile() = default;
    ~CNewQueryFile();
    CNewQueryFile(const CNewQueryFile&) = delete;
    CNewQueryFile& operator=(const CNewQueryFile&) = delete;

    // Makes the draft, an empty outgoing query, and opens the handle on it; FALSE, with the
    // message shown, when the temporary directory takes no file.
    BOOL CreateDraft();
    // The handle the pages read and write: the draft, or the new file between StartFile and
    // Finish or Abandon.
    Platform::CFileHandle& GetFile() { return m_file; }
    const std::string& GetDraftPath() const { return m_draftPath; }

    // Creates the query's file at path, an empty query of the file type, and moves the handle
    // onto it. FALSE, with the message shown and the handle back on the draft, when a file of
    // that name exists or the file cannot be made or written.
    BOOL StartFile(const std::string& path, DWORD fileType);
    // The new file could not be written whole: it is removed and the handle is back on the
    // draft, so that OK can be pressed again.
    void Abandon();
    // The new file is done: the handle is closed (its owner opens it its own way) and the
    // draft is removed.
    void Finish();

    // What a refusal to make a new query begins with.
    static constexpr const char* CREATE_REFUSED = "The query cannot be created. ";
    // The message of a new file that could not be made at path, from the last error.
    static std::string CreateFailureText(const std::string& path);

private:
    void ReopenDraft();
    void RemoveDraft();

    Platform::CFileHandle m_file;
    std::string m_draftPath;
    std::string m_path;  // the new file while the pages write it
};
