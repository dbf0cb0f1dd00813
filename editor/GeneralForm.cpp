/*
 * Holds the General page's fields between reading a query and writing it back. Load fills them and
 * clears the change flags, the setters and table methods raise the flags, and Apply uses the flags
 * to decide what to do. The constructor fixes m_new, which makes Load suggest a name, Check test
 * name and tables regardless of flags, and Apply skip the rename. Load must come first, since
 * Apply falls back on the stored type it remembers.
 */
#include "editor/GeneralForm.h"

#include <algorithm>
#include <strings.h>

#include "editor/NewQueryFile.h"
#include "editor/QueryEditorFile.h"
#include "editor/QueryName.h"
#include "editor/QueryRename.h"
#include "query/QueryDefinition.h"
#include "storage/TextList.h"
#include "storage/Utf8Text.h"

CGeneralForm::CGeneralForm(Platform::CFileHandle& file,
                           std::function<void(const std::string&)> onRenamed)
    : m_file(file), m_onRenamed(std::move(onRenamed))
{
}

// m_folder is declared after m_folders, so the index is tested against the list already moved in.
// An index out of range becomes 0, which is also the value for an empty list; users of
// m_folders[m_folder] therefore test for empty first.
CGeneralForm::CGeneralForm(Platform::CFileHandle& draft, std::vector<CFolder> folders,
                           size_t folder)
    : m_file(draft), m_new(TRUE), m_folders(std::move(folders)),
      m_folder(folder < m_folders.size() ? folder : 0)
{
}

BOOL CGeneralForm::Load()
{
    const std::unique_ptr<CQueryDefinition> definition = CQueryEditorFile::Read(m_file);
    if (!definition)
        return FALSE;
    m_folderName = m_new ? CQueryName::FreeName(m_folders.empty() ? std::string()
                                                                   : m_folders[m_folder].path,
                                                NEW_NAME)
                         : CQueryRename::GetFileName(m_file);
    m_storedType = definition->GetFileType();
    // A stored type of 7, say, shows as TYPE_NONE, while m_storedType keeps the 7 for Apply to
    // write back.
    m_fileType = m_storedType == TYPE_OUTGOING || m_storedType == TYPE_INCOMING
                     ? int(m_storedType)
                     : TYPE_NONE;
    m_tables.clear();
    for (size_t i = 0; i < definition->GetTableCount(); ++i)
        InsertSorted(definition->GetTablePath(i));
    m_nameChanged = m_filesChanged = m_typeChanged = FALSE;
    return TRUE;
}

void CGeneralForm::SetFolderName(const std::string& name)
{
    m_folderName = name;
    m_nameChanged = TRUE;
}

// The name is not chosen anew for the other folder; Check tests it there.
void CGeneralForm::SetFolder(size_t folder)
{
    if (folder < m_folders.size())
        m_folder = folder;
}

std::string CGeneralForm::GetNewPath() const
{
    return m_folders.empty() ? m_folderName : m_folders[m_folder].path + "/" + m_folderName;
}

void CGeneralForm::SetFileType(int type)
{
    m_fileType = type;
    m_typeChanged = TRUE;
}

// The search needs m_tables already sorted by this same comparison, so new entries must come in
// through here. Adding "B.dbf" to a.dbf, b.dbf, c.dbf puts it between b.dbf and c.dbf.
void CGeneralForm::InsertSorted(const std::string& path)
{
    // A sorted list box puts a new entry after the entries that compare equal to it.
    const auto place = std::upper_bound(
        m_tables.begin(), m_tables.end(), path, [](const std::string& a, const std::string& b) {
            return strcasecmp(a.c_str(), b.c_str()) < 0;
        });
    m_tables.insert(place, path);
}

BOOL CGeneralForm::AddTable(const std::string& path)
{
    std::string stored;
    // The list takes the converted text, while the message shows the path as it was given.
    if (path.empty() || !CUtf8Text::ToAnsi(path.c_str(), stored)) {
        CQueryEditorFile::Show(
            (path + " cannot be added: a query file can only hold paths in the Windows "
                    "character set.").c_str());
        return FALSE;
    }
    InsertSorted(stored);
    m_filesChanged = TRUE;
    return TRUE;
}

void CGeneralForm::RemoveTable(int index)
{
    if (index < 0 || size_t(index) >= m_tables.size())
        return;
    m_tables.erase(m_tables.begin() + index);
    m_filesChanged = TRUE;
}

BOOL CGeneralForm::Check(int& focus) const
{
    std::string refusal;
    // A new query's name is tested even if the user never touched it: Load suggested it for the
    // folder chosen at that time, and SetFolder may have changed that since.
    if (m_new) {
        const std::string reason = CQueryName::Check(
            m_folders.empty() ? std::string() : m_folders[m_folder].path, m_folderName, "");
        if (!reason.empty())
            refusal = CNewQueryFile::CREATE_REFUSED + reason;
    } else if (m_nameChanged) {
        refusal = CQueryRename::CheckName(m_file.GetNativePath(), m_folderName);
    }
    if (!refusal.empty()) {
        CQueryEditorFile::Show(refusal.c_str());
        focus = ID_FOLDER_NAME;
        return FALSE;
    }
    // Only a new query is held to this; an existing one may be left without tables.
    if (m_new && m_tables.empty()) {
        CQueryEditorFile::Show(NO_TABLE_TEXT);
        focus = ID_ADD;
        return FALSE;
    }
    return TRUE;
}

BOOL CGeneralForm::Apply(int& focus)
{
    // A new query's name is the file it is written to; its type and tables are always written.
    if (!m_new && m_nameChanged) {
        // The rename goes first, so a refused or failed one returns before type and tables are
        // written.
        switch (CQueryRename::Rename(m_file, m_folderName)) {
        case CQueryRename::Result::Renamed:
            if (m_onRenamed)
                m_onRenamed(CQueryRename::GetFileName(m_file));
            break;
        case CQueryRename::Result::Unchanged:
            break;
        case CQueryRename::Result::Refused:
            focus = ID_FOLDER_NAME;
            return FALSE;
        case CQueryRename::Result::InUse:
            m_folderNameEnabled = FALSE;
            m_nameChanged = FALSE;
            focus = ID_FILE_TYPE;
            return FALSE;
        }
    }
    if (!m_new && !m_filesChanged && !m_typeChanged)
        return TRUE;
    const std::unique_ptr<CQueryDefinition> definition = CQueryEditorFile::Read(m_file);
    if (!definition) {
        focus = ID_SELECTED_FILES;
        return FALSE;
    }
    // The paths are handed over in the list's sorted order, so changing only the type also
    // replaces the order the tables had in the file.
    CTextList tables;
    for (const std::string& path : m_tables)
        tables.Append(path.c_str());
    // With no File Type chosen (a stored type that is neither kind) the stored type stays.
    const DWORD type = m_fileType == TYPE_NONE ? m_storedType : DWORD(m_fileType);
    if (!definition->SetFileTypeAndTables(type, tables)) {
        CQueryEditorFile::ShowWriteFailure(m_file);
        focus = ID_SELECTED_FILES;
        return FALSE;
    }
    return TRUE;
}
