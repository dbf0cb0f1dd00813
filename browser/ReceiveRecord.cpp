#include "browser/ReceiveRecord.h"

#include "platform/FileSystem.h"

namespace {

bool IsSeparator(char c)
{
    return c == '\\' || c == '/';
}

// A name below the table's directory: not rooted, no drive letter, no ".." component.
bool IsRelativeName(const std::string& name)
{
    if (name.empty() || IsSeparator(name[0]) || (name.size() > 1 && name[1] == ':'))
        return false;
    size_t start = 0;
    while (start <= name.size()) {
        size_t end = start;
        while (end < name.size() && !IsSeparator(name[end]))
            ++end;
        if (name.compare(start, end - start, "..") == 0)
            return false;
        start = end + 1;
    }
    return true;
}

}  // namespace

BOOL CReceiveRecord::GetFieldText(const char* name, std::string& text)
{
    return ReadDisplayText(name, text, TRUE, FALSE);
}

// The field is changed in a fresh read of the record under the lock, never in the buffer read
// when the object was made, so a change another user wrote since stays.
BOOL CReceiveRecord::SetFieldText(const char* name, const char* value)
{
    if (!LockListedRecord())
        return FALSE;
    const BOOL written = SetFieldValue(name, value, FALSE) && m_table->Update();
    m_table->Unlock();
    return written;
}

// The record goes first and the fax file only after it: a record that cannot be deleted (a
// table the user may not write) keeps its fax, where the other order would lose the fax and
// keep a record of nothing.
BOOL CReceiveRecord::Delete()
{
    if (!LockListedRecord())
        return FALSE;
    std::string name;
    GetFieldText("RECV_FILE", name);
    const BOOL deleted = m_table->Delete();
    m_table->Unlock();
    if (!deleted)
        return FALSE;
    if (!name.empty())
        RemoveFaxFile(name);
    return TRUE;
}

BOOL CReceiveRecord::DeleteRecord()
{
    if (!LockListedRecord())
        return FALSE;
    const BOOL deleted = m_table->Delete();
    m_table->Unlock();
    return deleted;
}

BOOL CReceiveRecord::GetDisplayFile(std::string& path)
{
    path.clear();
    std::string name;
    if (!GetFieldText("RECV_FILE", name) || name.empty())
        return TRUE;
    CPath file(m_tablePath);
    file.RemoveFileName();
    file.Append(name.c_str());
    path = file.GetText();
    return IsRelativeName(name) && LiesInTableDirectory(file.GetText());
}

// Failures are ignored: the record is gone, and what cannot be removed now is scheduled for the
// next start.
void CReceiveRecord::RemoveFaxFile(const std::string& name) const
{
    if (!IsRelativeName(name))
        return;
    CPath path(m_tablePath);
    path.RemoveFileName();
    path.Append(name.c_str());
    if (!LiesInTableDirectory(path.GetText()))
        return;
    if (path.IsDirectory())
        path.DeleteTree(TRUE);
    else
        Platform::DeleteFile(path.GetText());
}
