// A dBase III table shared with other processes: header and field table, a one-record buffer,
// typed field access, append/update/delete under a nested whole-file lock, and reads and writes
// that retry on a fixed schedule of waits to ride over other processes' locks.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/FileHandle.h"
#include "platform/Types.h"

struct DbfFieldInfo {
    char name[32];   // up to 31 characters; merged date/time fields end in "DATE/TIME"
    char type;       // 'C', 'N', 'L', 'D', or 'T' for a merged date/time field
    int length;      // field length (for 'T' the date part's length)
    int decimals;
    int offset;      // inside the record; the first field has offset 1
    int index;       // position in the field table
};

class CDbfTable {
public:
    // A scan reads this much of the following records in one positioned read: few requests
    // on a share, where each is a round trip. Other processes' changes are seen block by
    // block, as the scan reaches them.
    static constexpr DWORD READ_AHEAD_BYTES = 1024 * 1024;

    CDbfTable(const char* fileName, DWORD access, DWORD share);
    virtual ~CDbfTable();
    CDbfTable(const CDbfTable&) = delete;
    CDbfTable& operator=(const CDbfTable&) = delete;

    // With a null name, reopens the stored name with the stored access and share mode.
    BOOL Open(const char* fileName, DWORD access, DWORD share);
    BOOL Open() { return Open(nullptr, 0, 0); }
    BOOL Close();
    BOOL IsOpen() const { return m_file.IsOpen(); }
    BOOL ReadHeader();

    virtual BOOL GoTo(long record);
    BOOL First();
    BOOL Next();
    BOOL Blank();
    BOOL Append();
    BOOL Update();
    BOOL Delete();
    BOOL Lock();
    BOOL Unlock();

    int GetFieldCount() const { return m_fieldCount; }
    long GetCurrentRecord() const { return m_current; }
    DWORD GetRecordCount() const { return m_recordCount; }
    const char* GetFileName() const { return m_fileName.c_str(); }
    int FindField(const char* name) const;
    const char* GetFieldName(int index) const;
    char GetFieldType(int index) const;
    const DbfFieldInfo* GetFieldInfo(int index) const;
    int GetFieldDisplayWidth(int index) const;

    BOOL GetText(int index, char* buffer, int maxLength) const;
    // The text GetText would copy with maxLength, as a span of the current record: no copy and
    // no terminator. FALSE, with an empty span, for a date field or one that is none.
    BOOL GetTextSpan(int index, int maxLength, const char*& text, size_t& length) const;
    // The bytes of a field that is no date as they lie in the current record, blanks and all.
    BOOL GetFieldBytes(int index, const char*& bytes, size_t& length) const;
    // The date part of a date field as it lies in the current record (the time of a date/time
    // field follows it).
    BOOL GetDateBytes(int index, const char*& bytes, size_t& length) const;
    DWORD GetInteger(int index) const;
    BOOL GetLogical(int index) const;
    BOOL GetDate(int index, SYSTEMTIME& time) const;
    BOOL SetText(int index, const char* text);
    BOOL SetLogical(int index, BOOL value);
    BOOL SetDate(int index, const SYSTEMTIME& time);

    // A scan that walks the records of [first, end) a read-ahead block at a time itself, as each
    // part of a parallel load walks its own range: reads the block of records from first on, at
    // most to end and to what the file holds, as Next reads one (one positioned read, the lock
    // checks, the retry schedule). FALSE with ERROR_NO_MORE_ITEMS when first is end or beyond,
    // else with the read's error; a file that ends before first gives ERROR_HANDLE_EOF.
    BOOL ReadBlock(DWORD first, DWORD end);
    // The records of the block read last: the number of its first, how many it holds, and the
    // bytes of its record first + i.
    DWORD GetBlockFirst() const { return DWORD(m_aheadFirst); }
    DWORD GetBlockCount() const { return DWORD(m_aheadCount); }
    const BYTE* GetBlockRecord(DWORD i) const { return m_ahead.data() + size_t(i) * m_recordLength; }
    // Bytes past a block's last record that may be read, for searches that load a word at a time.
    static constexpr size_t BLOCK_PADDING = 16;
    // Makes the block's record first + i current, read where it lies, for the getters.
    void SelectBlockRecord(DWORD i);
    // The records of a read-ahead block.
    DWORD GetBlockRecords() const;

