// The form of the resubmit and copy-and-send dialog as plain data, and the writer that turns it
// into one send request in the pending queue. The dialog owns one form: it fills the texts from
// its controls and its one source fax, and its Send Now button calls SubmitFromForm when exactly
// one fax is in the dialog.
#pragma once

#include <string>
#include <vector>

#include "browser/AttachFiles.h"
#include "platform/FileHandle.h"
#include "platform/Types.h"
#include "storage/Outcome.h"
#include "storage/Path.h"

class CQueueRecord;
class CReceiveRecord;
class CSendRecord;
class CUserPrompt;

class CResubmitForm {
public:
    // A form text that ends in a text field of the request: the field, the caption of its
    // control and the text.
    struct CFieldText {
        const char* field;
        const char* caption;
        std::string CResubmitForm::*text;
    };
    // Number, Cover page, From 1 and 2, To 1 and 2, Subject, in the dialog's order.
    static const std::vector<CFieldText>& GetFieldTexts();

    virtual ~CResubmitForm() = default;

    // Opens every attachment for reading (with read and write sharing); the first that cannot
    // be opened fails with its path followed by " is not valid". The dialog takes the form
    // texts from its controls first.
    virtual COutcome ValidateAttachments();

    // "U" for "Urgent", "I" for "Immediate", "R" (Routine) for anything else.
    const char* GetPriorityCode() const;

    // The request would name a document: the source's own file in resubmit mode with the
    // attachments unchanged, otherwise an attachment that is not blank.
    BOOL CarriesDocument() const;
    // The request can be written: a Number that is not blank, and a document or a cover page.
    BOOL CanSubmit() const;

    // Writes one request from the form into pending.dbf beside the source's table; in resubmit
    // mode then deletes the source fax. What went wrong is returned for the caller to show; a
    // request that the journal cannot record is told through prompt. A form that CanSubmit
    // refuses, or a text longer than its field in the pending table, is refused; a request
    // that is not written leaves none of the files made for it in Attach. Once the request is
    // written, a later call (after the source could not be deleted) only tries the deletion
    // again: the fax is never sent twice.
    COutcome SubmitFromForm(CUserPrompt& prompt);
    // Makes directory\Attach (directory is left naming it), copies every attachment into it
    // and writes a new send list naming the copies; output gets the list's path, "" on failure.
    COutcome WriteSendList(CPath& directory, CPath& output);
    // Creates directory\ + the tick count as eight hexadecimal digits + extension exclusively,
    // waiting 100 ms and trying the then current tick count while the name exists; file holds
    // it open and output its path ("" on failure).
    BOOL CreateAttachFile(const CPath& directory, const char* extension, CPath& output,
                          Platform::CFileHandle& file);
    // Makes directory\Attach (directory is left naming it) and writes Message into a new ".txt"
    // file there; output gets its path, "" on failure.
    BOOL WriteKeyFile(CPath& directory, CPath& output);

    BOOL resubmitMode = FALSE;        // Resubmit (the source is deleted) or Copy & Send
    BOOL attachmentsChanged = FALSE;  // set by Add and Remove
    std::vector<std::string> attachments;  // full paths of the documents to send
    std::string number;               // PRI_DEST
    std::string coverPage;            // COVER_FILE
    std::string from1, from2;         // SENDER_1, SENDER_2
    std::string to1, to2;             // SEND_TO_1, SEND_TO_2
    std::string subject;              // SUBJECT
    std::string message;              // the key file's text
    std::string priority = "Routine"; // the Priority box's text
    std::string sourceFile;           // the source's SEND_FILE (or RECV_FILE) as read at filling
    std::string sendType;             // the outgoing source's SEND_TYPE as read at filling
    CSendRecord* outgoing = nullptr;  // the one source fax, not owned: outgoing ...
    CReceiveRecord* incoming = nullptr;  // ... or incoming
    BOOL requestWritten = FALSE;      // the request is in the pending queue; only the deletion is left

private:
    COutcome CopyAttachments(const CPath& directory, CPath& sendFile, BOOL& fromSource);
    // Fails naming a document that cannot be copied.
    COutcome CopyIntoAttach(const CPath& attach, const char* document, CPath& copy);
    // The first form text longer than its field in the pending table, as a message; "" when
    // every text fits.
    std::string FindTooLongText(const CSendRecord& pending) const;
    void FillRecord(CSendRecord& pending, const CPath& sendFile, const CPath& keyFile) const;
    // The source's page count describes the request: its documents and as many cover pages.
    BOOL SendsTheSourcesPages() const;
    BOOL LockSources(BOOL sourceInPending, BOOL& outgoingLocked, BOOL& incomingLocked);
    void UnlockSources(BOOL outgoingLocked, BOOL incomingLocked);
    BOOL DeleteSource(BOOL fromSource);
    COutcome RetryDeletion();
    COutcome FinishDeletion(BOOL outgoingLocked, BOOL incomingLocked);
    // The received fax's own file, by its full path (network form where it has one); FALSE for
    // a RECV_FILE that leads out of the receive table's directory (file then holds its path).
    BOOL GetIncomingFile(CPath& file) const;

    BOOL m_sendFileFromSource = FALSE;  // the request names the source's own file
    CAttachFiles m_made;  // files made in Attach for the request being written
};
