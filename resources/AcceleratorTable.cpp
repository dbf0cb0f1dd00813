/*
 * Holds the main window's keyboard shortcuts as a constant table, handed out by reference.
 */
#include "resources/AcceleratorTable.h"

#include <iterator>

#include "resources/ResourceIds.h"

namespace {

// Undo, cut, copy and paste have two keys each. The menu labels repeat key names such as "Ctrl+N"
// as plain text, so a changed key must be changed there too.
const CAccelerator kAccelerators[] = {
    {"Ctrl+N", ID_FILE_NEW},
    {"Ctrl+O", ID_FILE_OPEN},
    {"Ctrl+S", ID_FILE_SAVE},
    {"Ctrl+P", ID_FILE_PRINT},
    {"Ctrl+Z", ID_EDIT_UNDO},
    {"Alt+Backspace", ID_EDIT_UNDO},
    {"Ctrl+X", ID_EDIT_CUT},
    {"Shift+Del", ID_EDIT_CUT},
    {"Ctrl+C", ID_EDIT_COPY},
    {"Ctrl+Ins", ID_EDIT_COPY},
    {"Ctrl+V", ID_EDIT_PASTE},
    {"Shift+Ins", ID_EDIT_PASTE},
    {"F1", ID_HELP},
    {"Shift+F1", ID_CONTEXT_HELP},
    {"F5", ID_VIEW_REFRESH},
    {"F6", ID_NEXT_PANE},
    {"Shift+F6", ID_PREV_PANE},
    {"F7", ID_VIEW_QUERY},
};

const CAcceleratorTable kTable = {kAccelerators, std::size(kAccelerators)};

}  // namespace

const CAcceleratorTable& GetMainAccelerators()
{
    return kTable;
}
