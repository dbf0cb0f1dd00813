// Builds a query file from scratch, for tests and the demo share (the program itself only
// rewrites query files). The file is laid out as the program lays out a file it rewrites:
// header (magic 1234567, size, file type, offsets 24 / columns / criteria), the table list
// (each path and its zero, one more zero; nothing for no tables), 84-byte column records, and
// the criteria, each criterion string followed by "+" in a section of (name length + value
// length + 6) bytes per criterion, zero-filled after the last "+" (nothing for no criteria).
//
// The record layout is written here on its own, not through the query classes, so that tests
// can hold the two against each other.
#pragma once

#include <string>

#include "platform/Types.h"

class CQueryFileWriter {
public:
    // fileType: 0 outgoing, 1 incoming.
    explicit CQueryFileWriter(DWORD fileType);

    // An empty path is not added: it would close the list.
    void AddTable(const char* path);
    // Name cut to 28 characters, caption to 38, as the program stores them.
    void AddColumn(BYTE typeCode, BYTE shown, DWORD width, DWORD textLength, const char* name,
                   const char* caption);
    // One stored criterion: name, operator text ("" for none) and value; criteria are stored in
    // the order added.
    void AddCriterion(const char* name, const char* operatorText, const char* value);

    // The file's bytes.
    std::string BuildImage() const;
    // Creates or replaces the file at path with BuildImage().
    BOOL Write(const char* path) const;

private:
    DWORD m_fileType;
    std::string m_tables;     // paths with their zeros, without the closing zero
    std::string m_columns;    // the column records
    std::string m_criteria;   // criterion strings and "+" separators with their zeros
    size_t m_criteriaSize = 0;
};
