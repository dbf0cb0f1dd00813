// The program's menus as data: the main menu 128 and the context menus 130 and 131. The window
// builds its menus from these tables; a context menu is the first pop-up of its resource.
#pragma once

#include <cstddef>

#include "platform/Types.h"

enum class CMenuEntryKind {
    Popup,      // opens a pop-up; the entries up to its EndPopup belong to it
    EndPopup,
    Command,
    Separator,
};

struct CMenuEntry {
    CMenuEntryKind kind;
    UINT id;            // commands only
    const char* text;   // pop-ups and commands: the label, "\t" then the accelerator's name
    BOOL grayed;        // disabled in the resource (the program enables it where it applies)
};

struct CMenuResource {
    UINT id;
    const CMenuEntry* entries;
    size_t count;
};

// The menu with the given number, or null.
const CMenuResource* FindMenuResource(UINT id);
