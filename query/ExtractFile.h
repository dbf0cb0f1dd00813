// An extract being written: a dBase file that the caller created, given the header of the
// query's first table and then raw records of that table's layout, a buffer at a time, so that
// memory does not grow with the records. The header's record count is written when the extract
// is finished; an extract that fails or is never finished is cut back to an empty file.
#pragma once

#include <vector>

#include "platform/FileHandle.h"
#include "platform/Types.h"

class CQueueTable;

class CExtractFile {
public:
    // headerTable: the open table whose header and descriptors the extract copies; it stays
    // open while the extract is written.
    explicit CExtractFile(CQueueTable& headerTable);
    ~CExtractFile();
    CExtractFile(const CExtractFile&) = delete;
    CExtractFile& operator=(const CExtractFile&) = delete;

    // Opens the existing file for this handle alone and writes the header.
    BOOL Open(const char* path);
    // The table's current record; ERROR_INVALID_DATA for a record of another length, which
    // would not match the header.
    BOOL Add(const CQueueTable& table);
    // Writes what is buffered and the header with the count of records added, and closes.
    BOOL Finish();

private:
    BOOL WriteBuffer();
    // Cuts the file back to nothing and closes it, keeping the last error.
    BOOL Abandon();

    CQueueTable& m_header;
    Platform::CFileHandle m_file;
    std::vector<BYTE> m_buffer;
    DWORD m_count = 0;
};
