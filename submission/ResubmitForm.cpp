#include "submission/ResubmitForm.h"

#include <cstdio>
#include <memory>

#include "browser/JournalRecorder.h"
#include "browser/ReceiveRecord.h"
#include "browser/SendRecord.h"
#include "platform/Clock.h"
#include "platform/FileSystem.h"
#include "platform/LastError.h"
#include "storage/DbfTable.h"
#include "storage/MessageEscape.h"
#include "storage/TextFunctions.h"

namespace {

constexpr char kLockFailed[] = "Unable to perform a Resubmit. Please try again.";
constexpr DWORD kCollisionWait = 100;
constexpr size_t kUncArea = 255;

// The failure of the call that just failed, in the user's words.
COutcome LastFailure(const std::string& text)
{
    return COutcome::Failed(Platform::GetLastError(), text);
}

}  // namespace

const std::vector<CResubmitForm::CFieldText>& CResubmitForm::GetFieldTexts()
{
    static const std::vector<CFieldText> texts = {
        {"PRI_DEST", "Number", &CResubmitForm::number},
        {"COVER_FILE", "Cover Page", &CResubmitForm::coverPage},
        {"SENDER_1", "From", &CResubmitForm::from1},
        {"SENDER_2", "From (second line)", &CResubmitForm::from2},
        {"SEND_TO_1", "To", &CResubmitForm::to1},
        {"SEND_TO_2", "To (second line)", &CResubmitForm::to2},
        {"SUBJECT", "Subject", &CResubmitForm::subject},
    };
    return texts;
}

COutcome CResubmitForm::ValidateAttachments()
{
    for (const std::string& attachment : attachments) {
        Platform::CFileHandle file;
        if (!file.Open(attachment.c_str(), Platform::ACCESS_READ,
                       Platform::SHARE_READ_WRITE,
                       Platform::Disposition::OpenExisting))
            return LastFailure(EscapeForMessage(attachment) + " is not valid");
    }
    return COutcome();
}

const char* CResubmitForm::GetPriorityCode() const
{
    if (priority == "Urgent")
        return "U";
    if (priority == "Immediate")
        return "I";
    return "R";
}

BOOL CResubmitForm::CarriesDocument() const
{
    if (resubmitMode && !attachmentsChanged)
        return !IsBlankText(sourceFile.c_str());
    for (const std::string& attachment : attachments) {
        if (!IsBlankText(attachment.c_str()))
            return TRUE;
    }
    return FALSE;
}

BOOL CResubmitForm::CanSubmit() const
{
    return !IsBlankText(number.c_str()) && (CarriesDocument() || !IsBlankText(coverPage.c_str()));
}

