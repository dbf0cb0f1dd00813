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
constexpr UINT IDC_OPTIONS_NOTIFY_RECEIVED = 33306;  // after the load progress's ids
constexpr UINT IDC_OPTIONS_STUCK_MINUTES = 33307;    // the limit of a stuck request
constexpr UINT IDC_OPTIONS_ADDRESS_BOOK = 33308;     // the address book file
constexpr UINT IDC_OPTIONS_ADDRESS_BROWSE = 33309;   // its "Browse..." button

// The status bar's progress of a long load, with its Cancel button.
constexpr UINT IDW_LOAD_PROGRESS = 33302;
constexpr UINT IDC_LOAD_PROGRESS_TEXT = 33303;
constexpr UINT IDC_LOAD_PROGRESS_METER = 33304;
constexpr UINT IDC_LOAD_CANCEL = 33305;

// View, Requests...: the journal of the requests the window wrote, with their states now.
constexpr UINT ID_VIEW_REQUESTS = 33103;
constexpr UINT IDD_REQUESTS = 33310;
constexpr UINT IDC_REQUESTS_LIST = 33311;
constexpr UINT IDC_REQUESTS_NOTE = 33312;
constexpr UINT IDC_REQUESTS_REFRESH = 33313;
constexpr UINT IDD_REQUEST_FIELDS = 33314;  // a request that is found nowhere: the journal's fields
constexpr UINT IDC_REQUEST_FIELDS_TEXT = 33315;

// View, Statistics...: charts and tables over the shown query's rows.
constexpr UINT ID_VIEW_STATISTICS = 33104;
constexpr UINT IDD_STATISTICS = 33320;
constexpr UINT IDC_STATISTICS_PAGES = 33321;  // one page a chart, each with its table beside it
constexpr UINT IDC_STATISTICS_EXPORT = 33322;
// The pages' charts and tables: page n's chart is IDC_STATISTICS_CHART + n, its table
// IDC_STATISTICS_TABLE + n (n in CStatisticsDialog::Page's order).
constexpr UINT IDC_STATISTICS_CHART = 33330;
constexpr UINT IDC_STATISTICS_TABLE = 33340;
