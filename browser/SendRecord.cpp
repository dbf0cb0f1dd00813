#include "browser/SendRecord.h"

#include <cstdio>
#include <cstring>

#include "platform/FileSystem.h"
#include "platform/LastError.h"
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
    static const char* const kFileFields[] = {"CIU_FILE", "ARCH_FILE", "SEND_FILE", "KEY_FILE"};
    if (!LockListedRecord())
        return FALSE;
    std::string files[4];
    for (int i = 0; i < 4; ++i)
        GetFieldText(kFileFields[i], files[i], TRUE);
    const BOOL deleted = m_table->Delete();
    m_table->Unlock();
    if (deleted && deleteFiles) {
        for (const std::string& file : files)
            RemoveFile(file);
    }
    return deleted;
}

// Failures are ignored; what cannot be removed now is scheduled for the next start.
void CSendRecord::RemoveFile(const std::string& text) const
{
    if (text.empty())
        return;
    CPath path(text.c_str());
    if (path.IsDirectory()) {
        // A whole tree goes only when it lies inside the queue's own directory.
        if (LiesInTableDirectory(path.GetText()))
            path.DeleteTree(TRUE);
        return;
    }
    if (strcmp(path.GetExtension(), ".fls") == 0)
        RemoveListedFiles(path);
    Platform::DeleteFile(path.GetText());
}

// The lines of a list name documents; only regular files are deleted through them.
void CSendRecord::RemoveListedFiles(const CPath& list) const
{
    CTextList lines;
    if (!lines.LoadTextFile(list.GetText()))
        return;
    for (size_t i = 0; i < lines.GetCount(); ++i) {
        const char* line = lines.GetAt(i);
        if (Platform::IsRegularFile(line))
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

BOOL CSendRecord::IsSendList(const char* path)
{
    CPath file(path);
    return CompareNoCase(file.GetExtension(), ".fls") == 0;
}