// The documents and the key file are copied before a record is reserved in the pending table,
// so that its lock is held only while the record is filled and written; a request that is not
// written then takes them with it.
COutcome CResubmitForm::SubmitFromForm(CUserPrompt& prompt)
{
    if (requestWritten)
        return RetryDeletion();
    // The dialog keeps Send Now disabled for these; other callers are refused here, as a
    // request without a number or without anything to send would still be sent as done, and a
    // resubmitted source deleted for it.
    if (IsBlankText(number.c_str()))
        return COutcome::Failed(ERROR_INVALID_DATA, CSendRecord::kNoNumber);
    if (!CanSubmit())
        return COutcome::Failed(ERROR_INVALID_DATA, CSendRecord::kNothingToSend);
    if (COutcome valid = ValidateAttachments(); valid.IsFailed())
        return valid;
    CQueueRecord* source = outgoing ? static_cast<CQueueRecord*>(outgoing) : incoming;
    if (!source)
        return COutcome::Failed(ERROR_INVALID_FUNCTION);
    // A source in the pending queue itself shares its table file with the new record.
    const BOOL sourceInPending = outgoing && outgoing->LiesInPendingQueue();

    CPath pendingPath;
    source->GetPendingPath(pendingPath);
    if (!pendingPath.Exists())
        return CSendRecord::GetPendingFailure(Platform::GetLastError(), "Unable to locate Pending File");
    CPath directory(pendingPath);
    directory.RemoveFileName();

    m_made.Keep();  // what an earlier call made belongs to its request or is gone
    CPath sendFile;
    BOOL fromSource = FALSE;
    if (COutcome copied = CopyAttachments(directory, sendFile, fromSource); copied.IsFailed())
        return m_made.Abandon(std::move(copied));
    CPath keyFile;
    if (!message.empty()) {
        CPath keyDirectory(directory);
        WriteKeyFile(keyDirectory, keyFile);  // without a key file the request goes on
    }

    // The sources are locked before the pending table, in the order that Submit's callers take
    // them (source, then pending queue): two users resubmitting at once with opposite orders
    // would hold each other off until one side's retries ran out.
    BOOL outgoingLocked = FALSE;
    BOOL incomingLocked = FALSE;
    if (!LockSources(sourceInPending, outgoingLocked, incomingLocked))
        return m_made.Abandon(kLockFailed);
    auto pending = std::make_unique<CSendRecord>(pendingPath.GetText());
    if (!pending->GetTable()) {
        const DWORD error = Platform::GetLastError();
        UnlockSources(outgoingLocked, incomingLocked);
        return m_made.Abandon(CSendRecord::GetPendingFailure(error, kLockFailed));
    }
    if (const std::string tooLong = FindTooLongText(*pending); !tooLong.empty()) {
        pending.reset();
        UnlockSources(outgoingLocked, incomingLocked);
        return m_made.Abandon(COutcome::Failed(ERROR_INVALID_DATA, tooLong));
    }
    FillRecord(*pending, sendFile, keyFile);
    if (!pending->WriteRecord()) {
        const DWORD error = Platform::GetLastError();
        pending.reset();
        UnlockSources(outgoingLocked, incomingLocked);
        return m_made.Abandon(COutcome::Failed(error, "Unable to create Send Record"));
    }
    m_made.Keep();
    // The request is complete: release the pending table before a source that lies in it is
    // deleted through its own table object. The source's lock stays until the dialog releases
    // its record objects.
    const CJournalEntry request = CJournalRecorder::MakeEntry(*pending, *source);
    pending.reset();
    // The request is in the queue: the journal records it, with the queue released, and never
    // fails it.
    CJournalRecorder::Record(request, prompt);
    if (!resubmitMode)
        return COutcome();
    requestWritten = TRUE;
    m_sendFileFromSource = fromSource;
    return FinishDeletion(outgoingLocked, incomingLocked);
}

// The request is written; the source fax is deleted under its lock as on the first try.
COutcome CResubmitForm::RetryDeletion()
{
    BOOL outgoingLocked = FALSE;
    BOOL incomingLocked = FALSE;
    if (!LockSources(outgoing && outgoing->LiesInPendingQueue(), outgoingLocked, incomingLocked))
        return LastFailure(kLockFailed);
    return FinishDeletion(outgoingLocked, incomingLocked);
}

// The source's lock stays on success, until the dialog releases its record objects.
COutcome CResubmitForm::FinishDeletion(BOOL outgoingLocked, BOOL incomingLocked)
{
    if (!DeleteSource(m_sendFileFromSource)) {
        COutcome failure = LastFailure("Unable to delete FAX");
        UnlockSources(outgoingLocked, incomingLocked);
        return failure;
    }
    requestWritten = FALSE;
    return COutcome();
}

BOOL CResubmitForm::GetIncomingFile(CPath& file) const
{
    std::string path;
    const BOOL allowed = incoming->GetDisplayFile(path);
    file.Assign(path.c_str());
    if (!allowed)
        return FALSE;
    char unc[kUncArea];
    if (file.GetUncPath(unc, sizeof unc))
        file.Assign(unc);
    return TRUE;
}

