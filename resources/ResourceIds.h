// The program's resource numbers: commands, menus, accelerators, toolbar, bitmaps, icons,
// dialogs, controls and strings. Every control and action carries its number as its object
// name, so that tests and the menu, accelerator and toolbar tables name the same thing.
#pragma once

#include "platform/Types.h"

// Resources of the main frame: document template string, menu 128, accelerators 128,
// toolbar 128 and icon 128 share one number.
constexpr UINT IDR_MAINFRAME = 128;
// Context menus of the record list and of a query file in the tree.
constexpr UINT IDR_FAX_CONTEXT = 130;
constexpr UINT IDR_QUERY_CONTEXT = 131;

// Bitmaps: the record list's row icons (8 images of 16 px), the splash picture, the tree icons.
constexpr UINT IDB_ROW_ICONS = 144;
constexpr UINT IDB_SPLASH = 148;
constexpr UINT IDB_TREE_ICONS = 150;

// The program's own commands.
constexpr UINT ID_QUERY_PROPERTIES = 32771;   // "P&roperties" of menu 131
constexpr UINT ID_VIEW_REFRESH = 32772;
constexpr UINT ID_VIEW_QUERY = 32773;
constexpr UINT ID_FAX_DISPLAY = 32774;
constexpr UINT ID_FAX_PROPERTIES = 32775;
constexpr UINT ID_FAX_DELETE = 32778;
constexpr UINT ID_VIEW_COLUMNS = 32779;
constexpr UINT ID_QUERY_RENAME = 32780;       // "Rena&me" of menu 131
constexpr UINT ID_FAX_COPY_SEND = 32781;
constexpr UINT ID_FAX_PRINT = 32782;
// One number, two commands: the File menu's Properties (the tree's query editor) and the record
// list's Resubmit in menu 130, which has its own action there.
constexpr UINT ID_FILE_PROPERTIES = 32783;
constexpr UINT ID_FAX_RESUBMIT = 32783;
constexpr UINT ID_FILE_RENAME = 32784;
constexpr UINT ID_FILE_REPORTS = 32785;
constexpr UINT ID_FAX_CANCEL = 32786;
constexpr UINT ID_FAX_PRINT_PROPERTIES = 32790;

// The query tree's own commands, in its context menus: a new query or folder in the item's
// folder, and the deletion of a query file or an empty folder. Menu 33400 is the context menu
// of the root and of a folder; dialog 33410 asks a new folder's name.
constexpr UINT IDR_FOLDER_CONTEXT = 33400;
constexpr UINT ID_TREE_NEW_QUERY = 33401;
constexpr UINT ID_TREE_NEW_FOLDER = 33402;
constexpr UINT ID_TREE_DELETE = 33403;
constexpr UINT IDD_NEW_FOLDER = 33410;
constexpr UINT IDC_NEW_FOLDER_NAME = 33411;

// The platform's standard commands.
constexpr UINT ID_FILE_NEW = 57600;
constexpr UINT ID_FILE_OPEN = 57601;
constexpr UINT ID_FILE_SAVE = 57603;
constexpr UINT ID_FILE_SAVE_AS = 57604;
constexpr UINT ID_FILE_PRINT_SETUP = 57606;
constexpr UINT ID_FILE_PRINT = 57607;
constexpr UINT ID_FILE_PRINT_PREVIEW = 57609;
constexpr UINT ID_FILE_MRU_FILE1 = 57616;
constexpr UINT ID_EDIT_COPY = 57634;
constexpr UINT ID_EDIT_CUT = 57635;
constexpr UINT ID_EDIT_PASTE = 57637;
constexpr UINT ID_EDIT_UNDO = 57643;
constexpr UINT ID_APP_ABOUT = 57664;
constexpr UINT ID_APP_EXIT = 57665;
constexpr UINT ID_HELP_FINDER = 57667;
constexpr UINT ID_CONTEXT_HELP = 57669;
constexpr UINT ID_HELP = 57670;
constexpr UINT ID_NEXT_PANE = 57680;
constexpr UINT ID_PREV_PANE = 57681;
constexpr UINT ID_VIEW_TOOLBAR = 59392;
constexpr UINT ID_VIEW_STATUS_BAR = 59393;

// Status bar panes (their strings size them).
constexpr UINT ID_SEPARATOR = 0;
constexpr UINT ID_INDICATOR_CAPS = 59137;
constexpr UINT ID_INDICATOR_NUM = 59138;
constexpr UINT ID_INDICATOR_SCRL = 59139;
constexpr UINT ID_INDICATOR_RECORDS = 59142;

// Controls that are not in a dialog: the splitter's two views, the bars and the splitter.
constexpr UINT IDW_TOOLBAR = 59392;
constexpr UINT IDW_STATUS_BAR = 59393;
constexpr UINT IDW_SPLITTER = 59648;
constexpr UINT IDW_PANE_TREE = 59649;
constexpr UINT IDW_PANE_LIST = 59650;
// The splash window's timer.
constexpr UINT IDT_SPLASH = 1;

// Dialogs.
constexpr UINT IDD_ABOUTBOX = 100;
constexpr UINT IDD_SEND_PROPERTIES_FILES = 123;
constexpr UINT IDD_SEND_PROPERTIES_DELIVERY = 124;
constexpr UINT IDD_SEND_PROPERTIES_OVERVIEW = 125;
constexpr UINT IDD_QUERY_GENERAL = 132;
constexpr UINT IDD_QUERY_FILTER_RECEIVE = 139;
constexpr UINT IDD_REPORTS = 140;
constexpr UINT IDD_QUERY_COLUMNS = 146;
constexpr UINT IDD_SEND_PROPERTIES_TIMES = 5032;
constexpr UINT IDD_RECEIVE_PROPERTIES_OVERVIEW = 5033;
constexpr UINT IDD_RECEIVE_PROPERTIES_LINE = 5034;
constexpr UINT IDD_QUERY_FILTER_SEND = 5036;

// Controls of the About box; OK is the platform's IDOK.
constexpr UINT IDC_ABOUT_VERSION = 1029;
constexpr UINT IDC_ABOUT_COPYRIGHT = 1030;
constexpr UINT IDC_OK = 1;

// Strings.
constexpr UINT IDS_COLUMNS_CAPTION = 103;     // "Select the columns to be displayed"
constexpr UINT IDS_FOLDER_PROPERTIES = 104;   // "Folder properties"
constexpr UINT IDS_NEW_QUERY_CAPTION = 105;   // "New Query"
constexpr UINT IDS_ABOUT_VERSION = 664;       // "%1 version %2"
constexpr UINT IDS_APP_TITLE = 57344;         // "Parvex Queue Manager"
constexpr UINT IDS_IDLE_MESSAGE = 57345;      // "For Help, press F1"
