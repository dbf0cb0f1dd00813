#include "browser/SendRecord.h"

#include <cstdio>
#include <cstring>

#include "platform/FileSystem.h"
#include "platform/LastError.h"
#include "platform/NativePath.h"
#include "storage/FileTime.h"
#include "storage/TextFunctions.h"
#include "storage/TextList.h"

CSendRecord::CSendRecord(CPxQueueDoc* document, const CResultRow& row) : CQueueRecord(document, row)
{
}

CSendRecord::CSendRecord(CPxQueueDoc* document, const char* tablePath, long record)
    : CQueueRecord(document, tablePath, record)
{
}

CSendRecord::CSendRecord(const char* tablePath) : CQueueRecord(tablePath)
{
    if (!m_table)
        return;
    if (!m_table->Lock()) {
        m_table.reset();
        return;
    }
    if (!m_table->Append()) {
        m_table->Unlock();
        m_table.reset();
        return;
    }
    m_holdsReservation = TRUE;
    m_table->Blank();
}

CSendRecord::~CSendRecord()
{
    if (m_holdsReservation && m_table)
        m_table->Unlock();
}

BOOL CSendRecord::GetFieldText(const char* name, std::string& text)
{
    return GetFieldText(name, text, TRUE);
}

BOOL CSendRecord::SetFieldText(const char* name, const char* value)
{
    return SetFieldText(name, value, TRUE);
}

BOOL CSendRecord::GetFieldText(const char* name, std::string& text, BOOL status)
{
    return ReadDisplayText(name, text, status, TRUE);
}

BOOL CSendRecord::SetFieldText(const char* name, const char* value, BOOL write)
{
    if (!write || m_record < 0) {
        if (!SetFieldValue(name, value, TRUE))
            return FALSE;
        return write ? m_table->Update() : TRUE;
    }
    // A listed fax is changed in a fresh read under the lock, never in the buffer read when the
    // object was made, so a change another user wrote since stays.
    if (!LockListedRecord())
        return FALSE;
    const BOOL written = SetFieldValue(name, value, TRUE) && m_table->Update();
    m_table->Unlock();
    return written;
}

CSendRecord::CancelResult CSendRecord::Cancel()
{
    if (!LockListedRecord())
        return CListedFax::IsGone(Platform::GetLastError()) ? CancelResult::NoLongerPending : CancelResult::Failed;
    if (IsCompleted(*m_table)) {
        m_table->Unlock();
        return CancelResult::NoLongerPending;
    }
    const BOOL written = SetFieldValue("PRIORITY", "0", TRUE) && m_table->Update();
    m_table->Unlock();
    return written ? CancelResult::Cancelled : CancelResult::Failed;
}

BOOL CSendRecord::IsCompleted(const CQueueTable& table)
{
    SYSTEMTIME completed;
    return table.GetDate(table.FindField("COMP_DATE/TIME"), completed);
}

BOOL CSendRecord::GetDisplayFile(std::string& path)
{
    path.clear();
    GetFieldText("CIU_FILE", path, FALSE);
    if (path.empty())
        GetFieldText("SEND_FILE", path, FALSE);
    return TRUE;
}

BOOL CSendRecord::DeleteWithFiles(BOOL deleteFiles)
{
    return DeleteRecordAndFiles(deleteFiles, FALSE);
}

BOOL CSendRecord::DeleteKeepingDocuments()
{
    return DeleteRecordAndFiles(TRUE, TRUE);
}

BOOL CSendRecord::DeleteRecordAndFiles(BOOL deleteFiles, BOOL keepDocuments)
{
    static const char* const kFileFields[] = {"CIU_FILE", "ARCH_FILE", "SEND_FILE", "KEY_FILE"};
    if (!LockListedRecord())
        return FALSE;
    std::string files[4];
    for (int i = 0; i < 4; ++i)
        GetFieldText(kFileFields[i], files[i], TRUE);
    const BOOL deleted = m_table->Delete();
    m_table->Unlock();
    if (deleted && deleteFiles) {
        const std::vector<std::string> kept =
            keepDocuments ? ResolveDocuments(files[2]) : std::vector<std::string>();
        for (const std::string& file : files)
            RemoveFile(file, kept);
    }
    return deleted;
}

