// The library's module: its name, its texts (compiled in, or on Windows the DLL's string
// resources) and an address inside it.
#pragma once

#include "platform/Module.h"

const Platform::CModule& GetPyriteModule();
