// CSendRecord's pending-queue writer: a copy of one outgoing fax as a new send request.
#include <algorithm>
#include <string>
#include <vector>

#include "browser/JournalRecorder.h"
#include "browser/SendRecord.h"
#include "platform/FileSystem.h"
#include "platform/UserInterface.h"
#include "resources/OrvaneModule.h"
#include "storage/MessageEscape.h"
#include "storage/TextList.h"

namespace {

constexpr size_t kPathArea = 255;

void ShowMessage(const std::string& text)
{
    Platform::GetUserInterface().MessageBox(text.c_str(), kProgramTitle, Platform::MB_OK);
}

}  // namespace

BOOL CSendRecord::Submit()
{
    // The copy is made from the buffer, which holds the caller's changes (the priority the
    // dialog chose); the fresh read only tells whether the slot still holds the listed fax.
    if (!m_table)
        return FALSE;
    const std::vector<BYTE> buffer(m_table->GetRecordBuffer(),
                                   m_table->GetRecordBuffer() + m_table->GetRecordLength());
    if (!LockListedRecord())
        return FALSE;
    std::copy(buffer.begin(), buffer.end(), m_table->GetRecordBuffer());
    // A source in the pending queue shares its table file with the new record, whose handle
    // must take the table's lock itself.
    const BOOL sharesPending = LiesInPendingQueue();
    if (sharesPending)
        m_table->Unlock();
    const BOOL submitted = SubmitCopy();
    if (!sharesPending)
        m_table->Unlock();
    return submitted;
}

BOOL CSendRecord::SubmitCopy()
{
    CPath pendingPath;
    GetPendingPath(pendingPath);
    if (!pendingPath.Exists()) {
        ShowMessage("Unable to locate Pending File");
        return FALSE;
    }
    // The pending table stays locked while the documents are copied; the caller reports a
    // table that cannot be opened or locked.
    CSendRecord pending(pendingPath.GetText());
    if (!pending.Lock())
        return FALSE;
    CPath attach(pendingPath);
    attach.RemoveFileName();
    attach.Append("Attach");
    const BOOL written = FillCopy(pending, attach);
    pending.Unlock();
    // The request is in the queue: the journal records it (and never fails it).
    if (written)
        CJournalRecorder::RecordRequest(pending, *this);
    return written;
}

// Fields the pending table lacks are skipped: their setter fails and is not checked. Nothing is
// undone on failure: copies stay in Attach and the reserved record stays deleted.
BOOL CSendRecord::FillCopy(CSendRecord& pending, const CPath& attach)
{
    std::string ident;
    GetFieldText("IDENT", ident, FALSE);
    pending.SetFieldText("IDENT", ident.empty() ? "PxQueue" : ident.c_str(), FALSE);
    for (const char* name : {"PRI_DEST", "COVER_FILE", "USER_ID", "ACCOUNT"})
        CopyField(pending, name);
    if (!CopySendFile(pending, attach))
        return FALSE;
    for (const char* name : {"SENDER_1", "SENDER_2", "SEND_TO_1", "SEND_TO_2", "SUBJECT"})
        CopyField(pending, name);
    if (!CopyKeyFile(pending, attach))
        return FALSE;
    pending.SetSubmissionTime();
    CopyField(pending, "PRIORITY");
    CopyField(pending, "SEND_TYPE");
    if (!pending.WriteRecord()) {
        ShowMessage("Unable to create Send Record");
        return FALSE;
    }
    return TRUE;
}

void CSendRecord::CopyField(CSendRecord& pending, const char* name)
{
    std::string text;
    GetFieldText(name, text, FALSE);
    pending.SetFieldText(name, text.c_str(), FALSE);
}

BOOL CSendRecord::CopySendFile(CSendRecord& pending, const CPath& attach)
{
    std::string sendFile;
    GetFieldText("SEND_FILE", sendFile, FALSE);
    if (sendFile.empty())
        return TRUE;
    if (IsSendList(sendFile.c_str()))
        return CopySendList(pending, attach, sendFile);

    const CPath document(sendFile.c_str());
    if (!document.Exists()) {
        ShowMessage("Unable to locate send file - " + EscapeForMessage(sendFile));
        return FALSE;
    }
    Platform::CreateDirectory(attach.GetText());
    CPath copy;
    if (!CopyIntoAttach(attach, sendFile.c_str(), copy))
        return FALSE;
    pending.SetFieldText("SEND_FILE", copy.GetText(), FALSE);
    return TRUE;
}

// A new list in Attach naming a copy of every document of the old list, each line ended by
// CR LF.
BOOL CSendRecord::CopySendList(CSendRecord& pending, const CPath& attach, const std::string& list)
{
    CTextList documents;
    if (!documents.LoadTextFile(list.c_str())) {
        ShowMessage("Unable to locate file - " + EscapeForMessage(list));
        return FALSE;
    }
    Platform::CreateDirectory(attach.GetText());
    char listPath[kPathArea];
    Platform::CFileHandle listFile;
    if (!attach.CreateUniqueFile(listPath, sizeof listPath, "PxQ", ".fls", listFile)) {
        // No new list can be made: the request names the old one.
        pending.SetFieldText("SEND_FILE", list.c_str(), FALSE);
        return TRUE;
    }
    for (size_t i = 0; i < documents.GetCount(); ++i) {
        CPath copy;
        if (!CopyIntoAttach(attach, documents.GetAt(i), copy))
            return FALSE;
        const std::string line = std::string(copy.GetText()) + "\r\n";
        DWORD written = 0;
        if (!listFile.Write(line.data(), static_cast<DWORD>(line.size()), &written) ||
            written != line.size()) {
            ShowMessage("Unable to write to Send File");
            listFile.Close();
            return FALSE;
        }
    }
    listFile.Close();
    pending.SetFieldText("SEND_FILE", listPath, FALSE);
    return TRUE;
}

BOOL CSendRecord::CopyKeyFile(CSendRecord& pending, const CPath& attach)
{
    std::string keyFile;
    GetFieldText("KEY_FILE", keyFile, FALSE);
    if (keyFile.empty())
        return TRUE;
    if (!CPath(keyFile.c_str()).Exists()) {
        ShowMessage("Unable to locate file - " + EscapeForMessage(keyFile));
        return FALSE;
    }
    Platform::CreateDirectory(attach.GetText());
    char copyPath[kPathArea];
    Platform::CFileHandle copy;
    if (!attach.CreateUniqueFile(copyPath, sizeof copyPath, "PxQ", ".txt", copy)) {
        ShowMessage("Unable to create new KeyFile");
        return FALSE;
    }
    copy.Close();
    if (!Platform::CopyFile(keyFile.c_str(), copyPath, FALSE))
        return FALSE;
    pending.SetFieldText("KEY_FILE", copyPath, FALSE);
    return TRUE;
}

// Claims "PxQ" + digits + the source's extension in Attach by an exclusive create, then copies
// the source onto it.
BOOL CSendRecord::CopyIntoAttach(const CPath& attach, const char* source, CPath& copy)
{
    const CPath original(source);
    char copyPath[kPathArea];
    Platform::CFileHandle file;
    if (!attach.CreateUniqueFile(copyPath, sizeof copyPath, "PxQ", original.GetExtension(), file))
        return FALSE;
    file.Close();
    if (!Platform::CopyFile(source, copyPath, FALSE))
        return FALSE;
    copy.Assign(copyPath);
    return TRUE;
}
