// Accelerators 128: key names in Qt's portable form ("Ctrl+Ins"), each with its command. A
// command may have several keys; they act only while the command is enabled.
#pragma once

#include <cstddef>

#include "platform/Types.h"

struct CAccelerator {
    const char* key;
    UINT id;
};

struct CAcceleratorTable {
    const CAccelerator* entries;
    size_t count;
};

const CAcceleratorTable& GetMainAccelerators();
