// Writes dBase III tables from scratch, for tests, benchmarks and the demo share (the program
// itself never creates a table). Records stream to the file; Close writes the header with the
// final count. Raw overrides craft damaged files: a wrong version or update year, header or
// record lengths that disagree with the fields, a stored count that disagrees with the data,
// a missing header terminator, a trailing end-of-file byte.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/FileHandle.h"
#include "platform/Types.h"

class CDbfWriter {
public:
    CDbfWriter();
    ~CDbfWriter();
    CDbfWriter(const CDbfWriter&) = delete;
    CDbfWriter& operator=(const CDbfWriter&) = delete;

    // type 'C', 'N', 'L' or 'D' (any letter is stored as given); names longer than 10
    // characters are cut.
    void AddField(const char* name, char type, int length, int decimals = 0);

    void SetVersion(BYTE version) { m_version = version; }
    // The raw last-update bytes (year - 1900, month, day); the default is today.
    void SetUpdateDate(BYTE year, BYTE month, BYTE day);
    void SetStoredCount(DWORD count) { m_storedCount = count; }
    void SetHeaderLength(WORD length) { m_headerLength = length; }
    void SetRecordLength(WORD length) { m_recordLength = length; }
    void SetHeaderTerminator(bool present) { m_terminator = present; }
    void SetEndOfFileMarker(bool present) { m_endOfFileMarker = present; }

    // 32 * (fields + 1) + 1 and 1 + the field lengths unless overridden.
    WORD GetHeaderLength() const;
    WORD GetRecordLength() const;

    // The header as it would stand in the file for the given count.
    std::string EncodeHeader(DWORD count) const;
    // One record: the flag, then each value in descriptor order (a date/time pair is two
    // fields), numbers right-aligned, everything else left-aligned, cut at the field length;
    // missing values are blanks.
    std::string EncodeRecord(const std::vector<std::string>& values, bool deleted = false) const;

    // Creates (or replaces) the file and writes the header.
    BOOL Create(const char* path);
    BOOL AddRecord(const std::vector<std::string>& values, bool deleted = false);
    // Writes the pending records, the end-of-file byte if asked for and the final header.
    BOOL Close();
    DWORD GetRecordsWritten() const { return m_records; }

    // The whole table in one call.
    BOOL Write(const char* path, const std::vector<std::vector<std::string>>& records);

private:
    struct CField {
        std::string name;
        char type;
        int length;
        int decimals;
    };

    BOOL FlushPending();

    std::vector<CField> m_fields;
    BYTE m_version = 3;
    BYTE m_updateYear;
    BYTE m_updateMonth;
    BYTE m_updateDay;
    std::optional<DWORD> m_storedCount;
    std::optional<WORD> m_headerLength;
    std::optional<WORD> m_recordLength;
    bool m_terminator = true;
    bool m_endOfFileMarker = false;

    Platform::CFileHandle m_file;
    std::string m_pending;
    DWORD m_records = 0;
};
