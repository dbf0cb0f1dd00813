// A handle on one fax: the queue table that holds its record, opened for reading and writing
// with read and write sharing and positioned on that record. Lives for one command or dialog;
// destroying it closes the table, which releases any lock still held on it.
//
// A record object addresses its fax by record number, and the table engine reuses a deleted
// slot at the next Append, so the number may name another fax by the time a command acts. An
// object made for a listed fax therefore keeps what the list showed of it (its submission or
// receive date and time, its fax number or receive file, as far as the row carries them) and,
// before it changes or deletes anything, re-reads the record under the table's lock and goes on
// only while that is still a live record with those values. Fields the fax server rewrites while
// it works on a fax (status, tries, try times) are not compared.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "browser/ListedFax.h"
#include "platform/Types.h"
#include "storage/DbfTable.h"
#include "storage/Outcome.h"
#include "storage/Path.h"

class CPxQueueDoc;
class CResultRow;
class CUserPrompt;

class CQueueRecord {
public:
    // The record of a query result: the table at the row's table index of the document's
    // current definition, positioned on the row's record number (GoTo is not checked).
    CQueueRecord(CPxQueueDoc* document, const CResultRow& row);
    // The record number in the table file; document may be null (no status texts then).
    CQueueRecord(CPxQueueDoc* document, const char* tablePath, long record);
    virtual ~CQueueRecord();
    CQueueRecord(const CQueueRecord&) = delete;
    CQueueRecord& operator=(const CQueueRecord&) = delete;

    // The display text of a field; the base leaves text untouched and reports TRUE.
    virtual BOOL GetFieldText(const char* name, std::string& text);
    // Sets a field; the base sets nothing and reports FALSE.
    virtual BOOL SetFieldText(const char* name, const char* value);
    // Deletes the fax; the base reports FALSE.
    virtual BOOL Delete();
    // Writes a copy of the fax into the pending queue, telling through prompt what cannot wait
    // for the outcome; the base does nothing and is done.
    virtual COutcome Submit(CUserPrompt& prompt);
    // The fax's document file that Display and Print hand to the desktop (empty when the record
    // names none). FALSE when the record names a file it refuses to hand out (a received fax's
    // file outside its table's directory); path then holds the name for the message. The base
    // names none.
    virtual BOOL GetDisplayFile(std::string& path);

    // The table's nested whole-file lock; FALSE without a table.
    BOOL Lock();
    BOOL Unlock();
    // Writes the record buffer back over the current record; FALSE without a table.
    BOOL WriteRecord();
    const CPath& GetTablePath() const { return m_tablePath; }
    // The open table positioned on the record, or null when the file could not be opened.
    CQueueTable* GetTable() const { return m_table.get(); }
    // Why there is no table: the error of opening it or of reading the record.
    DWORD GetTableError() const { return m_tableError; }

    // The pending queue of this record's table: pending.dbf in the table's directory, in
    // network form (\\server\share\...) when the directory has one.
    void GetPendingPath(CPath& path) const;
    // TRUE when the table's file name is pending.dbf, without regard to case.
    BOOL LiesInPendingQueue() const;

protected:
    // A record object on a table without a current record (the new-record object).
    explicit CQueueRecord(const char* tablePath);

    // Shared by both folder kinds: the display text (statusRule: STATUS reads as its status
    // text; showLogical: a true logical reads "T") and the buffer setter (datesFromSeconds: a
    // date/time field takes seconds since 1970, otherwise dates are refused).
    BOOL ReadDisplayText(const char* name, std::string& text, BOOL statusRule, BOOL showLogical);
    BOOL SetFieldValue(const char* name, const char* value, BOOL datesFromSeconds);

    // Takes the table's lock, re-reads the record and keeps the lock when it is still the fax
    // that was listed (see above); otherwise unlocks and fails with ERROR_FILE_NOT_FOUND. Fails
    // with the error that kept the object from its table when it has none, or with the lock's
    // or the read's own. The caller unlocks after its change.
    BOOL LockListedRecord();

    // Record fields are written by every user of the share, so file names taken from them are
    // checked before anything is removed. TRUE when path names an entry strictly inside the
    // directory that holds the table, after resolving links in the directories above it.
    BOOL LiesInTableDirectory(const char* path) const;

    std::unique_ptr<CQueueTable> m_table;  // null when the file could not be opened
    CPxQueueDoc* m_document;               // not owned; null for a new-record object
    CPath m_tablePath;
    long m_record = -1;  // the listed record; -1 for a new-record object

private:
    void OpenTable();
    void ApplyStatusRule(std::string& text);

    CListedFax m_listed;
    DWORD m_tableError = ERROR_INVALID_HANDLE;  // why m_table is null
};
