// The system's message texts (message source 0): our own wording for the Win32 codes in use.
#pragma once

#include "platform/Types.h"

namespace Platform {

// The text for an error code, or null when there is none.
const char* GetSystemMessageText(DWORD code);

}  // namespace Platform
