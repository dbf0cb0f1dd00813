// The General page of the query editor as plain data: the query's file name, its folder kind
// and its table files, with the page's change flags. The page draws the fields and routes its
// controls' events here; Apply renames the file and rewrites the header and table list.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/FileHandle.h"
#include "platform/Types.h"

class CGeneralForm {
public:
    // Control ids of dialog 132.
    enum : int {
        ID_FILE_TYPE = 1000,
        ID_SELECTED_FILES = 1001,
        ID_ADD = 1002,
        ID_REMOVE = 1003,
        ID_FOLDER_NAME = 1027,
    };
    // File Type values (the combo box's item data) and "no selection".
    enum : int { TYPE_NONE = -1, TYPE_OUTGOING = 0, TYPE_INCOMING = 1 };

    // onRenamed is told the new file name after a successful rename, so the owner of the file
    // relabels its own item; it may be empty.
    CGeneralForm(Platform::CFileHandle& file, std::function<void(const std::string&)> onRenamed);

    // Fills the fields from a definition of the file and clears the change flags; FALSE for an
    // invalid query file (the message is shown).
    BOOL Load();

    // The Folder Name edit's text (UTF-8); any change counts, even back to the old text.
    const std::string& GetFolderName() const { return m_folderName; }
    void SetFolderName(const std::string& name);
    BOOL IsFolderNameEnabled() const { return m_folderNameEnabled; }
    // TYPE_OUTGOING, TYPE_INCOMING, or TYPE_NONE for a stored type that is neither.
    int GetFileType() const { return m_fileType; }
    void SetFileType(int type);
    // The table paths as the stored cp1252 text, in the list box's order: sorted without
    // regard to case, as a sorted list box keeps them.
    const std::vector<std::string>& GetTables() const { return m_tables; }
    // Adds a chosen file's full path (UTF-8, a native path); FALSE, with a message, when it
    // holds a character that a query file cannot store. The same path may be added twice.
    BOOL AddTable(const std::string& path);
    // Removes entry index; an index outside the list does nothing and sets no flag.
    void RemoveTable(int index);

    BOOL IsNameChanged() const { return m_nameChanged; }
    BOOL AreFilesChanged() const { return m_filesChanged; }
    BOOL IsTypeChanged() const { return m_typeChanged; }

    // Renames the file when the name changed, then rewrites type and tables when they changed.
    // A refused name, a name another file has, a failed move or a failed write fails the
    // apply (focus: the control to show); nothing later is written then. After a failed move the Folder Name edit is
    // disabled and the name flag cleared, so a second OK applies the rest.
    BOOL Apply(int& focus);

private:
    void InsertSorted(const std::string& path);

    Platform::CFileHandle& m_file;
    std::function<void(const std::string&)> m_onRenamed;
    std::string m_folderName;
    BOOL m_folderNameEnabled = TRUE;
    int m_fileType = TYPE_NONE;
    DWORD m_storedType = 0;
    std::vector<std::string> m_tables;
    BOOL m_nameChanged = FALSE;
    BOOL m_filesChanged = FALSE;
    BOOL m_typeChanged = FALSE;
};
