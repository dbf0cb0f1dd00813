// The left pane: the root "FAX Queues" over the directory of query files, its folders and then
// its files in name order (kept so after every rename and addition). Each file item keeps its
// query file open for the whole run (read and write, shared for reading and writing, so that no
// other copy can move it; read only when the user may only read it). Selecting a file item runs
// its query; a right click makes an item current without selecting it and offers menu 131 on a
// query file, menu 33400 on the root and a folder; a file's label can be edited in place to
// rename it. New queries (File > New and the menus' New Query...) and folders are made in the
// folder of the item, and query files and empty folders deleted, from here.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include <QIcon>
#include <QTreeWidget>

#include "browser/QueueTreeSink.h"
#include "editor/GeneralForm.h"
#include "platform/FileHandle.h"
#include "platform/Types.h"
#include "storage/SettingsFile.h"

class CPxQueueDoc;
class QAction;

class CPxQueueTreeView : public QTreeWidget, public CQueueTreeSink {
    Q_OBJECT

public:
    // One query file of the tree.
    struct CQueryFile {
        Platform::CFileHandle handle;
        std::string path;       // full native path
        BOOL readOnly = FALSE;  // the user may only read it: it runs, but is never written
    };

    CPxQueueTreeView(CPxQueueDoc& document, const CSettingsFile& settings,
                     const char* queriesDirectory, QWidget* parent);
    // Stores the tree's width as "SplitterWidth" and closes the query files.
    ~CPxQueueTreeView() override;
    // Stores the tree's width as "SplitterWidth".
    void StoreWidth();

    // Lists the directory again under a new root (the tree is built once, at creation).
    void BuildTree();

    // The query file of an item, or null (the root, a folder, a file that could not be opened).
    CQueryFile* GetQueryFile(const QTreeWidgetItem* item) const;
    // The item last selected or right-clicked.
    QTreeWidgetItem* GetCurrentItem() const { return m_current; }
    // TRUE while the selected item has a query file.
    BOOL IsQuerySelected() const { return m_querySelected; }
    CQueryFile* GetLoadedFile() const { return m_loaded; }
    // The item that holds the file, or null.
    QTreeWidgetItem* FindItem(const CQueryFile* file) const;
    // The query files of every item, in the tree's order.
    std::vector<CQueryFile*> GetQueryFiles() const;

    // Renames the item's query file to name (in its directory). FALSE, with a message, when the
    // name is not a plain file name, the file is read only, another file has the name or the
    // file is in use; the item keeps its label then.
    BOOL RenameItem(QTreeWidgetItem* item, const QString& name);
    // Starts editing the current item's label (Rename); a read-only query refuses.
    void StartRename();
    // The query editor for the context file; after OK the query runs again when it is the one
    // the list shows.
    void ShowProperties();

    // The folder a new query or folder goes into for item: a folder's or the root's own, a
    // query's folder; the Queries directory for none.
    std::string GetDirectoryFor(const QTreeWidgetItem* item) const;
    // That of the selected item: where File > New makes its query.
    std::string GetSelectedDirectory() const;
    // The new-query editor for a query in directory; after OK the tree lists the new query and
    // selects it, which runs it.
    void NewQuery(const std::string& directory);
    // Asks a new folder's name and makes it in directory; the tree lists it.
    void NewFolder(const std::string& directory);
    // Deletes the item's query file, or its folder when that is empty, after asking; the shown
    // query's list is emptied when its file goes. FALSE when nothing was deleted.
    BOOL DeleteItem(QTreeWidgetItem* item);
    // The item of a folder (or the root, for the Queries directory) by its path, or null.
    QTreeWidgetItem* FindFolderItem(const std::string& directory) const;
    // The item that lists the file at path as a new entry: added under its folder's item and
    // put in its place (it must be the path of a file not listed yet).
    QTreeWidgetItem* AddQueryFile(const std::string& path);

    // CQueueTreeSink: a query file got a new name; its item takes the label.
    void SetSelectedLabel(const char* text) override;

    // The main window's commands the tree takes, in the routing as the active view: Properties
    // and Rename of the File menu, enabled while a query file is selected.
    const QList<QAction*>& GetCommandActions() const { return m_commandActions; }
    // The actions of the context menus (menus 131 and 33400), enabled for the current item.
    const QList<QAction*>& GetContextActions() const { return m_contextActions; }
    // The tree's action of a command or a context menu entry, or null.
    QAction* FindAction(UINT id) const;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    // A right click opens the menu of the item under the mouse; Shift+F10 and the Menu key
    // that of the current item, at the item.
    void contextMenuEvent(QContextMenuEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    // The enabling of the actions after a change of the current or selected item.
    void UpdateActions();
    void OnNewQuery();
    void OnNewFolder();
    void OnDelete();
    void WalkDirectory(const std::string& directory, QTreeWidgetItem* parent);
    QTreeWidgetItem* AddFolderItem(const std::string& path, const std::string& name,
                                   QTreeWidgetItem* parent);
    QTreeWidgetItem* AddFileItem(const std::string& path, const std::string& name,
                                 QTreeWidgetItem* parent);
    // Puts the item in its place among its siblings; the selection and the current item stay.
    void PlaceItem(QTreeWidgetItem* item);
    // The folders a new query can go into, with their labels as the tree shows them.
    std::vector<CGeneralForm::CFolder> CollectFolders() const;
    BOOL DeleteFileItem(QTreeWidgetItem* item, CQueryFile& file);
    BOOL DeleteFolderItem(QTreeWidgetItem* item);
    // Takes the item out of the tree, selecting nothing in its place.
    void RemoveItem(QTreeWidgetItem* item);
    void LoadSelectedQuery();
    // The file of the query the document shows, or null.
    CQueryFile* FindShownFile() const;
    // Puts the selection back on the query shown (none: no selection) after a selection that
    // showed nothing else (an invalid query file, a cancelled prompt or load).
    void SelectShownQuery(CQueryFile* shown);
    // The first bytes of the file hold a size that matches its length.
    BOOL CheckQueryFile(CQueryFile& file);
    void ShowContextMenu(QTreeWidgetItem* item, const QPoint& globalPosition);
    void ShowKeyboardMenu();
    // Whether a file item can be renamed now; shows why not.
    BOOL CanRename(const CQueryFile& file) const;
    // The query editor's General page moved the file to name: the file's item and path follow.
    void TakeEditorRename(CQueryFile& file, const std::string& name);

    CPxQueueDoc& m_document;
    CSettingsFile m_settings;
    std::string m_queriesDirectory;
    std::vector<std::unique_ptr<CQueryFile>> m_files;
    QIcon m_rootIcon;
    QIcon m_folderIcon;
    QIcon m_fileIcon;
    QTreeWidgetItem* m_current = nullptr;
    CQueryFile* m_context = nullptr;
    CQueryFile* m_loaded = nullptr;
    BOOL m_querySelected = FALSE;
    QList<QAction*> m_commandActions;
    QList<QAction*> m_contextActions;
};