// SEND_FILE of the request, by the first case that applies: the source's own file in resubmit
// mode with the attachments unchanged, a new send list for several attachments, a copy of the
// one attachment, or none.
COutcome CResubmitForm::CopyAttachments(const CPath& directory, CPath& sendFile, BOOL& fromSource)
{
    if (resubmitMode && !attachmentsChanged) {
        // RECV_FILE is relative to the receive table; the fax server needs the full name, and
        // one inside the table's directory.
        if (incoming && !sourceFile.empty()) {
            if (!GetIncomingFile(sendFile))
                return COutcome::Failed(ERROR_ACCESS_DENIED,
                                        "Unable to locate - " + EscapeForMessage(sendFile.GetText()));
        } else {
            sendFile.Assign(sourceFile.c_str());
        }
        fromSource = TRUE;
        return COutcome();
    }
    if (attachments.size() > 1) {
        CPath listDirectory(directory);
        return WriteSendList(listDirectory, sendFile);
    }
    if (attachments.size() == 1) {
        CPath attach(directory);
        attach.Append("Attach");
        Platform::CreateDirectory(attach.GetText());
        return CopyIntoAttach(attach, attachments[0].c_str(), sendFile);
    }
    return COutcome();
}

// The copy keeps the extension of the document it copies. A document that cannot be copied is
// named, so that the user knows which one to look at.
COutcome CResubmitForm::CopyIntoAttach(const CPath& attach, const char* document, CPath& copy)
{
    const CPath original(document);
    Platform::CFileHandle file;
    if (CreateAttachFile(attach, original.GetExtension(), copy, file)) {
        file.Close();
        if (Platform::CopyFile(document, copy.GetText(), FALSE))
            return COutcome();
        copy.Assign("");
    }
    return LastFailure("Unable to copy " + EscapeForMessage(document) + " to " +
                       EscapeForMessage(attach.GetText()));
}

std::string CResubmitForm::FindTooLongText(const CSendRecord& pending) const
{
    const CQueueTable* table = pending.GetTable();
    for (const CFieldText& text : GetFieldTexts()) {
        const DbfFieldInfo* field = table->GetFieldInfo(table->FindField(text.field));
        const std::string& value = this->*text.text;
        if (field && field->type == 'C' && value.size() > static_cast<size_t>(field->length))
            return std::string("The ") + text.caption + " is longer than the " +
                   std::to_string(field->length) + " characters that the pending queue holds.";
    }
    return std::string();
}

// Fields the pending table lacks are skipped: their setter fails and is not checked.
void CResubmitForm::FillRecord(CSendRecord& pending, const CPath& sendFile,
                               const CPath& keyFile) const
{
    pending.SetFieldText("IDENT", "PxQueue", FALSE);
    pending.SetFieldText("PRI_DEST", number.c_str(), FALSE);
    pending.SetFieldText("COVER_FILE", coverPage.c_str(), FALSE);
    if (outgoing) {
        // The sender's settings of the fax go with it: its page header line and whether the
        // sender is told of the outcome.
        for (const char* name : {"USER_ID", "ACCOUNT", "HEADER", "NOTIFY"})
            outgoing->CopyField(pending, name);
        if (SendsTheSourcesPages())
            outgoing->CopyField(pending, "N_PAGES");
    }
    if (!sendFile.IsEmpty())
        pending.SetFieldText("SEND_FILE", sendFile.GetText(), FALSE);
    pending.SetFieldText("SENDER_1", from1.c_str(), FALSE);
    pending.SetFieldText("SENDER_2", from2.c_str(), FALSE);
    pending.SetFieldText("SEND_TO_1", to1.c_str(), FALSE);
    pending.SetFieldText("SEND_TO_2", to2.c_str(), FALSE);
    pending.SetFieldText("SUBJECT", subject.c_str(), FALSE);
    if (!keyFile.IsEmpty())
        pending.SetFieldText("KEY_FILE", keyFile.GetText(), FALSE);
    pending.SetSubmissionTime();
    pending.SetFieldText("PRIORITY", GetPriorityCode(), FALSE);
    pending.SetFieldText("SEND_TYPE", sendType.c_str(), FALSE);
}

// Changed attachments, or a cover page added or taken away, make another page count, which
// the fax server works out itself from a blank N_PAGES.
BOOL CResubmitForm::SendsTheSourcesPages() const
{
    std::string sourceCover;
    outgoing->GetFieldText("COVER_FILE", sourceCover, FALSE);
    return !attachmentsChanged &&
           IsBlankText(sourceCover.c_str()) == IsBlankText(coverPage.c_str());
}

