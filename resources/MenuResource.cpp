/*
 * Holds the main menu and the context menus as flat tables of entries and finds a table by its
 * resource number. Small constexpr helpers build the entries, so that fields a kind does not use
 * are filled in the same way throughout. Nesting is expressed by order alone: a Popup entry opens
 * a menu and the next EndPopup closes it, so the two must stay paired when entries are moved. The
 * tables and their texts have static storage, and callers receive pointers into them rather than
 * copies.
 */
#include "resources/MenuResource.h"

#include <iterator>

#include "resources/ResourceIds.h"

namespace {

constexpr CMenuEntry Popup(const char* text)
{
    return {CMenuEntryKind::Popup, 0, text, FALSE};
}
constexpr CMenuEntry EndPopup()
{
    return {CMenuEntryKind::EndPopup, 0, nullptr, FALSE};
}
constexpr CMenuEntry Command(UINT id, const char* text, BOOL grayed = FALSE)
{
    return {CMenuEntryKind::Command, id, text, grayed};
}
constexpr CMenuEntry Separator()
{
    return {CMenuEntryKind::Separator, 0, nullptr, FALSE};
}

constexpr BOOL kGrayed = TRUE;

// Four pop-ups follow one another here, whereas a context menu table has just one. "&" marks the
// mnemonic letter, which is unique within each pop-up. The key name after the tab is part of the
// label and binds no key by itself.
const CMenuEntry kMainMenu[] = {
    Popup("&File"),
    Command(ID_FILE_NEW, "&New\tCtrl+N"),
    Command(ID_FILE_OPEN, "&Open...\tCtrl+O"),
    Command(ID_FILE_SAVE, "&Save\tCtrl+S"),
    Command(ID_FILE_SAVE_AS, "Save &As..."),
    Separator(),
    Command(ID_FILE_PRINT, "&Print...\tCtrl+P"),
    Command(ID_FILE_PRINT_PREVIEW, "Print Pre&view"),
    Command(ID_FILE_REPORTS, "Reports..."),
    Command(ID_FILE_PRINT_SETUP, "P&rint Setup..."),
    Separator(),
    Command(ID_FILE_PROPERTIES, "Propert&ies..."),
    Command(ID_FILE_RENAME, "R&ename"),
    Separator(),
    Command(ID_FILE_MRU_FILE1, "Recent File", kGrayed),
    Separator(),
    Command(ID_APP_EXIT, "E&xit"),
    EndPopup(),
    Popup("&Edit"),
    Command(ID_EDIT_UNDO, "&Undo\tCtrl+Z"),
    Separator(),
    Command(ID_EDIT_CUT, "Cu&t\tCtrl+X"),
    Command(ID_EDIT_COPY, "&Copy\tCtrl+C"),
    Command(ID_EDIT_PASTE, "&Paste\tCtrl+V"),
    EndPopup(),
    Popup("&View"),
    Command(ID_VIEW_TOOLBAR, "&Toolbar"),
    Command(ID_VIEW_STATUS_BAR, "&Status Bar"),
    Separator(),
    Command(ID_VIEW_REFRESH, "&Refresh\tF5"),
    Command(ID_VIEW_QUERY, "&Query\tF7"),
    Separator(),
    Command(ID_VIEW_COLUMNS, "&Columns"),
    EndPopup(),
    Popup("&Help"),
    Command(ID_HELP_FINDER, "&Help Topics"),
    Separator(),
    Command(ID_APP_ABOUT, "&About Queue Manager..."),
    EndPopup(),
};

// The doubled "&&" stands for a literal ampersand, so the label reads "Copy & Send..." with y as
// its mnemonic. Resubmit starts grayed and shares number 32783 with the File menu's Properties, so
// the number alone does not tell the two commands apart.
const CMenuEntry kFaxMenu[] = {
    Popup("Fax"),
    Command(ID_FAX_DISPLAY, "&Display"),
    Command(ID_FAX_PRINT, "&Print"),
    Separator(),
    Command(ID_FAX_COPY_SEND, "Cop&y && Send..."),
    Command(ID_FAX_RESUBMIT, "Re&submit...", kGrayed),
    Separator(),
    Command(ID_FAX_DELETE, "D&elete"),
    Command(ID_FAX_CANCEL, "&Cancel"),
    Separator(),
    Command(ID_FAX_PROPERTIES, "P&roperties..."),
    Command(ID_FAX_PRINT_PROPERTIES, "Pr&int Properties"),
    EndPopup(),
};

const CMenuEntry kQueryMenu[] = {
    Popup("Query"),
    Command(ID_QUERY_PROPERTIES, "P&roperties"),
    Command(ID_QUERY_RENAME, "Rena&me"),
    Separator(),
    Command(ID_TREE_DELETE, "&Delete"),
    Separator(),
    Command(ID_TREE_NEW_QUERY, "&New Query..."),
    Command(ID_TREE_NEW_FOLDER, "New &Folder..."),
    EndPopup(),
};

const CMenuEntry kFolderMenu[] = {
    Popup("Folder"),
    Command(ID_TREE_NEW_QUERY, "&New Query..."),
    Command(ID_TREE_NEW_FOLDER, "New &Folder..."),
    Separator(),
    Command(ID_TREE_DELETE, "&Delete"),
    EndPopup(),
};

// Each count is taken from its array, so an entry added to a menu needs no change here; a new menu
// does need a row of its own to be found.
const CMenuResource kMenus[] = {
    {IDR_MAINFRAME, kMainMenu, std::size(kMainMenu)},
    {IDR_FAX_CONTEXT, kFaxMenu, std::size(kFaxMenu)},
    {IDR_QUERY_CONTEXT, kQueryMenu, std::size(kQueryMenu)},
    {IDR_FOLDER_CONTEXT, kFolderMenu, std::size(kFolderMenu)},
};

}  // namespace

const CMenuResource* FindMenuResource(UINT id)
{
    for (const CMenuResource& menu : kMenus) {
        if (menu.id == id)
            return &menu;
    }
    return nullptr;
}
