// Ids of the window's desktop commands and controls: export, the find bar, options, the load
// progress. They lie apart from the ids of the menus and dialogs the program has always had.
#pragma once

#include "platform/Types.h"

constexpr UINT ID_FILE_EXPORT_LIST = 33100;  // "&Export List..." of the File menu
constexpr UINT ID_EDIT_FIND = 33101;         // "&Find...\tCtrl+F" of the Edit menu

constexpr UINT IDW_LIST_PANE = 33200;  // the record list with its find bar
constexpr UINT IDW_FIND_BAR = 33201;
constexpr UINT IDC_FIND_TEXT = 33202;
constexpr UINT IDC_FIND_CLOSE = 33203;

constexpr UINT ID_VIEW_OPTIONS = 33102;  // "&Options..." of the View menu
constexpr UINT IDD_OPTIONS = 33300;
constexpr UINT IDC_OPTIONS_LIVE_REFRESH = 33301;

// The status bar's progress of a long load, with its Cancel button.
constexpr UINT IDW_LOAD_PROGRESS = 33302;
constexpr UINT IDC_LOAD_PROGRESS_TEXT = 33303;
constexpr UINT IDC_LOAD_PROGRESS_METER = 33304;
constexpr UINT IDC_LOAD_CANCEL = 33305;
