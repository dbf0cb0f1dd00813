// The record object of an outgoing folder (file type 0): a sent, failed or pending fax, whose
// files CIU_FILE, ARCH_FILE, SEND_FILE and KEY_FILE name by full paths. Also the new-record
// object through which the pending-queue writers add a send request.
#pragma once

#include <string>
#include <vector>

#include "browser/JournalEntry.h"
#include "browser/QueueRecord.h"
#include "storage/Outcome.h"

class CAttachFiles;

class CSendRecord : public CQueueRecord {
public:
    // What both pending-queue writers say when another program holds pending.dbf locked or
    // open without sharing, so that no request can be written now.
    static constexpr char kPendingInUse[] =
        "The pending queue is in use by another program. Please try again.";
    // A request with neither a document nor a cover page would go out as an empty fax.
    static constexpr char kNothingToSend[] = "The fax has no document and no cover page to send.";
    static constexpr char kNoNumber[] = "The fax has no number to send to.";

    CSendRecord(CPxQueueDoc* document, const CResultRow& row);
    CSendRecord(CPxQueueDoc* document, const char* tablePath, long record);
    // A new record in the table (the pending queue): opens it, reserves a record with Append
    // and blanks the buffer. The reserved record reads as deleted for every reader until
    // WriteRecord. Its flag byte is no blank, so another writer's Append would pick the same
    // slot: the object therefore holds the table's lock from before the Append until it is
    // destroyed. When no record can be reserved the object has no table.
    explicit CSendRecord(const char* tablePath);
    ~CSendRecord() override;

    // The forms of the record list's callers: with the status text; setting writes at once.
    BOOL GetFieldText(const char* name, std::string& text) override;
    BOOL SetFieldText(const char* name, const char* value) override;
    // Text fields as stored (STATUS as its status text only with status), dates with date and
    // time, numbers in decimal, a true logical "T". TRUE also for a field the table lacks.
    BOOL GetFieldText(const char* name, std::string& text, BOOL status);
    // Sets a text, logical or date/time field in the buffer (a date/time takes seconds since
    // 1970 and stores the local time); writes the record only with write. With write, a listed
    // fax is re-read under the lock first and the field set in that fresh record, so changes
    // left in this object's buffer are not written with it.
    BOOL SetFieldText(const char* name, const char* value, BOOL write);
    // Deletes the record and, with deleteFiles, the fax's four files (a send list with the
    // files it names). The result is the record's deletion.
    BOOL DeleteWithFiles(BOOL deleteFiles);
    // Deletes the record and the fax's files except its documents (SEND_FILE and what a send
    // list names), which a new request of the same fax goes on naming: the fax image, the
    // archive copy and the key file go, and nothing that is one of the documents or holds one.
    BOOL DeleteKeepingDocuments();
    // The record list's Cancel: PRIORITY "0", written under the lock in a fresh read of the
    // listed fax while it is still pending. NoLongerPending when the fax server has taken it
    // (the slot holds nothing or another fax) or completed it; Failed leaves the reason in the
    // last-error value (a table that cannot be read or locked, a user who may only read it).
    enum class CancelResult { Cancelled, NoLongerPending, Failed };
    CancelResult Cancel();
    // Whether the table's current record has a completion date: sent or failed, no longer
    // pending. What the commands and their enabling go by.
    static BOOL IsCompleted(const CQueueTable& table);
    // Writes a copy of this fax into pending.dbf beside its table, with copies of its document
    // (or of every document of its send list) and key file in the Attach directory there. A
    // request the journal cannot record is told through prompt; it is written all the same.
    COutcome Submit(CUserPrompt& prompt) override;
    // CIU_FILE, or SEND_FILE when CIU_FILE is empty.
    BOOL GetDisplayFile(std::string& path) override;

    // SUB_DATE/TIME in the buffer becomes the time of submission (now, as local time).
    void SetSubmissionTime();
    // Sets the field of that name in the new record's buffer to this fax's value: a number as
    // its digits, right-aligned (0 leaves the field blank), anything else through its text. A
    // field that either table lacks is skipped.
    void CopyField(CSendRecord& pending, const char* name);
    // A send list file: the extension ".fls", without regard to case.
    static BOOL IsSendList(const char* path);
    // The failure of pending.dbf that cannot be opened or locked with the last error given:
    // kPendingInUse for a sharing or lock violation (another program holds it), otherwise the
    // text otherwise (null: none, for the caller to word).
    static COutcome GetPendingFailure(DWORD error, const char* otherwise = nullptr);

private:
    // request: the journal's entry of the request once it is written.
    COutcome SubmitCopy(CJournalEntry& request);
    BOOL DeleteRecordAndFiles(BOOL deleteFiles, BOOL keepDocuments);
    // The resolved paths of the fax's documents: SEND_FILE and the files a send list names.
    std::vector<std::string> ResolveDocuments(const std::string& sendFile) const;
    void RemoveFile(const std::string& path, const std::vector<std::string>& kept) const;
    void RemoveListedFiles(const CPath& list, const std::vector<std::string>& kept) const;
    // A number in a number field's buffer, right-aligned; FALSE when it does not fit.
    BOOL SetNumberField(int index, DWORD value);

    COutcome FillCopy(CSendRecord& pending, const CPath& attach, CAttachFiles& made);
    COutcome CopySendFile(CSendRecord& pending, const CPath& attach, CAttachFiles& made);
    COutcome CopySendList(CSendRecord& pending, const CPath& attach, const std::string& list,
                          CAttachFiles& made);
    COutcome CopyKeyFile(CSendRecord& pending, const CPath& attach, CAttachFiles& made);
    static BOOL CopyIntoAttach(const CPath& attach, const char* source, CPath& copy,
                               CAttachFiles& made);

    BOOL m_holdsReservation = FALSE;
};
