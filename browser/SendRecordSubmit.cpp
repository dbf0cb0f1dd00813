// CSendRecord's pending-queue writer: a copy of one outgoing fax as a new send request.
#include <algorithm>
#include <string>
#include <vector>

#include "browser/AttachFiles.h"
#include "browser/JournalRecorder.h"
#include "browser/SendRecord.h"
#include "platform/FileSystem.h"
#include "platform/LastError.h"
#include "storage/MessageEscape.h"
#include "storage/TextFunctions.h"
#include "storage/TextList.h"

namespace {

constexpr size_t kPathArea = 255;

}  // namespace

COutcome CSendRecord::Submit(CUserPrompt& prompt)
{
    // The copy is made from the buffer, which holds the caller's changes (the priority the
    // dialog chose); the fresh read only tells whether the slot still holds the listed fax.
    if (!m_table)
        return COutcome::Failed(GetTableError());
    // Without a document and a cover page the fax server would send an empty fax, and a
    // resubmitted source would be deleted for it.
    std::string sendFile;
    std::string cover;
    std::string number;
    GetFieldText("SEND_FILE", sendFile, FALSE);
    GetFieldText("COVER_FILE", cover, FALSE);
    GetFieldText("PRI_DEST", number, FALSE);
    if (IsBlankText(sendFile.c_str()) && IsBlankText(cover.c_str()))
        return COutcome::Failed(ERROR_INVALID_DATA, kNothingToSend);
    // Nor is a request without a number to dial sent anywhere.
    if (IsBlankText(number.c_str()))
        return COutcome::Failed(ERROR_INVALID_DATA, kNoNumber);
    const std::vector<BYTE> buffer(m_table->GetRecordBuffer(),
                                   m_table->GetRecordBuffer() + m_table->GetRecordLength());
    // A source in the pending queue shares its table file with the new record, whose handle
    // must take the table's lock itself.
    const BOOL sharesPending = LiesInPendingQueue();
    if (!LockListedRecord()) {
        const DWORD error = Platform::GetLastError();
        return sharesPending ? GetPendingFailure(error) : COutcome::Failed(error);
    }
    std::copy(buffer.begin(), buffer.end(), m_table->GetRecordBuffer());
    if (sharesPending)
        m_table->Unlock();
    CJournalEntry request;
    const COutcome submitted = SubmitCopy(request);
    if (!sharesPending)
        m_table->Unlock();
    // The request is in the queue: the journal records it, with no table locked any more, and
    // never fails it.
    if (submitted.Succeeded())
        CJournalRecorder::Record(request, prompt);
    return submitted;
}

COutcome CSendRecord::SubmitCopy(CJournalEntry& request)
{
    CPath pendingPath;
    GetPendingPath(pendingPath);
    if (!pendingPath.Exists())
        return GetPendingFailure(Platform::GetLastError(), "Unable to locate Pending File");
    // The pending table stays locked while the documents are copied. Another program that
    // holds it is named; the caller words a table that cannot be opened for another reason.
    CSendRecord pending(pendingPath.GetText());
    if (!pending.GetTable())
        return GetPendingFailure(Platform::GetLastError());
    if (!pending.Lock())
        return COutcome::Failed(Platform::GetLastError());
    CPath attach(pendingPath);
    attach.RemoveFileName();
    attach.Append("Attach");
    CAttachFiles made;
    COutcome written = FillCopy(pending, attach, made);
    if (written.Succeeded())
        request = CJournalRecorder::MakeEntry(pending, *this);
    pending.Unlock();
    return written;
}

// Fields the pending table lacks are skipped: their setter fails and is not checked. A request
// that is not written takes its copies in Attach with it; the reserved record stays deleted.
COutcome CSendRecord::FillCopy(CSendRecord& pending, const CPath& attach, CAttachFiles& made)
{
    std::string ident;
    GetFieldText("IDENT", ident, FALSE);
    pending.SetFieldText("IDENT", ident.empty() ? "PxQueue" : ident.c_str(), FALSE);
    for (const char* name : {"PRI_DEST", "COVER_FILE", "USER_ID", "ACCOUNT"})
        CopyField(pending, name);
    if (COutcome copied = CopySendFile(pending, attach, made); copied.IsFailed())
        return copied;
    for (const char* name : {"SENDER_1", "SENDER_2", "SEND_TO_1", "SEND_TO_2", "SUBJECT"})
        CopyField(pending, name);
    if (COutcome copied = CopyKeyFile(pending, attach, made); copied.IsFailed())
        return copied;
    pending.SetSubmissionTime();
    // The copy sends the same pages under the same header, so the server's page count and
    // notification carry over.
    for (const char* name : {"PRIORITY", "SEND_TYPE", "N_PAGES", "HEADER", "NOTIFY"})
        CopyField(pending, name);
    if (!pending.WriteRecord())
        return made.Abandon("Unable to create Send Record");
    made.Keep();
    return COutcome();
}