// The pending table, then the outgoing source unless it lies in the pending table (its table
// object would wait for the new record's lock), then the incoming source. On failure the locks
// taken so far are released again.
BOOL CResubmitForm::LockSources(BOOL sourceInPending, BOOL& outgoingLocked, BOOL& incomingLocked)
{
    if (outgoing && !sourceInPending) {
        if (!outgoing->Lock())
            return FALSE;
        outgoingLocked = TRUE;
    }
    if (incoming) {
        if (!incoming->Lock()) {
            UnlockSources(outgoingLocked, FALSE);
            outgoingLocked = FALSE;
            return FALSE;
        }
        incomingLocked = TRUE;
    }
    return TRUE;
}

void CResubmitForm::UnlockSources(BOOL outgoingLocked, BOOL incomingLocked)
{
    if (outgoingLocked)
        outgoing->Unlock();
    if (incomingLocked)
        incoming->Unlock();
}

// An outgoing source goes with its files, as Delete takes them; with the attachments unchanged
// the request names the source's documents, which stay (the new request has its own key file).
// A received fax whose file the request names keeps that file.
BOOL CResubmitForm::DeleteSource(BOOL fromSource)
{
    if (outgoing)
        return attachmentsChanged ? outgoing->DeleteWithFiles(TRUE)
                                  : outgoing->DeleteKeepingDocuments();
    if (fromSource)
        return incoming->DeleteRecord();
    return incoming->Delete();
}

COutcome CResubmitForm::WriteSendList(CPath& directory, CPath& output)
{
    directory.Append("Attach");
    Platform::CreateDirectory(directory.GetText());
    Platform::CFileHandle list;
    if (!CreateAttachFile(directory, ".fls", output, list))
        return COutcome::Failed(Platform::GetLastError());
    for (const std::string& attachment : attachments) {
        if (attachment.empty())
            continue;
        CPath copy;
        if (COutcome copied = CopyIntoAttach(directory, attachment.c_str(), copy); copied.IsFailed()) {
            list.Close();
            output.Assign("");
            return m_made.Abandon(std::move(copied));
        }
        const std::string line = std::string(copy.GetText()) + "\r\n";
        DWORD written = 0;
        if (!list.Write(line.data(), static_cast<DWORD>(line.size()), &written) ||
            written != line.size()) {
            COutcome failure = LastFailure("Unable to write to Send File");
            list.Close();
            output.Assign("");
            return m_made.Abandon(std::move(failure));
        }
    }
    list.Close();
    return COutcome();
}

BOOL CResubmitForm::CreateAttachFile(const CPath& directory, const char* extension, CPath& output,
                                     Platform::CFileHandle& file)
{
    for (;;) {
        char name[16];
        snprintf(name, sizeof name, "%08x", static_cast<unsigned>(Platform::GetTickCount()));
        output.Assign(directory);
        output.Append((std::string(name) + (extension ? extension : "")).c_str());
        if (file.Open(output.GetText(), Platform::ACCESS_READ | Platform::ACCESS_WRITE, 0,
                      Platform::Disposition::CreateNew)) {
            m_made.Add(output.GetText());
            return TRUE;
        }
        const DWORD error = Platform::GetLastError();
        if (error != ERROR_FILE_EXISTS && error != ERROR_ALREADY_EXISTS) {
            output.Assign("");
            return FALSE;
        }
        Platform::Sleep(kCollisionWait);
    }
}

BOOL CResubmitForm::WriteKeyFile(CPath& directory, CPath& output)
{
    directory.Append("Attach");
    Platform::CreateDirectory(directory.GetText());
    Platform::CFileHandle file;
    if (!CreateAttachFile(directory, ".txt", output, file))
        return FALSE;
    DWORD written = 0;
    file.Write(message.data(), static_cast<DWORD>(message.size()), &written);
    file.Close();
    return TRUE;
}