    // The current record's bytes. A scan reads them where they lie in its read-ahead block; the
    // writable form copies them into the record buffer first.
    BYTE* GetRecordBuffer();
    const BYTE* GetRecordBuffer() const { return m_buffer.empty() ? nullptr : m_record; }
    DWORD GetRecordLength() const { return m_recordLength; }
    DWORD GetHeaderLength() const { return m_headerLength; }

    BOOL ReadAt(uint64_t offset, void* buffer, DWORD count);
    BOOL WriteAt(uint64_t offset, const void* buffer, DWORD count);

protected:
    BOOL RetryWait();
    BOOL WriteHeader();
    BOOL CheckField(int index) const;
    void DropReadAhead();
    // Copies a record read in place into the record buffer, so that it outlives the block and
    // can be changed.
    void OwnRecord();
    // A failed GoTo leaves a buffer that reads as deleted.
    void MarkNoRecord();
    // The unterminated text of a text field, as GetText cuts it.
    void FindText(const DbfFieldInfo& field, int maxLength, const BYTE*& text, size_t& length) const;
    BOOL ReadFromScan(long record);

    // The date (and for 'T' the time) of a date field; FALSE, all zero, when it is empty.
    BOOL ReadDate(const DbfFieldInfo& field, SYSTEMTIME& time) const;
    BOOL CheckHeader();
    BOOL ReadDescriptors();
    BOOL BuildFieldTable();
    void CheckTerminator();
    uint64_t RecordOffset(DWORD record) const;
    // Reads records from first on (up to the read-ahead size and end) into the read-ahead
    // block.
    BOOL ReadRecordBlock(DWORD first, DWORD end);
    // The first record from `from` on whose flag is not a blank, or the record count, read in
    // blocks that start at blockBytes and grow; FALSE when a block could not be read (found
    // then holds the record count).
    BOOL FindFreeRecord(DWORD from, DWORD blockBytes, DWORD& found);
    // Where an append's search under the lock starts: the first free record of a search
    // without the lock. FALSE, the last error kept, when that search could not be made.
    BOOL FindCandidate(DWORD& candidate);
    BOOL MarkDeleted();
    BOOL TruncateFrom(DWORD record);
    // Writes the header with the given count; on failure the header values stay as they were.
    BOOL WriteHeaderWithCount(DWORD count);
    void EncodeHeader(BYTE* header, DWORD count) const;
    // A positioned read or write with retries; a read succeeds once at least minimum bytes
    // (and at least one) arrived. ahead: the bytes a scan reads next (see CFileHandle::ReadAt).
    BOOL Transfer(BOOL write, uint64_t offset, void* buffer, DWORD count, DWORD minimum,
                  DWORD* done, DWORD ahead = 0);

    std::string m_fileName;
    DWORD m_access;
    DWORD m_share;
    Platform::CFileHandle m_file;

    BYTE m_version = 0;
    BYTE m_updateYear = 0;
    BYTE m_updateMonth = 0;
    BYTE m_updateDay = 0;
    DWORD m_recordCount = 0;
    DWORD m_headerLength = 0;
    DWORD m_recordLength = 0;

    std::vector<DbfFieldInfo> m_fields;
    int m_fieldCount = 0;
    std::vector<BYTE> m_buffer;   // max(record length, header length) bytes
    // The current record: the record buffer, or a record inside the read-ahead block; m_last
    // ends the bytes readable around it (word loads near a field's end stay below it).
    const BYTE* m_record = nullptr;
    const BYTE* m_last = nullptr;
    long m_current = -1;
    int m_lockCount = 0;
    BOOL m_flushAtUnlock = FALSE;  // an Update under the lock waits for the last Unlock's flush
    int m_retryPosition = 0;
    DWORD m_retryWaited = 0;  // of the current schedule entry
    BOOL m_repairTerminator = TRUE;

    // Read-ahead of a scan: records [m_aheadFirst, m_aheadFirst + m_aheadCount) as read by one
    // positioned read, followed by BLOCK_PADDING spare bytes; used only by GoTo calls that come
    // from Next, and by ReadBlock.
    std::vector<BYTE> m_ahead;
    long m_aheadFirst = 0;
    long m_aheadCount = 0;
    BOOL m_inScan = FALSE;
};

class CQueueTable : public CDbfTable {
public:
    using CDbfTable::CDbfTable;
    // Writes this table's header and descriptors with the given record count at the output
    // file's current position.
    BOOL WriteHeaderCopy(Platform::CFileHandle& output, DWORD recordCount);
};
