/*
 * Shows a directory of query files as a tree and turns selection, menus and keys into loading,
 * editing, renaming, adding and deleting. Each opened file is owned by m_files, while its item
 * carries a plain pointer to it in its data. m_current is the item the tree commands act on,
 * m_context the file whose properties are edited, and m_loaded the file last chosen for loading. A
 * selection change leads to LoadSelectedQuery, so code that rearranges items or selection without
 * wanting a load blocks signals first. The document's definition points at a handle inside
 * m_files, so that query is closed before its file is dropped.
 */
#include "windows/tree/PxQueueTreeView.h"

#include <algorithm>

#include <QAction>
#include <QContextMenuEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>

#include "browser/PxQueueDoc.h"
#include "editor/QueryEditorSheet.h"
#include "editor/QueryFolder.h"
#include "editor/QueryRename.h"
#include "platform/DirectorySearch.h"
#include "platform/FileSystem.h"
#include "platform/UserInterface.h"
#include "query/QueryDefinition.h"
#include "resources/OrvaneModule.h"
#include "resources/ResourceIds.h"
#include "storage/Path.h"
#include "storage/Utf8Text.h"
#include "windows/frame/MenuBuilder.h"
#include "windows/list/ContextMenu.h"
#include "windows/frame/KeyboardMenu.h"
#include "windows/dialogs/NewFolderDialog.h"
#include "windows/frame/ResourceImages.h"
#include "windows/tree/TreeLabelDelegate.h"

namespace {

constexpr char kRootLabel[] = "FAX Queues";
constexpr char kSplitterWidthKey[] = "MainWindow\0SplitterWidth";
constexpr int kFileRole = Qt::UserRole;

// Images of bitmap 150 (1 and 2, the open and closed yellow folders, are not shown).
enum {
    // The numbers are positions in the strip that LoadImageList returns, so they must follow the
    // order of the pictures in the bitmap.
    kImageNetwork = 0,
    kImageOpenGreyFolder = 3,
    kImageClosedGreyFolder = 4,
    kImageQuery = 5,  // a page under a magnifying glass: a query is no folder
};

void ShowMessage(const std::string& text)
{
    Platform::GetUserInterface().MessageBox(text.c_str(), kProgramTitle, Platform::MB_OK);
}

void SetStatusText(const std::string& text)
{
    Platform::GetUserInterface().SetStatusText(text.c_str());
}

// File names are shown as Unicode whatever bytes they hold.
QString LabelOf(const std::string& name)
{
    std::string utf8;
    CUtf8Text::AppendNative(utf8, name.c_str());
    return QString::fromStdString(utf8);
}

// An index past the end of the list is skipped, so a missing or short image strip gives an emptier
// icon and no out-of-range access.
QIcon MakeIcon(const QList<QPixmap>& images, int normal, int selected)
{
    QIcon icon;
    if (normal < images.size())
        icon.addPixmap(images[normal], QIcon::Normal);
    if (selected < images.size())
        icon.addPixmap(images[selected], QIcon::Selected);
    return icon;
}

BOOL OpenQueryFile(CPxQueueTreeView::CQueryFile& file)
{
    return CQueryRename::Open(file.handle, file.path, file.readOnly);
}

// Set on the root and on folders. The path is kept as raw bytes, since a file name need not be
// valid Unicode and a label could not be turned back into it.
constexpr int kDirectoryRole = Qt::UserRole + 1;

// The items of the tree: folders before files, each in name order (without regard to case,
// then exactly), as every rename and addition keeps them.
class CTreeItem : public QTreeWidgetItem {
public:
    // Qt keeps the type numbers below UserType for itself. The kind is fixed when the item is made
    // and read back through type().
    enum Kind { kRoot = QTreeWidgetItem::UserType, kFolder, kFile };

    CTreeItem(QTreeWidget* tree, const QString& label) : QTreeWidgetItem(tree, {label}, kRoot) {}
    CTreeItem(QTreeWidgetItem* parent, const QString& label, Kind kind)
        : QTreeWidgetItem(parent, {label}, kind)
    {
    }

