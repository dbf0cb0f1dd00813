// An extract being written: a dBase file that the caller created, given the header of the
// query's first table and then raw records of that table's layout, a buffer at a time, so that
// memory does not grow with the records. The header's record count is written when the extract
// is finished. It is written whole, readable by its owner alone: the records go to a temporary
// file beside it, which replaces the caller's file only when everything was written; an extract
// that fails or is never finished leaves the caller's file as it was (empty).
#pragma once

#include <vector>

#include "platform/FileHandle.h"
#include "platform/Types.h"
#include "platform/WholeFileWriter.h"

class CQueueTable;

class CExtractFile {
public:
    // headerTable: the open table whose header and descriptors the extract copies; it stays
    // open while the extract is written.
    explicit CExtractFile(CQueueTable& headerTable);
    ~CExtractFile();
    CExtractFile(const CExtractFile&) = delete;
    CExtractFile& operator=(const CExtractFile&) = delete;

    // Opens the existing file for this extract alone, which keeps it until the extract is
    // finished, and writes the header.
    BOOL Open(const char* path);
    // The table's current record; ERROR_INVALID_DATA for a record of another length, which
    // would not match the header.
    BOOL Add(const CQueueTable& table);
    // Writes what is buffered and the header with the count of records added, and closes.
    BOOL Finish();

private:
    BOOL WriteBuffer();
    // Drops what was written and lets the file go, keeping the last error.
    BOOL Abandon();

    CQueueTable& m_header;
    // The caller's file, held without sharing while the extract is written.
    Platform::CFileHandle m_file;
    Platform::CWholeFileWriter m_writer;
    std::vector<BYTE> m_buffer;
    DWORD m_count = 0;
};
