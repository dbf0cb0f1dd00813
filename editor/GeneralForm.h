// The General page of the query editor as plain data: the query's file name, its folder kind
// and its table files, with the page's change flags. The page draws the fields and routes its
// controls' events here; Apply renames the file and rewrites the header and table list. For a
// new query the page also chooses the folder the query goes into ("Save In"); its name is then
// the name of the file to make, and Apply writes type and tables whatever changed.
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
        ID_SAVE_IN = 1004,  // a new query's folder
        ID_FOLDER_NAME = 1027,
    };
    // File Type values (the combo box's item data) and "no selection".
    enum : int { TYPE_NONE = -1, TYPE_OUTGOING = 0, TYPE_INCOMING = 1 };

    // A folder a new query can go into: its label (as the tree shows it) and its path.
    struct CFolder {
        std::string label;
        std::string path;
    };
    static constexpr const char* NEW_NAME = "New Query";
    static constexpr const char* NO_TABLE_TEXT =
        "A new query needs a table: add the queue table whose faxes it lists.";

    // onRenamed is told the new file name after a successful rename, so the owner of the file
    // relabels its own item; it may be empty.
    CGeneralForm(Platform::CFileHandle& file, std::function<void(const std::string&)> onRenamed);
    // The form of a new query edited in the draft file, to go into one of folders (folder: the
    // one chosen at first).
    CGeneralForm(Platform::CFileHandle& draft, std::vector<CFolder> folders, size_t folder);

    // Fills the fields from a definition of the file and clears the change flags; FALSE for an
    // invalid query file (the message is shown). A new query is named NEW_NAME, or NEW_NAME
    // and a number, as no entry of its folder is named.
    BOOL Load();

    BOOL IsNew() const { return m_new; }
    const std::vector<CFolder>& GetFolders() const { return m_folders; }
    size_t GetFolder() const { return m_folder; }
    void SetFolder(size_t folder);
    // The path of the file a new query makes: its folder and its name.
    std::string GetNewPath() const;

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

    // Checks what Apply would refuse before anything is written: a changed name that the name
    // rule refuses in the file's folder (CQueryRename::CheckName); for a new query its name in
    // the chosen folder, and a table list that is empty. FALSE shows the message and names the
    // control to focus.
    BOOL Check(int& focus) const;
    // Renames the file when the name changed, then rewrites type and tables when they changed.
    // A refused name, a failed move or a failed write fails the apply (focus: the control to
    // show); nothing later is written then. After a move that failed for another user's use of
    // the file the Folder Name edit is disabled and the name flag cleared, so a second OK
    // applies the rest; a refused name leaves the edit as it is, to be corrected.
    BOOL Apply(int& focus);

private:
    void InsertSorted(const std::string& path);

    Platform::CFileHandle& m_file;
    std::function<void(const std::string&)> m_onRenamed;
    BOOL m_new = FALSE;
    std::vector<CFolder> m_folders;
    size_t m_folder = 0;
    std::string m_folderName;
    BOOL m_folderNameEnabled = TRUE;
    int m_fileType = TYPE_NONE;
    DWORD m_storedType = 0;
    std::vector<std::string> m_tables;
    BOOL m_nameChanged = FALSE;
    BOOL m_filesChanged = FALSE;
    BOOL m_typeChanged = FALSE;
};
