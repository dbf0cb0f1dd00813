// A Windows path held as text; both "\" and "/" count as separators. Append adds the separator
// the path already uses ("\" for drive and UNC forms and for paths that hold one, otherwise "/").
#pragma once

#include "platform/FileHandle.h"
#include "storage/StringBuffer.h"

class CPath : public CStringBuffer {
public:
    CPath() = default;
    explicit CPath(const char* text) : CStringBuffer(text) {}

    // The part after the last separator (the whole path when there is none).
    const char* GetFileName() const;
    // From the last "." after the last separator to the end; "" when there is none.
    const char* GetExtension() const;
    void RemoveFileName();
    void Append(const char* text);
    void ReplaceExtension(const char* extension);
    BOOL IsDirectory() const;
    // TRUE when the file can be opened for reading with read and write sharing; an empty path
    // gives ERROR_FILE_NOT_FOUND.
    BOOL Exists() const;
    // Removes the directory and everything below it; a symbolic link is removed as a link,
    // never followed. With the delay flag, what cannot be removed now is scheduled for the
    // next start.
    BOOL DeleteTree(BOOL delay) const;
    // The path in network form, cut to size - 1 characters; FALSE leaves buffer empty.
    BOOL GetUncPath(char* buffer, size_t size) const;
    // Creates directory\prefix + digits + extension exclusively (read and write, no sharing)
    // and returns it open in file; the full path goes into buffer. FALSE when no name can be
    // had (ERROR_BUFFER_OVERFLOW when the digits do not fit).
    BOOL CreateUniqueFile(char* buffer, size_t size, const char* prefix, const char* extension,
                          Platform::CFileHandle& file) const;

    // The separator this path uses.
    char GetSeparator() const;
};