namespace {

// TRUE when the path, resolved, is one of the kept files or a directory that holds one. The
// names come from every user of the share in any form (network or local, any case, through
// links), so they are compared as the files they lead to; a path that leads to nothing holds
// nothing to keep.
bool HoldsKeptFile(const char* path, const std::vector<std::string>& kept)
{
    std::string native;
    std::string resolved;
    if (kept.empty() || !Platform::ToNativePath(path, native) ||
        !Platform::GetResolvedPath(native.c_str(), resolved))
        return false;
    for (const std::string& file : kept) {
        if (file.compare(0, resolved.size(), resolved) == 0 &&
            (file.size() == resolved.size() || file[resolved.size()] == '/' ||
             file[resolved.size()] == '\\'))
            return true;
    }
    return false;
}

}  // namespace

std::vector<std::string> CSendRecord::ResolveDocuments(const std::string& sendFile) const
{
    std::vector<std::string> documents;
    if (sendFile.empty())
        return documents;
    std::vector<std::string> names = {sendFile};
    CTextList lines;
    if (IsSendList(sendFile.c_str()) && lines.LoadTextFile(sendFile.c_str())) {
        for (size_t i = 0; i < lines.GetCount(); ++i)
            names.emplace_back(lines.GetAt(i));
    }
    for (const std::string& name : names) {
        std::string native;
        std::string resolved;
        if (Platform::ToNativePath(name.c_str(), native) &&
            Platform::GetResolvedPath(native.c_str(), resolved))
            documents.push_back(resolved);
    }
    return documents;
}

// Failures are ignored; what cannot be removed now is scheduled for the next start. Nothing
// that is or holds a kept file is removed.
void CSendRecord::RemoveFile(const std::string& text, const std::vector<std::string>& kept) const
{
    if (text.empty() || HoldsKeptFile(text.c_str(), kept))
        return;
    CPath path(text.c_str());
    if (path.IsDirectory()) {
        // A whole tree goes only when it lies inside the queue's own directory.
        if (LiesInTableDirectory(path.GetText()))
            path.DeleteTree(TRUE);
        return;
    }
    if (strcmp(path.GetExtension(), ".fls") == 0)
        RemoveListedFiles(path, kept);
    Platform::DeleteFile(path.GetText());
}

// The lines of a list name documents; only regular files are deleted through them.
void CSendRecord::RemoveListedFiles(const CPath& list, const std::vector<std::string>& kept) const
{
    CTextList lines;
    if (!lines.LoadTextFile(list.GetText()))
        return;
    for (size_t i = 0; i < lines.GetCount(); ++i) {
        const char* line = lines.GetAt(i);
        if (Platform::IsRegularFile(line) && !HoldsKeptFile(line, kept))
            Platform::DeleteFile(line);
    }
}

void CSendRecord::SetSubmissionTime()
{
    CFileTime now;
    now.SetFromSystemTime(nullptr);
    char seconds[16];
    snprintf(seconds, sizeof seconds, "%u", static_cast<unsigned>(now.ToSeconds1970()));
    SetFieldText("SUB_DATE/TIME", seconds, FALSE);
}

void CSendRecord::CopyField(CSendRecord& pending, const char* name)
{
    if (!m_table || !pending.m_table)
        return;
    const int target = pending.m_table->FindField(name);
    if (pending.m_table->GetFieldType(target) == 'N') {
        const int index = m_table->FindField(name);
        if (m_table->GetFieldType(index) == 'N')
            pending.SetNumberField(target, m_table->GetInteger(index));
        return;
    }
    std::string text;
    GetFieldText(name, text, FALSE);
    pending.SetFieldText(name, text.c_str(), FALSE);
}

BOOL CSendRecord::SetNumberField(int index, DWORD value)
{
    const DbfFieldInfo* field = m_table->GetFieldInfo(index);
    if (!field || field->type != 'N')
        return FALSE;
    if (value == 0)
        return TRUE;
    char digits[16];
    const size_t length = static_cast<size_t>(snprintf(digits, sizeof digits, "%u", static_cast<unsigned>(value)));
    if (length > static_cast<size_t>(field->length))
        return FALSE;
    const std::string text = std::string(static_cast<size_t>(field->length) - length, ' ') + digits;
    return m_table->SetText(index, text.c_str());
}

COutcome CSendRecord::GetPendingFailure(DWORD error, const char* otherwise)
{
    const char* text = error == ERROR_SHARING_VIOLATION || error == ERROR_LOCK_VIOLATION ? kPendingInUse
                                                                                         : otherwise;
    return COutcome::Failed(error, text ? text : "");
}

BOOL CSendRecord::IsSendList(const char* path)
{
    CPath file(path);
    return CompareNoCase(file.GetExtension(), ".fls") == 0;
}
