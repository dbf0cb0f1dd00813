/*
 * Describes the main toolbar as a constant list of command numbers with its button size.
 */
#include "resources/ToolbarResource.h"

#include <iterator>

#include "resources/ResourceIds.h"

namespace {

// Separators use no image, so ID_VIEW_REFRESH at index 11 takes image 8, counted from 0.
const UINT kButtons[] = {
    ID_FILE_NEW, ID_FILE_OPEN, ID_FILE_SAVE, ID_SEPARATOR,
    ID_EDIT_CUT, ID_EDIT_COPY, ID_EDIT_PASTE, ID_SEPARATOR,
    ID_FILE_PRINT, ID_FILE_PRINT_PREVIEW, ID_SEPARATOR,
    ID_VIEW_REFRESH, ID_FILE_REPORTS, ID_VIEW_QUERY, ID_VIEW_COLUMNS, ID_SEPARATOR,
    ID_APP_ABOUT, ID_SEPARATOR,
    ID_CONTEXT_HELP,
};

const CToolbarResource kToolbar = {kButtons, std::size(kButtons), 16, 15};

}  // namespace

const CToolbarResource& GetMainToolbar()
{
    return kToolbar;
}
