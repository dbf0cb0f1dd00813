// Toolbar 128: its buttons left to right, ID_SEPARATOR between groups. Each button's image is
// the image of the same position in the toolbar bitmap (separators take none).
#pragma once

#include <cstddef>

#include "platform/Types.h"

struct CToolbarResource {
    const UINT* buttons;
    size_t count;
    int buttonWidth;
    int buttonHeight;
};

const CToolbarResource& GetMainToolbar();
