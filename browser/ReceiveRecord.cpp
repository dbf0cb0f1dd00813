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

BOOL CReceiveRecord::SetFieldText(const char* name, const char* value)
{
    if (!SetFieldValue(name, value, FALSE))
        return FALSE;
    return m_table->Update();
}

// The record goes first and the fax file only after it: a record that cannot be deleted (a
// table the user may not write) keeps its fax, where the other order would lose the fax and
// keep a record of nothing.
BOOL CReceiveRecord::Delete()
{
    if (!m_table)
        return FALSE;
    std::string name;
    GetFieldText("RECV_FILE", name);
    if (!m_table->Delete())
        return FALSE;
    if (!name.empty())
        RemoveFaxFile(name);
    return TRUE;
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