COutcome CSendRecord::CopySendFile(CSendRecord& pending, const CPath& attach, CAttachFiles& made)
{
    std::string sendFile;
    GetFieldText("SEND_FILE", sendFile, FALSE);
    if (sendFile.empty())
        return COutcome();
    if (IsSendList(sendFile.c_str()))
        return CopySendList(pending, attach, sendFile, made);

    const CPath document(sendFile.c_str());
    if (!document.Exists())
        return made.Abandon("Unable to locate send file - " + EscapeForMessage(sendFile));
    Platform::CreateDirectory(attach.GetText());
    CPath copy;
    if (!CopyIntoAttach(attach, sendFile.c_str(), copy, made))
        return made.Abandon();
    pending.SetFieldText("SEND_FILE", copy.GetText(), FALSE);
    return COutcome();
}

// A new list in Attach naming a copy of every document of the old list, each line ended by
// CR LF.
COutcome CSendRecord::CopySendList(CSendRecord& pending, const CPath& attach, const std::string& list,
                               CAttachFiles& made)
{
    CTextList documents;
    if (!documents.LoadTextFile(list.c_str()))
        return made.Abandon("Unable to locate file - " + EscapeForMessage(list));
    Platform::CreateDirectory(attach.GetText());
    char listPath[kPathArea];
    Platform::CFileHandle listFile;
    if (!attach.CreateUniqueFile(listPath, sizeof listPath, "PxQ", ".fls", listFile)) {
        // No new list can be made: the request names the old one.
        pending.SetFieldText("SEND_FILE", list.c_str(), FALSE);
        return COutcome();
    }
    made.Add(listPath);
    for (size_t i = 0; i < documents.GetCount(); ++i) {
        CPath copy;
        if (!CopyIntoAttach(attach, documents.GetAt(i), copy, made)) {
            listFile.Close();
            return made.Abandon();
        }
        const std::string line = std::string(copy.GetText()) + "\r\n";
        DWORD written = 0;
        if (!listFile.Write(line.data(), static_cast<DWORD>(line.size()), &written) ||
            written != line.size()) {
            listFile.Close();
            return made.Abandon("Unable to write to Send File");
        }
    }
    listFile.Close();
    pending.SetFieldText("SEND_FILE", listPath, FALSE);
    return COutcome();
}

COutcome CSendRecord::CopyKeyFile(CSendRecord& pending, const CPath& attach, CAttachFiles& made)
{
    std::string keyFile;
    GetFieldText("KEY_FILE", keyFile, FALSE);
    if (keyFile.empty())
        return COutcome();
    if (!CPath(keyFile.c_str()).Exists())
        return made.Abandon("Unable to locate file - " + EscapeForMessage(keyFile));
    Platform::CreateDirectory(attach.GetText());
    char copyPath[kPathArea];
    Platform::CFileHandle copy;
    if (!attach.CreateUniqueFile(copyPath, sizeof copyPath, "PxQ", ".txt", copy))
        return made.Abandon("Unable to create new KeyFile");
    made.Add(copyPath);
    copy.Close();
    if (!Platform::CopyFile(keyFile.c_str(), copyPath, FALSE))
        return made.Abandon();
    pending.SetFieldText("KEY_FILE", copyPath, FALSE);
    return COutcome();
}

// Claims "PxQ" + digits + the source's extension in Attach by an exclusive create, then copies
// the source onto it.
BOOL CSendRecord::CopyIntoAttach(const CPath& attach, const char* source, CPath& copy,
                                 CAttachFiles& made)
{
    const CPath original(source);
    char copyPath[kPathArea];
    Platform::CFileHandle file;
    if (!attach.CreateUniqueFile(copyPath, sizeof copyPath, "PxQ", original.GetExtension(), file))
        return FALSE;
    made.Add(copyPath);
    file.Close();
    if (!Platform::CopyFile(source, copyPath, FALSE))
        return FALSE;
    copy.Assign(copyPath);
    return TRUE;
}