    // sortChildren calls this. "alpha" comes before "Beta" because case is ignored at first; "Abc"
    // and "abc" tie there, and the exact comparison then puts "Abc" first, as 'A' (65) is below
    // 'a' (97). Without the second step the order of such a pair would depend on how they were
    // added.
    bool operator<(const QTreeWidgetItem& other) const override
    {
        if ((type() == kFolder) != (other.type() == kFolder))
            return type() == kFolder;
        const QString& a = text(0);
        const QString& b = other.text(0);
        const int folded = QString::compare(a, b, Qt::CaseInsensitive);
        return folded != 0 ? folded < 0 : a < b;
    }
};

// Gives an empty string for null and for a file item, which has no directory of its own;
// GetDirectoryFor relies on that to fall back to the queries directory.
std::string DirectoryOf(const QTreeWidgetItem* item)
{
    return item ? item->data(0, kDirectoryRole).toByteArray().toStdString() : std::string();
}

}  // namespace

// The order matters: icons and actions come first because BuildTree uses both, and the selection
// signal is connected after the tree is filled, so that filling it loads nothing.
CPxQueueTreeView::CPxQueueTreeView(CPxQueueDoc& document, const CSettingsFile& settings,
                                   const char* queriesDirectory, QWidget* parent)
    : QTreeWidget(parent),
      m_document(document),
      m_settings(settings),
      m_queriesDirectory(queriesDirectory)
{
    setObjectName(QString::number(IDW_PANE_TREE));
    setAccessibleName(QStringLiteral("Queries"));
    setHeaderHidden(true);
    setColumnCount(1);
    setRootIsDecorated(true);
    setItemsExpandable(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    // These triggers work just on items with the editable flag, which AddFileItem gives to files
    // it could open; folders and the root cannot be edited in place.
    setEditTriggers(QAbstractItemView::EditKeyPressed | QAbstractItemView::SelectedClicked);
    setItemDelegate(new CTreeLabelDelegate(*this));
    setIconSize(QSize(16, 16));

    const QList<QPixmap> images = CResourceImages::LoadImageList(IDB_TREE_ICONS, 16);
    m_rootIcon = MakeIcon(images, kImageNetwork, kImageNetwork);
    m_folderIcon = MakeIcon(images, kImageOpenGreyFolder, kImageClosedGreyFolder);
    m_fileIcon = MakeIcon(images, kImageQuery, kImageQuery);

    QAction* properties = CMenuBuilder::MakeCommandAction(ID_FILE_PROPERTIES, this);
    QAction* rename = CMenuBuilder::MakeCommandAction(ID_FILE_RENAME, this);
    // Must be filled before the loop below, because FindAction searches this list as well when it
    // looks for duplicates.
    m_commandActions = {properties, rename};
    // The two context menus share their tree commands: one action for each.
    for (const UINT menu : {IDR_QUERY_CONTEXT, IDR_FOLDER_CONTEXT}) {
        for (QAction* action : CMenuBuilder::MakeMenuActions(menu, this)) {
            // An id already held by either list keeps its first action and the second is deleted,
            // so one connection and one enabled state serve both menus.
            if (FindAction(CMenuBuilder::GetCommandId(action)))
                delete action;
            else
                m_contextActions.append(action);
        }
    }
    // The ID_FILE and ID_QUERY forms of a command share a slot; they differ in when UpdateActions
    // enables them. An id for which no action was made is passed over below.
    const std::pair<UINT, void (CPxQueueTreeView::*)()> handlers[] = {
        {ID_FILE_PROPERTIES, &CPxQueueTreeView::ShowProperties},
        {ID_QUERY_PROPERTIES, &CPxQueueTreeView::ShowProperties},
        {ID_FILE_RENAME, &CPxQueueTreeView::StartRename},
        {ID_QUERY_RENAME, &CPxQueueTreeView::StartRename},
        {ID_TREE_NEW_QUERY, &CPxQueueTreeView::OnNewQuery},
        {ID_TREE_NEW_FOLDER, &CPxQueueTreeView::OnNewFolder},
        {ID_TREE_DELETE, &CPxQueueTreeView::OnDelete},
    };
    for (const auto& [id, slot] : handlers) {
        if (QAction* action = FindAction(id))
            connect(action, &QAction::triggered, this, slot);
    }

    BuildTree();
    connect(this, &QTreeWidget::itemSelectionChanged, this, &CPxQueueTreeView::LoadSelectedQuery);
    m_document.SetTreeView(this);
}

CPxQueueTreeView::~CPxQueueTreeView()
{
    // The items go with the base class, which must not reach this object's handlers then.
    blockSignals(true);
    // The document may by now hold another view, whose registration must not be wiped.
    if (m_document.GetTreeView() == this)
        m_document.SetTreeView(nullptr);
    StoreWidth();
    // The document's definition refers to a file of the tree: the document lets go of it before
    // the file goes (the document may outlive the window).
    const CQueryDefinition* shown = m_document.GetDefinition();
    // Files are matched by the address of their handle. A definition that uses a handle from
    // outside this tree is left open.
    if (shown && std::any_of(m_files.begin(), m_files.end(),
                             [shown](const auto& file) { return &file->handle == shown->GetFile(); }))
        m_document.CloseQuery();
    m_files.clear();
}

void CPxQueueTreeView::StoreWidth()
{
    m_settings.WriteInt(kSplitterWidthKey, width());
}

void CPxQueueTreeView::BuildTree()
{
    // Emptying the tree can change the selection, which must not reach LoadSelectedQuery in the
    // middle of a rebuild.
    const QSignalBlocker quiet(this);
    clear();
    // Clearing destroyed the items, so an item pointer kept from before would dangle.
    m_current = nullptr;
    m_context = nullptr;
    m_querySelected = FALSE;
    auto* root = new CTreeItem(this, QString::fromLatin1(kRootLabel));
    root->setIcon(0, m_rootIcon);
    root->setData(0, kDirectoryRole, QByteArray::fromStdString(m_queriesDirectory));
    WalkDirectory(m_queriesDirectory, root);
    expandAll();
    viewport()->update();
    UpdateActions();
}

// Works in two passes: the directory is read to its end and its search closed, then the items are
// made. The recursion therefore never holds a search open for each level, and a message box from
// AddFileItem does not come up in the middle of one.
void CPxQueueTreeView::WalkDirectory(const std::string& directory, QTreeWidgetItem* parent)
{
    Platform::CDirectorySearch search;
    Platform::CFindData entry;
    std::vector<std::pair<std::string, BOOL>> entries;
    for (BOOL found = search.FindFirst((directory + "/*.*").c_str(), entry); found;
         found = search.FindNext(entry)) {
        if (entry.name == "." || entry.name == "..")
            continue;
        const std::string path = directory + "/" + entry.name;
        // Links are not followed (a link to a directory could make the walk endless), and only
        // regular files are opened (a FIFO would hang the window).
        if (Platform::IsSymbolicLink(path.c_str()))
            continue;
        const BOOL isDirectory = (entry.attributes & Platform::FILE_ATTRIBUTE_DIRECTORY) != 0;
        if (!isDirectory && !Platform::IsRegularFile(path.c_str()))
            continue;
        entries.emplace_back(entry.name, isDirectory);
    }
    search.Close();
    for (const auto& [name, isDirectory] : entries) {
        const std::string path = directory + "/" + name;
        if (isDirectory)
            WalkDirectory(path, AddFolderItem(path, name, parent));
        else
            AddFileItem(path, name, parent);
    }
    // One sort at the end covers all the children added above; each subfolder has already been
    // sorted by its own call.
    parent->sortChildren(0, Qt::AscendingOrder);
}

// Appends the folder as the last child. The caller puts it in order, WalkDirectory with its final
// sort and NewFolder through PlaceItem.
QTreeWidgetItem* CPxQueueTreeView::AddFolderItem(const std::string& path, const std::string& name,
                                                 QTreeWidgetItem* parent)
{
    auto* folder = new CTreeItem(parent, LabelOf(name), CTreeItem::kFolder);
    folder->setIcon(0, m_folderIcon);
    folder->setData(0, kDirectoryRole, QByteArray::fromStdString(path));
    return folder;
}

// Returns an item even when the file cannot be opened. Such an item has no file pointer and no
// editable flag, so it stays visible but cannot be loaded, renamed or deleted, and gets no context
// menu.
QTreeWidgetItem* CPxQueueTreeView::AddFileItem(const std::string& path, const std::string& name,
                                               QTreeWidgetItem* parent)
{
    auto* item = new CTreeItem(parent, LabelOf(name), CTreeItem::kFile);
    item->setIcon(0, m_fileIcon);
    auto file = std::make_unique<CQueryFile>();
    file->path = path;
    if (!OpenQueryFile(*file)) {
        ShowMessage("Unable to open file - " + path);
        return item;
    }
    item->setFlags(item->flags() | Qt::ItemIsEditable);
    // The address stays valid as m_files grows, because the vector moves the unique_ptr and not
    // the CQueryFile it owns. The item does not own the file, so the item must go before the file
    // does.
    item->setData(0, kFileRole, QVariant::fromValue(reinterpret_cast<quintptr>(file.get())));
    m_files.push_back(std::move(file));
    return item;
}

// Call this after a label changes or an item is added. Null and the root, which has no parent, are
// left alone.
void CPxQueueTreeView::PlaceItem(QTreeWidgetItem* item)
{
    // Sorting moves rows without taking them out: the selection, the current item and a label
    // editor stay with their items, and no selection change runs a query.
    if (QTreeWidgetItem* parent = item ? item->parent() : nullptr) {
        const QSignalBlocker quiet(this);
        parent->sortChildren(0, Qt::AscendingOrder);
    }
}

// Null comes back for the root, for folders and for files that did not open: the role was never
// set on them, and an empty QVariant converts to 0.
CPxQueueTreeView::CQueryFile* CPxQueueTreeView::GetQueryFile(const QTreeWidgetItem* item) const
{
    if (!item)
        return nullptr;
    return reinterpret_cast<CQueryFile*>(item->data(0, kFileRole).value<quintptr>());
}

// The result is in the order shown, unlike m_files, which keeps the order of opening. The
// const_cast is there because Qt's iterator takes a non-const tree; nothing is changed through it.
std::vector<CPxQueueTreeView::CQueryFile*> CPxQueueTreeView::GetQueryFiles() const
{
    std::vector<CQueryFile*> files;
    for (QTreeWidgetItemIterator it(const_cast<CPxQueueTreeView*>(this)); *it; ++it) {
        if (CQueryFile* file = GetQueryFile(*it))
            files.push_back(file);
    }
    return files;
}

QTreeWidgetItem* CPxQueueTreeView::FindItem(const CQueryFile* file) const
{
    // Without this check null would match the first item that has no file, which is the root.
    if (!file)
        return nullptr;
    for (QTreeWidgetItemIterator it(const_cast<CPxQueueTreeView*>(this)); *it; ++it) {
        if (GetQueryFile(*it) == file)
            return *it;
    }
    return nullptr;
}

void CPxQueueTreeView::LoadSelectedQuery()
{
    const QList<QTreeWidgetItem*> selected = selectedItems();
    QTreeWidgetItem* item = selected.isEmpty() ? nullptr : selected.first();
    // A cleared selection leaves the loaded query and the current item as they were.
    if (!item)
        return;
    m_current = item;
    m_querySelected = FALSE;
    // However the selection ends, the commands follow it.
    struct CUpdateOnExit {
        CPxQueueTreeView& tree;
        ~CUpdateOnExit() { tree.UpdateActions(); }
    } update{*this};
    Platform::CWaitCursor wait;
    CQueryFile* file = GetQueryFile(item);
    // A folder, the root or an unopened file stops here: it becomes current, and the query already
    // shown stays in the list.
    if (!file)
        return;
    // Taken before RunQuery can replace the document's definition, since a cancelled or invalid
    // load has to go back to this file.
    CQueryFile* const shown = FindShownFile();
    m_context = file;
    m_loaded = file;
    m_querySelected = TRUE;
    const std::string name = CPath(file->path.c_str()).GetFileName();
    SetStatusText("Loading Query - " + name);
    auto* definition = new CQueryDefinition(&file->handle);
    // An invalid definition is deleted here because it never reaches RunQuery; a valid one is
    // handed over and not touched again.
    if (!definition->IsValid()) {
        delete definition;
        ShowMessage(file->path + " - is an invalid query file.");
        SetStatusText(file->path + " - is an invalid query file. ");
        SelectShownQuery(shown);
        return;
    }
    // The tree is disabled while the load runs, so the files named here stay.
    const auto ended = [this, name, shown](BOOL) {
        // This can run after LoadSelectedQuery has returned, so name and shown are captured by
        // value.
        if (m_document.GetRecordSet().WasCancelled()) {
            // The query shown before is still shown.
            SetStatusText(name + " - Load cancelled");
            SelectShownQuery(shown);
        } else {
            SetStatusText(m_document.GetLoadedStatusText());
        }
        // The update on exit may have happened while the load was still running, so the commands
        // are brought up to date again at its end.
        UpdateActions();
    };
    if (!m_document.RunQuery(definition, TRUE, TRUE, TRUE, TRUE, ended)) {
        SetStatusText("Failed to Load - " + file->path);
        Platform::GetUserInterface().Beep();
    }
}

// Null means that no query is shown or that its file is not one of the tree's.
CPxQueueTreeView::CQueryFile* CPxQueueTreeView::FindShownFile() const
{
    const CQueryDefinition* definition = m_document.GetDefinition();
    for (const auto& file : m_files) {
        if (definition && definition->GetFile() == &file->handle)
            return file.get();
    }
    return nullptr;
}

// With null, or a file that has no item, the selection is cleared and the three pointers follow,
// so no query counts as selected.
void CPxQueueTreeView::SelectShownQuery(CQueryFile* shown)
{
    // The item the user went to stays the current one, so that the arrow keys go on from it
    // and a click on it tries again; only the selection goes back.
    const QSignalBlocker quiet(this);
    QTreeWidgetItem* item = FindItem(shown);
    m_current = item;
    m_context = shown;
    m_loaded = shown;
    m_querySelected = item != nullptr;
    // Selecting through the selection model leaves the view's current index alone, which
    // setCurrentItem would move. The view still repaints, as the model's own signals are not
    // blocked.
    if (item)
        selectionModel()->select(indexFromItem(item), QItemSelectionModel::ClearAndSelect);
    else
        selectionModel()->clearSelection();
    UpdateActions();
}

void CPxQueueTreeView::mousePressEvent(QMouseEvent* event)
{
    // A right press makes the item current without selecting it: selecting runs a query.
    if (event->button() == Qt::RightButton) {
        // A press on the empty area gives null. The delete command is then disabled, and a new
        // query or folder goes to the queries directory.
        m_current = itemAt(event->position().toPoint());
        UpdateActions();
        event->accept();
        return;
    }
    QTreeWidget::mousePressEvent(event);
}

void CPxQueueTreeView::contextMenuEvent(QContextMenuEvent* event)
{
    event->accept();
    // A request that did not come from the mouse has no useful pointer position, so the menu is
    // placed at the current item.
    if (event->reason() != QContextMenuEvent::Mouse) {
        ShowKeyboardMenu();
        return;
    }
    QTreeWidgetItem* item = itemAt(event->pos());
    if (item)
        m_current = item;
    UpdateActions();
    ShowContextMenu(item, event->globalPos());
}

void CPxQueueTreeView::keyPressEvent(QKeyEvent* event)
{
    if (CKeyboardMenu::IsMenuKey(*event)) {
        ShowKeyboardMenu();
        return;
    }
    QTreeWidget::keyPressEvent(event);
}

void CPxQueueTreeView::ShowKeyboardMenu()
{
    // The view's own current item is used, not m_current: after SelectShownQuery the two can
    // differ, and the user sees the keyboard focus on the view's.
    QTreeWidgetItem* item = currentItem();
    if (!item)
        return;
    m_current = item;
    UpdateActions();
    ShowContextMenu(item, CKeyboardMenu::GetPosition(*this, indexFromItem(item)));
}

// Reads in blocks of up to 4096 bytes and adds up their lengths. If bytes 4 to 7 are 34 12 00 00
// in hex, the size field is 0x1234, so the file passes when exactly 4660 bytes were read.
BOOL CPxQueueTreeView::CheckQueryFile(CQueryFile& file)
{
    // The whole file from its start: its size field (bytes 4 to 7) must equal what was read.
    BYTE header[8] = {};
    uint64_t total = 0;
    BYTE buffer[4096];
    for (;;) {
        DWORD done = 0;
        if (!file.handle.ReadAt(total, buffer, sizeof(buffer), &done))
            return TRUE;  // a file error: the menu is shown all the same
        if (done == 0)
            break;
        // The index counts from the start of the file, so a short first read is handled: after 5
        // bytes, the next block goes on filling at header[5].
        for (DWORD i = 0; i < done && total + i < sizeof(header); ++i)
            header[total + i] = buffer[i];
        total += done;
    }
    // The lowest byte comes first. The last one is widened before its shift, as a value of 0x80 or
    // more shifted by 24 would not fit in an int.
    const uint64_t size = header[4] | header[5] << 8 | header[6] << 16 | uint64_t(header[7]) << 24;
    // A file shorter than 8 bytes has no complete size field and fails whatever it holds.
    return total >= sizeof(header) && size == total;
}

void CPxQueueTreeView::ShowContextMenu(QTreeWidgetItem* item, const QPoint& globalPosition)
{
    if (!item)
        return;
    CQueryFile* file = GetQueryFile(item);
    UINT menuId = IDR_FOLDER_CONTEXT;
    if (item->type() == CTreeItem::kFile) {
        // A file that could not be opened gets no menu.
        if (!file)
            return;
        // ShowProperties edits the context file, so this makes the menu act on the query under the
        // pointer even when another one is selected.
        m_context = file;
        if (!CheckQueryFile(*file)) {
            ShowMessage("File - " + file->path + " is not a valid query.");
            return;
        }
        menuId = IDR_QUERY_CONTEXT;
    }
    UpdateActions();
    CContextMenu menu(menuId, m_contextActions, this);
    menu.Track(globalPosition);
}

// Tells the user about a refusal itself, so callers just return.
BOOL CPxQueueTreeView::CanRename(const CQueryFile& file) const
{
    if (!file.readOnly)
        return TRUE;
    ShowMessage("The query cannot be renamed. The query file is read-only.");
    return FALSE;
}

void CPxQueueTreeView::StartRename()
{
    QTreeWidgetItem* item = m_current;
    const CQueryFile* file = GetQueryFile(item);
    if (!file || !CanRename(*file))
        return;
    // NoUpdate makes the item current without selecting it; selecting would load the query before
    // its label could be edited.
    setCurrentItem(item, 0, QItemSelectionModel::NoUpdate);
    editItem(item, 0);
}

// Returns TRUE when the label stands as asked. The file is renamed first, and the path, label and
// caption change after that has succeeded, so a failure leaves the tree as it was.
BOOL CPxQueueTreeView::RenameItem(QTreeWidgetItem* item, const QString& name)
{
    CQueryFile* file = GetQueryFile(item);
    if (!file)
        return FALSE;
    // An unchanged label counts as success without touching the file, so this holds for a
    // read-only query too.
    if (name == item->text(0))
        return TRUE;
    // A name that could never be taken is told before the file's own refusal.
    const std::string newName = name.toStdString();
    const std::string refusal = CQueryRename::CheckName(file->path, newName);
    if (!refusal.empty()) {
        ShowMessage(refusal);
        return FALSE;
    }
    if (!CanRename(*file))
        return FALSE;
    if (CQueryRename::Rename(file->handle, newName, &file->readOnly) !=
        CQueryRename::Result::Renamed)
        return FALSE;
    file->path = CQueryRename::PathFor(file->path, newName);
    item->setText(0, name);
    // The new name may belong elsewhere among its siblings.
    PlaceItem(item);
    // The caption names the loaded query.
    const CQueryDefinition* shown = m_document.GetDefinition();
    if (shown && shown->GetFile() == &file->handle)
        m_document.SetTitle(newName.c_str());
    return TRUE;
}

// With no context file, or one without an item, the current item is relabelled instead. Null text
// gives an empty label.
void CPxQueueTreeView::SetSelectedLabel(const char* text)
{
    // The query file renamed elsewhere is the context file (the query editor's).
    QTreeWidgetItem* item = FindItem(m_context);
    if (!item)
        item = m_current;
    if (item) {
        item->setText(0, LabelOf(text ? text : ""));
        PlaceItem(item);
    }
}

void CPxQueueTreeView::ShowProperties()
{
    // The pointer is copied once and used throughout, so the edit, the rename callback and the
    // check below all concern the same file even if m_context changes while the sheet is open.
    CQueryFile* file = m_context;
    if (!file)
        return;
    const BOOL accepted = CQueryEditorSheet::RunFull(
        window(), file->handle, m_document,
        [this, file](const std::string& name) { TakeEditorRename(*file, name); });
    // The list is run again just when the accepted edit was to the query loaded from this tree;
    // editing another one leaves the list alone.
    if (!accepted || file != m_loaded)
        return;
    m_document.RunQuery(new CQueryDefinition(&file->handle), FALSE, TRUE, TRUE, TRUE);
}

// The editor has already renamed the file here, so the path is read back from the handle, whereas
// RenameItem works it out from the old path and the new name.
void CPxQueueTreeView::TakeEditorRename(CQueryFile& file, const std::string& name)
{
    // The item relabelled is the one that owns the file, selected or not.
    file.path = file.handle.GetNativePath();
    if (QTreeWidgetItem* item = FindItem(&file)) {
        item->setText(0, LabelOf(name));
        PlaceItem(item);
    }
    const CQueryDefinition* shown = m_document.GetDefinition();
    if (shown && shown->GetFile() == &file.handle)
        m_document.SetTitle(name.c_str());
}

// A file stands for the folder that holds it. A null item falls back to the queries directory.
std::string CPxQueueTreeView::GetDirectoryFor(const QTreeWidgetItem* item) const
{
    if (item && item->type() == CTreeItem::kFile)
        item = item->parent();
    const std::string directory = DirectoryOf(item);
    return directory.empty() ? m_queriesDirectory : directory;
}

std::string CPxQueueTreeView::GetSelectedDirectory() const
{
    const QList<QTreeWidgetItem*> selected = selectedItems();
    return GetDirectoryFor(selected.isEmpty() ? nullptr : selected.first());
}

// Paths are compared byte for byte with those stored by WalkDirectory. With a root of "/q",
// "/q/Outgoing" is found but "/q/Outgoing/" is not. File items are skipped.
QTreeWidgetItem* CPxQueueTreeView::FindFolderItem(const std::string& directory) const
{
    for (QTreeWidgetItemIterator it(const_cast<CPxQueueTreeView*>(this)); *it; ++it) {
        if ((*it)->type() != CTreeItem::kFile && DirectoryOf(*it) == directory)
            return *it;
    }
    return nullptr;
}

// A folder Urgent inside Outgoing is labelled "FAX Queues/Outgoing/Urgent", and the root just "FAX
// Queues".
std::vector<CGeneralForm::CFolder> CPxQueueTreeView::CollectFolders() const
{
    // In the tree's order, each labelled with the labels from the root down.
    std::vector<CGeneralForm::CFolder> folders;
    for (QTreeWidgetItemIterator it(const_cast<CPxQueueTreeView*>(this)); *it; ++it) {
        if ((*it)->type() == CTreeItem::kFile)
            continue;
        QString label = (*it)->text(0);
        for (const QTreeWidgetItem* up = (*it)->parent(); up; up = up->parent())
            label = up->text(0) + QLatin1Char('/') + label;
        folders.push_back({label.toStdString(), DirectoryOf(*it)});
    }
    return folders;
}

void CPxQueueTreeView::NewQuery(const std::string& directory)
{
    const std::vector<CGeneralForm::CFolder> folders = CollectFolders();
    // Index 0 is the root, which the iterator visits first, so a directory that is not in the tree
    // preselects the root.
    size_t chosen = 0;
    for (size_t i = 0; i < folders.size(); ++i) {
        if (folders[i].path == directory)
            chosen = i;
    }
    const std::string path = CQueryEditorSheet::RunNew(window(), m_document, folders, chosen);
    // An empty path means that the sheet made no query.
    if (path.empty())
        return;
    if (QTreeWidgetItem* item = AddQueryFile(path)) {
        scrollToItem(item);
        // Selecting it runs it, as a click would.
        setCurrentItem(item);
    }
}

// Returns null when the path's folder has no item in the tree. The new item is not selected here;
// NewQuery does that, and so decides that it runs.
QTreeWidgetItem* CPxQueueTreeView::AddQueryFile(const std::string& path)
{
    QTreeWidgetItem* parent = FindFolderItem(CQueryRename::DirectoryOf(path));
    if (!parent)
        return nullptr;
    QTreeWidgetItem* item = AddFileItem(path, CPath(path.c_str()).GetFileName(), parent);
    parent->setExpanded(true);
    PlaceItem(item);
    return item;
}

void CPxQueueTreeView::NewFolder(const std::string& directory)
{
    QTreeWidgetItem* parent = FindFolderItem(directory);
    if (!parent)
        return;
    CNewFolderDialog dialog(directory, window());
    if (dialog.exec() != QDialog::Accepted)
        return;
    const std::string& path = dialog.GetPath();
    QTreeWidgetItem* folder = AddFolderItem(path, CPath(path.c_str()).GetFileName(), parent);
    parent->setExpanded(true);
    PlaceItem(folder);
    scrollToItem(folder);
    // This selection reaches LoadSelectedQuery, which finds no file on a folder: the folder
    // becomes current and the shown query stays.
    setCurrentItem(folder);
}

// Returns TRUE when the item is gone. Null, the root and a file that could not be opened are
// refused without a message.
BOOL CPxQueueTreeView::DeleteItem(QTreeWidgetItem* item)
{
    if (!item || item->type() == CTreeItem::kRoot)
        return FALSE;
    if (item->type() == CTreeItem::kFolder)
        return DeleteFolderItem(item);
    CQueryFile* file = GetQueryFile(item);
    return file && DeleteFileItem(item, *file);
}

// The order is fixed: ask, close the query if it is shown, delete on disk, remove the item, clear
// the pointers, then free the file. Each step that fails returns before the item is touched.
BOOL CPxQueueTreeView::DeleteFileItem(QTreeWidgetItem* item, CQueryFile& file)
{
    const std::string question = "Delete the query " + std::string(CPath(file.path.c_str()).GetFileName()) + "?";
    if (Platform::GetUserInterface().MessageBox(question.c_str(), kProgramTitle,
                                                Platform::MB_YESNO | Platform::MB_ICONQUESTION) !=
        Platform::IDYES)
        return FALSE;
    // The shown query's list goes with its file; nothing goes while its load runs.
    const CQueryDefinition* shown = m_document.GetDefinition();
    if (shown && shown->GetFile() == &file.handle && !m_document.CloseQuery())
        return FALSE;
    if (!CQueryRename::Delete(file.handle, &file.readOnly))
        return FALSE;
    RemoveItem(item);
    if (m_loaded == &file)
        m_loaded = nullptr;
    if (m_context == &file)
        m_context = nullptr;
    // This destroys the object that file refers to, so it comes after the last use of file; the
    // item that pointed to it is already gone.
    m_files.erase(std::find_if(m_files.begin(), m_files.end(),
                               [&file](const auto& owned) { return owned.get() == &file; }));
    UpdateActions();
    return TRUE;
}

BOOL CPxQueueTreeView::DeleteFolderItem(QTreeWidgetItem* item)
{
    // Its queries go one by one, each asked for: a folder is deleted only when empty.
    if (item->childCount() > 0) {
        ShowMessage(CQueryFolder::NOT_EMPTY_TEXT);
        return FALSE;
    }
    const std::string path = DirectoryOf(item);
    const std::string question = "Delete the folder " + std::string(CPath(path.c_str()).GetFileName()) + "?";
    if (Platform::GetUserInterface().MessageBox(question.c_str(), kProgramTitle,
                                                Platform::MB_YESNO | Platform::MB_ICONQUESTION) !=
        Platform::IDYES)
        return FALSE;
    // An empty refusal means that the folder was removed; any other text is shown and the item
    // stays.
    const std::string refusal = CQueryFolder::Remove(path);
    if (!refusal.empty()) {
        ShowMessage(refusal);
        return FALSE;
    }
    RemoveItem(item);
    return TRUE;
}

void CPxQueueTreeView::RemoveItem(QTreeWidgetItem* item)
{
    // A single-selection view selects the next item in place of a current one that goes, which
    // would then stand selected without having run: the selection goes instead.
    const QSignalBlocker quiet(this);
    // Read before the deletion, after which neither the item nor the view's old current item can
    // be asked.
    const bool wasSelected = item->isSelected() || currentItem() == item;
    // The parent takes over as the current item, so a following command acts on the folder that
    // held the deleted one.
    if (m_current == item)
        m_current = item->parent();
    delete item;
    if (wasSelected) {
        // Unlike clearSelection, clear also resets the view's current index, so the neighbour that
        // Qt moved to is not left current.
        selectionModel()->clear();
        m_querySelected = FALSE;
    }
    UpdateActions();
}

// Returns null for an id without an action, which the constructor uses to spot duplicates and
// UpdateActions to skip.
QAction* CPxQueueTreeView::FindAction(UINT id) const
{
    for (const QList<QAction*>* actions : {&m_commandActions, &m_contextActions}) {
        for (QAction* action : *actions) {
            if (CMenuBuilder::GetCommandId(action) == id)
                return action;
        }
    }
    return nullptr;
}

// Call this after m_current or m_querySelected changes. The ID_FILE commands follow the selected
// query, the ID_QUERY ones the current item: a right press on a folder while a query is selected
// turns the second pair off and leaves the first on.
void CPxQueueTreeView::UpdateActions()
{
    const auto enable = [this](UINT id, bool enabled) {
        if (QAction* action = FindAction(id))
            action->setEnabled(enabled);
    };
    enable(ID_FILE_PROPERTIES, m_querySelected);
    enable(ID_FILE_RENAME, m_querySelected);
    const bool currentQuery = GetQueryFile(m_current) != nullptr;
    enable(ID_QUERY_PROPERTIES, currentQuery);
    enable(ID_QUERY_RENAME, currentQuery);
    enable(ID_TREE_NEW_QUERY, true);
    enable(ID_TREE_NEW_FOLDER, true);
    // The root and files that could not be opened fail both tests, matching what DeleteItem
    // refuses.
    enable(ID_TREE_DELETE, m_current && (m_current->type() == CTreeItem::kFolder || currentQuery));
}

void CPxQueueTreeView::OnNewQuery()
{
    // With no current item this is the queries directory; with a file it is the file's folder, so
    // the new query lands beside it.
    NewQuery(GetDirectoryFor(m_current));
}

void CPxQueueTreeView::OnNewFolder()
{
    NewFolder(GetDirectoryFor(m_current));
}

void CPxQueueTreeView::OnDelete()
{
    DeleteItem(m_current);
}
