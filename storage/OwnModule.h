// The module (the program or a shared library) that holds this code. Each module records its
// own CModule when it is loaded; texts of message source 1 come from its string table.
#pragma once

#include "platform/Module.h"

void RecordOwnModule(const Platform::CModule* module);
const Platform::CModule* GetOwnModule();
